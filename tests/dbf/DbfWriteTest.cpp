/*
 * Checks dBase writing end to end: tables are created, filled, edited, deleted from and reopened
 * through DbfTable, and the same files are then read by the python3 dbfread peer to confirm that
 * another reader sees identical values. Each test works in its own temporary directory. Further
 * tests cover exclusive opening, the mktetwork and forg100 work files built by workfiles, code
 * page 852 decoding against python's codec, and creation failing under a file-size limit. The last
 * test compares the exact field bytes that DbfFile's encoders produce with two local reference
 * functions, over fixed and seeded random inputs.
 */
#include "DbfTestSupport.h"
#include "platform/dbf/Cp852.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/WorkFiles.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonObject>

#include <csignal>
#include <iomanip>
#include <random>
#include <type_traits>
#include <sys/resource.h>

namespace {

// The records of a dBase file as the peer python3-dbfread sees them: a list of
// {"deleted": bool, "values": {...}} in physical order, dates as "yyyy-mm-dd".
const char *kReadWithPeer = R"(
import dbfread, json, sys
table = dbfread.DBF(sys.argv[1], encoding=sys.argv[2], load=True)
def value(v):
    return v.isoformat() if hasattr(v, 'isoformat') else v
rows = []
for deleted, records in ((False, table.records), (True, table.deleted)):
    for r in records:
        rows.append({'deleted': deleted, 'values': {k: value(v) for k, v in r.items()}})
print(json.dumps({'version': table.header.dbversion, 'fields': [[f.name, f.type, f.length, f.decimal_count] for f in table.fields], 'rows': rows}))
)";

// Callers pass "latin-1" for tables that store raw bytes, so each byte comes back as one code
// point and compares equal to the QString::fromLatin1 text written here.
QJsonObject readWithPeer(const QString &file, const char *encoding = "utf-8")
{
    return runPython(QString::fromLatin1(kReadWithPeer), {file, QString::fromLatin1(encoding)}).object();
}

// Returns the first row, in the peer's order (live records, then deleted ones), whose value under
// key equals value as a string. If none matches, it returns an empty object, so later lookups give
// undefined values and the expectations fail instead of crashing.
QJsonObject peerRow(const QJsonObject &peer, const QString &key, const QString &value)
{
    for (const QJsonValue &row : peer.value(QStringLiteral("rows")).toArray()) {
        if (row[QStringLiteral("values")][key].toString() == value)
            return row.toObject();
    }
    return {};
}

} // namespace

