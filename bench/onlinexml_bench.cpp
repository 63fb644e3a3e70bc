// Benchmark of the invoice data of the online invoice reporting.
//
//   onlinexml_bench [benchmark options]
//
// Generates, in a temporary directory, a database of 1,000 invoices made like the large
// benchmark file (800 domestic ones with 1 to 19 lines and storno invoices among them, 200
// foreign-currency ones with 1 to 9 lines, companies, sole traders, private persons and
// foreign customers), gives the settings row the seller's tax number and street, and measures
// for all 1,000 invoices:
//   - building the InvoiceData document of each from the database;
//   - checking each built document against the schema in the process;
//   - both, one invoice after the other, as the sending does it (goal: under 2 s).
// Times are CPU time of the process; wall time in brackets. Every document must be built and
// accepted by the schema: a refused one stops the benchmark with its message.
#include "bench/LargeDatabase.h"
#include "data/Database.h"
#include "data/SystemSettings.h"
#include "export/online/InvoiceData.h"
#include "export/online/OnlineSchemas.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Fixture {
    QTemporaryDir dir;
    Database db;
    SystemSettings settings;
    std::vector<online::InvoiceRef> invoices;
    std::vector<QByteArray> documents;   // built once, for the check alone
};
Fixture *g_fixture = nullptr;

void prepare(Fixture &f)
{
    largedb::Sizes sizes;
    sizes.customers = 400;
    sizes.items = 2000;
    sizes.settlements = 400;
    sizes.invoices = 800;
    sizes.lines = 8000;
    sizes.foreignInvoices = 200;
    sizes.foreignLines = 1000;
    sizes.firstYear = 2024;
    sizes.years = 1;
    const QString path = f.dir.filePath(QStringLiteral("bench.db"));
    largedb::generate(path, sizes);
    f.db.open(path);
    // The first-run settings row has neither the seller's tax number nor its street.
    f.db.exec(QStringLiteral("UPDATE system SET ADOSZAM = '12345678-2-13', TULAJDONOS = 'Mérő Kft.', IRSZAM = '1011', "
                             "VAROS = 'Budapest', r_cimnev = 'Fő', r_jelleg = 'utca', r_hazszam = '1'"));
    f.settings.BANK = QStringLiteral("OTP 11773016-11111111");
    for (const auto &[source, table] : {std::pair{online::InvoiceSource::Domestic, "mszkifej"},
                                        std::pair{online::InvoiceSource::Foreign, "mszkifej_deviza"}}) {
        Statement stmt = f.db.prepare(QStringLiteral("SELECT \"KOD\" FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)));
        while (stmt.step())
            f.invoices.push_back({source, stmt.columnText(0)});
    }
}

QByteArray build(const online::InvoiceRef &ref)
{
    return online::buildInvoiceData(g_fixture->db, g_fixture->settings, ref).xml;
}

void check(const QByteArray &xml, benchmark::State &state)
{
    const online::SchemaResult result = online::checkInvoiceData(xml);
    if (!result.valid)
        state.SkipWithError(qPrintable(QStringLiteral("a schema refused a document: ") + result.errors.join(QLatin1Char(' '))));
}

// Runs `work` once per iteration and reports the CPU time of the process per run.
template <typename Work>
void measure(benchmark::State &state, Work work)
{
    double cpu = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        work();
        cpu += processSeconds() - start;
    }
    state.counters["invoices"] = double(g_fixture->invoices.size());
    state.counters["cpu_s"] = cpu / double(state.iterations());
}

void BM_Build(benchmark::State &state)
{
    measure(state, [&] {
        for (const online::InvoiceRef &ref : g_fixture->invoices)
            benchmark::DoNotOptimize(build(ref));
    });
}

void BM_Check(benchmark::State &state)
{
    if (g_fixture->documents.empty())
        for (const online::InvoiceRef &ref : g_fixture->invoices)
            g_fixture->documents.push_back(build(ref));
    measure(state, [&] {
        for (const QByteArray &xml : g_fixture->documents)
            check(xml, state);
    });
}

void BM_BuildAndCheck(benchmark::State &state)
{
    measure(state, [&] {
        for (const online::InvoiceRef &ref : g_fixture->invoices)
            check(build(ref), state);
    });
}

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_BuildAndCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fixture fixture;
    try {
        prepare(fixture);
        for (const online::InvoiceRef &ref : fixture.invoices)
            online::buildInvoiceData(fixture.db, fixture.settings, ref);   // every invoice must make a document
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    g_fixture = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nGoal: building and checking the documents of %zu invoices in under 2 s (BM_BuildAndCheck, cpu_s).\n",
                fixture.invoices.size());
    return 0;
}
