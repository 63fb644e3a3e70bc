// Benchmarks of the backup and restore scripts on a large database file, against SQLite's
// own copy of the same file.
//
//   backup_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB, else "szamla_bench.db" in the
// current directory; a missing file is generated first (as gendb does). It is copied into a
// temporary working directory with the templates and the scripts, so the runs never change
// it. Each run is timed on the wall clock and as the CPU time of the processes it started
// (the scripts and the tools they run; judged on CPU time, as the wall clock of a shared
// machine measures the neighbours). The parts of a backup are also timed one by one. A
// summary against the targets ends the output.
#include "bench/LargeDatabase.h"
#include "data/DatabaseFile.h"
#include "maintenance/backup/BackupScript.h"
#include "platform/report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>

namespace {

QString g_workDir;

struct Times {
    double wallMs = 0;
    double cpuMs = 0;
    int runs = 0;
    double wall() const { return runs ? wallMs / runs : 0; }
    double cpu() const { return runs ? cpuMs / runs : 0; }
};
Times g_copy, g_backup, g_restore, g_integrity, g_integrityMapped, g_quick, g_pack, g_tools, g_pairedBackup;
std::vector<double> g_pairWall, g_pairCpu; // backup / standard tools, run by run

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Times one run of `work` on the wall clock and as CPU time of the processes it started.
template <typename Work>
std::pair<double, double> timed(benchmark::State &state, Times &times, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = childCpuMs();
    work();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.wallMs += wall;
    times.cpuMs += childCpuMs() - cpuStart;
    ++times.runs;
    state.SetIterationTime(wall / 1e3);
    return {wall, childCpuMs() - cpuStart};
}

QString dir(const QString &name) { return QDir(g_workDir).filePath(name); }

// One tool run in the working directory; the benchmark fails when it does.
void tool(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(g_workDir);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        state.SkipWithError(qPrintable(program + QStringLiteral(" failed")));
}

void sqlite(benchmark::State &state, const QString &file, const QString &command, const QStringList &options = {})
{
    tool(state, QStringLiteral("sqlite3"), QStringList{QStringLiteral("-init"), QStringLiteral("/dev/null")} + options + QStringList{file, command});
}

const QString kCopy = QStringLiteral("masolat.db");

// sqlite3 FILE ".backup COPY": the floor for a consistent copy.
void BM_SqliteBackup(benchmark::State &state)
{
    for (auto _ : state) {
        QFile::remove(dir(kCopy));
        timed(state, g_copy, [&] { sqlite(state, databasefile::kFileName, QStringLiteral(".backup ") + kCopy); });
    }
}

// The parts of a backup one by one, on the copy made above. The check reads the file through
// SQLite's page cache (0), or mapped into memory as the scripts have it (1).
void BM_IntegrityCheck(benchmark::State &state)
{
    const QStringList options = state.range(0) ? QStringList{QStringLiteral("-mmap"), QStringLiteral("4294967296")} : QStringList{};
    for (auto _ : state)
        timed(state, state.range(0) ? g_integrityMapped : g_integrity,
              [&] { sqlite(state, kCopy, QStringLiteral("PRAGMA integrity_check;"), options); });
}

void BM_QuickCheck(benchmark::State &state)
{
    for (auto _ : state)
        timed(state, g_quick, [&] { sqlite(state, kCopy, QStringLiteral("PRAGMA quick_check;")); });
}

void BM_Pack(benchmark::State &state)
{
    for (auto _ : state)
        timed(state, g_pack, [&] {
            tool(state, QStringLiteral("tar"), {QStringLiteral("-I"), QStringLiteral("zstd -1 -q"), QStringLiteral("-cf"),
                                                QStringLiteral("masolat.tar.zst"), kCopy});
        });
    QFile::remove(dir(QStringLiteral("masolat.tar.zst")));
    QFile::remove(dir(kCopy));
}

// mentes.sh: copy, then the integrity check beside the packing of the copy and templates.
void BM_Backup(benchmark::State &state)
{
    for (auto _ : state) {
        QFile::remove(dir(QStringLiteral("mentes/nagy.tar.zst")));
        timed(state, g_backup, [&] {
            const backupscript::Outcome outcome =
                backupscript::run(g_workDir, backupscript::kBackupScript, QStringLiteral("nagy"));
            if (!outcome.succeeded)
                state.SkipWithError(qPrintable(outcome.errorText));
        });
    }
}

// betoltes.sh on the backup made above: unpack, the note of the passed check compared with
// the database's checksum, table check, the current file kept under a second name, rename.
void BM_Restore(benchmark::State &state)
{
    QDir backups(dir(backupscript::kBackupDirectory));
    for (auto _ : state) {
        timed(state, g_restore, [&] {
            const backupscript::Outcome outcome =
                backupscript::run(g_workDir, backupscript::kRestoreScript, QStringLiteral("nagy"));
            if (!outcome.succeeded)
                state.SkipWithError(qPrintable(outcome.errorText));
        });
        for (const QString &kept : backups.entryList({QStringLiteral("betoltes_elotti_*")}, QDir::Files))
            backups.remove(kept);
    }
}

// The same work as a backup done by the standard tools one after the other: SQLite's copy,
// the integrity check of the copy, and zstd -1 of the archive's members (the copy and the
// templates), each file on its own.
void standardTools(benchmark::State &state)
{
    QFile::remove(dir(kCopy));
    sqlite(state, databasefile::kFileName, QStringLiteral(".backup ") + kCopy);
    sqlite(state, kCopy, QStringLiteral("PRAGMA integrity_check;"));
    const QStringList members = QStringList{kCopy} + QDir(g_workDir).entryList({QStringLiteral("*.lrf")}, QDir::Files);
    tool(state, QStringLiteral("zstd"), QStringList{QStringLiteral("-1"), QStringLiteral("-q"), QStringLiteral("-f")} + members);
    for (const QString &member : members)
        QFile::remove(dir(member + QStringLiteral(".zst")));
    QFile::remove(dir(kCopy));
}

// The backup and the standard tools side by side: each run times the tools, then the backup.
void BM_BackupAgainstTools(benchmark::State &state)
{
    for (auto _ : state) {
        const auto tools = timed(state, g_tools, [&] { standardTools(state); });
        QFile::remove(dir(QStringLiteral("mentes/nagy.tar.zst")));
        const auto backup = timed(state, g_pairedBackup, [&] {
            const backupscript::Outcome outcome =
                backupscript::run(g_workDir, backupscript::kBackupScript, QStringLiteral("nagy"));
            if (!outcome.succeeded)
                state.SkipWithError(qPrintable(outcome.errorText));
        });
        g_pairWall.push_back(backup.first / tools.first);
        g_pairCpu.push_back(backup.second / tools.second);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

BENCHMARK(BM_SqliteBackup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_IntegrityCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_BackupAgainstTools)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void summary()
{
    std::printf("\n%-44s %10s %10s %8s %8s  %s\n", "", "wall ms", "CPU ms", "x wall", "x CPU", "target");
    const struct {
        const char *name;
        const Times &times;
        bool judged;
    } rows[] = {
        {"sqlite3 .backup", g_copy, false},
        {"  integrity_check of the copy", g_integrity, false},
        {"  the same, file mapped into memory", g_integrityMapped, false},
        {"  quick_check of the copy", g_quick, false},
        {"  tar + zstd -1 of the copy", g_pack, false},
        {"backup (copy, check, pack)", g_backup, true},
        {"restore (unpack, check, keep, replace)", g_restore, true},
        {"standard tools in sequence (copy, check, zstd)", g_tools, false},
        {"backup, run beside them", g_pairedBackup, false},
    };
    for (const auto &row : rows) {
        const double wallRatio = row.times.wall() / g_copy.wall();
        const double cpuRatio = row.times.cpu() / g_copy.cpu();
        std::printf("%-44s %10.0f %10.0f %8.1f %8.1f  %s\n", row.name, row.times.wall(), row.times.cpu(), wallRatio,
                    cpuRatio, !row.judged ? "" : cpuRatio <= 3 ? "<= 3: ok" : "<= 3: NOT MET");
    }
    const double wall = median(g_pairWall);
    std::printf("backup / standard tools in sequence, median of %zu runs: wall %.2f x, CPU %.2f x  %s\n",
                g_pairWall.size(), wall, median(g_pairCpu), wall <= 1.2 ? "<= 1.2 (wall): ok" : "<= 1.2 (wall): NOT MET");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString source;
    try {
        source = largedb::benchmarkFile(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    QTemporaryDir work;
    g_workDir = work.path();
    if (!QFile::copy(source, dir(databasefile::kFileName))) {
        std::fprintf(stderr, "A(z) %s nem másolható.\n", qPrintable(source));
        return 1;
    }
    installDefaultTemplates(g_workDir);
    backupscript::installScripts(g_workDir);
    QDir(g_workDir).mkdir(backupscript::kBackupDirectory);
    benchmark::RunSpecifiedBenchmarks();
    summary();
    return 0;
}