TEST(DbfWrite, CreatedFilesOfBothVersionsReadBackHereAndByThePeer)
{
    // One field of each type the writer handles (character, numeric with and without decimals,
    // float, logical, date, memo), so each encoder is reached in both versions.
    const QVector<DbfField> fields = {
        {QStringLiteral("KOD"), 'C', 8},          {QStringLiteral("AR"), 'N', 12, 3},
        {QStringLiteral("DB"), 'N', 6},           {QStringLiteral("ARANY"), 'F', 14, 5},
        {QStringLiteral("JO"), 'L', 1},           {QStringLiteral("NAP"), 'D', 8},
        {QStringLiteral("MEGJ"), 'M', 10},
    };
    // SCOPED_TRACE adds the version number to every failure message from this pass.
    for (DbfVersion version : {DbfVersion::DBase3, DbfVersion::DBase4}) {
        SCOPED_TRACE(int(version));
        DbfDir dir;
        DbfTable table(dir.path(), QStringLiteral("uj.dbf"));
        table.setFieldDefs(version, fields);
        EXPECT_TRUE(table.createIfMissing());
        // The second call finds the file already there and reports false; createTable on an
        // existing file throws rather than overwriting it.
        EXPECT_FALSE(table.createIfMissing());
        EXPECT_THROW(table.createTable(), UserError);
        table.open();
        EXPECT_EQ(table.version(), version);
        EXPECT_TRUE(table.isEmpty());
        // A table with no records is at both ends at once.
        EXPECT_TRUE(table.eof() && table.bof());

        const QString stored = QString::fromLatin1("\x8b\xa0 \xe9");  // bytes kept as they come
        table.append();
        table.setValue(QStringLiteral("KOD"), stored);
        table.setValue(QStringLiteral("AR"), -1234.5675);
        table.setValue(QStringLiteral("DB"), 42);
        table.setValue(QStringLiteral("ARANY"), 0.125);
        table.setValue(QStringLiteral("JO"), true);
        table.setValue(QStringLiteral("NAP"), QDate(2016, 2, 29));
        table.setValue(QStringLiteral("MEGJ"), QString(700, QLatin1Char('m')));
        table.post();
        table.append();
        table.setValue(QStringLiteral("KOD"), QStringLiteral("MASIK"));
        table.setValue(QStringLiteral("JO"), false);
        table.post();
        table.append();
        table.setValue(QStringLiteral("KOD"), QStringLiteral("TOROLT"));
        table.post();
        // The third posted record is record 3; remove only marks it deleted, so it still counts
        // physically (3) but not as a row (2) after reopening.
        EXPECT_EQ(table.recordNumber(), 3);
        table.remove();

        // Editing the first record shrinks the 700-character memo to a short text, so a memo
        // rewrite is read back both here and by the peer.
        table.first();
        table.edit();
        table.setValue(QStringLiteral("DB"), 43);
        table.setValue(QStringLiteral("MEGJ"), QStringLiteral("átírt"));
        table.post();
        table.close();

        table.open();
        EXPECT_EQ(table.rowCount(), 2);
        EXPECT_EQ(table.physicalRecordCount(), 3);
        table.first();
        EXPECT_EQ(table.text(QStringLiteral("KOD")), stored);
        // The stored bytes are kept unchanged, and only an explicit cp852 conversion turns them
        // into the accented text.
        EXPECT_EQ(cp852::toUnicode(table.text(QStringLiteral("KOD"))), QStringLiteral("őá Ú"));
        // AR has 3 decimals, so -1234.5675 is written and read back with three places, as
        // -1234.568.
        EXPECT_DOUBLE_EQ(table.number(QStringLiteral("AR")), -1234.568);
        EXPECT_EQ(table.integer(QStringLiteral("DB")), 43);
        EXPECT_DOUBLE_EQ(table.number(QStringLiteral("ARANY")), 0.125);
        EXPECT_TRUE(table.flag(QStringLiteral("JO")));
        EXPECT_EQ(table.date(QStringLiteral("NAP")), QDate(2016, 2, 29));
        EXPECT_EQ(table.text(QStringLiteral("MEGJ")), QStringLiteral("átírt"));
        table.next();
        // The second record never set AR or NAP, so those fields read as null instead of zero or
        // an empty date.
        EXPECT_TRUE(table.isNull(QStringLiteral("AR")));
        EXPECT_TRUE(table.isNull(QStringLiteral("NAP")));
        EXPECT_FALSE(table.flag(QStringLiteral("JO")));
        table.close();

        const QJsonObject peer = readWithPeer(dir.file(QStringLiteral("uj.dbf")), "latin-1");
        // The peer counts the deleted record too: 2 live rows plus 1 deleted.
        EXPECT_EQ(peer[QStringLiteral("rows")].toArray().size(), 3);
        const QJsonObject first = peerRow(peer, QStringLiteral("KOD"), stored);
        EXPECT_FALSE(first[QStringLiteral("deleted")].toBool());
        EXPECT_DOUBLE_EQ(first[QStringLiteral("values")][QStringLiteral("AR")].toDouble(), -1234.568);
        EXPECT_EQ(first[QStringLiteral("values")][QStringLiteral("DB")].toInt(), 43);
        EXPECT_EQ(first[QStringLiteral("values")][QStringLiteral("JO")].toBool(), true);
        EXPECT_EQ(first[QStringLiteral("values")][QStringLiteral("NAP")].toString(), QStringLiteral("2016-02-29"));
        if (version == DbfVersion::DBase3) { // the peer reads dBase IV memos with their padding
            EXPECT_EQ(first[QStringLiteral("values")][QStringLiteral("MEGJ")].toString(), QStringLiteral("átírt"));
        }
        // The deleted record can still be read from the file and carries its deletion mark.
        EXPECT_TRUE(peerRow(peer, QStringLiteral("KOD"), QStringLiteral("TOROLT"))[QStringLiteral("deleted")].toBool());
    }
}

