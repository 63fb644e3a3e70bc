// Speed of the item list on a large item master, each step to the repainted window:
//
//   items_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB (a file written by gendb, at
// any --scale), else a temporary file with 20,000 generated items. The indexes are brought
// up to date first, as the program's start does. Goals: narrowing, to the repainted window,
// under a frame (16 ms) where the LIKE query returning the same rows takes less than that,
// else at most twice the query, and under 100 ms; every type-ahead key, first or later,
// letter or digit, under 5 ms; the process under 150 MB. A summary closes the run.
#include "platform/AppContext.h"
#include "bench/LargeDatabase.h"
#include "bench/ListBench.h"
#include "bench/SilentDialogs.h"
#include "data/DatabaseFile.h"
#include "data/UserError.h"
#include "masters/items/Tfforaktar.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

AppContext *g_context = nullptr;
std::unique_ptr<Tfforaktar> g_list; // the long-lived list, created as at start-up
listbench::Summary g_summary;

listbench::ListSteps<Tfforaktar> &steps()
{
    static listbench::ListSteps<Tfforaktar> s(
        [] { return std::make_unique<Tfforaktar>(*g_context); },
        {QStringLiteral("Csavar"), QStringLiteral("00123"), QStringLiteral("csavar"),
         "SELECT rowid, KOD, NEV, MEGYSEG, AFA, ELADAR FROM cikktorzs WHERE NEV LIKE ? ORDER BY KOD"},
        g_summary);
    return s;
}

void BM_ShowList(benchmark::State &state) { steps().show(state, *g_list); }
void BM_TypeAheadLetters(benchmark::State &state) { steps().keys(state, true); }
void BM_TypeAheadDigits(benchmark::State &state) { steps().keys(state, false); }
void BM_Narrowing(benchmark::State &state)
{
    // The list is in code order from its first key on; the query is ordered alike.
    g_list->typeKey(QStringLiteral("0"));
    g_list->betuk->clear();
    steps().narrow(state, *g_list, g_context->db);
    steps().memory();
}

BENCHMARK(BM_ShowList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TypeAheadLetters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TypeAheadDigits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Narrowing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
        databasefile::ensureIndexes(context.db);
        g_context = &context;
        g_list = std::make_unique<Tfforaktar>(context);
        std::printf("Cikkek: %d\n", g_list->Table1.rowCount());
        benchmark::RunSpecifiedBenchmarks();
        g_list.reset();
        g_context = nullptr;
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    benchmark::Shutdown();
    g_summary.print(path);
    return 0;
}
