// Benchmark of the audit data export on a large database file.
//
//   export_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB, else "szamla_bench.db" in the
// current directory; a missing file is generated first (as gendb does). It is copied into a
// temporary working directory, where the settings row gets the issuer's street (the first-run
// row has none, and the schema requires it). Measured:
//   - the reference: the `sqlite3` command running one query that reads the same header and
//     line columns into a file; and the same query through the C API, every row written to a
//     text file (the floor);
//   - the export of every domestic invoice (100,000 invoices, 1,000,000 lines) to the XML file,
//     with the schema check, and the time of the check alone;
//   - peak memory of an export of 10,000 and of 100,000 invoices, each in a fresh process.
// Times are CPU time of the whole process (the export checks the file on other threads while
// it writes it); wall time in brackets. The goal (at most 3 x) is judged on the wall time the
// user waits for, against the `sqlite3` command; the ratio to the C API query is shown beside.
#include "bench/LargeDatabase.h"
#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "data/SystemSettings.h"
#include "export/NavExporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Lap {
    double cpu;      // seconds, every thread of the process
    double wall;
    double thread;   // the measuring thread alone
};

class Stopwatch {
public:
    Stopwatch()
        : m_cpu(cpuNow(CLOCK_PROCESS_CPUTIME_ID)), m_thread(cpuNow(CLOCK_THREAD_CPUTIME_ID)),
          m_wall(std::chrono::steady_clock::now())
    {
    }
    Lap lap() const
    {
        return {cpuNow(CLOCK_PROCESS_CPUTIME_ID) - m_cpu,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(),
                cpuNow(CLOCK_THREAD_CPUTIME_ID) - m_thread};
    }

private:
    static double cpuNow(clockid_t clock)
    {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double m_cpu;
    double m_thread;
    std::chrono::steady_clock::time_point m_wall;
};

struct Result {
    std::string name;
    double cpu;
    double wall;     // < 0: not a time
    std::string unit;
    double limit;    // 0: no target
};
std::vector<Result> g_results;

void record(const std::string &name, double cpu, double wall, const std::string &unit, double limit = 0)
{
    for (Result &r : g_results)
        if (r.name == name) {
            r = {name, cpu, wall, unit, limit};
            return;
        }
    g_results.push_back({name, cpu, wall, unit, limit});
}

QString g_dir;      // the working directory with the copy of the file
Lap g_bare{0, 0, 0};
Lap g_shell{0, 0, 0};
Lap g_export{0, 0, 0};

QString workFile(const QString &name) { return g_dir + QLatin1Char('/') + name; }

// The header and line columns the export reads, in the same order.
constexpr const char *kBareQuery =
    "SELECT h.KOD, h.kod_hosszu, h.DATUM, h.TELJ_DAT, h.FIZ_HAT, h.FIZMOD, h.STORNO, h.AVKOD, "
    "h.arfolyam, h.POTL_NKELL, l.NEV, l.KESZLET, l.MEGYSEG, l.EGYSEGAR, l.AFA "
    "FROM mszkifej h JOIN mktet l ON l.KOD = h.KOD ORDER BY h.rowid, l.rowid";

// The floor: that query through the C API, every row written to a text file.
void BM_BareQuery(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(qPrintable(workFile(databasefile::kFileName)), &db, SQLITE_OPEN_READONLY, nullptr);
    Lap total{0, 0, 0};
    for (auto _ : state) {
        const Stopwatch watch;
        std::FILE *out = std::fopen(qPrintable(workFile(QStringLiteral("bare.txt"))), "w");
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, kBareQuery, -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char *text = sqlite3_column_text(stmt, c);
                std::fputs(text ? reinterpret_cast<const char *>(text) : "", out);
                std::fputc(c + 1 < columns ? '|' : '\n', out);
            }
        }
        sqlite3_finalize(stmt);
        std::fclose(out);
        const Lap lap = watch.lap();
        total.cpu += lap.cpu;
        total.wall += lap.wall;
    }
    sqlite3_close(db);
    g_bare = {total.cpu / double(state.iterations()), total.wall / double(state.iterations()), 0};
    state.counters["cpu_s"] = g_bare.cpu;
    record("bare query of the headers and lines into a file", g_bare.cpu, g_bare.wall, "s");
}

// The reference the goal names: the `sqlite3` command running the same query into a file.
// Its CPU time is that of the child process.
void BM_SqliteShell(benchmark::State &state)
{
    Lap total{0, 0, 0};
    for (auto _ : state) {
        rusage before{};
        getrusage(RUSAGE_CHILDREN, &before);
        const auto start = std::chrono::steady_clock::now();
        QProcess shell;
        shell.setStandardOutputFile(workFile(QStringLiteral("bare_shell.txt")));
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), workFile(databasefile::kFileName),
                                                QString::fromLatin1(kBareQuery)});
        if (!shell.waitForFinished(600000) || shell.exitCode() != 0) {
            state.SkipWithError("the sqlite3 command failed");
            return;
        }
        total.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage after{};
        getrusage(RUSAGE_CHILDREN, &after);
        const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        total.cpu += seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                     seconds(before.ru_stime);
    }
    g_shell = {total.cpu / double(state.iterations()), total.wall / double(state.iterations()), 0};
    state.counters["cpu_s"] = g_shell.cpu;
    record("the sqlite3 command, the same query into a file", g_shell.cpu, g_shell.wall, "s");
}

struct ExportRun {
    navexport::Outcome outcome;
    Lap total;
    qint64 bytes;
};

