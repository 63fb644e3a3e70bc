// The backup and restore scripts, run for real by the program's script runner in a working
// directory with a database, the templates and the installed scripts.
#include "MaintenanceFixture.h"

#include "support/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

using backupscript::kBackupScript;
using backupscript::kRestoreScript;

namespace {

// A working directory as the program leaves it after start: database, templates, scripts.
struct ScriptWorkDir {
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};

    ScriptWorkDir()
    {
        auto fomenu = std::make_unique<Tfomenu>(context);
        fomenu->openData();
        MaintenanceFixture::addSampleData(context.db);
        context.db.close();
    }
    QString db() const { return work.databasePath(); }
    QString archive(const QString &name) const { return work.file(QStringLiteral("mentes/") + name + QStringLiteral(".tar.zst")); }
    backupscript::Outcome run(const QString &script, const QString &name) { return backupscript::run(work.path(), script, name); }
    void changeData()
    {
        Database db;
        db.open(this->db());
        db.exec(QStringLiteral("DELETE FROM mktet"));
        db.exec(QStringLiteral("UPDATE ugyfelek SET NEV1 = 'Más'"));
    }
};

// Packs a database file (and the further files named) into an archive the way the earlier
// backups held it: tar and gzip.
QString packDatabase(const QString &directory, const QString &archiveName, const QStringList &more = {})
{
    const QString archive = QDir(directory).filePath(archiveName);
    EXPECT_EQ(runTool(QStringLiteral("tar"), QStringList{QStringLiteral("-czf"), archive, QStringLiteral("-C"), directory,
                                                         databasefile::kFileName} + more),
              0);
    return archive;
}

} // namespace

