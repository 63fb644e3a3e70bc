/*
 * Exercises DbfTable on dBase files copied into a fresh DbfDir. It reads version 3, version 4 and
 * level 7 tables with their memo files, and visits records in file order, in the key order of an
 * .mdx index tag or through a filter, moving by bookmark and locate. Visible records skip deleted
 * ones, while recordNumber keeps the position in the file. The second half corrupts fixture bytes
 * in chosen places, and each read must then end in a UserError whose message names the file at
 * fault.
 */
#include "DbfTestSupport.h"
#include "platform/dbf/Cp852.h"
#include "platform/dbf/DbfTable.h"

#include <QDate>
#include <QDateTime>
#include <QtEndian>

namespace {

// Every visible record: its record number and the display texts of the named fields.
QStringList dump(DbfTable &table, const QStringList &fields)
{
    QStringList rows;
    // first, eof and next walk only visible records, so deleted ones never appear. Each line
    // starts with the record's position in the file, for example "3|C3" after a deleted second
    // record.
    for (table.first(); !table.eof(); table.next()) {
        QStringList values{QString::number(table.recordNumber())};
        for (const QString &field : fields)
            values << table.text(field);
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

TEST(DbfRead, Dbase3FileOfThePeerWithMemos)
{
    DbfDir dir;
    dir.copy(QStringLiteral("db3memo.dbf"));
    dir.copy(QStringLiteral("db3memo.dbt"));
    DbfTable table(dir.path(), QStringLiteral("db3memo.dbf"));
    table.open();
    EXPECT_EQ(table.version(), DbfVersion::DBase3);
    // rowCount counts the three visible records, while physicalRecordCount also counts the deleted
    // one.
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.physicalRecordCount(), 4);

    table.first();
    EXPECT_EQ(table.recordNumber(), 1);
    const QString stored = table.text(QStringLiteral("NEV"));
    EXPECT_EQ(stored.at(0).unicode(), 0x8A) << "the stored byte is handed over as it is";
    // Text fields stay in the file's byte form, and cp852::toUnicode turns them into Unicode text.
    EXPECT_EQ(cp852::toUnicode(stored), QStringLiteral("Őszibarack ő"));
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("MENNY")), 12.5);
    EXPECT_EQ(table.integer(QStringLiteral("DARAB")), 3);
    EXPECT_TRUE(table.flag(QStringLiteral("AKTIV")));
    EXPECT_EQ(table.date(QStringLiteral("DATUM")), QDate(2016, 3, 15));
    // Memo text keeps its stored CR LF line break.
    EXPECT_EQ(cp852::toUnicode(table.text(QStringLiteral("MEGJ"))), QStringLiteral("első sor\r\nmásodik sor"));

    table.next(); // the second record is marked deleted
    EXPECT_EQ(table.recordNumber(), 3);
    EXPECT_EQ(table.text(QStringLiteral("KOD")), QStringLiteral("C3"));
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("MENNY")), -0.25);
    EXPECT_FALSE(table.flag(QStringLiteral("AKTIV")));
    EXPECT_TRUE(table.isNull(QStringLiteral("DATUM")));
    // A record with no memo reads as empty text.
    EXPECT_EQ(table.text(QStringLiteral("MEGJ")), QString());

    table.next();
    EXPECT_EQ(table.recordNumber(), 4);
    // An empty logical field is null rather than false.
    EXPECT_TRUE(table.isNull(QStringLiteral("AKTIV")));
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("MENNY")), 1000000.0);
    // The 600 x's exceed one 512-byte memo block, so the reader must join the text across blocks.
    EXPECT_EQ(table.text(QStringLiteral("MEGJ")), QString(600, QLatin1Char('x')) + QStringLiteral("v\x82ge"));
}

