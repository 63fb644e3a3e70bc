// Benchmarks of the invoice register on a large database file.
//
//   register_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB, else "szamla_bench.db" in the
// current directory; a missing file is generated first (as gendb does). The file is copied
// into a temporary working directory, so the measured runs never change it. A summary of
// the measured values against their targets is printed at the end.
#include "platform/AppContext.h"
#include "bench/ListBench.h"
#include "bench/SilentDialogs.h"
#include "bench/LargeDatabase.h"
#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "invoicing/register/InvoicePrint.h"
#include "invoicing/register/RegisterFilter.h"
#include "invoicing/register/Teladasok.h"
#include "invoicing/register/Teladasok_deviza.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// CPU time of the measuring thread, as in the list benchmarks.
using listbench::Clock;
using listbench::msSince;

QString g_source;
QTemporaryDir *g_dir = nullptr;
SilentDialogs g_dialogs;
AppContext *g_context = nullptr;

struct Result {
    std::string name;
    double value;
    std::string unit;
    double limit;
};
std::vector<Result> g_results;

void record(const std::string &name, double value, const std::string &unit, double limit = 0)
{
    for (Result &r : g_results) {
        if (r.name == name) {
            r = {name, value, unit, limit};
            return;
        }
    }
    g_results.push_back({name, value, unit, limit});
}

double g_bareMs = 0;
double g_openMs = 0;

// Every column of every invoice header through the C API alone: the floor for reading them.
void BM_BareReadOfTheHeaders(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(g_context->db.handle(), "SELECT * FROM mszkifej", -1, &stmt, nullptr);
        qint64 cells = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    cells += sqlite3_column_bytes(stmt, c);
                else
                    cells += sqlite3_column_int64(stmt, c) != 0;
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(cells);
        total += msSince(start);
    }
    g_bareMs = total / double(state.iterations());
    record("bare read of all invoice headers", g_bareMs, "ms");
}

// The row identities in ascending order, the part of the headers a register reads at opening
// (the grids then read only the rows they show): the bare query, which SQLite answers by
// walking the table's own pages. The register reads them from the smallest index and sorts
// them where needed; that read alone is shown beside it.
double readKeys(const char *sql)
{
    const auto start = Clock::now();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(g_context->db.handle(), sql, -1, &stmt, nullptr);
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        sum += sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return msSince(start);
}

double g_keysMs = 0;
void BM_BareReadOfTheKeys(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state)
        total += readKeys("SELECT rowid FROM mszkifej ORDER BY rowid");
    g_keysMs = total / double(state.iterations());
    record("bare read of the header keys", g_keysMs, "ms");
}

void BM_BareReadOfTheKeysFromAnIndex(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state)
        total += readKeys("SELECT rowid FROM mszkifej");
    record("bare read of the header keys, unordered, from the smallest index", total / double(state.iterations()), "ms");
}

// Opening the two tables alone, without the window.
void BM_OpenTables(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Teladasok eladasok(*g_context, {});
        eladasok.openTables();
        benchmark::DoNotOptimize(eladasok.Table1.rowCount());
        total += msSince(start);
    }
    record("creating the register and opening its tables", total / double(state.iterations()), "ms");
}

// The main window's steps: create the register, open its tables on the last invoice, show it
// (the grids fetch the rows they show).
void BM_OpenRegister(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Teladasok eladasok(*g_context, {});
        eladasok.openTables();
        eladasok.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(eladasok.Table1.rowCount());
        total += msSince(start);
        eladasok.hide();
    }
    g_openMs = total / double(state.iterations());
    record("opening the register", g_openMs, "ms", 100);
}

// The same steps for the foreign-currency register (its 20 000 headers on their own table).
double g_foreignOpenMs = 0;
void BM_OpenForeignRegister(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Teladasok_deviza eladasok_deviza(*g_context, {});
        eladasok_deviza.openTables();
        eladasok_deviza.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(eladasok_deviza.Table1.rowCount());
        total += msSince(start);
        eladasok_deviza.hide();
    }
    g_foreignOpenMs = total / double(state.iterations());
    record("opening the foreign-currency register", g_foreignOpenMs, "ms", 500);
}

// One step of the header cursor in the shown foreign-currency register: the lines of the
// new current invoice are read and the line grid's cells fetched (`painted`: the window is
// also repainted, which an offscreen run does in software).
void foreignMasterMove(benchmark::State &state, bool painted)
{
    Teladasok_deviza eladasok_deviza(*g_context, {});
    eladasok_deviza.openTables();
    eladasok_deviza.show();
    QApplication::processEvents();
    eladasok_deviza.Table1.moveTo(eladasok_deviza.Table1.rowCount() / 2);
    QApplication::processEvents();
    const QAbstractItemModel *lines = eladasok_deviza.DBGrid3->model();
    double total = 0;
    bool forward = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (forward)
            eladasok_deviza.Table1.next();
        else
            eladasok_deviza.Table1.prior();
        forward = !forward;
        qsizetype cells = 0;
        for (int row = 0; row < lines->rowCount(); ++row)
            for (int column = 0; column < lines->columnCount(); ++column)
                cells += lines->index(row, column).data().toString().size();
        if (painted)
            QApplication::processEvents();
        benchmark::DoNotOptimize(cells);
        total += msSince(start);
    }
    if (painted)
        record("one move in the foreign-currency register, repainted", total / double(state.iterations()), "ms");
    else
        record("one move in the foreign-currency register", total / double(state.iterations()), "ms", 1);
}
void BM_ForeignMasterMove(benchmark::State &state) { foreignMasterMove(state, false); }
void BM_ForeignMasterMoveRepainted(benchmark::State &state) { foreignMasterMove(state, true); }

