/*
 * Tests how TableImport converts earlier editions' dBase tables, with their memo and index files,
 * into the application database. Each case starts from a fresh ImportFixture: a working directory
 * holding copies of both editions' files and one 'régi' row in every target table, so a conversion
 * must replace rows, not add to them. A case either converts an entry and queries the result, or
 * first damages a source file by patching a field, removing a file or overwriting bytes. It then
 * checks through message that a UserError names the problem, and checks through databaseBytes that
 * the database file kept every byte. The last test compares each fixture index's record order with
 * an external index_dump program.
 */
#include "ImportFixture.h"

#include "maintenance/import/TableImport.h"
#include "platform/dbf/DbfFile.h"
#include "support/TempWorkDir.h"

#include <QProcess>
#include <QRegularExpression>

#include <functional>

using namespace earlier;

namespace {

// A working directory with a fresh database, both editions' files and one old row in
// every target table.
struct ImportFixture {
    TempWorkDir work;

    ImportFixture()
    {
        copyEditionFiles(work.path());
        // The stale system row; two later conversions must still leave exactly one row.
        db().exec(QStringLiteral("INSERT INTO system (AKTEV) VALUES ('régi')"));
        // Each table name is put into the SQL quoted. None of the expected results contain 'régi',
        // which shows the old row was removed, and the question text in
        // EmptySourceEmptiesTheTarget counts this one row.
        for (const char *table : {"ugyfelek", "cikktorzs", "naptar1", "varosok", "mszkifej", "mktet", "hang"})
            db().exec(QStringLiteral("INSERT INTO \"%1\" (KOD) VALUES ('régi')").arg(QLatin1String(table)));
    }

