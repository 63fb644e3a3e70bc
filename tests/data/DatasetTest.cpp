/*
 * Tests SqlTable through the Dataset interface: locating, ordering, filters and narrowing, append,
 * edit, cancel, post and remove, calculated fields, suspended controls, master-detail links and
 * error messages. ItemsTest stores four items out of code order, so storage order (00003, 00001,
 * A0005, 00002) differs from KOD order. The expected lists show that NEV order puts capitals
 * before lower-case letters and accented capitals after both. TrickyNamesTest stores names that
 * differ only in case, accents or folding, and requires SQL-side narrowing and locating to answer
 * exactly as testing each row does.
 */
#include "data/SqlTable.h"
#include "support/TempWorkDir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Values are bound as parameters; the price defaults to 0.
void addItem(Database &db, const QString &code, const QString &name, double price = 0)
{
    db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, ELADAR) VALUES (?, ?, ?)"), {code, name, price});
}

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addItem(db(), QStringLiteral("00003"), QStringLiteral("Őrölt kávé"), 1200);
        addItem(db(), QStringLiteral("00001"), QStringLiteral("alma"), 300);
        addItem(db(), QStringLiteral("A0005"), QStringLiteral("Alma piros"), 450);
        addItem(db(), QStringLiteral("00002"), QStringLiteral("Körte"), 500);
        items.open();
    }
    // work is declared before items, and members are built in declaration order, so the database
    // exists when items is constructed with it.
    Database &db() { return work.db(); }
    QString code() const { return items.text(QStringLiteral("KOD")); }

    TempWorkDir work;
    SqlTable items{work.db(), QStringLiteral("cikktorzs")};
};

} // namespace

TEST_F(ItemsTest, LocateFindsFirstPrefixInCurrentOrderIgnoringCase)
{
    items.setOrder({QStringLiteral("NEV")});
    struct Case {
        const char *field;
        QString text;
        bool found;
        const char *code;
    };
    // Before each case the row is reset to 00001, so the case that finds nothing shows that the
    // current row stays put. With NEV order placing "Körte" ahead of "alma", the first code
    // starting "0000" is 00002.
    const Case cases[] = {
        {"NEV", QStringLiteral("ALM"), true, "A0005"},   // "Alma piros" sorts before "alma"
        {"NEV", QStringLiteral("alma p"), true, "A0005"},
        {"NEV", QStringLiteral("őr"), true, "00003"},    // accented capital folded
        {"NEV", QStringLiteral("ŐRÖLT"), true, "00003"},
        {"KOD", QStringLiteral("a0"), true, "A0005"},
        {"KOD", QStringLiteral("0000"), true, "00002"},   // Körte comes first by name
        {"NEV", QStringLiteral("szilva"), false, "00001"}, // stays where it was
    };
    for (const Case &c : cases) {
        items.locate(QStringLiteral("KOD"), QStringLiteral("00001"));
        EXPECT_EQ(items.locate(QLatin1String(c.field), c.text), c.found) << c.text.toStdString();
        EXPECT_EQ(code(), QLatin1String(c.code)) << c.text.toStdString();
    }
    // As these three calls show, the third argument makes the search ignore case and the fourth
    // allows a prefix match.
    EXPECT_FALSE(items.locate(QStringLiteral("NEV"), QStringLiteral("alm"), true, false)) << "whole value only";
    EXPECT_TRUE(items.locate(QStringLiteral("NEV"), QStringLiteral("ALMA"), true, false));
    EXPECT_FALSE(items.locate(QStringLiteral("NEV"), QStringLiteral("ALMA"), false, true)) << "case kept";
}

