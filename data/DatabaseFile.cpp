#include "data/DatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

static void initSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace databasefile {

QStringList requiredTables()
{
    return {QStringLiteral("system"),  QStringLiteral("ptabla"),          QStringLiteral("szinek"),
            QStringLiteral("hang"),    QStringLiteral("cikktorzs"),       QStringLiteral("ugyfelek"),
            QStringLiteral("varosok"), QStringLiteral("itjsztj"),         QStringLiteral("naptar1"),
            QStringLiteral("mszkifej"), QStringLiteral("mktet"),          QStringLiteral("mszkifej_deviza"),
            QStringLiteral("mktet_deviza")};
}

QString schemaSql()
{
    initSchemaResource();
    QFile file(QStringLiteral(":/schema/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Az adatbázis szerkezetének leírása hiányzik a programból."));
    return QString::fromUtf8(file.readAll());
}

namespace {

void createNewFile(Database &db, const QString &path)
{
    try {
        db.open(path, Database::OpenMode::CreateFile);
        Transaction transaction(db);
        db.execScript(schemaSql());
        transaction.commit();
    } catch (const UserError &error) {
        db.close();
        QFile::remove(path); // only the file made just now
        throw UserError(QStringLiteral("Az új adatbázisfájl („%1”) nem hozható létre.\n%2")
                          .arg(QFileInfo(path).fileName(), error.message()));
    }
}

QString notADatabaseText(const QString &path)
{
    return QStringLiteral("A(z) „%1” fájl nem a program adatbázisa, vagy sérült. A program nem módosította a fájlt.\n"
                          "Ellenőrizze, hogy a program a megfelelő munkakönyvtárban (%2) indult-e; ha igen, "
                          "töltse vissza a legutóbbi mentést.")
        .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

// SQLite writes its journal beside the database: a directory that takes no new file
// would fail the first save, after the user typed a whole invoice.
void checkDirectoryWritable(const QString &path)
{
    const QString directory = QFileInfo(path).absolutePath();
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".irasproba-XXXXXX")));
    if (!probe.open())
        throw UserError(QStringLiteral("A munkakönyvtár (%1) csak olvasható, így a program nem tudná menteni az adatokat "
                                     "(az adatbázis mellé naplófájlt kell írnia). Adjon írási jogot a könyvtárra, "
                                     "majd indítsa újra a programot.")
                          .arg(QDir::toNativeSeparators(directory)));
}

// The columns the schema gives each table, in upper case.
const QHash<QString, QStringList> &schemaColumns()
{
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> found;
        static const QRegularExpression table(QStringLiteral("CREATE TABLE \"(\\w+)\" \\(([^;]*)\\);"));
        static const QRegularExpression column(QStringLiteral("^\\s*\"(\\w+)\""));
        for (auto it = table.globalMatch(schemaSql()); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QStringList names;
            for (const QString &line : match.captured(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (const QRegularExpressionMatch name = column.match(line); name.hasMatch())
                    names << name.captured(1).toUpper();
            }
            found.insert(match.captured(1).toLower(), names);
        }
        return found;
    }();
    return columns;
}

// The first column of the schema the table lacks; empty when it has them all.
QString missingColumn(const Database &db, const QString &table)
{
    QStringList present;
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (info.step())
        present << info.columnText(1).toUpper();
    for (const QString &column : schemaColumns().value(table.toLower())) {
        if (!present.contains(column))
            return column;
    }
    return {};
}

// What every window reads: a database with the program's tables and their columns.
// Closes the connection and throws UserError naming the file otherwise.
void checkContents(Database &db, const QString &path)
{
    try {
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbInUse &) {
        db.close();
        throw;
    } catch (const UserError &) {
        db.close();
        throw UserError(notADatabaseText(path));
    }
    for (const QString &table : requiredTables()) {
        if (!db.hasTable(table)) {
            db.close();
            throw UserError(QStringLiteral("Az adatbázisfájlból („%1”) hiányzik a(z) „%2” tábla. "
                                         "A program nem módosította a fájlt.")
                              .arg(QFileInfo(path).fileName(), table));
        }
        if (const QString column = missingColumn(db, table); !column.isEmpty()) {
            db.close();
            throw UserError(QStringLiteral("Az adatbázisfájl („%1”) „%2” táblájából hiányzik a(z) „%3” mező. "
                                         "A program nem módosította a fájlt.")
                              .arg(QFileInfo(path).fileName(), table, column));
        }
    }
}

