// Speed of the item list on a large item master (20,000 items):
//
//   items_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB, else a temporary directory;
// a missing file is generated first with 20,000 items (and only a few invoices). Targets:
// one type-ahead key under 1 ms, opening the list window under 200 ms. A summary of the
// measured values against the targets is printed after the benchmarks.
#include "platform/AppContext.h"
#include "bench/SilentDialogs.h"
#include "bench/LargeDatabase.h"
#include "data/DbError.h"
#include "masters/items/Tfforaktar.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

AppContext *g_context = nullptr;

struct Result {
    std::string name;
    double milliseconds;
    double limit;
};
std::vector<Result> g_results;

void record(const std::string &name, double milliseconds, double limit)
{
    for (Result &r : g_results) {
        if (r.name == name) {
            r = {name, milliseconds, limit};
            return;
        }
    }
    g_results.push_back({name, milliseconds, limit});
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void typeKey(Tfforaktar &list, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(list.DBGrid1, &press);
}

// Creating the list (the table opened in its stored order) and showing it.
void BM_OpenList(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto list = std::make_unique<Tfforaktar>(*g_context);
        list->show();
        QApplication::processEvents();
        const double ms = msSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        list.reset();
        QApplication::processEvents();
    }
    record("opening the list window (create + show)", total / double(state.iterations()), 200);
}
BENCHMARK(BM_OpenList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One key typed in the grid: a code prefix, a name prefix, or a miss that empties the box.
void typeAheadKeys(benchmark::State &state, const QString &script, const std::string &name)
{
    Tfforaktar list(*g_context);
    list.show();
    QApplication::processEvents();
    // The first key reads the code and name orders once; it is measured on its own.
    const auto first = Clock::now();
    typeKey(list, QLatin1Char('0'));
    record("first type-ahead key after opening", msSince(first), 0);
    list.betuk->clear();

    double total = 0;
    qint64 keys = 0;
    int position = 0;
    for (auto _ : state) {
        const QChar c = script.at(position);
        position = (position + 1) % int(script.size());
        if (c == QLatin1Char('|')) {
            list.betuk->clear();
            state.SetIterationTime(1e-9);
            continue;
        }
        const auto start = Clock::now();
        typeKey(list, c);
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++keys;
    }
    record(name, keys ? total / double(keys) : 0, 1);
}

void BM_TypeAheadCode(benchmark::State &state)
{
    typeAheadKeys(state, QStringLiteral("00123|01999|1|"), "one type-ahead key, code");
}
BENCHMARK(BM_TypeAheadCode)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TypeAheadName(benchmark::State &state)
{
    typeAheadKeys(state, QStringLiteral("Csavar|Fest|Mosó|Kábel|"), "one type-ahead key, name");
}
BENCHMARK(BM_TypeAheadName)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TypeAheadMiss(benchmark::State &state)
{
    // Every key misses the code and the name and empties the box: both searches run in full.
    typeAheadKeys(state, QStringLiteral("qxz"), "one type-ahead key, no match");
}
BENCHMARK(BM_TypeAheadMiss)->UseManualTime()->Unit(benchmark::kMicrosecond);

void printSummary(const QString &path)
{
    std::printf("\nSummary (file %s)\n", qPrintable(path));
    for (const Result &r : g_results) {
        if (r.limit > 0)
            std::printf("  %-45s %10.3f ms (target <= %g ms) %s\n", r.name.c_str(), r.milliseconds, r.limit,
                        r.milliseconds <= r.limit ? "ok" : "OVER TARGET");
        else
            std::printf("  %-45s %10.3f ms\n", r.name.c_str(), r.milliseconds);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "Használat: items_bench [--benchmark_...] [adatbázisfájl]\n");
        return 2;
    }
    QString path = argc == 2 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("SZAMLA_BENCH_DB");
    QTemporaryDir scratch;
    try {
        if (path.isEmpty())
            path = scratch.filePath(QStringLiteral("items_bench.db"));
        if (!QFileInfo::exists(path)) {
            largedb::Sizes sizes;
            sizes.customers = 200;
            sizes.items = 20000;
            sizes.settlements = 100;
            sizes.invoices = 200;
            sizes.lines = 1000;
            sizes.foreignInvoices = 20;
            sizes.foreignLines = 60;
            sizes.years = 1;
            std::fprintf(stderr, "Cikktörzs 20 000 tétellel: %s\n", qPrintable(path));
            largedb::generate(path, sizes);
        }
        path = QFileInfo(path).absoluteFilePath();
        SilentDialogs dialogs;
        AppContext context(QFileInfo(path).absolutePath(), dialogs);
        context.db.open(path);
        g_context = &context;
        benchmark::RunSpecifiedBenchmarks();
        g_context = nullptr;
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    benchmark::Shutdown();
    printSummary(path);
    return 0;
}