TEST_F(ItemsTest, OrderByFieldListAndBackToStorageOrder)
{
    items.setOrder({QStringLiteral("KOD")});
    QStringList codes;
    for (items.first(); !items.eof(); items.next())
        codes << code();
    EXPECT_EQ(codes, (QStringList{"00001", "00002", "00003", "A0005"}));

    // After the update, 00002 and 00003 both cost 500, so NEV breaks the tie: 300 alma, 450 Alma
    // piros, 500 Körte, 500 Őrölt kávé.
    db().exec(QStringLiteral("UPDATE cikktorzs SET ELADAR = 500 WHERE KOD = '00003'"));
    items.setOrder({QStringLiteral("ELADAR"), QStringLiteral("NEV")});
    codes.clear();
    for (items.first(); !items.eof(); items.next())
        codes << code();
    EXPECT_EQ(codes, (QStringList{"00001", "A0005", "00002", "00003"}));

    // An empty order returns to storage order, where 00003 was inserted first.
    items.setOrder({});
    items.first();
    EXPECT_EQ(code(), QStringLiteral("00003"));
}

TEST_F(ItemsTest, FilterTextAndCallbackSwitchOnAndOff)
{
    db().exec(QStringLiteral("UPDATE cikktorzs SET MEGYSEG = 'kg' WHERE KOD IN ('00001', '00003')"));
    db().exec(QStringLiteral("UPDATE cikktorzs SET MEGYSEG = '' WHERE KOD = '00002'"));
    // The rows were changed with plain SQL, so refresh is needed before the dataset sees them.
    items.refresh();
    items.setFilterText(QStringLiteral("MEGYSEG = \"kg\""));
    EXPECT_EQ(items.rowCount(), 4) << "not filtered until switched on";
    items.setFiltered(true);
    EXPECT_EQ(items.rowCount(), 2);
    items.setFilterText(QStringLiteral("MEGYSEG = \"\""));
    // 00002 has an empty MEGYSEG and A0005 never had one set, and both count, giving 2 rows.
    EXPECT_EQ(items.rowCount(), 2) << "empty text and no value both count as empty";
    items.setFilterText(QString());
    items.setFilterCallback([](const Dataset &row) { return row.number(QStringLiteral("ELADAR")) >= 450; });
    // Prices 450, 500 and 1200 pass the test, 300 does not, so 3 rows remain.
    EXPECT_EQ(items.rowCount(), 3);
    items.setFiltered(false);
    EXPECT_EQ(items.rowCount(), 4);
    // A comparison of this form is refused as a filter text with a UserError.
    EXPECT_THROW(items.setFilterText(QStringLiteral("KOD > 3")), UserError);
}

TEST_F(ItemsTest, AppendEditCancelRemove)
{
    items.append();
    items.setValue(QStringLiteral("KOD"), QStringLiteral("00009"));
    // Cancelling an appended row drops it without storing anything.
    items.cancel();
    EXPECT_EQ(items.rowCount(), 4);

    items.append();
    items.setValue(QStringLiteral("KOD"), QStringLiteral("00009"));
    items.setValue(QStringLiteral("NEV"), QStringLiteral("Szilva"));
    items.post();
    EXPECT_EQ(items.rowCount(), 5);
    EXPECT_EQ(code(), QStringLiteral("00009"));
    // rekordssz has a positive value once the new row is posted.
    EXPECT_GT(items.integer(QStringLiteral("rekordssz")), 0);

    ASSERT_TRUE(items.locate(QStringLiteral("KOD"), QStringLiteral("00002")));
    items.edit();
    items.setValue(QStringLiteral("NEV"), QStringLiteral("Körte vilmos"));
    items.next(); // moving posts the pending change
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NEV FROM cikktorzs WHERE KOD = '00002'")).toString(),
              QStringLiteral("Körte vilmos"));

    ASSERT_TRUE(items.locate(QStringLiteral("KOD"), QStringLiteral("A0005")));
    items.remove();
    EXPECT_EQ(items.rowCount(), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM cikktorzs WHERE KOD = 'A0005'")).toInt(), 0);
    // In storage order (00003, 00001, A0005, 00002, 00009), the row after A0005 is 00002.
    EXPECT_EQ(code(), QStringLiteral("00002")) << "the row after the deleted one";
}