TEST(DbfWrite, ValuesThatDoNotFitAreRefusedAndNothingIsWritten)
{
    DbfDir dir;
    DbfTable table(dir.path(), QStringLiteral("kicsi.dbf"));
    table.setFieldDefs(DbfVersion::DBase3, {{QStringLiteral("N"), 'N', 6, 2}, {QStringLiteral("C"), 'C', 4}});
    table.createTable();
    table.open();

    table.append();
    table.setValue(QStringLiteral("N"), 12345.678); // fits only with fewer decimals
    table.setValue(QStringLiteral("C"), QStringLiteral("abcdef"));
    table.post();
    // N is 6 wide with 2 decimals: "12345.68" (8) and "12345.7" (7) do not fit, but "12346" (5)
    // does, so the value is rounded to a whole number. "abcdef" is cut to the 4 bytes of C.
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("N")), 12346);
    EXPECT_EQ(table.text(QStringLiteral("C")), QStringLiteral("abcd"));

    table.append();
    // 1234567 takes 7 characters even with no decimals, so no form fits in 6 and post throws;
    // cancel then drops the pending append.
    table.setValue(QStringLiteral("N"), 1234567.0);
    EXPECT_THROW(table.post(), UserError);
    table.cancel();
    table.append();
    table.setValue(QStringLiteral("C"), QStringLiteral("ő")); // no byte for it in a table of stored bytes
    EXPECT_THROW(table.post(), UserError);
    table.cancel();
    // After refresh only the first record exists physically, so neither refused append reached the
    // file.
    table.refresh();
    EXPECT_EQ(table.physicalRecordCount(), 1);
}

TEST(DbfWrite, ExclusiveOpeningKeepsOtherHoldersOut)
{
    DbfDir dir;
    DbfTable card;
    // The first holder opens forg100 exclusively; a second table prepared the same way must then
    // fail with the user-facing message below.
    workfiles::prepareForg100(card, dir.path());
    card.open();
    DbfTable second;
    workfiles::prepareForg100(second, dir.path());
    try {
        second.open();
        FAIL() << "opened twice";
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("A(z) „forg100.dbf” fájlt egy másik program használja, ezért most nem nyitható meg."));
    }
    // A table made directly from the file name is refused too, not only one prepared by workfiles.
    DbfTable shared(dir.path(), workfiles::kForg100);
    EXPECT_THROW(shared.open(), UserError);
    card.close();
    // Once the first holder closes, the same second table opens without being prepared again.
    second.open();
    EXPECT_TRUE(second.isOpen());
}

// ------------------------------------------------------------------ the work files

TEST(DbfWorkFiles, WorkListFillEmptyAndRecordNumbers)
{
    DbfDir dir;
    DbfTable work;
    workfiles::prepareMktetwork(work, dir.path());
    ASSERT_TRUE(QFile::exists(dir.file(QStringLiteral("mktetwork.dbf"))));
    work.open();
    EXPECT_EQ(work.version(), DbfVersion::DBase3);
    EXPECT_EQ(work.fieldCount(), 30);

    work.disableControls();
    for (int i = 0; i < 80; ++i) {
        work.append();
        work.setValue(QStringLiteral("SORSZAM"), QString::number(i + 1));
        work.post();
        // Record numbers are 1-based and follow physical order, so each new record gets the next
        // number.
        EXPECT_EQ(work.recordNumber(), i + 1);
    }
    work.enableControls();
    EXPECT_EQ(work.rowCount(), 80);

    // moveTo counts from zero, so 4 reaches the fifth record, which is deleted.
    work.moveTo(4);
    work.remove(); // record 5
    work.first();
    work.next();
    work.next();
    work.next();
    work.next();
    // After the first record, four next() calls skip the deleted record 5 and stop on record 6.
    EXPECT_EQ(work.recordNumber(), 6);
    EXPECT_EQ(work.text(QStringLiteral("SORSZAM")), QStringLiteral("6"));
    work.edit();
    work.setValue(QStringLiteral("NEV"), QStringLiteral("Őszibarack"));
    work.post();
    work.close();
    work.open();
    EXPECT_EQ(work.rowCount(), 79);
    // Lower-case "ősz" finds "Őszibarack", so this search ignores case and matches the start of
    // the value.
    EXPECT_TRUE(work.locate(QStringLiteral("NEV"), QStringLiteral("ősz")));
    EXPECT_EQ(work.recordNumber(), 6);

    // emptyTable removes records from the file itself, so record numbering starts again at 1.
    work.emptyTable();
    EXPECT_TRUE(work.isEmpty());
    EXPECT_EQ(work.physicalRecordCount(), 0);
    work.append();
    EXPECT_EQ(work.recordNumber(), 1);
    work.setValue(QStringLiteral("KOD"), QStringLiteral("2016-00001"));
    work.post();
    EXPECT_EQ(work.recordNumber(), 1);
    work.close();
    // Expected size: 32-byte file header, one 32-byte descriptor for each of the 30 fields, the
    // header terminator, then one record (its deletion byte plus the field widths as the sum lists
    // them) and the end-of-file mark.
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("mktetwork.dbf"))).size(),
              32 + 30 * 32 + 1 + (1 + 3 * (118 + 8) + 11 * 18 + 2 + 8) + 1) // header, one record, end mark
        << "emptying removes the records physically";
}