void checkFileItself(const QString &path)
{
    if (QFileInfo(path).isDir())
        throw UserError(QStringLiteral("Az adatbázisfájl („%1”) helyén egy könyvtár áll. Nevezze át vagy törölje a "
                                     "könyvtárat, majd indítsa újra a programot.")
                          .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    if (QFileInfo(path).size() == 0) // SQLite would take it for an empty database
        throw UserError(notADatabaseText(path));
}

void checkExistingFile(Database &db, const QString &path)
{
    checkFileItself(path);
    db.open(path, Database::OpenMode::ExistingFile);
    checkContents(db, path);
    if (db.isReadOnly()) {
        db.close();
        throw UserError(QStringLiteral("Az adatbázisfájl („%1”) csak olvasható, így a program nem tudná menteni "
                                     "az adatokat. Adjon írási jogot a fájlra, majd indítsa újra a programot.")
                          .arg(QFileInfo(path).absoluteFilePath()));
    }
    auto closeOnError = qScopeGuard([&db] { db.close(); });
    checkDirectoryWritable(path);
    closeOnError.dismiss();
}

bool hasColumn(const Database &db, const QString &table, const QString &column)
{
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (info.step()) {
        if (info.columnText(1).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void ensureIndexes(Database &db)
{
    // Codes as well as names: the type-ahead search walks them in order from the typed text.
    static const QList<QPair<const char *, const char *>> keys = {
        {"cikktorzs", "KOD"},      {"cikktorzs", "VONALKOD"},
        {"ugyfelek", "KOD"},       {"varosok", "KOD"},
        {"varosok", "NEV"},        {"itjsztj", "KOD"},        {"itjsztj", "NEV"},
        {"naptar1", "KOD"},        {"hang", "KOD"},           {"mszkifej", "KOD"},
        {"mktet", "KOD"},          {"mszkifej_deviza", "KOD"}, {"mktet_deviza", "KOD"},
        // the storno of an invoice, looked up when it is reported online
        {"mszkifej", "STORNO"},    {"mszkifej_deviza", "STORNO"}};
    for (const auto &[table, column] : keys) {
        const QString t = QLatin1String(table);
        const QString c = QLatin1String(column);
        if (!db.hasTable(t) || !hasColumn(db, t, c))
            continue;
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS \"ix_%1_%2\" ON \"%1\" (\"%3\")")
                          .arg(t, c.toLower(), c));
    }
    // Indexes on a field and the code: the lines of one item, invoice by invoice (stock card);
    // the item and customer names, walked by the type-ahead search and, holding the code the
    // lists are ordered by, read alone when a list is narrowed by name. The earlier index on
    // the first field alone is a prefix of each and only costs space and writing time.
    static const QList<QPair<const char *, const char *>> fieldAndCode = {
        {"mktet", "CIKKSZAM"}, {"mktet_deviza", "CIKKSZAM"}, {"cikktorzs", "NEV"}, {"ugyfelek", "NEV1"}};
    for (const auto &[table, column] : fieldAndCode) {
        const QString t = QLatin1String(table);
        const QString c = QLatin1String(column);
        if (!db.hasTable(t) || !hasColumn(db, t, c) || !hasColumn(db, t, QStringLiteral("KOD")))
            continue;
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS \"ix_%1_%2_kod\" ON \"%1\" (\"%3\", \"KOD\")")
                          .arg(t, c.toLower(), c));
        db.execScript(QStringLiteral("DROP INDEX IF EXISTS \"ix_%1_%2\"").arg(t, c.toLower()));
    }
    // What a register's filter bar looks at in every invoice (day of issue, number, customer,
    // payment date): SQLite scans these few columns instead of the whole rows, and a period
    // of issue is a range of the index.
    for (const char *table : {"mszkifej", "mszkifej_deviza"}) {
        const QString t = QLatin1String(table);
        const QStringList columns = {QStringLiteral("DATUM"), QStringLiteral("KOD"), QStringLiteral("AVNEV1"),
                                     QStringLiteral("STELJESITVE")};
        if (!db.hasTable(t)
            || !std::all_of(columns.begin(), columns.end(), [&](const QString &c) { return hasColumn(db, t, c); }))
            continue;
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS \"ix_%1_szures\" ON \"%1\" (%2)")
                          .arg(t, columns.join(QLatin1Char(','))));
    }
}

namespace {

// The state table as it is now: one row per system and invoice.
const char *const kReportingStateTable =
    "CREATE TABLE IF NOT EXISTS nav_bekuldes ("
    " rendszer TEXT NOT NULL, fejtabla TEXT NOT NULL, szamlaszam TEXT NOT NULL, allapot TEXT NOT NULL,"
    " keres_azon TEXT, tranzakcio TEXT, uzenet TEXT, bekuldve TEXT, valtozott TEXT,"
    " id INTEGER PRIMARY KEY, UNIQUE (rendszer, fejtabla, szamlaszam));";

// Files of the earlier edition kept one state per invoice, whatever system it went to. Those
// rows were written while the system chosen now was (most likely) in use: they are kept for it.
void keepStatePerSystem(Database &db)
{
    if (!db.hasTable(QStringLiteral("nav_bekuldes")) || hasColumn(db, QStringLiteral("nav_bekuldes"), QStringLiteral("rendszer")))
        return;
    const QString system =
        db.hasTable(QStringLiteral("nav_beallitas"))
                && db.scalar(QStringLiteral("SELECT eles FROM nav_beallitas ORDER BY id LIMIT 1")).toLongLong() != 0
            ? QStringLiteral("ELES")
            : QStringLiteral("TESZT");
    Transaction transaction(db);
    db.execScript(QStringLiteral("ALTER TABLE nav_bekuldes RENAME TO nav_bekuldes_regi;"));
    db.execScript(QLatin1String(kReportingStateTable));
    db.exec(QStringLiteral("INSERT INTO nav_bekuldes (rendszer, fejtabla, szamlaszam, allapot, keres_azon, tranzakcio, "
                           "uzenet, bekuldve, valtozott) SELECT ?, fejtabla, szamlaszam, allapot, keres_azon, "
                           "tranzakcio, uzenet, bekuldve, valtozott FROM nav_bekuldes_regi"),
            {system});
    db.execScript(QStringLiteral("DROP TABLE nav_bekuldes_regi;"));
    if (db.hasTable(QStringLiteral("nav_bekuldes_naplo"))
        && !hasColumn(db, QStringLiteral("nav_bekuldes_naplo"), QStringLiteral("rendszer"))) {
        db.execScript(QStringLiteral("ALTER TABLE nav_bekuldes_naplo ADD COLUMN rendszer TEXT;"));
        db.exec(QStringLiteral("UPDATE nav_bekuldes_naplo SET rendszer = ?"), {system});
    }
    transaction.commit();
}

} // namespace

