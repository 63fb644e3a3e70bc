// Benchmark of the stock card on a large database file.
//
//   stockcard_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB, else "szamla_bench.db" in the
// current directory; a missing file is generated first (as gendb does). The file is copied
// into a temporary working directory, so the measured runs never change it. The card is
// built for the item with the most domestic lines. A summary of the measured values against
// their targets is printed at the end.
#include "bench/LargeDatabase.h"
#include "bench/ListBench.h"
#include "bench/SilentDialogs.h"
#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "masters/items/Tfforaktar.h"
#include "platform/AppContext.h"
#include "platform/dbf/WorkFiles.h"
#include "lists/StockCard.h"
#include "lists/Tforakkarton.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time and the CPU time of this thread, which does all the work: on a busy machine
// the CPU time shows the cost of the work itself.
struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = cpuMsNow();

    static double cpuMsNow()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    }
    double wallMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - wall).count(); }
    double cpuMs() const { return cpuMsNow() - cpu; }
};

// Average wall and CPU milliseconds of the measured runs.
struct Times {
    double wall = 0;
    double cpu = 0;
    void add(const Stopwatch &watch)
    {
        wall += watch.wallMs();
        cpu += watch.cpuMs();
    }
    Times per(benchmark::State &state) const
    {
        const double n = double(state.iterations());
        return {wall / n, cpu / n};
    }
};

SilentDialogs g_dialogs;
AppContext *g_context = nullptr;
QByteArray g_item;  // the most-sold item's code
int g_lines = 0;    // its domestic and foreign-currency lines

struct Result {
    std::string name;
    double value;
    std::string unit;
    double limit;
};
std::vector<Result> g_results;

void record(const std::string &name, double value, const std::string &unit, double limit = 0);

void record(const std::string &name, const Times &times, double limit = 0)
{
    record(name, times.wall, "ms", limit);
    record(name + " (CPU)", times.cpu, "ms");
}

void record(const std::string &name, double value, const std::string &unit, double limit)
{
    for (Result &r : g_results) {
        if (r.name == name) {
            r = {name, value, unit, limit};
            return;
        }
    }
    g_results.push_back({name, value, unit, limit});
}

