// The backup and restore scripts, run for real by the program's script runner in a working
// directory with a database, the templates and the installed scripts.
#include "MaintenanceFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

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
        {"heti  mentes 2", {"./mentes.sh", "heti", "mentes", "2", ">", "hiba.txt"}},
        {"", {"./mentes.sh", ">", "hiba.txt"}},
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

// A name with blanks reaches the scripts as several words and still names one backup; the
// restore replaces the changed data by the saved ones and keeps a copy of what it replaced.
TEST(BackupScript, BackupAndRestoreByNameWithBlanks)
{
    ScriptWorkDir dir;
    const auto saved = tableChecksums(dir.db());
    const backupscript::Outcome backup = dir.run(kBackupScript, QStringLiteral("heti mentes"));
    ASSERT_TRUE(backup.succeeded) << backup.errorText.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.archive(QStringLiteral("heti mentes"))));

    dir.changeData();
    const auto changed = tableChecksums(dir.db());
    ASSERT_NE(changed, saved);
    const backupscript::Outcome restore = dir.run(kRestoreScript, QStringLiteral("heti mentes"));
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
