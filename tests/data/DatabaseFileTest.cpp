/*
 * Exercises databasefile::openWorkingDatabase on work folders. It covers creating a missing file
 * from schemaSql, keeping foreign columns and tables, adding the vatCaseColumns to older files,
 * and replacing old indexes. It also covers refusing unusable, locked or read-only files, and a
 * work folder that takes no file. fileHash proves a refused file stays byte for byte the same,
 * openError turns a UserError into its message, and isAddedColumn keeps the added columns out of
 * the schema-text comparison. Tests use TempWorkDir, reach the file through databasePath(), and
 * close every other connection before opening again.
 */
#include "data/DatabaseFile.h"
#include "data/SqlTable.h"
#include "support/TempWorkDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// SHA-256 of the whole file. A file that cannot be opened reads as no bytes and still yields a
// hash.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Creates or truncates the file; an empty array leaves a zero-length file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns the UserError message, or an empty string when the open succeeds. Other exception types
// pass through to the caller.
QString openError(const QString &workDir)
{
    Database db;
    try {
        databasefile::openWorkingDatabase(db, workDir);
    } catch (const UserError &error) {
        return error.message();
    }
    return {};
}

// Linear search of vatCaseColumns by both table and column name.
bool isAddedColumn(const QString &table, const QString &column)
{
    for (const databasefile::AddedColumn &added : databasefile::vatCaseColumns())
        if (added.table == table && added.column == column)
            return true;
    return false;
}

} // namespace

TEST(DatabaseFile, MissingFileIsCreatedWithTheWholeSchema)
{
    TempWorkDir work(false);
    Database db;
    databasefile::openWorkingDatabase(db, work.path());
    EXPECT_TRUE(QFile::exists(work.databasePath()));

    // Every table of the schema text, with its columns in order and their declared types.
    const QString schema = databasefile::schemaSql();
    static const QRegularExpression table(QStringLiteral("CREATE TABLE \"(\\w+)\" \\(([^;]*)\\);"));
    int tables = 0;
    for (auto it = table.globalMatch(schema); it.hasNext();) {
        const auto match = it.next();
        ++tables;
        QStringList expected;
        for (const QString &line : match.captured(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            expected << line.trimmed().remove(QLatin1Char(',')).remove(QLatin1Char('"'));
        QStringList actual;
        // table_info columns used here: 1 is the name, 2 the declared type, 3 notnull, and 5 the
        // position in the primary key, where 0 means the column is not part of it.
        Statement info = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(match.captured(1)));
        while (info.step()) {
            if (isAddedColumn(match.captured(1), info.columnText(1)))
                continue; // checked on its own below
            QString column = info.columnText(1) + QLatin1Char(' ') + info.columnText(2);
            if (info.columnInt64(5) > 0)
                column += info.columnInt64(3) ? QStringLiteral(" PRIMARY KEY NOT NULL") : QStringLiteral(" PRIMARY KEY");
            actual << column;
        }
        EXPECT_EQ(actual, expected) << match.captured(1).toStdString();
    }
    EXPECT_EQ(tables, 19);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('system')")).toInt(), 96 + 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('mszkifej')")).toInt(), 73 + 1);
    // Beyond matching the schema text, every table in requiredTables must exist in the created
    // file.
    for (const QString &name : databasefile::requiredTables())
        EXPECT_TRUE(db.hasTable(name)) << name.toStdString();
}

TEST(DatabaseFile, ExistingFileWithExtraColumnAndTableIsKept)
{
    TempWorkDir work;
    work.db().execScript(QStringLiteral("ALTER TABLE cikktorzs ADD COLUMN SAJAT VARCHAR(20);"
                                        "CREATE TABLE sajat_tabla (x INT);"
                                        "INSERT INTO cikktorzs (KOD, NEV, SAJAT) VALUES ('00001', 'alma', 'megőrzendő');"));
    // The fixture's connection is closed before the file is opened again, so the file is not held
    // by two handles.
    work.db().close();

    Database db;
    databasefile::openWorkingDatabase(db, work.path());
    SqlTable items(db, QStringLiteral("cikktorzs"));
    items.open();
    items.edit();
    items.setValue(QStringLiteral("NEV"), QStringLiteral("alma jonatán"));
    // Posting an edit of NEV through SqlTable must not clear SAJAT, a column this program does not
    // know.
    items.post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SAJAT FROM cikktorzs")).toString(), QStringLiteral("megőrzendő"));
    EXPECT_EQ(items.text(QStringLiteral("SAJAT")), QStringLiteral("megőrzendő"));
    EXPECT_TRUE(db.hasTable(QStringLiteral("sajat_tabla")));
}