TEST_F(ItemsTest, CalculatedFieldAndDisabledControls)
{
    SqlTable priced(db(), QStringLiteral("cikktorzs"));
    priced.addCalculatedField({QStringLiteral("brutto"), FieldKind::Float},
                              [](const Dataset &row) { return row.number(QStringLiteral("ELADAR")) * 1.27; });
    priced.open();
    ASSERT_TRUE(priced.locate(QStringLiteral("KOD"), QStringLiteral("00001")));
    // The calculated field is 300 × 1.27 = 381 for item 00001.
    EXPECT_DOUBLE_EQ(priced.number(QStringLiteral("brutto")), 381.0);
    priced.edit();
    priced.setValue(QStringLiteral("ELADAR"), 1000);
    EXPECT_DOUBLE_EQ(priced.number(QStringLiteral("brutto")), 1270.0) << "follows the edit buffer";
    priced.post();

    QSignalSpy moved(&priced, &Dataset::currentChanged);
    // While controls are disabled, moving emits no currentChanged; enabling them emits one signal
    // for all the moves.
    priced.disableControls();
    for (priced.first(); !priced.eof(); priced.next()) {
    }
    EXPECT_EQ(moved.count(), 0);
    priced.enableControls();
    EXPECT_EQ(moved.count(), 1);
}

// A calculation that throws (the online state column runs a query) leaves the dataset
// reading its own rows afterwards, not the row the calculation was looking at.
TEST_F(ItemsTest, FailedCalculationLeavesTheRowsReadable)
{
    SqlTable priced(db(), QStringLiteral("cikktorzs"));
    bool failing = false;
    priced.addCalculatedField({QStringLiteral("brutto"), FieldKind::Float}, [&failing](const Dataset &row) {
        if (failing)
            throw UserError(QStringLiteral("Az adatbázis nem érhető el."));
        return row.number(QStringLiteral("ELADAR")) * 1.27;
    });
    priced.open();
    ASSERT_TRUE(priced.locate(QStringLiteral("KOD"), QStringLiteral("00001")));
    priced.edit();
    failing = true;
    // The throwing calculation runs while the row is in edit. The following setValue and reads
    // must still work on that same row, and the calculation again gives 300 × 1.27 = 381.
    EXPECT_THROW(priced.value(QStringLiteral("brutto")), UserError);
    failing = false;
    priced.setValue(QStringLiteral("NEV"), QStringLiteral("alma jonatán"));
    EXPECT_EQ(priced.text(QStringLiteral("NEV")), QStringLiteral("alma jonatán"));
    EXPECT_DOUBLE_EQ(priced.number(QStringLiteral("brutto")), 381.0);
    priced.cancel();

    priced.setFilterCallback([&failing](const Dataset &row) {
        if (failing)
            throw UserError(QStringLiteral("Az adatbázis nem érhető el."));
        return row.number(QStringLiteral("ELADAR")) >= 450;
    });
    failing = true;
    // The callback throws while the filter is being switched on. Turning filtering off afterwards
    // must leave the rows readable by locate.
    EXPECT_THROW(priced.setFiltered(true), UserError);
    failing = false;
    priced.setFiltered(false);
    ASSERT_TRUE(priced.locate(QStringLiteral("KOD"), QStringLiteral("00002")));
    EXPECT_EQ(priced.text(QStringLiteral("NEV")), QStringLiteral("Körte"));
}

TEST(Dataset, EmptyTableIsAtBothEnds)
{
    TempWorkDir work;
    SqlTable customers(work.db(), QStringLiteral("ugyfelek"));
    customers.open();
    EXPECT_TRUE(customers.isEmpty());
    EXPECT_TRUE(customers.eof());
    EXPECT_TRUE(customers.bof());
    customers.next();
    customers.last();
    // On an empty table, next and last move nowhere, and both ends stay true.
    EXPECT_TRUE(customers.eof() && customers.bof());
    EXPECT_TRUE(customers.value(QStringLiteral("NEV1")).isNull());
    customers.edit(); // editing an empty table starts a new row
    EXPECT_EQ(customers.state(), Dataset::State::Insert);
}