TEST(DbfRead, Dbase4FileWithMemoBlocks)
{
    DbfDir dir;
    dir.copy(QStringLiteral("db4memo.dbf"));
    dir.copy(QStringLiteral("db4memo.dbt"));
    DbfTable table(dir.path(), QStringLiteral("db4memo.dbf"));
    table.open();
    EXPECT_EQ(table.version(), DbfVersion::DBase4);
    // Record 2 is deleted and left out, and numbers come back as their display text.
    EXPECT_EQ(dump(table, {QStringLiteral("KOD"), QStringLiteral("DB")}),
              QStringList({QStringLiteral("1|X1|7"), QStringLiteral("3|X3|-12")}));

    table.first();
    EXPECT_EQ(cp852::toUnicode(table.text(QStringLiteral("NEV"))), QStringLiteral("Árvíztűrő"));
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("AR")), 1234.5);
    EXPECT_EQ(table.date(QStringLiteral("NAP")), QDate(2015, 1, 2));
    EXPECT_EQ(cp852::toUnicode(table.text(QStringLiteral("INFO"))), QStringLiteral("rövid"));
    table.last();
    // Blank numeric and logical fields report null on the last record.
    EXPECT_TRUE(table.isNull(QStringLiteral("AR")));
    EXPECT_TRUE(table.isNull(QStringLiteral("JO")));
    EXPECT_EQ(cp852::toUnicode(table.text(QStringLiteral("INFO"))), QString(300, QChar(0x0151)) + QStringLiteral("vége"));
}

TEST(DbfRead, Level7FileWithItsOwnFieldTypes)
{
    DbfDir dir;
    dir.copy(QStringLiteral("level7.dbf"));
    dir.copy(QStringLiteral("level7.dbt"));
    DbfTable table(dir.path(), QStringLiteral("level7.dbf"));
    // The encoding is set before open; with Utf8 the text below is already Unicode and needs no
    // cp852 step.
    table.setTextEncoding(DbfTextEncoding::Utf8);
    table.open();
    EXPECT_EQ(table.version(), DbfVersion::Level7);
    // Level 7 tables open read-only, which is why the append below cannot be posted.
    EXPECT_TRUE(table.readOnly());
    EXPECT_EQ(dump(table, {QStringLiteral("KOD"), QStringLiteral("SZAM"), QStringLiteral("SORSZAM")}),
              QStringList({QStringLiteral("1|K1|-5|1"), QStringLiteral("3|K3|123456|3")}));

    table.first();
    // Field names longer than ten characters are read as written.
    EXPECT_EQ(table.text(QStringLiteral("HOSSZU_MEZONEV_12")), QStringLiteral("Kiskunság ő"));
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("ARANY")), 2.5);
    EXPECT_EQ(table.dateTime(QStringLiteral("IDO")), QDateTime(QDate(2014, 6, 30), QTime(13, 45, 10)));
    EXPECT_EQ(table.date(QStringLiteral("NAP")), QDate(2014, 6, 30));
    EXPECT_TRUE(table.flag(QStringLiteral("JO")));
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("OSSZEG")), 99.95);
    EXPECT_EQ(table.text(QStringLiteral("INFO")), QStringLiteral("hetes memó"));
    table.last();
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("ARANY")), -1234.125);
    EXPECT_TRUE(table.isNull(QStringLiteral("IDO")));
    EXPECT_TRUE(table.isNull(QStringLiteral("OSSZEG")));

    table.append();
    table.setValue(QStringLiteral("KOD"), QStringLiteral("K4"));
    // post refuses with a UserError, and cancel drops the pending record. The physical count stays
    // at 3, so nothing reached the file.
    EXPECT_THROW(table.post(), UserError);
    table.cancel();
    EXPECT_EQ(table.physicalRecordCount(), 3);
}

