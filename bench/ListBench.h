#pragma once

// What the benchmarks of the item and customer lists share: a key typed into a window and
// the repaint waited for, the query that answers the same question read bare through the
// C API, the process's memory, and a summary of every figure against its goal.
#include "data/Database.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QVariantList>
#include <QWidget>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace listbench {

// CPU time of the measuring thread: on a machine shared with other work, wall time measures
// the neighbours as well. The goals are judged on it.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
};

inline double msSince(double start)
{
    return Clock::now() - start;
}

// One key pressed on a control and the window repainted: what the user waits for.
inline double pressKey(QWidget *target, int key, const QString &text = {})
{
    const auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
    return msSince(start);
}

// Every row and column of a query through the C API alone: the floor for the same answer.
// Returns the time; `rows` gets the number of rows.
inline double bareQuery(Database &db, const char *sql, const QVariantList &params, qint64 *rows = nullptr)
{
    const auto start = Clock::now();
    Statement stmt = db.prepare(QString::fromUtf8(sql));
    stmt.bindAll(params);
    qint64 count = 0;
    qint64 cells = 0;
    sqlite3_stmt *handle = stmt.handle();
    const int columns = sqlite3_column_count(handle);
    while (stmt.step()) {
        ++count;
        for (int c = 0; c < columns; ++c)
            cells += sqlite3_column_type(handle, c) == SQLITE_TEXT ? sqlite3_column_bytes(handle, c) : 1;
    }
    const double ms = msSince(start);
    if (rows)
        *rows = count;
    return cells < 0 ? 0 : ms;
}