TEST(BackupScript, ProposedNameAndArguments)
{
    EXPECT_EQ(backupscript::proposedName(QDateTime(QDate(2016, 4, 29), QTime(14, 5, 59))),
              QStringLiteral("m160429_1405_roru30v"));
    EXPECT_EQ(backupscript::proposedName(QDateTime(QDate(2009, 1, 2), QTime(0, 0))), QStringLiteral("m090102_0000_roru30v"));

    const struct {
        const char *name;
        QStringList arguments;
    } cases[] = {
        {"m160429_1405_roru30v", {"./mentes.sh", "m160429_1405_roru30v", ">", "hiba.txt"}},
        {"heti  mentes 2", {"./mentes.sh", "heti  mentes 2", ">", "hiba.txt"}},
        {"/tmp/a  b/c d.tar.zst", {"./mentes.sh", "/tmp/a  b/c d.tar.zst", ">", "hiba.txt"}},
        {"", {"./mentes.sh", "", ">", "hiba.txt"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(backupscript::arguments(kBackupScript, QString::fromUtf8(c.name)), c.arguments) << c.name;
}

TEST(BackupScript, InstalledWhereMissingAndNeverOverwritten)
{
    ScriptWorkDir dir;
    for (const QString &script : {kBackupScript, kRestoreScript})
        EXPECT_TRUE(QFileInfo(dir.work.file(script)).isReadable()) << script.toStdString();
    QFile own(dir.work.file(kBackupScript));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("exit 0\n");
    own.close();
    EXPECT_TRUE(backupscript::installScripts(dir.work.path()).isEmpty());
    EXPECT_EQ(fileBytes(dir.work.file(kBackupScript)), QByteArray("exit 0\n"));
}

// A name with blanks, two in a row among them, names one backup, and so does a path; the
// restore replaces the changed data by the saved ones and keeps a copy of what it replaced.
TEST(BackupScript, BackupAndRestoreByNameWithBlanks)
{
    ScriptWorkDir dir;
    const auto saved = tableChecksums(dir.db());
    const backupscript::Outcome backup = dir.run(kBackupScript, QStringLiteral("heti  mentes"));
    ASSERT_TRUE(backup.succeeded) << backup.errorText.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.archive(QStringLiteral("heti  mentes"))));

    dir.changeData();
    const auto changed = tableChecksums(dir.db());
    ASSERT_NE(changed, saved);
    const backupscript::Outcome restore = dir.run(kRestoreScript, QStringLiteral("heti  mentes"));
    ASSERT_TRUE(restore.succeeded) << restore.errorText.toStdString();
    EXPECT_EQ(tableChecksums(dir.db()), saved);
    EXPECT_FALSE(QFileInfo::exists(dir.work.file(QStringLiteral("szamla_fp_4_1_0_2016_utf8.db-journal"))));

    // the replaced data were kept, and can be put back the same way
    const QStringList kept = QDir(dir.work.file(QStringLiteral("mentes")))
                                 .entryList({QStringLiteral("betoltes_elotti_*.db")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = dir.work.file(QStringLiteral("mentes/") + kept.first());
    EXPECT_EQ(tableChecksums(keptPath), changed);
    ASSERT_TRUE(dir.run(kRestoreScript, keptPath).succeeded);
    EXPECT_EQ(tableChecksums(dir.db()), changed);

    // the same backup elsewhere, by its path
    QTemporaryDir elsewhere;
    const QString folder = QDir(elsewhere.path()).filePath(QStringLiteral("régi  mentések"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("a  b.tar.zst"));
    ASSERT_TRUE(QFile::copy(dir.archive(QStringLiteral("heti  mentes")), path));
    dir.changeData();
    const backupscript::Outcome byPath = dir.run(kRestoreScript, path);
    ASSERT_TRUE(byPath.succeeded) << byPath.errorText.toStdString();
    EXPECT_EQ(tableChecksums(dir.db()), saved);
}

TEST(BackupScript, ExistingBackupIsNeverOverwritten)
{
    ScriptWorkDir dir;
    const QString name = backupscript::proposedName(QDateTime::currentDateTime());
    ASSERT_TRUE(dir.run(kBackupScript, name).succeeded);
    const QByteArray first = fileBytes(dir.archive(name));
    dir.changeData();
    const backupscript::Outcome second = dir.run(kBackupScript, name);
    EXPECT_FALSE(second.succeeded);
    EXPECT_TRUE(second.errorText.contains(QStringLiteral("Már van ilyen nevű mentés"))) << second.errorText.toStdString();
    EXPECT_EQ(fileBytes(dir.archive(name)), first);

    // nor is a backup of the earlier packing under the same name
    const QString earlier = packDatabase(dir.work.path(), QStringLiteral("mentes/regi.tar.gz"));
    const QByteArray earlierBytes = fileBytes(earlier);
    const backupscript::Outcome third = dir.run(kBackupScript, QStringLiteral("regi"));
    EXPECT_FALSE(third.succeeded);
    EXPECT_TRUE(third.errorText.contains(QStringLiteral("regi.tar.gz"))) << third.errorText.toStdString();
    EXPECT_EQ(fileBytes(earlier), earlierBytes);
    EXPECT_FALSE(QFileInfo::exists(dir.archive(QStringLiteral("regi"))));
}

// Backups made before the packing changed (tar and gzip) are restored by their bare name,
// and without the note of a passed check their database is checked in full.
TEST(BackupScript, EarlierGzipBackupIsRestored)
{
    ScriptWorkDir dir;
    const auto saved = tableChecksums(dir.db());
    ASSERT_TRUE(QDir(dir.work.path()).mkpath(QStringLiteral("mentes")));
    ASSERT_TRUE(QFileInfo::exists(dir.work.file(QStringLiteral("szamla.lrf"))));
    packDatabase(dir.work.path(), QStringLiteral("mentes/m160429_1405_roru30v.tar.gz"), {QStringLiteral("szamla.lrf")});
    dir.changeData();
    const backupscript::Outcome restore = dir.run(kRestoreScript, QStringLiteral("m160429_1405_roru30v"));
    ASSERT_TRUE(restore.succeeded) << restore.errorText.toStdString();
    EXPECT_EQ(tableChecksums(dir.db()), saved);
}

// Every refused restore names the reason and leaves the database byte for byte as it was.
TEST(BackupScript, RefusedRestoresLeaveTheDatabaseUntouched)
{
    ScriptWorkDir dir;
    ASSERT_TRUE(dir.run(kBackupScript, QStringLiteral("jo")).succeeded);
    const QString good = dir.archive(QStringLiteral("jo"));
    QTemporaryDir scratch;
    const QString scratchDb = QDir(scratch.path()).filePath(databasefile::kFileName);

    // half of a real backup
    const QString damaged = QDir(scratch.path()).filePath(QStringLiteral("felbe.tar.zst"));
    QFile cut(damaged);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(fileBytes(good).left(fileBytes(good).size() / 2));
    cut.close();

    // any other file, under a backup's name
    const QString text = QDir(scratch.path()).filePath(QStringLiteral("level.tar.gz"));
    QFile letter(text);
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    letter.write("Kedves Ügyfelünk!\n");
    letter.close();

    // a database of some other program
    {
        Database other;
        other.open(scratchDb, Database::OpenMode::CreateFile);
        other.execScript(QStringLiteral("CREATE TABLE vevok (nev TEXT); INSERT INTO vevok VALUES ('x');"));
    }
    const QString foreign = packDatabase(scratch.path(), QStringLiteral("idegen.tar.gz"));
    QFile::remove(scratchDb);

    // the program's database whose two indexes share one tree: it opens, the check fails
    ASSERT_TRUE(QFile::copy(dir.db(), scratchDb));
    {
        Database broken;
        broken.open(scratchDb);
        broken.execScript(QStringLiteral(
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'ix_mktet_kod') "
            "WHERE name = 'ix_mszkifej_kod';"));
    }
    const QString corrupt = packDatabase(scratch.path(), QStringLiteral("serult.tar.gz"));

    // the same database in a real backup whose note of the passed check vouches for other bytes
    const QString unpacked = QDir(scratch.path()).filePath(QStringLiteral("kibontva"));
    ASSERT_TRUE(QDir().mkdir(unpacked));
    ASSERT_EQ(runTool(QStringLiteral("tar"), {QStringLiteral("-I"), QStringLiteral("zstd -d"), QStringLiteral("-xf"), good,
                                              QStringLiteral("-C"), unpacked}),
              0);
    const QString note = databasefile::kFileName + QStringLiteral(".ellenorizve");
    ASSERT_TRUE(QFileInfo::exists(QDir(unpacked).filePath(note)));
    QFile::remove(QDir(unpacked).filePath(databasefile::kFileName));
    ASSERT_TRUE(QFile::copy(scratchDb, QDir(unpacked).filePath(databasefile::kFileName)));
    const QString swapped = QDir(scratch.path()).filePath(QStringLiteral("csere.tar.zst"));
    ASSERT_EQ(runTool(QStringLiteral("tar"), {QStringLiteral("-I"), QStringLiteral("zstd"), QStringLiteral("-cf"), swapped,
                                              QStringLiteral("-C"), unpacked, databasefile::kFileName, note}),
              0);

    // the corrupt database with a note computed from its own bytes, as anyone can write one
    QFile::remove(QDir(unpacked).filePath(note));
    ASSERT_EQ(runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cksum %1 > %2").arg(databasefile::kFileName, note)},
                      unpacked),
              0);
    const QString forged = QDir(scratch.path()).filePath(QStringLiteral("hamis.tar.zst"));
    ASSERT_EQ(runTool(QStringLiteral("tar"), {QStringLiteral("-I"), QStringLiteral("zstd"), QStringLiteral("-cf"), forged,
                                              QStringLiteral("-C"), unpacked, databasefile::kFileName, note}),
              0);

    // the program's thirteen tables, by name only: no window could read them
    QFile::remove(scratchDb);
    {
        Database names;
        names.open(scratchDb, Database::OpenMode::CreateFile);
        for (const QString &table : databasefile::requiredTables())
            names.execScript(QStringLiteral("CREATE TABLE \"%1\" (x TEXT);").arg(table));
    }
    const QString namesOnly = packDatabase(scratch.path(), QStringLiteral("nevek.tar.gz"));

    const struct {
        const char *what;
        QString name;
        const char *reason;
    } cases[] = {
        {"damaged archive", damaged, "nem adatmentés, vagy sérült"},
        {"not a backup", text, "nem adatmentés, vagy sérült"},
        {"foreign database", foreign, "nem a program adatmentése"},
        {"integrity check fails", corrupt, "A mentett adatbázis sérült"},
        {"check note of other bytes", swapped, "A mentett adatbázis sérült"},
        {"check note forged for the corrupt bytes", forged, "A mentett adatbázis sérült"},
        {"tables without their columns", namesOnly, "„system” táblájából hiányzik a(z) „AKTEV” mező"},
        {"missing backup", QStringLiteral("nincs_ilyen"), "Nem található a mentés"},
        {"empty name", QString(), "Nincs megadva"},
    };
    const QByteArray before = fileBytes(dir.db());
    for (const auto &c : cases) {
        const backupscript::Outcome outcome = dir.run(kRestoreScript, c.name);
        EXPECT_FALSE(outcome.succeeded) << c.what;
        EXPECT_TRUE(outcome.errorText.contains(QString::fromUtf8(c.reason))) << c.what << ": " << outcome.errorText.toStdString();
        EXPECT_EQ(fileBytes(dir.db()), before) << c.what;
    }
    EXPECT_TRUE(QDir(dir.work.file(QStringLiteral("mentes"))).entryList({QStringLiteral("betoltes_elotti_*")}).isEmpty())
        << "nothing replaced, nothing to keep";
}

TEST(BackupScript, BackupThatCannotBeWrittenFails)
{
    struct Case {
        const char *what;
        std::function<void(const QString &directory)> prepare;
    };
    const Case cases[] = {
        {"directory without write permission",
         [](const QString &directory) {
             QDir().mkdir(directory);
             QFile::setPermissions(directory, QFile::ReadOwner | QFile::ExeOwner);
         }},
        {"a file where the directory should be",
         [](const QString &directory) {
             QFile file(directory);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    for (const Case &c : cases) {
        ScriptWorkDir dir;
        const QString directory = dir.work.file(QStringLiteral("mentes"));
        c.prepare(directory);
        if (QFileInfo(directory).isDir() && QFileInfo(directory).isWritable()) {
            QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            continue; // the superuser writes anywhere; the second case covers this path
        }
        const backupscript::Outcome outcome = dir.run(kBackupScript, QStringLiteral("m1"));
        EXPECT_FALSE(outcome.succeeded) << c.what;
        EXPECT_TRUE(outcome.errorText.contains(QStringLiteral("nem lehet írni"))) << c.what << ": "
                                                                                 << outcome.errorText.toStdString();
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// The restored file gets the mode the program gives a new database, not the archive's.
TEST(BackupScript, RestoredDatabaseGetsTheProgramsFileMode)
{
    ScriptWorkDir dir;
    const auto saved = tableChecksums(dir.db());
    QTemporaryDir scratch;
    const QString member = QDir(scratch.path()).filePath(databasefile::kFileName);
    ASSERT_TRUE(QFile::copy(dir.db(), member));
    QFile::setPermissions(member, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString archive = packDatabase(scratch.path(), QStringLiteral("csakolvashato.tar.gz"));
    dir.changeData();

    const backupscript::Outcome restore = dir.run(kRestoreScript, archive);
    ASSERT_TRUE(restore.succeeded) << restore.errorText.toStdString();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat restored{};
    ASSERT_EQ(::stat(QFile::encodeName(dir.db()).constData(), &restored), 0);
    EXPECT_EQ(restored.st_mode & 0777, 0644 & ~mask);
    Database db;
    EXPECT_NO_THROW(databasefile::openWorkingDatabase(db, dir.work.path()));
    EXPECT_EQ(tableChecksums(dir.db()), saved);
}

// A backup started while the program holds a write lock waits for it; a lock that is never
// released is reported as a lock, never as a damaged file.
TEST(BackupScript, BackupWaitsForACommitAndNamesALock)
{
    qputenv("MENTES_VARAKOZAS", "1");
    const struct {
        const char *what;
        int releasedAfterMs; // 0: held to the end
        bool succeeds;
    } cases[] = {
        {"commit ending during the backup", 1500, true},
        {"lock held throughout", 0, false},
    };
    for (const auto &c : cases) {
        ScriptWorkDir dir;
        Database holder;
        holder.open(dir.db());
        holder.execScript(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO hang (KOD) VALUES ('x');"));
        if (c.releasedAfterMs > 0)
            QTimer::singleShot(c.releasedAfterMs, [&holder] { holder.execScript(QStringLiteral("COMMIT")); });
        const backupscript::Outcome outcome = dir.run(kBackupScript, QStringLiteral("zar"));
        EXPECT_EQ(outcome.succeeded, c.succeeds) << c.what << ": " << outcome.errorText.toStdString();
        if (!c.succeeds) {
            EXPECT_TRUE(outcome.errorText.contains(QStringLiteral("zárolva tartja"))) << outcome.errorText.toStdString();
            EXPECT_FALSE(outcome.errorText.contains(QStringLiteral("sérült"))) << outcome.errorText.toStdString();
            holder.execScript(QStringLiteral("ROLLBACK"));
        }
        EXPECT_EQ(QFileInfo::exists(dir.archive(QStringLiteral("zar"))), c.succeeds) << c.what;
    }
    qunsetenv("MENTES_VARAKOZAS");
}

// A full disk is named as such, whatever step it stops; nothing is changed and no work
// folder stays behind.
TEST(BackupScript, FullDiskIsNamedAsFull)
{
    struct Case {
        const char *what;
        const char *script;
        const char *leftoverPrefix;
    };
    const Case cases[] = {
        {"backup into a full backup folder", "mentes.sh", ".mentes"},
        {"restore into a full working directory", "betoltes.sh", ".betoltes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptWorkDir dir;
        const qint64 databaseSize = QFileInfo(dir.db()).size();
        if (QString::fromUtf8(c.script) == kBackupScript) {
            SmallDisk disk(64 * 1024);
            if (!disk.mounted())
                GTEST_SKIP() << SmallDisk::kNoMount;
            ASSERT_GT(databaseSize, 64 * 1024);
            ASSERT_TRUE(QFile::link(disk.path(), dir.work.file(QStringLiteral("mentes"))));
            const backupscript::Outcome outcome = dir.run(kBackupScript, QStringLiteral("tele"));
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_TRUE(outcome.errorText.startsWith(QStringLiteral("Betelt a lemez"))) << outcome.errorText.toStdString();
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            continue;
        }
        ASSERT_TRUE(dir.run(kBackupScript, QStringLiteral("jo")).succeeded);
        // a working directory with the database and the script, and room for little more
        SmallDisk disk((databaseSize / 4096 + 10) * 4096);
        if (!disk.mounted())
            GTEST_SKIP() << SmallDisk::kNoMount;
        ASSERT_TRUE(QFile::copy(dir.db(), disk.file(databasefile::kFileName)));
        ASSERT_TRUE(QFile::copy(dir.work.file(kRestoreScript), disk.file(kRestoreScript)));
        const QByteArray before = fileBytes(disk.file(databasefile::kFileName));
        const backupscript::Outcome outcome = backupscript::run(disk.path(), kRestoreScript, dir.archive(QStringLiteral("jo")));
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_TRUE(outcome.errorText.startsWith(QStringLiteral("Betelt a lemez"))) << outcome.errorText.toStdString();
        EXPECT_EQ(fileBytes(disk.file(databasefile::kFileName)), before);
        EXPECT_TRUE(QDir(disk.path()).entryList({QString::fromUtf8(c.leftoverPrefix) + QLatin1Char('*')},
                                                QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

namespace {

// Hidden work folders of a kind ("prefix*") in a folder.
QStringList workFolders(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Starts the script and kills its shell with SIGKILL after `delayMs`, as a crash or the
// task manager would; the script's own clean-up never runs.
void killScriptAfter(const QString &workDir, const QString &script, const QString &name, int delayMs)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(QStringLiteral("sh"), backupscript::arguments(script, name));
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(delayMs);
    process.kill();
    process.waitForFinished();
}

} // namespace

// Backups and restores killed at any moment leave work folders; the next run of the same
// kind removes them, and never a folder of the other kind or of a running script.
TEST(BackupScript, KilledRunsLeaveNothingAfterTheNextRun)
{
    ScriptWorkDir dir;
    {
        Database db;
        db.open(dir.db());
        db.execScript(QStringLiteral( // enough data that a run takes a while
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO cikktorzs (KOD, NEV) SELECT printf('T%06d', i), printf('%.60c tétel %d', 'x', i) FROM n;"));
    }
    const auto saved = tableChecksums(dir.db());
    const QString backups = dir.work.file(QStringLiteral("mentes"));
    ASSERT_TRUE(QDir().mkpath(backups));
    // a folder of this name whose run is alive (this test's process) stays
    const QString alive = QDir(backups).filePath(QStringLiteral(".mentes-felkesz.%1.abcdef").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QDir().mkpath(alive));

    const int delaysMs[] = {5, 30, 80, 200, 500};
    int i = 0;
    for (const int delay : delaysMs)
        killScriptAfter(dir.work.path(), kBackupScript, QStringLiteral("megolt%1").arg(++i), delay);
    const backupscript::Outcome backup = dir.run(kBackupScript, QStringLiteral("teljes"));
    ASSERT_TRUE(backup.succeeded) << backup.errorText.toStdString();
    EXPECT_EQ(workFolders(backups, QStringLiteral(".mentes")), QStringList{QFileInfo(alive).fileName()});

    dir.changeData();
    for (const int delay : delaysMs)
        killScriptAfter(dir.work.path(), kRestoreScript, QStringLiteral("teljes"), delay);
    const backupscript::Outcome restore = dir.run(kRestoreScript, QStringLiteral("teljes"));
    ASSERT_TRUE(restore.succeeded) << restore.errorText.toStdString();
    EXPECT_EQ(workFolders(dir.work.path(), QStringLiteral(".betoltes")), QStringList());
    EXPECT_EQ(tableChecksums(dir.db()), saved);
    EXPECT_EQ(workFolders(backups, QStringLiteral(".mentes")), QStringList{QFileInfo(alive).fileName()});
}