void ensureReportingTables(Database &db)
{
    // Where each invoice stands in the authority's online invoice systems, and its steps.
    // Files made before these tables existed get them on opening.
    keepStatePerSystem(db);
    db.execScript(QLatin1String(kReportingStateTable));
    db.execScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS nav_bekuldes_naplo ("
        " fejtabla TEXT NOT NULL, szamlaszam TEXT NOT NULL, ido TEXT NOT NULL, allapot TEXT NOT NULL,"
        " uzenet TEXT, id INTEGER PRIMARY KEY, rendszer TEXT);"
        "DROP INDEX IF EXISTS ix_nav_bekuldes_naplo_szamla;"
        "CREATE INDEX IF NOT EXISTS ix_nav_bekuldes_naplo_rendszer_szamla"
        " ON nav_bekuldes_naplo (rendszer, fejtabla, szamlaszam);"
        "CREATE TABLE IF NOT EXISTS nav_beallitas ("
        " eles INTEGER NOT NULL DEFAULT 0, teszt_cim TEXT, eles_cim TEXT, idokorlat INTEGER,"
        " nyomtataskor INTEGER NOT NULL DEFAULT 0, kezdo_datum TEXT, id INTEGER PRIMARY KEY);"));
}

void forgetReporting(Database &db, const QString &headerTable)
{
    // Whatever the table was, the invoices listed under its name are gone.
    for (const char *table : {"nav_bekuldes", "nav_bekuldes_naplo"})
        if (db.hasTable(QLatin1String(table)))
            db.exec(QStringLiteral("DELETE FROM %1 WHERE fejtabla = ?").arg(QLatin1String(table)), {headerTable});
}

void checkCandidate(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw UserError(notADatabaseText(path));
    checkFileItself(path);
    Database db;
    db.open(path, Database::OpenMode::ExistingFile);
    checkContents(db, path);
}

std::optional<int> runCheckOption(int argc, char **argv)
{
    if (argc != 3 || qstrcmp(argv[1], kCheckOption) != 0)
        return std::nullopt;
    try {
        checkCandidate(QFile::decodeName(argv[2]));
        return 0;
    } catch (const UserError &error) {
        std::fputs(error.message().toUtf8().constData(), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
}

QList<AddedColumn> vatCaseColumns()
{
    return {
        {QStringLiteral("cikktorzs"), QStringLiteral("afa_eset"), QStringLiteral("VARCHAR(8)")},
        {QStringLiteral("mktet"), QStringLiteral("afa_eset"), QStringLiteral("VARCHAR(8)")},
        {QStringLiteral("mktet_deviza"), QStringLiteral("afa_eset"), QStringLiteral("VARCHAR(8)")},
        {QStringLiteral("mszkifej"), QStringLiteral("r_orszagkod"), QStringLiteral("VARCHAR(2)")},
        {QStringLiteral("mszkifej_deviza"), QStringLiteral("r_orszagkod"), QStringLiteral("VARCHAR(2)")},
        {QStringLiteral("ugyfelek"), QStringLiteral("orszagkod"), QStringLiteral("VARCHAR(2) DEFAULT 'HU'")},
        {QStringLiteral("system"), QStringLiteral("alanyi_mentes"), QStringLiteral("BOOLEAN DEFAULT 0")},
    };
}

void ensureVatCaseColumns(Database &db)
{
    // Added at the end of the tables: the columns the program had keep their places.
    for (const AddedColumn &added : vatCaseColumns()) {
        if (!db.hasTable(added.table) || hasColumn(db, added.table, added.column))
            continue;
        db.execScript(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3")
                          .arg(added.table, added.column, added.declaration));
    }
}

void openWorkingDatabase(Database &db, const QString &workDir)
{
    const QString path = QDir(workDir).filePath(kFileName);
    if (QFileInfo::exists(path))
        checkExistingFile(db, path);
    else
        createNewFile(db, path);
    ensureIndexes(db);
    ensureReportingTables(db);
    ensureVatCaseColumns(db);
}

} // namespace databasefile
