// Benchmarks of the customer list on a customer table of realistic size.
//
//   customers_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB (a file written by gendb);
// without either, a working directory with 5,000 generated customers is made in a temporary
// directory. The indexes are brought up to date first, as the program's start does. Goals:
// the filter, to the repainted window, under a frame (16 ms) where the LIKE query returning
// the same rows takes less than that, else at most twice the query, and under 100 ms; every
// type-ahead key, first or later, letter or digit, under 5 ms, each to the repainted window.
#include "platform/AppContext.h"
#include "bench/ListBench.h"
#include "bench/SilentDialogs.h"
#include "data/DatabaseFile.h"
#include "data/UserError.h"
#include "data/Format.h"
#include "masters/customers/Tfugyfelek.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

SilentDialogs g_dialogs;
std::unique_ptr<AppContext> g_context;

// 5,000 customers with Hungarian names, settlements and addresses (fixed seed).
void fillCustomers(Database &db, int count)
{
    const QStringList family = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Varga", "Kiss", "Molnár",
                                "Németh", "Farkas", "Balogh", "Papp", "Takács", "Juhász", "Lakatos", "Mészáros"};
    const QStringList kinds = {"Kft.", "Bt.", "Zrt.", "és Társa Kft.", "Építőipari Kft.", "Kereskedelmi Bt.", ""};
    const QStringList towns = {"Budapest", "Debrecen", "Szeged", "Miskolc", "Pécs", "Győr", "Nyíregyháza",
                               "Kecskemét", "Székesfehérvár", "Szombathely"};
    std::mt19937 random(20161);
    Transaction transaction(db);
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM, r_cimnev, FIZMOD, ATUT_HAT, INFORMACIO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int n = 1; n <= count; ++n) {
        const QString name = family.at(int(random() % family.size())) + QLatin1Char(' ')
                             + kinds.at(int(random() % kinds.size()));
        const QString town = towns.at(int(random() % towns.size()));
        const QString street = family.at(int(random() % family.size())) + QStringLiteral(" utca");
        insert.bindAll({zeropad(n, 5), name.trimmed(), QString::number(1000 + random() % 9000), town,
                        street + QLatin1Char(' ') + QString::number(1 + random() % 120), street,
                        n % 3 ? QStringLiteral("Átutalás") : QStringLiteral("Készpénz"), 8, QString()});
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

std::unique_ptr<Tfugyfelek> g_list; // the long-lived list, created as at start-up
listbench::Summary g_summary;

listbench::ListSteps<Tfugyfelek> &steps()
{
    static listbench::ListSteps<Tfugyfelek> s(
        [] { return std::make_unique<Tfugyfelek>(*g_context); },
        {QStringLiteral("Kovács"), QStringLiteral("02345"), QStringLiteral("kft"),
         "SELECT rowid, KOD, NEV1, IRSZAM, VAROS, CIM FROM ugyfelek WHERE NEV1 LIKE ? ORDER BY KOD"},
        g_summary);
    return s;
}

void BM_ShowList(benchmark::State &state) { steps().show(state, *g_list); }
void BM_TypeAheadLetters(benchmark::State &state) { steps().keys(state, true); }
void BM_TypeAheadDigits(benchmark::State &state) { steps().keys(state, false); }
void BM_Filter(benchmark::State &state)
{
    steps().narrow(state, *g_list, g_context->db);
    steps().memory();
}

// The keys of a list in name order, after the table was read anew (as after a new or
// changed customer).
void BM_TypeAheadKeyNameOrderAfterRefresh(benchmark::State &state)
{
    g_list->setNameOrder(true);
    const QStringList words = {"0", "02", "K", "Ko", "Kov", "Szabó", "Zx"};
    int i = 0;
    double total = 0;
    for (auto _ : state) {
        const QString &word = words.at(i++ % words.size());
        g_list->Table1.refresh();
        g_list->betuk->setText(word.left(word.size() - 1));
        const auto start = listbench::Clock::now();
        g_list->typeKey(word.right(1));
        const double ms = listbench::msSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_list->setNameOrder(false);
    g_summary.add("type-ahead key in name order after a re-read", total / double(state.iterations()), "ms", 5);
}

BENCHMARK(BM_ShowList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TypeAheadLetters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TypeAheadDigits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TypeAheadKeyNameOrderAfterRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(14);
BENCHMARK(BM_Filter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QString file;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            file = QString::fromLocal8Bit(argv[i]);
    }
    if (file.isEmpty())
        file = qEnvironmentVariable("SZAMLA_BENCH_DB");

    QTemporaryDir temporary;
    try {
        if (file.isEmpty()) {
            g_context = std::make_unique<AppContext>(temporary.path(), g_dialogs);
            databasefile::openWorkingDatabase(g_context->db, temporary.path());
            fillCustomers(g_context->db, 5000);
        } else {
            const QFileInfo info(file);
            g_context = std::make_unique<AppContext>(info.absolutePath(), g_dialogs);
            g_context->db.open(info.absoluteFilePath());
            databasefile::ensureIndexes(g_context->db); // as the program's start does
        }
        g_list = std::make_unique<Tfugyfelek>(*g_context);
        g_context->fugyfelek = g_list.get();
        std::printf("Ügyfelek: %d\n", g_list->Table1.rowCount());
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_list.reset();
    g_context.reset();
    g_summary.print(file.isEmpty() ? QStringLiteral("5 000 generated customers") : file);
    return 0;
}