TEST(DbfWorkFiles, WorkListOfAnEarlierVersionIsMadeWithEveryField)
{
    DbfDir dir;
    {
        // The file is built with every current field except the last, then closed when the block
        // ends, before openMktetwork sees it.
        QVector<DbfField> earlier = workfiles::mktetworkFields();
        earlier.removeLast(); // AFAESET
        DbfTable old(dir.path(), workfiles::kMktetwork);
        old.setTextEncoding(DbfTextEncoding::Utf8);
        old.setFieldDefs(DbfVersion::DBase3, earlier);
        old.createTable();
    }
    DbfTable work;
    // Opening must add the missing AFAESET field so that it can be written and read at once.
    EXPECT_FALSE(workfiles::openMktetwork(work, dir.path())); // no damage to tell the user of
    ASSERT_GE(work.fieldIndex(QStringLiteral("AFAESET")), 0);
    work.append();
    work.setValue(QStringLiteral("AFAESET"), QStringLiteral("KBAET"));
    work.post();
    EXPECT_EQ(work.text(QStringLiteral("AFAESET")), QStringLiteral("KBAET"));
}

TEST(DbfWorkFiles, WorkListValuesReadBackByThePeer)
{
    DbfDir dir;
    DbfTable work;
    workfiles::prepareMktetwork(work, dir.path());
    work.open();
    // The name is padded with multi-byte characters to exactly 50, so the characters beyond 50
    // appended below have to be dropped at a character boundary.
    const QString longName = QStringLiteral("Árvíztűrő tükörfúrógép – „extra” ") + QString(17, QChar(0x0151));
    ASSERT_EQ(longName.size(), 50);
    work.append();
    work.setValue(QStringLiteral("KOD"), QStringLiteral("2016-00042"));
    work.setValue(QStringLiteral("NEV"), longName + QStringLiteral("levágva"));
    work.setValue(QStringLiteral("CIKKSZAM"), QStringLiteral("00012"));
    work.setValue(QStringLiteral("KESZLET"), 2.5);
    work.setValue(QStringLiteral("EGYSEGAR"), 1999.9999);
    work.setValue(QStringLiteral("AFA"), 27);
    work.setValue(QStringLiteral("ERTEK"), 5000.4);
    work.setValue(QStringLiteral("AFAERTEK"), 1350.11);
    work.setValue(QStringLiteral("EGYEDIVEVO"), true);
    work.setValue(QStringLiteral("SZURO"), false);
    work.setValue(QStringLiteral("DATUM"), QDate(2016, 3, 15));
    work.setValue(QStringLiteral("MEGYSEG"), QStringLiteral("darab"));
    work.post();
    EXPECT_EQ(work.text(QStringLiteral("NEV")), longName);
    // ERTEK keeps no decimals here, so 5000.4 is stored as 5000.
    EXPECT_EQ(work.number(QStringLiteral("ERTEK")), 5000);
    work.close();

    const QJsonObject peer = readWithPeer(dir.file(QStringLiteral("mktetwork.dbf")));
    // The version byte 0x03 marks a dBase III file without memo.
    EXPECT_EQ(peer[QStringLiteral("version")].toInt(), 0x03);
    const QJsonArray fields = peer[QStringLiteral("fields")].toArray();
    ASSERT_EQ(fields.size(), 30);
    EXPECT_EQ(fields.at(0).toArray().at(0).toString(), QStringLiteral("KOD"));
    // Field order matters to the peer: LISTAAR is second to last, and the newer AFAESET is
    // appended last.
    EXPECT_EQ(fields.at(28).toArray().at(0).toString(), QStringLiteral("LISTAAR"));
    EXPECT_EQ(fields.at(29).toArray().at(0).toString(), QStringLiteral("AFAESET"));
    const QJsonObject row = peerRow(peer, QStringLiteral("KOD"), QStringLiteral("2016-00042"))[QStringLiteral("values")].toObject();
    EXPECT_EQ(row[QStringLiteral("NEV")].toString(), longName);
    EXPECT_EQ(row[QStringLiteral("CIKKSZAM")].toString(), QStringLiteral("00012"));
    EXPECT_DOUBLE_EQ(row[QStringLiteral("KESZLET")].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(row[QStringLiteral("EGYSEGAR")].toDouble(), 1999.9999);
    EXPECT_DOUBLE_EQ(row[QStringLiteral("AFA")].toDouble(), 27);
    EXPECT_EQ(row[QStringLiteral("ERTEK")].toInt(), 5000);
    EXPECT_DOUBLE_EQ(row[QStringLiteral("AFAERTEK")].toDouble(), 1350.11);
    EXPECT_TRUE(row[QStringLiteral("EGYEDIVEVO")].toBool());
    EXPECT_FALSE(row[QStringLiteral("SZURO")].toBool());
    EXPECT_EQ(row[QStringLiteral("DATUM")].toString(), QStringLiteral("2016-03-15"));
    EXPECT_EQ(row[QStringLiteral("MEGYSEG")].toString(), QStringLiteral("darab"));
    // ARFOLYAM was never set, so the peer also reads it as null.
    EXPECT_TRUE(row[QStringLiteral("ARFOLYAM")].isNull());
}

TEST(DbfWorkFiles, StockCardFileAndItsKeyOrders)
{
    DbfDir dir;
    {
        DbfTable card;
        workfiles::prepareForg100(card, dir.path());
        card.open();
        // The stock card is a dBase IV file, unlike the work list.
        EXPECT_EQ(card.version(), DbfVersion::DBase4);
        struct Line {
            const char *kod, *datum, *vevokod;
            double ki;
        } lines[] = {{"2016-00002", "2016.03.02", "V0002", 3},
                     {"2016-00001", "2016.03.01", "V0001", -2.5},
                     {"D2016-0001", "2016.03.03", "V0001", 4}};
        // EGYENLEGME carries the running sum of KI_KESZLET: 3, then 3 - 2.5 = 0.5, then 0.5 + 4 =
        // 4.5.
        double balance = 0;
        for (const Line &line : lines) {
            balance += line.ki;
            card.append();
            card.setValue(QStringLiteral("KOD"), QString::fromLatin1(line.kod));
            card.setValue(QStringLiteral("MOZGASNEV"), QStringLiteral("Belföldi számla"));
            card.setValue(QStringLiteral("DATUM"), QString::fromLatin1(line.datum));
            card.setValue(QStringLiteral("IDOKOD"), QString::fromLatin1(line.datum) + QLatin1Char('0'));
            card.setValue(QStringLiteral("VEVOKOD"), QString::fromLatin1(line.vevokod));
            card.setValue(QStringLiteral("KI_KESZLET"), line.ki);
            card.setValue(QStringLiteral("EGYENLEGME"), balance);
            card.post();
        }
        // In IDOKOD order the second record, whose key sorts lowest, comes first, while its record
        // number stays 2.
        card.setOrder({QStringLiteral("IDOKOD")});
        card.first();
        EXPECT_EQ(card.text(QStringLiteral("KOD")), QStringLiteral("2016-00001"));
        EXPECT_EQ(card.recordNumber(), 2);
        card.setOrder({QStringLiteral("VEVOKOD")});
        card.last();
        EXPECT_EQ(card.text(QStringLiteral("VEVOKOD")), QStringLiteral("V0002"));
        // An empty order returns to physical order, so last() is the third record, with balance
        // 4.5.
        card.setOrder({});
        card.last();
        EXPECT_DOUBLE_EQ(card.number(QStringLiteral("EGYENLEGME")), 4.5);
        // BE_KESZLET was never set on any line, so it reads as null.
        EXPECT_TRUE(card.isNull(QStringLiteral("BE_KESZLET")));
    }
    const QJsonObject peer = readWithPeer(dir.file(QStringLiteral("forg100.dbf")));
    const QJsonObject row = peerRow(peer, QStringLiteral("KOD"), QStringLiteral("2016-00001"))[QStringLiteral("values")].toObject();
    EXPECT_EQ(row[QStringLiteral("MOZGASNEV")].toString(), QStringLiteral("Belföldi számla"));
    EXPECT_EQ(row[QStringLiteral("IDOKOD")].toString(), QStringLiteral("2016.03.010"));
    EXPECT_DOUBLE_EQ(row[QStringLiteral("KI_KESZLET")].toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(row[QStringLiteral("EGYENLEGME")].toDouble(), 0.5);
    const QJsonArray fields = peer[QStringLiteral("fields")].toArray();
    // The card has 13 fields, and the last one, EGYENLEGFT, is a float (F) field.
    ASSERT_EQ(fields.size(), 13);
    EXPECT_EQ(fields.at(12).toArray().at(0).toString(), QStringLiteral("EGYENLEGFT"));
    EXPECT_EQ(fields.at(12).toArray().at(1).toString(), QStringLiteral("F"));
}

// ------------------------------------------------------------------ code page 852

TEST(Cp852, AllHighBytesMatchThePublishedCodePage)
{
    // The reference mapping comes from python's own cp852 codec, one code point for each byte from
    // 128 to 255.
    const QJsonArray expected =
        runPython(QStringLiteral("import json; print(json.dumps([ord(c) for c in bytes(range(128, 256)).decode('cp852')]))"), {})
            .array();
    ASSERT_EQ(expected.size(), 128);
    QByteArray high;
    for (int b = 128; b < 256; ++b)
        high.append(char(b));
    const QString decoded = cp852::toUnicode(high);
    // Both the converter and its table form must agree with the codec on every high byte.
    const QString byTable = cp852::toUnicodeByTable(high);
    ASSERT_EQ(decoded.size(), 128);
    ASSERT_EQ(byTable.size(), 128);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(decoded.at(i).unicode(), expected.at(i).toInt()) << "byte " << 128 + i;
        EXPECT_EQ(byTable.at(i).unicode(), expected.at(i).toInt()) << "byte " << 128 + i;
    }
    EXPECT_EQ(cp852::toUnicode(QByteArray("\x8b")), QStringLiteral("ő"));
    EXPECT_EQ(cp852::toUtf8(QByteArray("Sz\xa0ml\xa0z\xa2 ABC")), QStringLiteral("Számlázó ABC").toUtf8());
    // The QString overload takes each Latin-1 character as one stored byte.
    EXPECT_EQ(cp852::toUnicode(QString::fromLatin1("\x8a\x8b")), QStringLiteral("Őő"));
}

// A disk that fills up while a file is made (here: a file-size limit) leaves no file
// behind, so that the next try, with room again, makes it whole.
TEST(DbfWrite, CreationThatDoesNotReachTheDiskLeavesNothing)
{
    QTemporaryDir dir;
    DbfTable table;
    workfiles::prepareMktetwork(table, dir.path()); // made with room
    // The first call proves that creation works with room; the file is removed so the limited call
    // below has to create it again.
    QFile::remove(table.filePath());

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead of
    // ending the process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 300 bytes is less than the header alone (32 + 30 × 32 + 1 = 993), so creation cannot finish.
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    try {
        workfiles::prepareMktetwork(table, dir.path());
    } catch (const UserError &e) {
        error = e.message();
    }
    // Limit and signal handler are restored before any expectation, so a failure here does not
    // leave later tests limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(error.startsWith(QStringLiteral("A(z) „mktetwork.dbf” dBase-fájl nem hozható létre: "))) << error.toStdString();
    // Hidden entries are listed too, so a leftover temporary file would also fail this check.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    EXPECT_NO_THROW(workfiles::prepareMktetwork(table, dir.path()));
    EXPECT_NO_THROW(table.open());
    EXPECT_EQ(table.rowCount(), 0);
}

namespace {

// The field bytes the general conversion gives: a number with as many of the field's
// decimals as fit, without "-0", right-aligned; a text cut to its characters and then
// to whole characters within the field's bytes, padded with blanks.
QByteArray toolkitNumber(double value, const DbfField &field)
{
    // Tries the field's decimals first and fewer each time. A text that is "-" followed only by
    // zeros and a point loses its minus: for -0.0 with 2 decimals, "-0.00" becomes "0.00". The
    // first form that fits is right-aligned with blanks. An empty result means even 0 decimals did
    // not fit.
    for (int decimals = field.decimals; decimals >= 0; --decimals) {
        QByteArray text = QByteArray::number(value, 'f', decimals);
        if (text.startsWith('-') && text.count('0') + text.count('.') == text.size() - 1)
            text.remove(0, 1);
        if (text.size() <= field.length)
            return QByteArray(field.length - text.size(), ' ') + text;
    }
    return {};
}

QByteArray toolkitText(const QString &text, const DbfField &field)
{
    // Cuts first to the field's character limit when one is set, then to its byte length, stepping
    // back over UTF-8 continuation bytes (10xxxxxx) so that no character is split. Example:
    // "ééééé" in 9 bytes is 10 bytes, byte 9 continues the fifth é, so the cut moves to 8, giving
    // four é and one blank.
    QByteArray bytes = text.left(field.characters > 0 ? field.characters : text.size()).toUtf8();
    qsizetype cut = std::min<qsizetype>(bytes.size(), field.length);
    while (cut < bytes.size() && cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes + QByteArray(field.length - bytes.size(), ' ');
}

} // namespace

TEST(DbfWrite, NumbersAndTextsGoIntoTheFieldAsTheToolkitWritesThem)
{
    DbfDir dir;
    const QString path = dir.file(QStringLiteral("mezok.dbf"));
    // Field indexes used below: 0 to 2 are the numeric fields (F 20,8; N 6,2; N 10,0), 3 to 5 the
    // texts (C 9, L 30, K 30).
    dbf::DbfFile::create(path, DbfVersion::DBase4,
                         {{QStringLiteral("F"), 'F', 20, 8}, {QStringLiteral("N"), 'N', 6, 2}, {QStringLiteral("E"), 'N', 10, 0},
                          {QStringLiteral("C"), 'C', 9, 0}, {QStringLiteral("L"), 'C', 30, 0},
                          {QStringLiteral("K"), 'C', 30, 0}});
    dbf::DbfFile file(path, true, false, DbfTextEncoding::Utf8);
    // C is limited to 5 characters and K to 12; L gets no limit here. "tükörfúrógép" in C becomes
    // "tükör", 7 bytes, plus 2 blanks.
    file.setCharacterLimit(3, 5);
    file.setCharacterLimit(5, 12);
    // Encodes one value into a fresh blank record and returns only that field's bytes. if
    // constexpr sends doubles to encodeNumber and every other type to encodeText.
    const auto written = [&](int field, const auto &value) {
        QByteArray record = file.blankRecord();
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>)
            file.encodeNumber(field, value, record.data());
        else
            file.encodeText(field, value, record.data());
        const DbfField &f = file.fields().at(field);
        return record.mid(f.offset, f.length);
    };

    // whole numbers, exact halves (rounded away from zero), negative zero, long fractions,
    // numbers that fit only with fewer decimals, and a spread of random ones
    QList<double> numbers = {0,       -0.0,     3,        -3,      1e14,   0.5,     -0.5,    2.5,     0.125,   -0.375,
                             1.005,   0.1 + 0.2, 1.0 / 3,  -1e-9,   4.5,    1234.5678, 99999.995, 123.456e3, 5e-324, 1e15 + 0.5};
    // A fixed seed keeps the random values the same on every run. Each value is a multiple of
    // 1/1024 within ±1000000/1024, scaled by a power of two from 2^-20 to 2^39, so many values do
    // not fit the narrow fields.
    std::mt19937_64 random(12);
    for (int i = 0; i < 3000; ++i) {
        const double scale = std::ldexp(1.0, int(random() % 60) - 20);
        numbers << (double(qint64(random() % 2000001) - 1000000) / 1024.0) * scale;
    }
    for (const double value : numbers) {
        for (int field : {0, 1, 2}) {
            // When the reference finds no form that fits, the encoder must refuse the value with
            // UserError instead of writing something else.
            const QByteArray expected = toolkitNumber(value, file.fields().at(field));
            if (expected.isEmpty())
                EXPECT_THROW(written(field, value), UserError) << value;
            else
                EXPECT_EQ(written(field, value), expected) << std::setprecision(17) << value << " in " << field;
        }
    }

    // texts of one-, two-, three- and four-byte characters, cut by characters or bytes
    const QStringList texts = {"",         "abc",   "Árvíztűrő", "tükörfúrógép", "ab€",  "a😀b", "ééééé",
                               "aéééé",   "€€€€€", "Belföldi számla", "Müller GmbH & Co. KG Kereskedelmi",
                               "Kristály Ingatlankezelő Kft.", "Építőipari Kft.", "Kovács és Társa", "abcdefghijklé"};
    for (const QString &text : texts) {
        for (int field : {3, 4, 5})
            EXPECT_EQ(written(field, text), toolkitText(text, file.fields().at(field))) << text.toStdString();
    }

    // the same texts given as UTF-8 bytes, plain ASCII longer than either limit among them,
    // bytes that are not UTF-8 (read as the toolkit reads them) before, at and after the
    // cut, and a number as text
    const auto writtenUtf8 = [&](int field, const QByteArray &utf8) {
        QByteArray record = file.blankRecord();
        file.encodeUtf8(field, utf8, record.data());
        const DbfField &f = file.fields().at(field);
        return record.mid(f.offset, f.length);
    };
    // The reference reads these bytes through QString::fromUtf8, which replaces invalid sequences
    // with the replacement character, so the encoder must handle them the same way.
    const QByteArray notUtf8("ab\xC3\xC3" "cd\xE2\x82", 8);
    QList<QByteArray> utf8Texts = {"abcdefghijkl", QByteArray(40, 'x'), notUtf8, "\xC0\x80xy", "abcde\xFF", "abcd\xC3"};
    for (const QString &text : texts)
        utf8Texts << text.toUtf8();
    for (const QByteArray &utf8 : utf8Texts) {
        for (int field : {3, 4, 5})
            EXPECT_EQ(writtenUtf8(field, utf8), toolkitText(QString::fromUtf8(utf8), file.fields().at(field))) << utf8.toStdString();
    }
    // A text given for a numeric field is written as that number: "12.50" is 5 characters,
    // right-aligned in 6.
    EXPECT_EQ(writtenUtf8(1, "12.5"), toolkitNumber(12.5, file.fields().at(1)));

    // a file of one byte per character: ASCII and Latin-1 letters as they are, others refused
    const QString latinPath = dir.file(QStringLiteral("latin.dbf"));
    // A second, single-field table whose text encoding is Latin-1, one byte per character.
    dbf::DbfFile::create(latinPath, DbfVersion::DBase3, {{QStringLiteral("C"), 'C', 6, 0}});
    dbf::DbfFile latin(latinPath, true, false, DbfTextEncoding::Latin1);
    QByteArray record = latin.blankRecord();
    const std::pair<const char *, const char *> latinCases[] = {
        {"abcdefgh", "abcdef"}, {"Müller", "M\xFCller"}, {"Árvíz", "\xC1rv\xEDz "}};
    for (const auto &[text, expected] : latinCases) {
        latin.encodeUtf8(0, QByteArray(text), record.data());
        // The field's 6 bytes start right after the record's deletion byte. "Árvíz" is 5 one-byte
        // characters plus a blank, and "abcdefgh" is cut to 6.
        EXPECT_EQ(record.mid(1, 6), QByteArray(expected)) << text;
        latin.encodeText(0, QString::fromUtf8(text), record.data());
        EXPECT_EQ(record.mid(1, 6), QByteArray(expected)) << text;
    }
    // "ű" has no Latin-1 byte, so the text is refused instead of being written with a substitute.
    EXPECT_THROW(latin.encodeUtf8(0, "tűz", record.data()), UserError);
}