TEST(DbfRead, IndexTagGivesKeyOrderWithoutDeletedRecords)
{
    DbfDir dir;
    dir.copy(QStringLiteral("mszkifej.dbf"));
    dir.copy(QStringLiteral("mszkifej.mdx"));
    DbfTable table(dir.path(), QStringLiteral("mszkifej.dbf"));
    // The tag is chosen before open; the records then come in KOD order, and deleted record 2 is
    // left out.
    table.setIndexName(QStringLiteral("KOD"));
    table.open();
    EXPECT_EQ(dump(table, {QStringLiteral("KOD"), QStringLiteral("SZAMLFT")}),
              QStringList({QStringLiteral("4|2016-00001|1000"), QStringLiteral("1|2016-00003|3000"),
                           QStringLiteral("5|2016-00004|4000"), QStringLiteral("3|2016-00005|5000")}));
    // locate searches for the field value and moves to its record, here record 5.
    EXPECT_TRUE(table.locate(QStringLiteral("KOD"), QStringLiteral("2016-00004")));
    EXPECT_EQ(table.recordNumber(), 5);

    // a table read through an index is not written (the index would fall behind)
    table.edit();
    table.setValue(QStringLiteral("SZAMLFT"), 1);
    EXPECT_THROW(table.post(), UserError);
    table.cancel();
    table.close();

    // The tag is given in lower case, yet the AVKOD tag is used, and the two records holding V0003
    // follow in file order, 3 then 4.
    table.setIndexName(QStringLiteral("avkod"));
    table.open();
    EXPECT_EQ(dump(table, {QStringLiteral("AVKOD")}),
              QStringList({QStringLiteral("5|V0001"), QStringLiteral("1|V0002"), QStringLiteral("3|V0003"),
                           QStringLiteral("4|V0003")}));
    table.close();

    // An empty index name returns to file order, so record 1 comes first.
    table.setIndexName({});
    table.open();
    EXPECT_EQ(dump(table, {QStringLiteral("KOD")}).first(), QStringLiteral("1|2016-00003"));
}

TEST(DbfRead, FileNamesAreExactAndCompanionsFollowTheirCase)
{
    DbfDir dir;
    // The copies get upper-case names, and the .MDX companion is found under the case of the .DBF
    // name.
    dir.copy(QStringLiteral("mszkifej.dbf"), QStringLiteral("HANG.DBF"));
    dir.copy(QStringLiteral("mszkifej.mdx"), QStringLiteral("HANG.MDX"));
    DbfTable upper(dir.path(), QStringLiteral("HANG.DBF"));
    upper.setIndexName(QStringLiteral("KOD"));
    upper.open();
    EXPECT_EQ(upper.rowCount(), 4);

    // Asking for the lower-case name must fail, and the error text must name the file as it was
    // requested.
    DbfTable lower(dir.path(), QStringLiteral("hang.dbf"));
    try {
        lower.open();
        FAIL() << "a file of another letter case was opened";
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("hang.dbf"))) << error.what();
    }
}

TEST(DbfRead, MissingIndexOrTagFailsNamingTheFile)
{
    DbfDir dir;
    dir.copy(QStringLiteral("mszkifej.dbf"));
    dir.copy(QStringLiteral("mszkifej.dbf"), QStringLiteral("varosok.dbf"));
    dir.copy(QStringLiteral("mszkifej.mdx"));
    struct Case {
        QString file;
        QString tag;
        QString expected;
    } cases[] = {
        {QStringLiteral("varosok.dbf"), QStringLiteral("KOD"),
         QStringLiteral("A(z) „varosok.dbf” dBase-fájl „KOD” indexéhez nem található a(z) „varosok.mdx” indexfájl.")},
        {QStringLiteral("mszkifej.dbf"), QStringLiteral("NEV"),
         QStringLiteral("A(z) „mszkifej.mdx” indexfájlban nincs „NEV” nevű index.")},
    };
    // The first case lacks its .mdx file, and the second has one without a NEV tag. Each message
    // names the file involved, and a failed open leaves the table closed.
    for (const Case &c : cases) {
        DbfTable table(dir.path(), c.file);
        table.setIndexName(c.tag);
        try {
            table.open();
            ADD_FAILURE() << "opened " << c.file.toStdString();
        } catch (const UserError &error) {
            EXPECT_EQ(error.message(), c.expected);
        }
        EXPECT_FALSE(table.isOpen());
    }
}