ExportRun exportOnce(Database &db, const SystemSettings &settings, const navexport::Selection &selection)
{
    navexport::Request request;
    request.selection = selection;
    request.targetPath = workFile(QStringLiteral("nav_export_BSZ.xml"));
    const Stopwatch watch;
    ExportRun run{navexport::Exporter(db, settings).run(request), {0, 0, 0}, 0};
    run.total = watch.lap();
    run.bytes = QFileInfo(request.targetPath).size();
    return run;
}

const navexport::Selection kAllInvoices{navexport::Mode::ByDate, QStringLiteral("2000.01.01"),
                                        QStringLiteral("2099.12.31")};

void BM_ExportAll(benchmark::State &state)
{
    Database db;
    db.open(workFile(databasefile::kFileName));
    const SystemSettings settings = settingsrow::prepare(db);
    Lap total{0, 0, 0};
    ExportRun run;
    for (auto _ : state) {
        run = exportOnce(db, settings, kAllInvoices);
        if (run.outcome.status != navexport::Outcome::Status::Done) {
            state.SkipWithError(qPrintable(run.outcome.message.left(2000)));
            return;
        }
        total.cpu += run.total.cpu;
        total.wall += run.total.wall;
        total.thread += run.total.thread;
    }
    const double n = double(state.iterations());
    g_export = {total.cpu / n, total.wall / n, total.thread / n};
    state.counters["cpu_s"] = g_export.cpu;
    state.counters["invoices"] = run.outcome.invoices;
    state.counters["file_MB"] = double(run.bytes) / (1024 * 1024);
    record("export of " + std::to_string(run.outcome.invoices) + " invoices with the check", g_export.cpu,
           g_export.wall, "s");
    record("  of which the writing thread (the check runs beside it)", g_export.thread, -1, "s");
    record("  file size", double(run.bytes) / (1024 * 1024), -1, "MB");
}

long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

// In a fresh process: export the first `count` invoices, print the peak memory in kB.
int memoryProbe(const QString &dir, int count)
{
    g_dir = dir;
    Database db;
    db.open(workFile(databasefile::kFileName));
    const SystemSettings settings = settingsrow::prepare(db);
    const long before = statusKb("VmRSS:");
    // Invoices 2016-00001 .. 2020-20000, 20,000 a year: a number range of whole years and a part.
    const int years = count / 20000;
    const QString last = count % 20000 == 0 ? QStringLiteral("%1-20000").arg(2015 + years)
                                            : QStringLiteral("%1-%2").arg(2016 + years).arg(count % 20000, 5, 10,
                                                                                             QLatin1Char('0'));
    const ExportRun run =
        exportOnce(db, settings, {navexport::Mode::ByNumber, QStringLiteral("2016-00001"), last});
    std::printf("%d %ld %ld\n", run.outcome.invoices, before, statusKb("VmHWM:"));
    return run.outcome.status == navexport::Outcome::Status::Done ? 0 : 1;
}

void BM_ExportMemory(benchmark::State &state)
{
    const int count = int(state.range(0));
    QStringList values;
    for (auto _ : state) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory-probe"), g_dir, QString::number(count)});
        if (!probe.waitForFinished(1800000) || probe.exitCode() != 0) {
            state.SkipWithError("the memory probe did not finish");
            return;
        }
        values = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    if (values.size() < 3)
        return;
    const double peak = values[2].toDouble() / 1024;
    state.counters["peak_MB"] = peak;
    record("peak memory, export of " + values[0].toStdString() + " invoices", peak, -1, "MB");
}

BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteShell)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(10000)->Arg(100000);

// The settings row of a generated file has no street; the schema requires the issuer's.
void completeIssuer(const QString &path)
{
    Database db;
    db.open(path);
    db.exec(QStringLiteral("UPDATE system SET r_cimnev = 'Fő', r_jelleg = 'utca', r_hazszam = '1' "
                           "WHERE coalesce(r_cimnev, '') = ''"));
}

void printSummary(const QString &source)
{
    // The user waits for the wall time; the check runs on the other cores beside the writing.
    if (g_shell.wall > 0 && g_export.wall > 0)
        record("export / the sqlite3 command (wall; CPU in brackets)", g_export.wall / g_shell.wall,
               g_export.cpu / g_shell.cpu, "x", 3);
    if (g_bare.wall > 0 && g_export.wall > 0)
        record("export / bare query, C API (wall; CPU in brackets)", g_export.wall / g_bare.wall,
               g_export.cpu / g_bare.cpu, "x");
    std::printf("\nSummary (file %s; times: CPU of the process, wall in brackets; ratios as named)\n",
                qPrintable(source));
    for (const Result &r : g_results) {
        std::printf("  %-52s %10.3f", r.name.c_str(), r.cpu);
        if (r.wall >= 0)
            std::printf(" (%.3f)", r.wall);
        std::printf(" %-3s", r.unit.c_str());
        if (r.limit > 0)
            std::printf(" target <= %g: %s", r.limit, r.cpu <= r.limit ? "ok" : "OVER TARGET");
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--memory-probe") == 0)
        return memoryProbe(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    QString source;
    try {
        source = largedb::benchmarkFile(argc, argv);
        QTemporaryDir dir;
        g_dir = dir.path();
        if (!QFile::copy(source, workFile(databasefile::kFileName))) {
            std::fprintf(stderr, "A(z) %s nem másolható.\n", qPrintable(source));
            return 1;
        }
        completeIssuer(workFile(databasefile::kFileName));
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    printSummary(source);
    return 0;
}
