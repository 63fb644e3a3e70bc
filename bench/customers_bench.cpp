// Benchmarks of the customer list on a customer table of realistic size.
//
//   customers_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB (a file written by gendb);
// without either, a working directory with 5,000 generated customers is made in a temporary
// directory. Targets: one type-ahead key under 1 ms, opening the list under 200 ms.
#include "platform/AppContext.h"
#include "bench/SilentDialogs.h"
#include "data/DatabaseFile.h"
#include "data/DbError.h"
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

std::unique_ptr<Tfugyfelek> g_list;

void BM_TypeAheadKey(benchmark::State &state)
{
    // Keys as a user types them: a code prefix, name prefixes, and a miss that empties the box.
    const QStringList words = {"0", "02", "025", "K", "Ko", "Kov", "Kovács K", "Sz", "Szabó", "Zx"};
    int i = 0;
    for (auto _ : state) {
        const QString &word = words.at(i++ % words.size());
        state.PauseTiming();
        g_list->betuk->setText(word.left(word.size() - 1));
        state.ResumeTiming();
        g_list->typeKey(word.right(1));
        benchmark::DoNotOptimize(g_list->Table1.currentRow());
    }
    state.counters["customers"] = g_list->Table1.rowCount();
}
BENCHMARK(BM_TypeAheadKey)->Unit(benchmark::kMicrosecond);

void BM_TypeAheadKeyNameOrder(benchmark::State &state)
{
    g_list->setNameOrder(true);
    const QStringList words = {"0", "02", "K", "Ko", "Kov", "Szabó", "Zx"};
    int i = 0;
    for (auto _ : state) {
        const QString &word = words.at(i++ % words.size());
        state.PauseTiming();
        g_list->betuk->setText(word.left(word.size() - 1));
        state.ResumeTiming();
        g_list->typeKey(word.right(1));
    }
    g_list->setNameOrder(false);
}
BENCHMARK(BM_TypeAheadKeyNameOrder)->Unit(benchmark::kMicrosecond);

// The first key after the table was read anew (as after a new or changed customer): the
// orders the search switches between are read again.
void BM_TypeAheadKeyAfterRefresh(benchmark::State &state)
{
    const QStringList words = {"Ko", "02", "Szabó", "Zx"};
    int i = 0;
    for (auto _ : state) {
        const QString &word = words.at(i++ % words.size());
        state.PauseTiming();
        g_list->Table1.refresh();
        g_list->betuk->setText(word.left(word.size() - 1));
        state.ResumeTiming();
        g_list->typeKey(word.right(1));
    }
}
BENCHMARK(BM_TypeAheadKeyAfterRefresh)->Unit(benchmark::kMicrosecond);

// Creating the list (as the start-up code does) and showing it.
void BM_CreateAndShowList(benchmark::State &state)
{
    for (auto _ : state) {
        auto list = std::make_unique<Tfugyfelek>(*g_context);
        list->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(list->Table1.rowCount());
        state.PauseTiming();
        list->hide();
        list.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateAndShowList)->Unit(benchmark::kMillisecond);

// Showing the long-lived list again with a preset search text, as a picker.
void BM_ShowListAsPicker(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        g_list->betuk->setText(zeropad(1 + (n++ * 37) % 4000, 5).left(4));
        g_list->show();
        QApplication::processEvents();
        state.PauseTiming();
        g_list->hide();
        g_list->betuk->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowListAsPicker)->Unit(benchmark::kMillisecond);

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
            g_context->db.open(info.absoluteFilePath()); // only read: the file is not changed
        }
        g_list = std::make_unique<Tfugyfelek>(*g_context);
        g_context->fugyfelek = g_list.get();
        std::printf("Ügyfelek: %d\n", g_list->Table1.rowCount());
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_list.reset();
    g_context.reset();
    return 0;
}
