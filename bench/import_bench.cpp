// Benchmark of the import of the oldest edition's invoice lines.
//
//   import_bench [benchmark options]
//
// A temporary working directory gets a "forras" directory with 100,000 invoice lines in a
// dBase IV file with its production index (written by the import tests' fixture script)
// and a fresh database. Measured: converting the lines into `mktet` (read in key order,
// code page 852, one transaction), and Debian's pgdbf turning the same file into SQL text.
// Target: the conversion takes at most 3 times pgdbf's time, with memory flat.
#include "data/DatabaseFile.h"
#include "maintenance/import/TableImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kLines = 100000;

QTemporaryDir g_work;
Database g_db;

double memoryMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

QString forras()
{
    return QDir(g_work.path()).filePath(QStringLiteral("forras"));
}

bool prepare()
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(IMPORT_FIXTURE_SCRIPT), QStringLiteral("--lines"), forras(), QString::number(kLines)});
    if (!script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "the fixture script failed\n");
        return false;
    }
    databasefile::openWorkingDatabase(g_db, g_work.path());
    return true;
}

void BM_ImportInvoiceLines(benchmark::State &state)
{
    earlier::ImportEntry lines = earlier::importEntry(earlier::Edition::Oldest, QStringLiteral("Belfőldi számlák"));
    lines.tables.removeFirst(); // the lines only, as pgdbf reads them
    const double before = memoryMegabytes("VmRSS:");
    for (auto _ : state) {
        earlier::TableImport import(g_db, g_work.path(), lines);
        import.run();
    }
    if (g_db.scalar(QStringLiteral("SELECT COUNT(*) FROM mktet")).toInt() != kLines)
        state.SkipWithError("not every line arrived");
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = memoryMegabytes("VmRSS:");
    state.counters["peak_MB"] = memoryMegabytes("VmHWM:");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportInvoiceLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The benchmark's CPU column counts this process only; pgdbf's own CPU time per run is
// the counter pgdbf_cpu_s.
void BM_PgdbfInvoiceLines(benchmark::State &state)
{
    const double cpuBefore = childrenCpuSeconds();
    for (auto _ : state) {
        QProcess pgdbf;
        pgdbf.setStandardOutputFile(QProcess::nullDevice());
        pgdbf.start(QStringLiteral("pgdbf"),
                    {QStringLiteral("-s"), QStringLiteral("CP852"), QDir(forras()).filePath(QStringLiteral("mktet.dbf"))});
        if (!pgdbf.waitForFinished(60000) || pgdbf.exitCode() != 0) {
            state.SkipWithError("pgdbf (Debian package pgdbf) did not run");
            return;
        }
    }
    state.counters["pgdbf_cpu_s"] = (childrenCpuSeconds() - cpuBefore) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PgdbfInvoiceLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!g_work.isValid() || !prepare())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