// A file made before VAT cases and countries were kept gains their columns at the end of
// its tables: its rows keep their values, customers count as Hungarian, and opening it
// again changes nothing.
TEST(DatabaseFile, OlderFileGainsTheVatCaseColumns)
{
    TempWorkDir work;
    Database &old = work.db();
    for (const databasefile::AddedColumn &added : databasefile::vatCaseColumns())
        old.execScript(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(added.table, added.column));
    old.execScript(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('00001', 'Vevő Bt.');"
                                  "INSERT INTO cikktorzs (KOD, NEV, AFA) VALUES ('00001', 'alma', '27');"));
    // The count is taken after the drops. Since cid counts from 0, a table left with N columns
    // hands cid N to the first column appended, so cid itemColumns must be afa_eset if the column
    // was added at the end.
    const int itemColumns = old.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('cikktorzs')")).toInt();
    old.close();

    // Opening twice proves the upgrade is repeatable: on the second opening every added column
    // still appears exactly once.
    for (int opening = 0; opening < 2; ++opening) {
        Database db;
        databasefile::openWorkingDatabase(db, work.path());
        for (const databasefile::AddedColumn &added : databasefile::vatCaseColumns())
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = '%2'")
                                    .arg(added.table, added.column))
                          .toInt(),
                      1)
                << added.table.toStdString() << "." << added.column.toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM pragma_table_info('cikktorzs') WHERE cid = %1")
                                .arg(itemColumns))
                      .toString(),
                  QStringLiteral("afa_eset"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT orszagkod FROM ugyfelek WHERE KOD = '00001'")).toString(),
                  QStringLiteral("HU"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT NEV || AFA FROM cikktorzs")).toString(), QStringLiteral("alma27"));
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT afa_eset FROM cikktorzs")).isNull());
    }
}

TEST(DatabaseFile, ExistingFileGetsTheNameIndexesAndLosesTheRedundantOnes)
{
    TempWorkDir work;
    // as a file of an earlier version has them: names and item codes indexed alone
    work.db().execScript(QStringLiteral("DROP INDEX IF EXISTS ix_cikktorzs_nev_kod;"
                                        "DROP INDEX IF EXISTS ix_ugyfelek_nev1_kod;"
                                        "CREATE INDEX IF NOT EXISTS ix_ugyfelek_nev1 ON ugyfelek (NEV1);"
                                        "CREATE INDEX IF NOT EXISTS ix_mktet_cikkszam ON mktet (CIKKSZAM);"
                                        "CREATE INDEX IF NOT EXISTS ix_mktet_deviza_cikkszam ON mktet_deviza (CIKKSZAM);"));
    work.db().close();

    Database db;
    databasefile::openWorkingDatabase(db, work.path());
    // Lists the index names of one table from sqlite_master, sorted by name, so each expectation
    // is a fixed list.
    const auto indexes = [&db](const QString &table) {
        QStringList names;
        Statement list = db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                   "AND tbl_name = ? ORDER BY name"));
        list.bind(1, table);
        while (list.step())
            names << list.columnText(0);
        return names;
    };
    EXPECT_EQ(indexes(QStringLiteral("mktet")), (QStringList{"ix_mktet_cikkszam_kod", "ix_mktet_kod"}));
    EXPECT_EQ(indexes(QStringLiteral("mktet_deviza")), (QStringList{"ix_mktet_deviza_cikkszam_kod", "ix_mktet_deviza_kod"}));
    EXPECT_EQ(indexes(QStringLiteral("cikktorzs")), (QStringList{"ix_cikktorzs_kod", "ix_cikktorzs_nev_kod", "ix_cikktorzs_vonalkod"}));
    EXPECT_EQ(indexes(QStringLiteral("ugyfelek")), (QStringList{"ix_ugyfelek_kod", "ix_ugyfelek_nev1_kod"}));
    // Only built-in SQL in the indexes: any SQLite tool can still write the file.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                       "AND (sql LIKE '%COLLATE%' OR sql LIKE '%(%(%')")).toInt(), 0);
}

