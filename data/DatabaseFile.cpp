#include "data/DatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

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
        throw DbError(QStringLiteral("Az adatbázis szerkezetének leírása hiányzik a programból."));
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
    } catch (const DbError &error) {
        db.close();
        QFile::remove(path); // only the file made just now
        throw DbError(QStringLiteral("Az új adatbázisfájl („%1”) nem hozható létre.\n%2")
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
        throw DbError(QStringLiteral("A munkakönyvtár (%1) csak olvasható, így a program nem tudná menteni az adatokat "
                                     "(az adatbázis mellé naplófájlt kell írnia). Adjon írási jogot a könyvtárra, "
                                     "majd indítsa újra a programot.")
                          .arg(QDir::toNativeSeparators(directory)));
}

void checkExistingFile(Database &db, const QString &path)
{
    if (QFileInfo(path).isDir())
        throw DbError(QStringLiteral("Az adatbázisfájl („%1”) helyén egy könyvtár áll. Nevezze át vagy törölje a "
                                     "könyvtárat, majd indítsa újra a programot.")
                          .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    if (QFileInfo(path).size() == 0) // SQLite would take it for an empty database
        throw DbError(notADatabaseText(path));
    db.open(path, Database::OpenMode::ExistingFile);
    try {
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbInUse &) {
        db.close();
        throw;
    } catch (const DbError &) {
        db.close();
        throw DbError(notADatabaseText(path));
    }
    for (const QString &table : requiredTables()) {
        if (!db.hasTable(table)) {
            db.close();
            throw DbError(QStringLiteral("Az adatbázisfájlból („%1”) hiányzik a(z) „%2” tábla. "
                                         "A program nem módosította a fájlt.")
                              .arg(QFileInfo(path).fileName(), table));
        }
    }
    if (db.isReadOnly()) {
        db.close();
        throw DbError(QStringLiteral("Az adatbázisfájl („%1”) csak olvasható, így a program nem tudná menteni "
                                     "az adatokat. Adjon írási jogot a fájlra, majd indítsa újra a programot.")
                          .arg(QFileInfo(path).absoluteFilePath()));
    }
    try {
        checkDirectoryWritable(path);
    } catch (...) {
        db.close();
        throw;
    }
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

void ensureReportingTables(Database &db)
{
    // Where each invoice stands in the authority's online invoice system, and its steps.
    // Files made before these tables existed get them on opening.
    db.execScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS nav_bekuldes ("
        " fejtabla TEXT NOT NULL, szamlaszam TEXT NOT NULL, allapot TEXT NOT NULL,"
        " keres_azon TEXT, tranzakcio TEXT, uzenet TEXT, bekuldve TEXT, valtozott TEXT,"
        " id INTEGER PRIMARY KEY, UNIQUE (fejtabla, szamlaszam));"
        "CREATE TABLE IF NOT EXISTS nav_bekuldes_naplo ("
        " fejtabla TEXT NOT NULL, szamlaszam TEXT NOT NULL, ido TEXT NOT NULL, allapot TEXT NOT NULL,"
        " uzenet TEXT, id INTEGER PRIMARY KEY);"
        "CREATE INDEX IF NOT EXISTS ix_nav_bekuldes_naplo_szamla ON nav_bekuldes_naplo (fejtabla, szamlaszam);"
        "CREATE TABLE IF NOT EXISTS nav_beallitas ("
        " eles INTEGER NOT NULL DEFAULT 0, teszt_cim TEXT, eles_cim TEXT, idokorlat INTEGER,"
        " nyomtataskor INTEGER NOT NULL DEFAULT 0, kezdo_datum TEXT, id INTEGER PRIMARY KEY);"));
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
}

} // namespace databasefile