    Database &db() { return work.db(); }
    QString source(Edition edition, const QString &file) const
    {
        // The edition's source directory, then the file name, inside the working directory.
        return work.file(sourceDirectory(edition) + QLatin1Char('/') + file);
    }
    void convert(Edition edition, const QString &caption)
    {
        // The entry is looked up by edition and menu caption. A UserError thrown by the lookup or
        // by run propagates to the caller, which is message in the failure tests.
        TableImport import(db(), work.path(), importEntry(edition, caption));
        import.run();
    }
    QString value(const QString &sql)
    {
        const QVariant v = db().scalar(sql);
        // A NULL is returned as the text "NULL" so expected strings can show it; SQL || yields
        // NULL if any operand is NULL, which is why queries wrap fields that may be NULL in
        // coalesce.
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    QString column(const QString &sql)
    {
        QStringList values;
        Statement stmt = db().prepare(sql);
        while (stmt.step())
            values << stmt.columnText(0);
        // The first column of every row, joined by '|', for example "00001|00003". No rows gives
        // an empty string.
        return values.join(QLatin1Char('|'));
    }
    QByteArray databaseBytes() const
    {
        QFile file(work.databasePath());
        // Empty when the file cannot be opened; DamagedRecord... asserts it is not empty before
        // comparing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Overwrites one field of one record of a dBase file (record numbers from 1).
void patchField(const QString &path, quint32 recno, const QString &fieldName, const QByteArray &bytes)
{
    // -1 means the field was not found, and the ASSERT_GE below then stops the helper.
    int offset = -1;
    int recordLength = 0;
    {
        // Opened in an inner scope, so it is closed before the raw QFile write below.
        dbf::DbfFile file(path, false, false, DbfTextEncoding::Latin1);
        for (const DbfField &field : file.fields()) {
            if (field.name == fieldName)
                offset = field.offset;
        }
        recordLength = file.recordLength();
    }
    ASSERT_GE(offset, 0) << fieldName.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray head = file.read(12);
    // The header length is the little-endian 16-bit value in bytes 8 and 9; bytes 0x61 and 0x01
    // give 0x161 = 353.
    const int headerLength = quint8(head[8]) | (quint8(head[9]) << 8);
    // Record recno starts at headerLength + (recno - 1) * recordLength. With header 353, record
    // length 100, recno 3 and field offset 10, this gives 353 + 200 + 10 = 563. The qint64 cast
    // keeps the product out of int arithmetic.
    file.seek(headerLength + qint64(recno - 1) * recordLength + offset);
    // The bytes are written as given, with no padding or trimming; callers pass the field's full
    // width, such as 12 characters for BESZAR.
    file.write(bytes);
}

QString message(const std::function<void()> &action)
{
    try {
        // Only UserError is caught; any other exception fails the test.
        action();
    } catch (const UserError &error) {
        return error.message();
    }
    // A fixed text when nothing was thrown, so a missing error shows up as a string mismatch.
    return QStringLiteral("(nincs hiba)");
}

} // namespace

TEST(Import, EveryEntryReplacesItsTablesInKeyOrderWithoutDeletedRecords)
{
    struct Case {
        Edition edition;
        const char *caption;
        const char *sql;     // the converted rows in storage order
        const char *rows;
    };
    // The Oldest "Belfőldi számlák" entry fills both mszkifej and mktet, so it appears twice with
    // a different query each time.
    const Case cases[] = {
        {Edition::Oldest, "Rendszeradatok", "SELECT AKTEV FROM system", "2016"},
        {Edition::Oldest, "Ügyfelek", "SELECT KOD FROM ugyfelek ORDER BY id", "00001|00003"},
        {Edition::Oldest, "Cikktörzs", "SELECT KOD FROM cikktorzs ORDER BY rekordssz", "00017|00018"},
        {Edition::Oldest, "Naptár", "SELECT KOD FROM naptar1 ORDER BY id", "01.01|01.02"},
        {Edition::Oldest, "Települések", "SELECT KOD FROM varosok ORDER BY id", "1011|6720|9021"},
        {Edition::Oldest, "Belfőldi számlák", "SELECT KOD FROM mszkifej ORDER BY REKORDSSZ", "2016-00001|2016-00002"},
        {Edition::Oldest, "Belfőldi számlák", "SELECT KOD || ' ' || CIKKSZAM FROM mktet ORDER BY REKORDSSZ",
         "2016-00001 00017|2016-00002 00018|2016-00002 00017"},
        {Edition::Oldest, "Hang", "SELECT KOD FROM hang ORDER BY rekordssz", "udv|vege"},
        {Edition::V200, "Rendszeradatok", "SELECT AKTEV FROM system", "2015"},
        {Edition::V200, "Ügyféltörzs", "SELECT KOD FROM ugyfelek ORDER BY id", "00005"},
        {Edition::V200, "Cikktörzs", "SELECT KOD FROM cikktorzs ORDER BY rekordssz", "A0001|A0002"},
    };
    for (const Case &c : cases) {
        ImportFixture f;
        f.convert(c.edition, QString::fromUtf8(c.caption));
        // The rows are compared in the column order the case's ORDER BY gives.
        EXPECT_EQ(f.column(QLatin1String(c.sql)), QLatin1String(c.rows)) << c.caption << ": " << c.sql;
    }
}

// Each query joins several columns with '/', so one string checks many fields at once.
TEST(Import, FieldsFollowTheirMappings)
{
    struct Case {
        Edition edition;
        const char *caption;
        const char *sql;
        const char *expected;
    };
    const Case cases[] = {
        // code page 852 (0x8B is ő, 0x8A is Ő), the oldest edition's tax number from the fax field, cut to 13
        {Edition::Oldest, "Ügyfelek", "SELECT NEV1 || '/' || NEV2 || '/' || VAROS FROM ugyfelek WHERE KOD = '00001'",
         "Győri Ő Kft./Árvíztűrő tükörfúrógép/Győr"},
        {Edition::Oldest, "Ügyfelek", "SELECT TELEFAX || '/' || ADOSZAM FROM ugyfelek WHERE KOD = '00001'",
         "12345678-2-131/12345678-2-13"},
        {Edition::Oldest, "Ügyfelek", "SELECT CAST(INFORMACIO AS TEXT) FROM ugyfelek WHERE KOD = '00001'",
         "Jó ügyfél, ő fizet."},
        {Edition::Oldest, "Ügyfelek",
         "SELECT BANK || '/' || TAVOLSAG || '/' || ATUT_HAT || '/' || KEDVEZMENY || '/' || FIZMOD FROM ugyfelek "
         "WHERE KOD = '00001'",
         "10400000-1/120/8/5/Átutalás"},
        {Edition::Oldest, "Ügyfelek", "SELECT coalesce(CIM, 'NULL') || '/' || coalesce(TAVOLSAG, 'NULL') FROM ugyfelek "
                                      "WHERE KOD = '00003'",
         "NULL/NULL"},
        // halves to the even number where the mapping rounds, unchanged elsewhere
        {Edition::Oldest, "Cikktörzs",
         "SELECT group_concat(KESZLET || ' ' || ELADAR || ' ' || OKESZLET || ' ' || BESZAR || ' ' || AFA || ' ' || SZAM, "
         "'|') FROM cikktorzs",
         "2.0 100.0 -2.0 80.25 5 12|4.0 102.0 0.0 80.25 27 0"},
        {Edition::Oldest, "Cikktörzs", "SELECT NEV || '/' || INFORMACIO || '/' || ITJSZTJ FROM cikktorzs WHERE KOD = '00017'",
         "Kenyér ő/friss/15.81.11"},
        {Edition::Oldest, "Települések", "SELECT NEV FROM varosok WHERE KOD = '9021'", "Győr"},
        {Edition::Oldest, "Naptár", "SELECT NEV FROM naptar1 WHERE KOD = '01.02'", "Ábel"},
        {Edition::Oldest, "Hang", "SELECT NEV || '/' || HANGFILE FROM hang WHERE KOD = 'udv'", "Üdvözlő hang/udv.wav"},
        {Edition::Oldest, "Belfőldi számlák",
         "SELECT AVKOD || '/' || AVIRSZAM || '/' || AVCIM || '/' || POTL_FT || '/' || NY_PELDANY || '/' || FIZMOD || '/' "
         "|| SZAMLFT || '/' || DATUM || '/' || FIZ_HAT || '/' || coalesce(TELJ_DAT, 'NULL') || '/' || coalesce(NEV, "
         "'NULL') FROM mszkifej WHERE KOD = '2016-00001'",
         "00001/9021/Fő tér 2./12.5/3/Átutalás/12700.0/2016-03-01 00:00:00/2016-03-09 00:00:00/NULL/NULL"},
        {Edition::Oldest, "Belfőldi számlák",
         "SELECT NEV || '/' || ITJ || '/' || AVKOD || '/' || KESZLET || '/' || EGYSEGAR || '/' || AFA || '/' || MEGYSEG "
         "|| '/' || DATUM || '/' || ertek || '/' || AFAERTEK FROM mktet WHERE KOD = '2016-00002' AND CIKKSZAM = '00017'",
         "Kenyér ő/10.71.11/00001/0.5/80.0/5.0/db/2016-03-02/40.0/2.0"},
        // the 2.0.0 edition keeps UTF-8; its VAT rate becomes text, its count is rounded
        {Edition::V200, "Ügyféltörzs",
         "SELECT NEV1 || '/' || VAROS || '/' || IRSZAM || '/' || TAVOLSAG || '/' || BANK || '/' || ATUT_HAT || '/' || "
         "ADOSZAM || '/' || TELEFAX || '/' || CAST(INFORMACIO AS TEXT) || '/' || coalesce(CIM, 'NULL') FROM ugyfelek",
         "Őrség Zrt./Őriszentpéter/9941/250/OTP 11700000/15/23456789-2-18/94-124/UTF-8 memó ű/NULL"},
        {Edition::V200, "Cikktörzs",
         "SELECT group_concat(NEV || ' ' || AFA || ' ' || KESZLET || ' ' || SZAM || ' ' || ELADAR || ' ' || OKESZLET || "
         "' ' || MEGYSEG, '|') FROM cikktorzs",
         "Űrtartalom ő 27 2.0 6 12.0 4.0 kg|Zsemle 5 4.0 8 12.0 4.0 kg"},
        {Edition::V200, "Cikktörzs", "SELECT INFORMACIO FROM cikktorzs WHERE KOD = 'A0001'", "Leírás: Űrtartalom ő"},
    };
    // value reads one scalar, so the cases covering every row fold them with group_concat.
    for (const Case &c : cases) {
        ImportFixture f;
        f.convert(c.edition, QString::fromUtf8(c.caption));
        EXPECT_EQ(f.value(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.caption << ": " << c.sql;
    }
}

TEST(Import, SettingsConvertedTwiceLeaveOneRowWithoutPassword)
{
    struct Case {
        Edition edition;
        const char *sql;
        const char *expected;
    };
    const Case cases[] = {
        {Edition::Oldest,
         "SELECT TULAJDONOS || '/' || ADOSZAM || '/' || CIM || '/' || VAROS || '/' || ALAIRAS || '/' || TULAJDON1 || '/' "
         "|| KELLJELSZO || KELLKESES || KELLSZOVEG || LEPORELLO || '/' || PELDANYSZ || '/' || SZ_SZOVEG || '/' || "
         "coalesce(K_SZOVEG, 'NULL') || '/' || coalesce(JELSZO, 'NULL') || '/' || coalesce(KELLSOUND, 'NULL') FROM system",
         "Kőházi és Társa Bt./12345678213/Fő utca 1./Szeged/Kovács Éva/Kőházi Ödön/YNYN/3/Köszönjük a "
         "vásárlást!\r\nViszontlátásra./NULL/NULL/NULL"},
        {Edition::V200,
         "SELECT TULAJDONOS || '/' || ADOSZAM || '/' || IRSZAM || '/' || KELLLOGO || KELLJELSZO || KELLKESES || "
         "KELLSZOVEG || LEPORELLO || '/' || PELDANYSZ || '/' || SZ_SZOVEG || '/' || telefon || '/' || fax || '/' || "
         "email || '/' || coalesce(JELSZO, 'NULL') FROM system",
         "Új Ötös Kft./12345678-2-42/9021/YNYNY/2/Szép napot – ő!/+36 96 123 456/+36 96 123 457/iroda@otos.example/NULL"},
    };
    for (const Case &c : cases) {
        ImportFixture f;
        f.convert(c.edition, QStringLiteral("Rendszeradatok"));
        // Converting twice checks that the second run replaces the first run's row.
        f.convert(c.edition, QStringLiteral("Rendszeradatok"));
        // One row: neither the fixture's 'régi' row nor the first conversion's row is left.
        EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM system")), QStringLiteral("1"));
        // JELSZO is expected to be NULL in both editions.
        EXPECT_EQ(f.value(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
}

TEST(Import, EmptySourceEmptiesTheTarget)
{
    ImportFixture f;
    // zap removes every record, leaving a valid file with 0 records.
    dbf::DbfFile(f.source(Edition::Oldest, QStringLiteral("ugyfelek.dbf")), true, false, DbfTextEncoding::Latin1).zap();
    TableImport import(f.db(), f.work.path(), importEntry(Edition::Oldest, QStringLiteral("Ügyfelek")));
    // The question counts the target's current rows (1, the 'régi' row) against the source's
    // records (0), and names the file relative to the working directory.
    EXPECT_EQ(import.question(), QStringLiteral("Az átvétel felülírja az adatbázis adatait:\n"
                                                "– a „ugyfelek” tábla most 1 sort tartalmaz, ezek törlődnek; a helyükre a "
                                                "„forras/ugyfelek.dbf” fájl 0 rekordja kerül.\nFolytatja?"));
    import.run();
    // An empty source empties the target; the table is not left as it was.
    EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM ugyfelek")), QStringLiteral("0"));
}

TEST(Import, MissingFileIndexOrFieldLeavesTheTargetUntouched)
{
    struct Case {
        Edition edition;
        const char *caption;
        std::function<void(ImportFixture &)> damage;
        const char *error;
    };
    auto remove = [](Edition edition, const char *file) {
        // Returns a damage function holding edition and file by value, so it stays valid after
        // remove returns.
        return [=](ImportFixture &f) { ASSERT_TRUE(QFile::remove(f.source(edition, QString::fromUtf8(file)))); };
    };
    const Case cases[] = {
        {Edition::Oldest, "Ügyfelek", remove(Edition::Oldest, "ugyfelek.dbf"), "ugyfelek.dbf” dBase-fájl nem található"},
        {Edition::Oldest, "Ügyfelek", remove(Edition::Oldest, "system.dbf"), "system.dbf” dBase-fájl nem található"},
        {Edition::Oldest, "Ügyfelek", remove(Edition::Oldest, "ugyfelek.dbt"), "„ugyfelek.dbt” memófájl nem található"},
        {Edition::Oldest, "Települések", remove(Edition::Oldest, "varosok.mdx"), "„varosok.mdx” indexfájl"},
        {Edition::Oldest, "Hang",
         [](ImportFixture &f) { QFile index(f.source(Edition::Oldest, "HANG.MDX"));
                                ASSERT_TRUE(index.open(QIODevice::ReadWrite));
                                index.seek(548); // the first tag's name
                                index.write("NEV"); },
         "„HANG.MDX” indexfájlban nincs „KOD” nevű index"},
        {Edition::Oldest, "Belfőldi számlák", remove(Edition::Oldest, "mktet.mdx"), "„mktet.mdx” indexfájl"},
        {Edition::V200, "Ügyféltörzs", remove(Edition::V200, "cikktorzs.dbf"), "cikktorzs.dbf” dBase-fájl nem található"},
        {Edition::V200, "Rendszeradatok",
         [](ImportFixture &f) { ASSERT_TRUE(QDir(f.work.file("forras_fp_szamla200")).removeRecursively()); },
         "forras_fp_szamla200” könyvtár nem található"},
        {Edition::V200, "Ügyféltörzs",
         [](ImportFixture &f) { QFile file(f.source(Edition::V200, "ugyfelek.dbf"));
                                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                file.seek(68 + 48 * 1); // the second field's name
                                file.write("NEV9"); },
         "„ugyfelek.dbf” dBase-fájlban nincs „NEV1” mező"},
    };
    // The bytes are captured after the damage and before the conversion, so equality means a
    // failed conversion wrote nothing.
    for (const Case &c : cases) {
        ImportFixture f;
        c.damage(f);
        const QByteArray before = f.databaseBytes();
        // Captured by reference: the lambda runs within this iteration, while f and c are alive.
        const QString error = message([&] { f.convert(c.edition, QString::fromUtf8(c.caption)); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.caption << ": " << error.toStdString();
        EXPECT_EQ(f.databaseBytes(), before) << c.caption;
    }
}

// An index that lists other records than the file's live ones would import only some of
// them over the whole table: refused, naming the file, with the table untouched.
TEST(Import, IndexThatDoesNotMatchItsFileIsRefused)
{
    struct Case {
        const char *what;
        const char *caption;
        std::function<void(ImportFixture &)> damage;
        const char *error;
    };
    // Appends a copy of record 1, so the file has one live record more than its index lists.
    auto appendCopyOfFirstRecord = [](const char *file) {
        return [=](ImportFixture &f) {
            dbf::DbfFile table(f.source(Edition::Oldest, QString::fromUtf8(file)), true, false, DbfTextEncoding::Latin1);
            table.append(table.readRecord(1));
        };
    };
    // Replaces file's index with a copy of other's, so the index lists another table's records.
    auto indexOf = [](const char *other, const char *file) {
        return [=](ImportFixture &f) {
            const QString target = f.source(Edition::Oldest, QString::fromUtf8(file));
            ASSERT_TRUE(QFile::remove(target));
            ASSERT_TRUE(QFile::copy(f.source(Edition::Oldest, QString::fromUtf8(other)), target));
        };
    };
    const Case cases[] = {
        {"record added after the index", "Települések", appendCopyOfFirstRecord("varosok.dbf"),
         "„varosok.dbf” dBase-fájl „KOD” indexe (varosok.mdx) nem egyezik a fájllal"},
        {"invoice lines added after the index", "Belfőldi számlák", appendCopyOfFirstRecord("mktet.dbf"),
         "„mktet.dbf” dBase-fájl „KOD” indexe (mktet.mdx) nem egyezik a fájllal"},
        {"index of another file", "Települések", indexOf("naptar1.mdx", "varosok.mdx"), "varosok"},
    };
    for (const Case &c : cases) {
        ImportFixture f;
        c.damage(f);
        const QByteArray before = f.databaseBytes();
        const QString error = message([&] { f.convert(Edition::Oldest, QString::fromUtf8(c.caption)); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(f.databaseBytes(), before) << c.what;
    }
}

// Every form a number field may be written in reaches the column as the nearest double.
TEST(Import, NumbersAreReadInEveryWrittenForm)
{
    // Covers a comma decimal, a leading plus, an exponent, a leading dot, a value 12 digits wide
    // and a field of only blanks, which becomes NULL.
    const struct {
        QByteArray bytes; // BESZAR, 12 characters
        QVariant stored;
    } cases[] = {
        {"       80.25", 80.25},        {"      -12,50", -12.5},     {"       +7.25", 7.25},
        {"         0.1", 0.1},          {"  1234567.01", 1234567.01}, {"123456789012", 123456789012.0},
        {"       -0.00", -0.0},         {"1.5e3       ", 1500.0},    {"  .5        ", 0.5},
        {"            ", QVariant()},
    };
    for (const auto &c : cases) {
        ImportFixture f;
        // Record 1 is the row the query reads back as KOD '00017'.
        patchField(f.source(Edition::Oldest, QStringLiteral("cikktorzs.dbf")), 1, QStringLiteral("BESZAR"), c.bytes);
        f.convert(Edition::Oldest, QStringLiteral("Cikktörzs"));
        const QVariant stored = f.db().scalar(QStringLiteral("SELECT BESZAR FROM cikktorzs WHERE KOD = '00017'"));
        EXPECT_EQ(stored.isNull(), c.stored.isNull()) << c.bytes.constData();
        if (!c.stored.isNull()) {
            // Exact double equality, so "0.1" must parse to the nearest double. -0.0 == 0.0, so
            // the sign of "-0.00" is not checked.
            EXPECT_EQ(stored.toDouble(), c.stored.toDouble()) << c.bytes.constData();
        }
    }
}

TEST(Import, DamagedRecordHalfWayLeavesTheDatabaseByteIdenticalAndNamesFileAndRecord)
{
    struct Case {
        Edition edition;
        const char *caption;
        const char *file;
        quint32 recno;
        const char *field;
        QByteArray bytes;
        const char *error;
    };
    const Case cases[] = {
        // the lines come after both headers were written; the last line in key order is damaged
        {Edition::Oldest, "Belfőldi számlák", "mktet.dbf", 3, "DATUM", "20161340",
         "A(z) „mktet.dbf” fájl 3. rekordja nem olvasható. A(z) „DATUM” mező dátuma („20161340”) érvénytelen."},
        {Edition::Oldest, "Cikktörzs", "cikktorzs.dbf", 2, "ELADAR", "    12x45.00",
         "A(z) „cikktorzs.dbf” fájl 2. rekordja nem olvasható. A(z) „ELADAR” mező értéke („12x45.00”) nem szám."},
        {Edition::Oldest, "Ügyfelek", "ugyfelek.dbf", 3, "INFORMACIO", "      9999",
         "A(z) „ugyfelek.dbf” fájl 3. rekordja nem olvasható. A(z) „ugyfelek.dbt” dBase-fájl hibás: a(z) 9999. "
         "memóblokk a memófájl végén túl van."},
        {Edition::V200, "Cikktörzs", "cikktorzs.dbf", 2, "INFORMACIO", "      77 x",
         "A(z) „cikktorzs.dbf” fájl 2. rekordja nem olvasható. A(z) „cikktorzs.dbf” dBase-fájl hibás: a(z) "
         "„INFORMACIO” memómező mutatója érvénytelen."},
    };
    for (const Case &c : cases) {
        ImportFixture f;
        patchField(f.source(c.edition, QLatin1String(c.file)), c.recno, QLatin1String(c.field), c.bytes);
        const QByteArray before = f.databaseBytes();
        // Guards against two empty reads comparing equal.
        ASSERT_FALSE(before.isEmpty());
        // The whole message is compared: file name, record number counted from 1, field name and
        // the raw value.
        EXPECT_EQ(message([&] { f.convert(c.edition, QString::fromUtf8(c.caption)); }), QString::fromUtf8(c.error));
        EXPECT_EQ(f.databaseBytes(), before) << c.caption;
    }
}

TEST(Import, ProductionIndexesOfTheFixturesReadAlikeWithThePerlPeer)
{
    // The fixture directory itself, not a copy; it is only read here.
    const QDir forras(QStringLiteral(IMPORT_FIXTURES "/forras"));
    // Both extension cases are listed, since the fixtures use both.
    for (const QString &mdx : forras.entryList({QStringLiteral("*.mdx"), QStringLiteral("*.MDX")}, QDir::Files)) {
        QProcess peer;
        peer.start(QStringLiteral("index_dump"), {forras.filePath(mdx), QStringLiteral("KOD")});
        // Waits at most 20 seconds; this fails when index_dump is not installed.
        ASSERT_TRUE(peer.waitForFinished(20000)) << "index_dump (libdbd-xbase-perl) is needed";
        ASSERT_EQ(peer.exitCode(), 0) << mdx.toStdString();
        QStringList peerOrder;
        for (const QString &line : QString::fromLatin1(peer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            peerOrder << line.section(QLatin1Char(' '), -1);
        // The .dbf next to the index provides the record count that readIndexTag needs.
        const QString table = dbf::companionFile(forras.filePath(mdx), QStringLiteral(".dbf"));
        const quint32 count = dbf::DbfFile(table, false, false, DbfTextEncoding::Latin1).recordCount();
        QStringList ours;
        for (quint32 recno : dbf::readIndexTag(forras.filePath(mdx), QStringLiteral("KOD"), count))
            ours << QString::number(recno);
        // Both orders are compared as lists of decimal record numbers.
        EXPECT_EQ(ours, peerOrder) << mdx.toStdString();
    }
}