TEST(DbfRead, BookmarkFindsTheRecordAgainAfterAPass)
{
    DbfDir dir;
    dir.copy(QStringLiteral("db3memo.dbf"));
    dir.copy(QStringLiteral("db3memo.dbt"));
    DbfTable table(dir.path(), QStringLiteral("db3memo.dbf"));
    table.open();
    table.first();
    table.next();
    // The bookmark is taken on record 3, the second visible one, and must still lead there after a
    // full pass that also reads every memo.
    const auto mark = table.bookmark();
    for (table.first(); !table.eof(); table.next())
        table.text(QStringLiteral("MEGJ"));
    EXPECT_TRUE(table.gotoBookmark(mark));
    EXPECT_EQ(table.text(QStringLiteral("KOD")), QStringLiteral("C3"));
    EXPECT_EQ(table.recordNumber(), 3);
}

TEST(DbfRead, FilterTextSelectsRecordsOfTheFile)
{
    DbfDir dir;
    dir.copy(QStringLiteral("mszkifej.dbf"));
    DbfTable table(dir.path(), QStringLiteral("mszkifej.dbf"));
    // The filter is text in the table's own expression syntax and is set, together with
    // setFiltered, before open; it keeps records 3 and 4 in file order.
    table.setFilterText(QStringLiteral("AVKOD = \"V0003\""));
    table.setFiltered(true);
    table.open();
    EXPECT_EQ(dump(table, {QStringLiteral("KOD")}),
              QStringList({QStringLiteral("3|2016-00005"), QStringLiteral("4|2016-00001")}));
    // setOrder re-sorts the filtered records by KOD without reopening, so record 4 with 2016-00001
    // now leads.
    table.setOrder({QStringLiteral("KOD")});
    EXPECT_EQ(dump(table, {QStringLiteral("KOD")}),
              QStringList({QStringLiteral("4|2016-00001"), QStringLiteral("3|2016-00005")}));
}

// ------------------------------------------------------------------ damaged files