TEST(Dataset, DetailFollowsMasterByLinkColumn)
{
    TempWorkDir work;
    Database &db = work.db();
    for (const char *invoice : {"2016-00001", "2016-00002", "2016-00003"})
        db.exec(QStringLiteral("INSERT INTO mszkifej (KOD) VALUES (?)"), {QLatin1String(invoice)});
    const QList<QPair<const char *, const char *>> lines = {{"2016-00001", "alma"},  {"2016-00002", "körte"},
                                                             {"2016-00001", "szilva"}, {"2016-00009", "árva"}};
    for (const auto &[invoice, name] : lines)
        db.exec(QStringLiteral("INSERT INTO mktet (KOD, NEV) VALUES (?, ?)"),
                {QLatin1String(invoice), QString::fromUtf8(name)});

    SqlTable headers(db, QStringLiteral("mszkifej"));
    SqlTable details(db, QStringLiteral("mktet"));
    headers.open();
    details.setMaster(&headers, QStringLiteral("KOD"), QStringLiteral("KOD"));
    details.open();
    // The first header, 2016-00001, has two lines: alma and szilva.
    EXPECT_EQ(details.rowCount(), 2);
    headers.next();
    EXPECT_EQ(details.rowCount(), 1);
    EXPECT_EQ(details.text(QStringLiteral("NEV")), QStringLiteral("körte"));
    headers.next();
    EXPECT_TRUE(details.isEmpty()) << "a header without lines";

    // The detail's KOD is filled from the master's current KOD, here 2016-00003.
    details.append(); // a new line takes the master's number
    details.setValue(QStringLiteral("NEV"), QStringLiteral("új"));
    details.post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KOD FROM mktet WHERE NEV = 'új'")).toString(),
              QStringLiteral("2016-00003"));

    headers.disableControls(); // the link still follows while controls are off
    headers.first();
    // Moving the master with its controls disabled still re-filters the detail, back to the two
    // lines of 2016-00001.
    EXPECT_EQ(details.rowCount(), 2);
    headers.enableControls();
}

TEST(Dataset, MissingFieldAndTableAreReportedInHungarian)
{
    TempWorkDir work;
    SqlTable items(work.db(), QStringLiteral("cikktorzs"));
    items.open();
    try {
        items.value(QStringLiteral("NINCS"));
        FAIL();
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("NINCS")));
    }
    SqlTable missing(work.db(), QStringLiteral("nincsilyen"));
    try {
        // Opening a table that does not exist throws a UserError and does not return an empty
        // dataset.
        missing.open();
        FAIL();
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("hiányzik"))) << error.what();
    }
}

TEST_F(ItemsTest, SwitchingOrdersBackAndForthFollowsDataChanges)
{
    const auto codes = [this] {
        QStringList list;
        for (items.first(); !items.eof(); items.next())
            list << code();
        return list;
    };
    items.setOrder({QStringLiteral("KOD")});
    items.setOrder({QStringLiteral("NEV")});
    ASSERT_TRUE(items.locate(QStringLiteral("NEV"), QStringLiteral("körte")));
    items.setOrder({QStringLiteral("KOD")});
    EXPECT_EQ(code(), QStringLiteral("00002")) << "the current row stays current";
    EXPECT_EQ(codes(), (QStringList{"00001", "00002", "00003", "A0005"}));

    items.append();
    items.setValue(QStringLiteral("KOD"), QStringLiteral("00000"));
    items.setValue(QStringLiteral("NEV"), QStringLiteral("Zab"));
    items.post();
    items.setOrder({QStringLiteral("NEV")});
    // NEV order puts "Zab" ahead of "alma" because capitals come before lower-case letters. locate
    // then finds it by "zab", ignoring case.
    EXPECT_EQ(codes(), (QStringList{"A0005", "00002", "00000", "00001", "00003"}));
    ASSERT_TRUE(items.locate(QStringLiteral("NEV"), QStringLiteral("zab")));
    items.setOrder({QStringLiteral("KOD")});
    EXPECT_EQ(codes().first(), QStringLiteral("00000"));
}

