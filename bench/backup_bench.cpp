// Benchmarks of the backup and restore scripts on a large database file, against SQLite's
// own copy of the same file.
//
//   backup_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB, else "szamla_bench.db" in the
// current directory; a missing file is generated first (as gendb does). It is copied into a
// temporary working directory with the templates and the scripts, so the runs never change
// it. Each run is timed on the wall clock and as the CPU time of the processes it started
// (the scripts and the tools they run); a summary against the targets ends the output.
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

#include <chrono>
#include <cstdio>

namespace {

QString g_workDir;

struct Times {
    double wallMs = 0;
    double cpuMs = 0;
};
Times g_copy, g_backup, g_restore;

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Times one run of `work` and adds it to the averages in `times`.
template <typename Work>
void timed(benchmark::State &state, Times &times, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = childCpuMs();
    work();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = childCpuMs() - cpuStart;
    const double n = double(state.iterations());
    times.wallMs += wall / n;
    times.cpuMs += cpu / n;
    state.SetIterationTime(wall / 1e3);
}

QString dir(const QString &name) { return QDir(g_workDir).filePath(name); }

void removeBackups()
{
    QDir backups(dir(backupscript::kBackupDirectory));
    for (const QString &file : backups.entryList(QDir::Files))
        backups.remove(file);
}

// sqlite3 FILE ".backup COPY": the floor for a consistent copy.
void BM_SqliteBackup(benchmark::State &state)
{
    const QString copy = dir(QStringLiteral("masolat.db"));
    for (auto _ : state) {
        QFile::remove(copy);
        timed(state, g_copy, [&] {
            QProcess sqlite;
            sqlite.setWorkingDirectory(g_workDir);
            sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-init"), QStringLiteral("/dev/null"),
                                                     databasefile::kFileName, QStringLiteral(".backup masolat.db")});
            if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
                state.SkipWithError("sqlite3 .backup failed");
        });
    }
    QFile::remove(copy);
}

// mentes.sh: copy, integrity check, templates, pack.
void BM_Backup(benchmark::State &state)
{
    for (auto _ : state) {
        removeBackups();
        timed(state, g_backup, [&] {
            if (!backupscript::run(g_workDir, backupscript::kBackupScript, QStringLiteral("nagy")).succeeded)
                state.SkipWithError("the backup failed");
        });
    }
}

// betoltes.sh on the backup made above: unpack, integrity and table check, safety copy, rename.
void BM_Restore(benchmark::State &state)
{
    for (auto _ : state) {
        timed(state, g_restore, [&] {
            const backupscript::Outcome outcome =
                backupscript::run(g_workDir, backupscript::kRestoreScript, QStringLiteral("nagy"));
            if (!outcome.succeeded)
                state.SkipWithError(qPrintable(outcome.errorText));
        });
        state.PauseTiming();
        QDir backups(dir(backupscript::kBackupDirectory));
        for (const QString &kept : backups.entryList({QStringLiteral("betoltes_elotti_*")}, QDir::Files))
            backups.remove(kept);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SqliteBackup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void summary()
{
    std::printf("\n%-44s %12s %12s %8s %8s %7s\n", "", "wall ms", "CPU ms", "x wall", "x CPU", "target");
    std::printf("%-44s %12.0f %12.0f\n", "sqlite3 .backup", g_copy.wallMs, g_copy.cpuMs);
    for (const auto &[name, times] : {std::pair<const char *, Times>{"backup (copy, check, pack)", g_backup},
                                      std::pair<const char *, Times>{"restore (unpack, check, keep, replace)", g_restore}}) {
        const double wallRatio = times.wallMs / g_copy.wallMs;
        const double cpuRatio = times.cpuMs / g_copy.cpuMs;
        std::printf("%-44s %12.0f %12.0f %8.1f %8.1f %7s\n", name, times.wallMs, times.cpuMs, wallRatio, cpuRatio,
                    cpuRatio <= 3 ? "<= 3 ok" : "<= 3 NO");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1])
                           : !qEnvironmentVariableIsEmpty("SZAMLA_BENCH_DB") ? qEnvironmentVariable("SZAMLA_BENCH_DB")
                                                                             : QStringLiteral("szamla_bench.db");
    try {
        if (!QFile::exists(source)) {
            std::fprintf(stderr, "A(z) %s nem létezik, elkészítem...\n", qPrintable(source));
            largedb::generate(source);
        }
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