namespace {

void put16(QByteArray &bytes, int offset, quint16 value)
{
    // Writes value little-endian at offset, the byte order in which the tests also read these
    // files. Offset plus two must lie within bytes.
    qToLittleEndian(value, bytes.data() + offset);
}

void put32(QByteArray &bytes, int offset, quint32 value)
{
    // Same as put16, but writes four bytes.
    qToLittleEndian(value, bytes.data() + offset);
}

// Opens the table and reads every value; the error it gives, or "" when none.
QString readAll(const QString &directory, const QString &file, const QString &tag = {})
{
    DbfTable table(directory, file);
    table.setIndexName(tag);
    try {
        table.open();
        // Reading every field of every visible record brings out memo and value errors as well as
        // those found by open. An empty tag opens without an index.
        for (table.first(); !table.eof(); table.next()) {
            for (int i = 0; i < table.fieldCount(); ++i)
                table.value(i);
        }
    } catch (const UserError &error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST(DbfRead, DamagedFilesGiveAClearErrorNamingTheFile)
{
    // The intact fixture bytes are read once, and each case below damages its own copy.
    const QByteArray db3 = [] {
        DbfDir d;
        d.copy(QStringLiteral("db3memo.dbf"));
        return d.read(QStringLiteral("db3memo.dbf"));
    }();
    // Bytes 8 and 9 of the header hold the header length, which is also where the first record
    // starts.
    const quint16 headerLength = qFromLittleEndian<quint16>(db3.constData() + 8);
    // The 1 is the record's deletion flag byte, and the rest are the widths of the fields before
    // MEGJ, 60 bytes in all.
    const int memoField = 1 + 5 + 30 + 10 + 5 + 1 + 8; // offset of MEGJ in a record

    struct Case {
        const char *what;
        std::function<void(QByteArray &dbf, QByteArray &dbt)> damage;
        const char *file; // named in the message
    } cases[] = {
        {"truncated inside the records", [&](QByteArray &dbf, QByteArray &) { dbf.chop(60); }, "db3memo.dbf"},
        {"truncated inside the header", [&](QByteArray &dbf, QByteArray &) { dbf.truncate(40); }, "db3memo.dbf"},
        {"shorter than a header", [&](QByteArray &dbf, QByteArray &) { dbf.truncate(10); }, "db3memo.dbf"},
        {"record count too large", [&](QByteArray &dbf, QByteArray &) { put32(dbf, 4, 0xFFFFFFF0u); }, "db3memo.dbf"},
        {"header length past the end", [&](QByteArray &dbf, QByteArray &) { put16(dbf, 8, 0xFFF0); }, "db3memo.dbf"},
        {"header length too small", [&](QByteArray &dbf, QByteArray &) { put16(dbf, 8, 20); }, "db3memo.dbf"},
        {"record length differs from the fields", [&](QByteArray &dbf, QByteArray &) { put16(dbf, 10, 500); }, "db3memo.dbf"},
        {"no descriptor terminator",
         [&](QByteArray &dbf, QByteArray &) {
             // Every carriage return in the header is overwritten, so the field descriptors have
             // no terminator.
             for (int i = 32; i < headerLength; ++i)
                 if (dbf[i] == '\r')
                     dbf[i] = 'X';
         },
         "db3memo.dbf"},
        {"unknown version", [&](QByteArray &dbf, QByteArray &) { dbf[0] = char(0x30); }, "db3memo.dbf"},
        {"memo pointer past the end of the memo file",
         [&](QByteArray &dbf, QByteArray &) { dbf.replace(headerLength + memoField, 10, "    999999"); },
         "db3memo.dbt"},
        {"memo pointer not a number",
         [&](QByteArray &dbf, QByteArray &) { dbf.replace(headerLength + memoField, 10, "    12x456"); },
         "db3memo.dbf"},
        {"memo file shorter than its header", [&](QByteArray &, QByteArray &dbt) { dbt.truncate(10); }, "db3memo.dbt"},
    };
    for (const Case &c : cases) {
        DbfDir dir;
        // A fresh dbf copy and a freshly copied dbt keep each case's damage from reaching the next
        // case.
        QByteArray dbf = db3;
        dir.copy(QStringLiteral("db3memo.dbt"));
        QByteArray dbt = dir.read(QStringLiteral("db3memo.dbt"));
        c.damage(dbf, dbt);
        dir.write(QStringLiteral("db3memo.dbf"), dbf);
        dir.write(QStringLiteral("db3memo.dbt"), dbt);
        const QString error = readAll(dir.path(), QStringLiteral("db3memo.dbf"));
        // Only the file name in the message is checked. A bad memo pointer value is blamed on the
        // .dbf that holds it, while a pointer past the memo file's end is blamed on the .dbt.
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.file))) << c.what << ": " << error.toStdString();
    }
}