TEST_F(ItemsTest, AnOrderReadAheadIsTheOrderUntilTheDataChanges)
{
    items.setOrder({});
    // prepareOrder reads an order ahead without making it current. The following setOrder switches
    // to that order and keeps 00003 as the current row.
    items.prepareOrder({QStringLiteral("KOD")});
    EXPECT_TRUE(items.order().isEmpty()) << "the current order stays";
    EXPECT_EQ(code(), QStringLiteral("00003"));
    items.setOrder({QStringLiteral("KOD")});
    EXPECT_EQ(code(), QStringLiteral("00003")) << "the current row stays current";
    QStringList codes;
    for (items.first(); !items.eof(); items.next())
        codes << code();
    EXPECT_EQ(codes, (QStringList{"00001", "00002", "00003", "A0005"}));

    items.setOrder({});
    items.prepareOrder({QStringLiteral("NEV")});
    items.append();
    items.setValue(QStringLiteral("KOD"), QStringLiteral("00000"));
    items.setValue(QStringLiteral("NEV"), QStringLiteral("Alma"));
    items.post();
    items.setOrder({QStringLiteral("NEV")});
    items.first();
    // A row posted after prepareOrder must still appear in that order. "Alma" (00000) sorts ahead
    // of "Alma piros", so it comes first.
    EXPECT_EQ(code(), QStringLiteral("00000")) << "a row stored after reading ahead is in its place";
}

