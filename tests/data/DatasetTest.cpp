#include "data/SqlTable.h"
#include "support/TempWorkDir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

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

    db().exec(QStringLiteral("UPDATE cikktorzs SET ELADAR = 500 WHERE KOD = '00003'"));
    items.setOrder({QStringLiteral("ELADAR"), QStringLiteral("NEV")});
    codes.clear();
    for (items.first(); !items.eof(); items.next())
        codes << code();
    EXPECT_EQ(codes, (QStringList{"00001", "A0005", "00002", "00003"}));

    items.setOrder({});
    items.first();
    EXPECT_EQ(code(), QStringLiteral("00003"));
}

TEST_F(ItemsTest, FilterTextAndCallbackSwitchOnAndOff)
{
    db().exec(QStringLiteral("UPDATE cikktorzs SET MEGYSEG = 'kg' WHERE KOD IN ('00001', '00003')"));
    db().exec(QStringLiteral("UPDATE cikktorzs SET MEGYSEG = '' WHERE KOD = '00002'"));
    items.refresh();
    items.setFilterText(QStringLiteral("MEGYSEG = \"kg\""));
    EXPECT_EQ(items.rowCount(), 4) << "not filtered until switched on";
    items.setFiltered(true);
    EXPECT_EQ(items.rowCount(), 2);
    items.setFilterText(QStringLiteral("MEGYSEG = \"\""));
    EXPECT_EQ(items.rowCount(), 2) << "empty text and no value both count as empty";
    items.setFilterText(QString());
    items.setFilterCallback([](const Dataset &row) { return row.number(QStringLiteral("ELADAR")) >= 450; });
    EXPECT_EQ(items.rowCount(), 3);
    items.setFiltered(false);
    EXPECT_EQ(items.rowCount(), 4);
    EXPECT_THROW(items.setFilterText(QStringLiteral("KOD > 3")), DbError);
}

TEST_F(ItemsTest, AppendEditCancelRemove)
{
    items.append();
    items.setValue(QStringLiteral("KOD"), QStringLiteral("00009"));
    items.cancel();
    EXPECT_EQ(items.rowCount(), 4);

    items.append();
    items.setValue(QStringLiteral("KOD"), QStringLiteral("00009"));
    items.setValue(QStringLiteral("NEV"), QStringLiteral("Szilva"));
    items.post();
    EXPECT_EQ(items.rowCount(), 5);
    EXPECT_EQ(code(), QStringLiteral("00009"));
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
    EXPECT_EQ(code(), QStringLiteral("00002")) << "the row after the deleted one";
}

TEST_F(ItemsTest, CalculatedFieldAndDisabledControls)
{
    SqlTable priced(db(), QStringLiteral("cikktorzs"));
    priced.addCalculatedField({QStringLiteral("brutto"), FieldKind::Float},
                              [](const Dataset &row) { return row.number(QStringLiteral("ELADAR")) * 1.27; });
    priced.open();
    ASSERT_TRUE(priced.locate(QStringLiteral("KOD"), QStringLiteral("00001")));
    EXPECT_DOUBLE_EQ(priced.number(QStringLiteral("brutto")), 381.0);
    priced.edit();
    priced.setValue(QStringLiteral("ELADAR"), 1000);
    EXPECT_DOUBLE_EQ(priced.number(QStringLiteral("brutto")), 1270.0) << "follows the edit buffer";
    priced.post();

    QSignalSpy moved(&priced, &Dataset::currentChanged);
    priced.disableControls();
    for (priced.first(); !priced.eof(); priced.next()) {
    }
    EXPECT_EQ(moved.count(), 0);
    priced.enableControls();
    EXPECT_EQ(moved.count(), 1);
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
    EXPECT_EQ(details.rowCount(), 2);
    headers.next();
    EXPECT_EQ(details.rowCount(), 1);
    EXPECT_EQ(details.text(QStringLiteral("NEV")), QStringLiteral("körte"));
    headers.next();
    EXPECT_TRUE(details.isEmpty()) << "a header without lines";

    details.append(); // a new line takes the master's number
    details.setValue(QStringLiteral("NEV"), QStringLiteral("új"));
    details.post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KOD FROM mktet WHERE NEV = 'új'")).toString(),
              QStringLiteral("2016-00003"));

    headers.disableControls(); // the link still follows while controls are off
    headers.first();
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
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("NINCS")));
    }
    SqlTable missing(work.db(), QStringLiteral("nincsilyen"));
    try {
        missing.open();
        FAIL();
    } catch (const DbError &error) {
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
    EXPECT_EQ(codes(), (QStringList{"A0005", "00002", "00000", "00001", "00003"}));
    ASSERT_TRUE(items.locate(QStringLiteral("NEV"), QStringLiteral("zab")));
    items.setOrder({QStringLiteral("KOD")});
    EXPECT_EQ(codes().first(), QStringLiteral("00000"));
}