TEST(DbfRead, DamagedMemoBlockAndIndexGiveAClearError)
{
    struct Case {
        const char *what;
        const char *fixture;
        const char *damaged; // the file changed and named in the message
        std::function<void(QByteArray &)> damage;
        const char *tag;
    } cases[] = {
        {"dBase IV memo length past the end", "db4memo", "db4memo.dbt",
         [](QByteArray &dbt) { put32(dbt, 512 + 4, 0x7FFFFFFF); }, ""},
        {"dBase IV memo length below its header", "db4memo", "db4memo.dbt",
         [](QByteArray &dbt) { put32(dbt, 512 + 4, 3); }, ""},
        {"index root past the end", "mszkifej", "mszkifej.mdx",
         [](QByteArray &mdx) {
             // Offsets are read from the fixture itself, so each patch lands where that file
             // places the structure named in the case.
             const quint32 header = qFromLittleEndian<quint32>(mdx.constData() + 544 + 32);
             put32(mdx, int(header * 512), 100000);
         },
         "KOD"},
        {"index node pointing to itself", "mszkifej", "mszkifej.mdx",
         [](QByteArray &mdx) {
             const quint32 header = qFromLittleEndian<quint32>(mdx.constData() + 544 + 32);
             const quint32 root = qFromLittleEndian<quint32>(mdx.constData() + header * 512);
             // The pointer written at offset 8 of the root block is the root's own number, so
             // following it would lead back to the same block.
             put32(mdx, int(root * 512 + 8), root);
         },
         "KOD"},
        {"index record number out of range", "mszkifej", "mszkifej.mdx",
         [](QByteArray &mdx) {
             const quint32 header = qFromLittleEndian<quint32>(mdx.constData() + 544);
             const quint32 root = qFromLittleEndian<quint32>(mdx.constData() + header * 512);
             put32(mdx, int(root * 512 + 8), 77);
         },
         "AVKOD"},
        {"index entry count too large", "mszkifej", "mszkifej.mdx",
         [](QByteArray &mdx) {
             const quint32 header = qFromLittleEndian<quint32>(mdx.constData() + 544);
             const quint32 root = qFromLittleEndian<quint32>(mdx.constData() + header * 512);
             put32(mdx, int(root * 512), 5000);
         },
         "AVKOD"},
        {"index file cut short", "mszkifej", "mszkifej.mdx", [](QByteArray &mdx) { mdx.truncate(600); }, "KOD"},
    };
    for (const Case &c : cases) {
        DbfDir dir;
        const QString base = QString::fromLatin1(c.fixture);
        dir.copy(base + QStringLiteral(".dbf"));
        // The mszkifej cases need the .mdx companion, and the others need the .dbt memo file.
        dir.copy(base + (base == QLatin1String("mszkifej") ? QStringLiteral(".mdx") : QStringLiteral(".dbt")));
        QByteArray bytes = dir.read(QString::fromLatin1(c.damaged));
        c.damage(bytes);
        dir.write(QString::fromLatin1(c.damaged), bytes);
        // The memo cases pass an empty tag and so read without an index.
        const QString error = readAll(dir.path(), base + QStringLiteral(".dbf"), QString::fromLatin1(c.tag));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.damaged))) << c.what << ": " << error.toStdString();
    }
}

TEST(DbfRead, FuzzerFindingsStayFixed)
{
    // Inputs the fuzzer found: each file must open with a clear error or read cleanly.
    const QDir fixtures(QStringLiteral(DBF_FIXTURES "/fuzz"));
    const QStringList found = fixtures.entryList({QStringLiteral("*.dbf")}, QDir::Files);
    for (const QString &name : found) {
        DbfDir dir;
        // Every input is copied as t.dbf and its companions as t.dbt or t.mdx, so any error must
        // name a file starting with t.
        dir.copy(QStringLiteral("fuzz/") + name, QStringLiteral("t.dbf"));
        const QString base = name.chopped(4);
        for (const char *companion : {".dbt", ".mdx"}) {
            if (fixtures.exists(base + QLatin1String(companion)))
                dir.copy(QStringLiteral("fuzz/") + base + QLatin1String(companion), QStringLiteral("t") + QLatin1String(companion));
        }
        // Each file is read once without an index and once through a KOD tag.
        for (const QString &tag : {QString(), QStringLiteral("KOD")}) {
            const QString error = readAll(dir.path(), QStringLiteral("t.dbf"), tag);
            // The „ check matches the opening quote that the messages put before a file name, as
            // in the messages tested above.
            EXPECT_TRUE(error.isEmpty() || error.contains(QStringLiteral("„t."))) << name.toStdString() << ": "
                                                                                  << error.toStdString();
        }
    }
}