// Writing the print-parameter row and preparing the report of the last invoice.
void BM_PrepareInvoiceForPrint(benchmark::State &state)
{
    Teladasok eladasok(*g_context, {});
    eladasok.openTables();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        InvoicePrint print(*g_context, InvoiceKind::domestic(), eladasok.Table1, eladasok.Table2);
        Report report(g_dialogs, g_context->printer, g_context->workDir);
        if (!print.prepare(report, QStringLiteral("Számla")))
            state.SkipWithError("the report could not be prepared");
        benchmark::DoNotOptimize(report.pageCount());
        total += msSince(start);
    }
    record("preparing one invoice for print", total / double(state.iterations()), "ms", 200);
}

// The filter bar: each key typed into one of its boxes (or the "only unpaid" box ticked)
// narrows the register in SQL and repaints it, from the key sent to the window repainted.
// The same selection as a bare query of the row identities is measured beside it.
struct FilterCase {
    const char *name;
    const char *box;   // the bar's line edit, empty for the "only unpaid" box
    const char *typed;
    const char *bareSql;
};
const FilterCase kFilterCases[] = {
    {"customer", "szuro_vevo", "kovács",
     "SELECT rowid FROM mszkifej WHERE ascii_contains(\"AVNEV1\", 'kovács') "},
    {"number", "szuro_szam", "2019-001",
     "SELECT rowid FROM mszkifej WHERE instr(\"KOD\", '2019-001') > 0 "},
    {"period from", "szuro_tol", "2019.06.01",
     "SELECT rowid FROM mszkifej WHERE \"DATUM\" >= '2019-06-01' "},
    {"only unpaid", "", "",
     "SELECT rowid FROM mszkifej WHERE (\"STELJESITVE\" = '' OR \"STELJESITVE\" IS NULL) "},
};

void BM_FilterKeys(benchmark::State &state)
{
    const FilterCase &c = kFilterCases[state.range(0)];
    Teladasok eladasok(*g_context, {});
    eladasok.openTables();
    eladasok.show();
    QApplication::processEvents();
    RegisterFilterBar *bar = eladasok.filterBar;
    QLineEdit *box = *c.box ? bar->findChild<QLineEdit *>(QLatin1String(c.box)) : nullptr;
    double slowest = 0;
    double total = 0;
    int keys = 0;
    for (auto _ : state) {
        bar->clear();
        QApplication::processEvents();
        const QString typed = QString::fromUtf8(c.typed);
        for (qsizetype i = 0; i < (box ? typed.size() : 1); ++i) {
            const auto start = Clock::now();
            if (box) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed.mid(i, 1));
                QApplication::sendEvent(box, &key);
            }
            else
                bar->szuro_fizetetlen->setChecked(true);
            QApplication::processEvents();
            const double ms = msSince(start);
            slowest = std::max(slowest, ms);
            total += ms;
            ++keys;
        }
        benchmark::DoNotOptimize(eladasok.Table1.rowCount());
    }
    const double bare = readKeys(c.bareSql);
    const std::string name = std::string("filter by ") + c.name;
    record(name + ", slowest key", slowest, "ms", 100);
    record(name + ", mean key", total / keys, "ms");
    record(name + ", whole filter / its bare query", slowest / std::max(bare, 0.001), "x");
    record(name + ", rows shown", eladasok.Table1.rowCount(), "");
}

BENCHMARK(BM_BareReadOfTheHeaders)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareReadOfTheKeys)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareReadOfTheKeysFromAnIndex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenTables)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenRegister)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenForeignRegister)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ForeignMasterMove)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_ForeignMasterMoveRepainted)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_PrepareInvoiceForPrint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FilterKeys)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        g_source = largedb::benchmarkFile(argc, argv);
        QTemporaryDir dir;
        g_dir = &dir;
        if (!QFile::copy(g_source, dir.filePath(databasefile::kFileName))) {
            std::fprintf(stderr, "A(z) %s nem másolható.\n", qPrintable(g_source));
            return 1;
        }
        installDefaultTemplates(dir.path());
        AppContext context(dir.path(), g_dialogs);
        databasefile::openWorkingDatabase(context.db, dir.path());
        Statement settings = context.db.prepare(QStringLiteral("SELECT AKTEV FROM system"));
        context.settings.AKTEV = settings.step() ? settings.columnText(0) : QStringLiteral("2016");
        context.settings.PELDANYSZ = 2;
        context.settings.LEPORELLO = true;
        g_context = &context;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    if (g_foreignOpenMs > 0 && g_openMs > 0)
        record("foreign-currency / domestic register opening", g_foreignOpenMs / g_openMs, "x", 2);
    // Opening reads the row identities (the grids read only the rows they show): the same
    // identities read bare are what it is compared with.
    if (g_keysMs > 0 && g_openMs > 0)
        record("opening the register / bare read of the same keys", g_openMs / g_keysMs, "x", 2);
    if (g_bareMs > 0 && g_openMs > 0)
        record("opening the register / bare read of all headers", g_openMs / g_bareMs, "x");
    record("memory of the process", listbench::memoryMb("VmRSS:"), "MB", 150);
    record("peak memory of the process", listbench::memoryMb("VmHWM:"), "MB", 150);
    std::printf("\nSummary (file %s)\n", qPrintable(g_source));
    for (const Result &r : g_results) {
        const char *verdict = r.limit <= 0 ? "" : r.value <= r.limit ? "ok" : "OVER TARGET";
        std::printf("  %-48s %10.3f %-3s", r.name.c_str(), r.value, r.unit.c_str());
        if (r.limit > 0)
            std::printf(" (goal <= %g) %s", r.limit, verdict);
        std::printf("\n");
    }
    return 0;
}