// Resident and peak memory of this process in MB.
inline double memoryMb(const char *key = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

struct Figure {
    std::string name;
    double value;
    std::string unit;
    double limit; // at most this much; 0: shown for information
};

class Summary {
public:
    void add(const std::string &name, double value, const std::string &unit, double limit = 0)
    {
        for (Figure &f : m_figures) {
            if (f.name == name) {
                f = {name, value, unit, limit};
                return;
            }
        }
        m_figures.push_back({name, value, unit, limit});
    }
    // The speed goal of an action against its query: an action whose query takes less than
    // a frame meets it when the whole action, repaint included, takes less than a frame; the
    // action of a slower query may take up to twice the query.
    static constexpr double kFrameMs = 16;
    static double ratioGoal(double queryMs) { return queryMs < kFrameMs ? 0 : 2; }
    // A time and the time of its query, and their ratio, each with its goal (`limitMs` the
    // action's own upper limit).
    void compare(const std::string &name, double ms, double queryMs, double limitMs)
    {
        add(name, ms, "ms", queryMs < kFrameMs ? std::min(limitMs, kFrameMs) : limitMs);
        add(name + ": the same query bare", queryMs, "ms");
        add(name + ": ratio to the query", queryMs > 0 ? ms / queryMs : 0, "x", ratioGoal(queryMs));
    }
    void print(const QString &file) const
    {
        std::printf("\nSummary (file %s)\n", qPrintable(file));
        for (const Figure &f : m_figures) {
            std::printf("  %-74s %10.3f %-3s", f.name.c_str(), f.value, f.unit.c_str());
            if (f.limit > 0)
                std::printf(" (goal < %g) %s", f.limit, f.value < f.limit ? "ok" : "OVER");
            std::printf("\n");
        }
    }

private:
    std::vector<Figure> m_figures;
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The smallest of a few runs: the figure least disturbed by other work on the machine.
template <class F>
double best(int runs, F &&measure)
{
    double least = 1e300;
    for (int i = 0; i < runs; ++i)
        least = std::min(least, double(measure()));
    return least;
}

// The measured steps of one list window (item list, customer list), the same for both.
// `Window` has the grid DBGrid1, the boxes betuk and mszuro, the field choice msturomezonev
// and the table Table1. The long-lived window is created once, as at start-up; the first
// keys are measured on fresh windows, as a key typed first after start-up.
template <class Window>
class ListSteps {
public:
    struct Words {
        QString letters;     // typed one after the other: the first key, then the later keys
        QString digits;
        QString narrowWord;  // narrowing the name field
        const char *narrowQuery; // the same rows and the grid's columns, `?` the LIKE pattern
    };
    ListSteps(std::function<std::unique_ptr<Window>()> create, Words words, Summary &summary)
        : m_create(std::move(create)), m_words(std::move(words)), m_summary(summary)
    {
    }

    // Showing the long-lived list (the picker's or the menu's step): what the user waits for.
    void show(benchmark::State &state, Window &list)
    {
        double total = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            list.show();
            QApplication::processEvents();
            const double ms = msSince(start);
            state.SetIterationTime(ms / 1000.0);
            total += ms;
            list.hide();
            QApplication::processEvents();
        }
        m_summary.add("showing the list", total / double(state.iterations()), "ms", 200);
    }

    // The first key on a fresh list and the later keys of the same word, each to the repaint.
    void keys(benchmark::State &state, bool letters)
    {
        const QString &word = letters ? m_words.letters : m_words.digits;
        double first = 0;
        double again = 0;
        double later = 0;
        int laterKeys = 0;
        for (auto _ : state) {
            auto list = m_create();
            list->show();
            QApplication::processEvents();
            double ms = pressKey(list->DBGrid1, 0, word.left(1));
            first += ms;
            double iteration = ms;
            for (int i = 1; i < word.size(); ++i) {
                ms = pressKey(list->DBGrid1, 0, word.mid(i, 1));
                later += ms;
                iteration += ms;
                ++laterKeys;
            }
            if (list->betuk->text() != word)
                state.SkipWithError("the typed text was not found");
            // A new word on the same list: the first key once the list has its order.
            list->betuk->clear();
            again += pressKey(list->DBGrid1, 0, word.left(1));
            state.SetIterationTime(iteration / 1000.0);
        }
        const std::string kind = letters ? "letter" : "digit";
        m_summary.add("first type-ahead key after start, " + kind + " '" + word.left(1).toStdString() + "'",
                      first / double(state.iterations()), "ms", 5);
        m_summary.add("first type-ahead key of a new word, " + kind + " '" + word.left(1).toStdString() + "'",
                      again / double(state.iterations()), "ms", 5);
        m_summary.add("later type-ahead keys, " + kind + "s of '" + word.toStdString() + "'",
                      laterKeys ? later / laterKeys : 0, "ms", 5);
    }

    // Narrowing the name field: the word typed, Enter, the grid repainted; against the query
    // that returns the same rows with the grid's columns.
    void narrow(benchmark::State &state, Window &list, Database &db)
    {
        list.show();
        QApplication::processEvents();
        double total = 0;
        double query = 0;
        qint64 rows = 0;
        std::vector<double> ratios; // of each step to the query run right after it
        for (auto _ : state) {
            list.msturomezonev->setCurrentIndex(0);
            list.mszuro->setText(m_words.narrowWord);
            const double ms = pressKey(list.mszuro, Qt::Key_Return);
            total += ms;
            state.SetIterationTime(ms / 1000.0);
            const double queryMs = bareQuery(db, m_words.narrowQuery, {QLatin1Char('%') + m_words.narrowWord + QLatin1Char('%')}, &rows);
            query += queryMs;
            ratios.push_back(queryMs > 0 ? ms / queryMs : 0);
            if (rows != list.Table1.rowCount())
                state.SkipWithError("the list and the query show different rows");
            list.mszuro->clear();
            pressKey(list.mszuro, Qt::Key_Return);
        }
        state.counters["rows"] = double(rows);
        const double n = double(state.iterations());
        const std::string name = "narrowing to '" + m_words.narrowWord.toStdString() + "' (" + std::to_string(rows) + " rows)";
        m_summary.compare(name, total / n, query / n, 100);
        // The machine's speed drifts from second to second: each step against its own query.
        m_summary.add(name + ": ratio, median of the pairs", median(ratios), "x", Summary::ratioGoal(query / n));
        list.hide();
    }

    void memory()
    {
        m_summary.add("memory of the process after these steps", memoryMb("VmRSS:"), "MB", 150);
        m_summary.add("peak memory of the process", memoryMb("VmHWM:"), "MB", 150);
    }

private:
    std::function<std::unique_ptr<Window>()> m_create;
    Words m_words;
    Summary &m_summary;
};

} // namespace listbench