namespace {

// Names that differ only in letter case or accents, or fold into the same letters,
// where selecting in SQL could answer otherwise than testing every row.
const QStringList kTrickyNames = {
    QStringLiteral("Alma"),      QStringLiteral("ALMA"),      QStringLiteral("alma"),     QStringLiteral("Álmos"),
    QStringLiteral("álom"),      QStringLiteral("Őrölt kávé"), QStringLiteral("ŐRÖLT"),   QStringLiteral("őrölt"),
    QStringLiteral("Kalapács"),  QStringLiteral("kalap"),     QStringLiteral("\u212Aelvin"), QStringLiteral("Straße"),
    QStringLiteral("STRASSE"),   QStringLiteral("Zsák 25 kg"), QStringLiteral("zsák"),    QStringLiteral("KFT kft Kft."),
    QStringLiteral(""),          QStringLiteral("a%b_c"),     QStringLiteral("Ünnep"),    QStringLiteral("ünnep"),
    QStringLiteral("Cement"),    QStringLiteral("CSAVAR"),    QStringLiteral("Csavar"),   QStringLiteral("csavar anya"),
    QStringLiteral("CsAVAR"),    QStringLiteral("Cs"),        QStringLiteral("cSavaR"),   QStringLiteral("Z😀z"),
};

class TrickyNamesTest : public ::testing::Test {
protected:
    // Codes follow list position, zero-padded to five digits (00001, 00002, …). INFORMACIO gets
    // the same texts stored as BLOBs, so narrowing is also checked on a binary column.
    void SetUp() override
    {
        int n = 0;
        for (const QString &name : kTrickyNames)
            addItem(work.db(), QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0')), name);
        work.db().exec(QStringLiteral("INSERT INTO cikktorzs (KOD) VALUES ('99999')")); // no name at all
        work.db().exec(QStringLiteral("UPDATE cikktorzs SET INFORMACIO = CAST(NEV AS BLOB)"));
        items.open();
    }
    // Reads the KOD of each visible row by row index through displayText.
    QStringList visibleCodes()
    {
        QStringList codes;
        for (int row = 0; row < items.rowCount(); ++row)
            codes << items.displayText(row, items.fieldIndex(QStringLiteral("KOD")));
        return codes;
    }

    TempWorkDir work;
    SqlTable items{work.db(), QStringLiteral("cikktorzs")};
};

} // namespace

TEST_F(TrickyNamesTest, NarrowingInTheStorageKeepsTheRowsTheRuleKeeps)
{
    const QStringList words = {QStringLiteral("alma"), QStringLiteral("ALM"),   QStringLiteral("álm"),
                               QStringLiteral("ÁLM"),  QStringLiteral("őrölt"), QStringLiteral("KFT"),
                               QStringLiteral("%"),    QStringLiteral("_"),     QStringLiteral("ss"),
                               QStringLiteral("ß"),    QStringLiteral("zsák 2"), QStringLiteral("nincs ilyen")};
    items.setFiltered(true);
    for (const char *field : {"NEV", "KOD", "INFORMACIO"}) {
        for (const QString &word : words) {
            // Each narrowing is checked against containsWord applied to every row of a separate,
            // unfiltered table, including the row with no name. The codes must match, and in the
            // same order.
            items.setNarrowing(QLatin1String(field), word);
            QStringList expected;
            SqlTable all(work.db(), QStringLiteral("cikktorzs"));
            all.open();
            for (all.first(); !all.eof(); all.next()) {
                if (Dataset::containsWord(all.text(QLatin1String(field)), word))
                    expected << all.text(QStringLiteral("KOD"));
            }
            EXPECT_EQ(visibleCodes(), expected) << field << " " << word.toStdString();
        }
    }
    items.setNarrowing(QStringLiteral("NEV"), QString());
    // An empty word narrows nothing, so all 28 named rows plus the nameless one remain.
    EXPECT_EQ(items.rowCount(), kTrickyNames.size() + 1) << "an empty word narrows nothing";
    items.setNarrowing(QStringLiteral("NEV"), QStringLiteral("alma"));
    items.setFiltered(false);
    EXPECT_EQ(items.rowCount(), kTrickyNames.size() + 1) << "narrowing only while filtered";
}

TEST_F(TrickyNamesTest, LocatingInAnOrderFindsWhatOrderingAndLocatingFind)
{
    // The same table read row by row: a row callback keeps the search away from SQL.
    SqlTable byRows(work.db(), QStringLiteral("cikktorzs"));
    // The always-true callback turns filtering on for byRows, so its search goes row by row; both
    // datasets start from the first row for every text.
    byRows.setFilterCallback([](const Dataset &) { return true; });
    byRows.setFiltered(true);
    byRows.open();
    QStringList texts;
    for (const QString &name : kTrickyNames) {
        // For each name, every prefix is tried as written, in upper case and in lower case. A few
        // codes, an uncommon letter and an emoji are added after the names.
        for (int length = 1; length <= name.size(); ++length)
            texts << name.left(length) << name.left(length).toUpper() << name.left(length).toLower();
    }
    texts << QStringLiteral("k") << QStringLiteral("K") << QStringLiteral("00") << QStringLiteral("0001")
          << QStringLiteral("9") << QStringLiteral("x") << QStringLiteral("\U0001F600");
    for (const char *field : {"NEV", "KOD"}) {
        for (const QString &text : std::as_const(texts)) {
            items.first();
            byRows.first();
            const bool found = items.locateInOrderOf(QLatin1String(field), text);
            EXPECT_EQ(found, byRows.locateInOrderOf(QLatin1String(field), text)) << field << " " << text.toStdString();
            EXPECT_EQ(items.bookmark(), byRows.bookmark()) << field << " " << text.toStdString();
        }
    }
    EXPECT_TRUE(items.order().isEmpty()) << "the dataset keeps its order";
    EXPECT_TRUE(byRows.order().isEmpty());

    // Narrowed, only the visible rows count; in the list's own order locate answers alike.
    items.setFiltered(true);
    items.setNarrowing(QStringLiteral("NEV"), QStringLiteral("ALMA"));
    // Only rows whose NEV contains "ALMA" stay visible. Ordered by NEV, "ALMA" comes before "Alma"
    // and "alma", so it is the first match for "al".
    EXPECT_TRUE(items.locateInOrderOf(QStringLiteral("NEV"), QStringLiteral("al")));
    EXPECT_EQ(items.text(QStringLiteral("NEV")), QStringLiteral("ALMA"));
    EXPECT_FALSE(items.locateInOrderOf(QStringLiteral("NEV"), QStringLiteral("ő")));
    items.setOrder({QStringLiteral("NEV")});
    EXPECT_TRUE(items.locate(QStringLiteral("NEV"), QStringLiteral("alma")));
    EXPECT_EQ(items.text(QStringLiteral("NEV")), QStringLiteral("ALMA"));
}