TEST(DatabaseFile, UnusableFilesAreReportedAndLeftUntouched)
{
    // Each case prepares the file, and the hash is taken after that, so "left as it was" means
    // left as the case made it. The cases that open the database first release it when their local
    // Database goes out of scope.
    struct Case {
        const char *what;
        std::function<void(TempWorkDir &)> prepare;
        QString expectedText;
    };
    const Case cases[] = {
        {"text file", [](TempWorkDir &w) { writeFile(w.databasePath(), QByteArray("ez nem adatbázis\n").repeated(300)); },
         QStringLiteral("nem a program adatbázisa")},
        {"empty file", [](TempWorkDir &w) { writeFile(w.databasePath(), QByteArray()); },
         QStringLiteral("nem a program adatbázisa")},
        {"missing table",
         [](TempWorkDir &w) {
             Database db;
             databasefile::openWorkingDatabase(db, w.path());
             db.execScript(QStringLiteral("DROP TABLE mktet"));
         },
         QStringLiteral("hiányzik a(z) „mktet” tábla")},
        {"missing column",
         [](TempWorkDir &w) {
             Database db;
             databasefile::openWorkingDatabase(db, w.path());
             db.execScript(QStringLiteral("ALTER TABLE system DROP COLUMN AKTEV"));
         },
         QStringLiteral("„system” táblájából hiányzik a(z) „AKTEV” mező")},
        {"read-only file",
         [](TempWorkDir &w) {
             Database db;
             databasefile::openWorkingDatabase(db, w.path());
             db.close();
             // Write bits are removed only after the database is closed, so creating the file is
             // unaffected.
             QFile::setPermissions(w.databasePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         QStringLiteral("csak olvasható")},
    };
    for (const Case &c : cases) {
        TempWorkDir work(false);
        c.prepare(work);
        const QByteArray before = fileHash(work.databasePath());
        const QString error = openError(work.path());
        EXPECT_TRUE(error.contains(c.expectedText)) << c.what << ": " << error.toStdString();
        // Every refusal must name the file, whatever its cause.
        EXPECT_TRUE(error.contains(databasefile::kFileName)) << c.what << " names the file";
        EXPECT_EQ(fileHash(work.databasePath()), before) << c.what << " left as it was";
    }
}

// A file another program holds is healthy: it is reported as busy, never as damaged.
TEST(DatabaseFile, LockedFileIsReportedAsInUse)
{
    TempWorkDir work(false);
    Database holder;
    databasefile::openWorkingDatabase(holder, work.path());
    // The insert inside an exclusive transaction holds SQLite's exclusive lock, so a second
    // connection cannot even read the file.
    holder.execScript(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO hang (KOD) VALUES ('x');"));
    Database db;
    try {
        databasefile::openWorkingDatabase(db, work.path());
        FAIL() << "opened while locked";
    } catch (const DbInUse &error) {
        EXPECT_EQ(error.message().count(QStringLiteral("használja")), 1) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("sérült"))) << error.what();
    }
    holder.execScript(QStringLiteral("ROLLBACK"));
    // After the rollback releases the lock, the same Database object opens the file without error.
    EXPECT_NO_THROW(databasefile::openWorkingDatabase(db, work.path()));
}

TEST(DatabaseFile, WorkingDirectoryThatTakesNoFileIsFoundAtStart)
{
    TempWorkDir work(false);
    {
        Database db;
        // The database file exists before the directory loses its write permission, so the refusal
        // comes from the directory and not from a missing file.
        databasefile::openWorkingDatabase(db, work.path());
    }
    // A directory that takes no new file: without write permission, or (for a user who
    // writes anyway) marked immutable.
    const QFile::Permissions all = QFile::permissions(work.path());
    QFile::setPermissions(work.path(), all & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther | QFile::WriteUser));
    bool immutable = false;
    // chattr +i is tried only when a file can still be made despite the missing write bits, as
    // happens for a user whose writes ignore permissions. The temporary QTemporaryFile removes its
    // file as soon as the statement ends.
    if (QTemporaryFile(QDir(work.path()).filePath(QStringLiteral("x-XXXXXX"))).open())
        immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), work.path()}) == 0;
    const bool takesNoFile = !QTemporaryFile(QDir(work.path()).filePath(QStringLiteral("x-XXXXXX"))).open();
    const QString error = takesNoFile ? openError(work.path()) : QString();
    // The flag and the permissions are restored before any assertion or skip, so TempWorkDir can
    // still delete the directory.
    if (immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), work.path()});
    QFile::setPermissions(work.path(), all);
    if (!takesNoFile)
        GTEST_SKIP() << "no way to make a directory that takes no file here";
    EXPECT_TRUE(error.contains(QStringLiteral("munkakönyvtár"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("csak olvasható"))) << error.toStdString();
}