// Steps a query for the item in both line tables through the C API alone, reading every
// column; returns the number of rows.
int bareRead(const char *domesticSql, const char *foreignSql)
{
    int rows = 0;
    double sum = 0;
    for (const char *sql : {domesticSql, foreignSql}) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(g_context->db.handle(), sql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, g_item.constData(), int(g_item.size()), SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(stmt, c);
                else
                    sum += sqlite3_column_double(stmt, c);
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

Times g_bareLines;
Times g_bareWithCustomer;
Times g_card;

// Times the query for the item in both line tables through the C API alone.
Times measureBare(benchmark::State &state, const char *domesticSql, const char *foreignSql)
{
    Times total;
    for (auto _ : state) {
        const Stopwatch watch;
        const int rows = bareRead(domesticSql, foreignSql);
        total.add(watch);
        if (rows != g_lines)
            state.SkipWithError("the bare query returned another number of lines");
    }
    return total.per(state);
}

// The item's lines through the (CIKKSZAM, KOD) index: the floor for reading them.
void BM_BareLines(benchmark::State &state)
{
    g_bareLines = measureBare(state, "SELECT KOD, DATUM, KESZLET, EGYSEGAR FROM mktet WHERE CIKKSZAM = ? ORDER BY KOD",
                              "SELECT KOD, DATUM, KESZLET, EGYSEGAR FROM mktet_deviza WHERE CIKKSZAM = ? ORDER BY KOD");
    record("bare indexed query: the item's lines", g_bareLines);
}

// The same lines with their invoice's customer code and name, as the card shows them.
constexpr const char *kDomesticWithCustomer =
    "SELECT l.KOD, l.DATUM, h.AVKOD, h.AVNEV1, l.KESZLET, l.EGYSEGAR FROM mktet l "
    "LEFT JOIN mszkifej h ON h.KOD = l.KOD WHERE l.CIKKSZAM = ? ORDER BY l.KOD";
constexpr const char *kForeignWithCustomer =
    "SELECT l.KOD, l.DATUM, h.AVKOD, h.AVNEV1, l.KESZLET, l.EGYSEGAR FROM mktet_deviza l "
    "LEFT JOIN mszkifej_deviza h ON h.KOD = l.KOD WHERE l.CIKKSZAM = ? ORDER BY l.KOD";

void BM_BareLinesWithCustomer(benchmark::State &state)
{
    g_bareWithCustomer = measureBare(state, kDomesticWithCustomer, kForeignWithCustomer);
    record("bare indexed query: lines with their customer", g_bareWithCustomer);
}

// The card read from the database and written into the emptied card file as the window
// does it, without the window.
void BM_CardFile(benchmark::State &state)
{
    DbfTable forg100;
    workfiles::prepareForg100(forg100, g_context->workDir);
    forg100.open();
    Times total;
    for (auto _ : state) {
        const Stopwatch watch;
        stockcard::writeCard(forg100, g_context->db, QString::fromLatin1(g_item));
        total.add(watch);
        if (forg100.rowCount() != g_lines)
            state.SkipWithError("the card file has another number of rows");
    }
    record("card read and written into the card file", total.per(state));
}

// The same rows, read beforehand, only written into the emptied card file.
void BM_WriteCard(benchmark::State &state)
{
    const auto rows = stockcard::cardOf(g_context->db, QString::fromLatin1(g_item));
    DbfTable forg100;
    workfiles::prepareForg100(forg100, g_context->workDir);
    forg100.open();
    Times total;
    for (auto _ : state) {
        const Stopwatch watch;
        stockcard::writeCard(forg100, rows);
        total.add(watch);
    }
    record("card rows written into the card file", total.per(state));
}

// What the user waits for after the pick: the card window is created (the card file is
// opened), shown, the card written into the file and the grid painted.
Times openCardOnce(benchmark::State &state)
{
    const Stopwatch watch;
    Tforakkarton card(*g_context);
    card.setItem({QString::fromLatin1(g_item), QStringLiteral("bench")});
    card.show();
    QApplication::processEvents();
    const Times times{watch.wallMs(), watch.cpuMs()};
    if (card.tforg100.rowCount() != g_lines)
        state.SkipWithError("the card file has another number of rows");
    card.hide();
    return times;
}

void BM_OpenCard(benchmark::State &state)
{
    Times total;
    for (auto _ : state) {
        const Times once = openCardOnce(state);
        total.wall += once.wall;
        total.cpu += once.cpu;
    }
    g_card = total.per(state);
    record("opening the stock card of the most-sold item", g_card, 300);
}

// The opening and the bare query with customer taken in turn, each pair compared on its
// own: a machine shared with other work changes speed from second to second, which moves
// two figures measured one after the other apart. The median of the pairs' ratios.
void BM_CardAgainstBareInTurn(benchmark::State &state)
{
    std::vector<double> wallRatios, cpuRatios;
    for (auto _ : state) {
        const Times card = openCardOnce(state);
        const Stopwatch watch;
        if (bareRead(kDomesticWithCustomer, kForeignWithCustomer) != g_lines)
            state.SkipWithError("the bare query returned another number of lines");
        wallRatios.push_back(card.wall / watch.wallMs());
        cpuRatios.push_back(card.cpu / watch.cpuMs());
    }
    record("stock card / bare query with customer, taken in turn (median)", listbench::median(wallRatios), "x", 2);
    record("stock card / bare query with customer, taken in turn (median, CPU)", listbench::median(cpuRatios), "x", 2);
}

BENCHMARK(BM_BareLines)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareLinesWithCustomer)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CardFile)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WriteCard)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenCard)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CardAgainstBareInTurn)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString source;
    try {
        source = largedb::benchmarkFile(argc, argv);
        QTemporaryDir dir;
        if (!QFile::copy(source, dir.filePath(databasefile::kFileName))) {
            std::fprintf(stderr, "A(z) %s nem másolható.\n", qPrintable(source));
            return 1;
        }
        AppContext context(dir.path(), g_dialogs);
        databasefile::openWorkingDatabase(context.db, dir.path());
        g_context = &context;
        // the item list the card is picked from lives from start-up on, as in the program
        Tfforaktar items(context);
        context.fforaktar = &items;
        Statement mostSold = context.db.prepare(
            QStringLiteral("SELECT CIKKSZAM, count(*) AS db FROM mktet GROUP BY CIKKSZAM ORDER BY db DESC LIMIT 1"));
        if (!mostSold.step()) {
            std::fprintf(stderr, "A(z) %s fájlban nincs számlasor.\n", qPrintable(source));
            return 1;
        }
        g_item = mostSold.columnText(0).toLatin1();
        g_lines = context.db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM mktet WHERE CIKKSZAM = ?1) + "
                                                   "(SELECT count(*) FROM mktet_deviza WHERE CIKKSZAM = ?1)"),
                                    {QString::fromLatin1(g_item)})
                      .toInt();
        std::printf("Item %s: %d lines (domestic %d)\n", g_item.constData(), g_lines, int(mostSold.columnInt64(1)));
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    if (g_bareWithCustomer.wall > 0 && g_card.wall > 0) {
        record("stock card / bare query of lines with customer", g_card.wall / g_bareWithCustomer.wall, "x", 2);
        record("stock card / bare query of lines with customer (CPU)", g_card.cpu / g_bareWithCustomer.cpu, "x", 2);
        record("stock card / bare query of the lines (CPU)", g_card.cpu / g_bareLines.cpu, "x");
    }
    std::printf("\nSummary (file %s)\n", qPrintable(source));
    for (const Result &r : g_results) {
        const char *verdict = r.limit <= 0 ? "" : r.value <= r.limit ? "ok" : "OVER TARGET";
        std::printf("  %-68s %10.3f %-3s", r.name.c_str(), r.value, r.unit.c_str());
        if (r.limit > 0)
            std::printf(" (target <= %g) %s", r.limit, verdict);
        std::printf("\n");
    }
    return 0;
}
