// The register's filter bar: invoices narrowed in SQL by number, customer, period of issue
// and payment, the current invoice kept where it still shows, Esc clearing it.
#include "RegisterFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>

namespace {

// Five invoice headers with differing customers, issue dates and payment dates. 2016-00003 has a
// date without a time part, and 2016-00004 has an empty payment date rather than a null one; both
// still count as unpaid.
class RegisterFilterTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        const struct {
            const char *number, *customer, *issued, *paid;
        } invoices[] = {
            {"2016-00001", "Kovács és Társa Kft.", "2016-01-15 00:00:00", "2016.01.20"},
            {"2016-00002", "Szabó Bt.", "2016-02-03 00:00:00", nullptr},
            {"2016-00003", "KOVÁCS Anna", "2016-02-28", nullptr},
            {"2016-00004", "Kovacsics Kft.", "2016-03-01 00:00:00", ""},
            {"2016-00015", "Nagy Kft.", "2016-03-02 00:00:00", "2016.03.05"},
        };
        // The payment date is bound as a null QVariant where the table has `nullptr`, so a null
        // payment and an empty one are both present.
        for (const auto &i : invoices)
            context.db.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVNEV1, DATUM, STELJESITVE) VALUES (?, ?, ?, ?)"),
                            {QString::fromLatin1(i.number), QString::fromUtf8(i.customer), QString::fromLatin1(i.issued),
                             i.paid ? QVariant(QString::fromLatin1(i.paid)) : QVariant()});
    }

    // Types text as key presses, accented letters included.
    static void typeText(QWidget *widget, const QString &text)
    {
        for (const QChar ch : text) {
            // Characters below 128 go as ordinary key clicks; others are sent as a key event of
            // unknown key carrying the character as text, so accented letters reach the line edit.
            if (ch.unicode() < 128)
                QTest::keyClick(widget, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Reads KOD from every row of Table1 in row order, i.e. the invoices the filter leaves.
    static QStringList shown(InvoiceRegister &reg)
    {
        QStringList numbers;
        const int field = reg.Table1.fieldIndex(QStringLiteral("KOD"));
        for (int row = 0; row < reg.Table1.rowCount(); ++row)
            numbers << reg.Table1.valueAt(row, field).toString();
        return numbers;
    }
};

} // namespace

TEST_F(RegisterFilterTest, EachPartNarrowsTheGrid)
{
    // The number matches anywhere in it: "0001" finds 2016-00001 and 2016-00015. The dates are
    // inclusive at both ends, and an incomplete date such as "2016.02" leaves all five. "kovacs"
    // finds only "Kovacsics", "ková" only "Kovács", and "%" nothing. The unpaid box keeps the
    // three rows with no payment date.
    const struct {
        const char *number, *customer, *from, *to;
        bool unpaid;
        QStringList expected;
    } cases[] = {
        {"", "", "", "", false, {"2016-00001", "2016-00002", "2016-00003", "2016-00004", "2016-00015"}},
        {"0001", "", "", "", false, {"2016-00001", "2016-00015"}},
        // a-z folded, accented letters as they are; % and _ are plain characters
        {"", "kovacs", "", "", false, {"2016-00004"}},
        {"", "ková", "", "", false, {"2016-00001"}},
        {"", "KOVÁCS", "", "", false, {"2016-00003"}},
        {"", "%", "", "", false, {}},
        {"", "", "2016.02.01", "2016.02.28", false, {"2016-00002", "2016-00003"}},
        {"", "", "2016.03.01", "", false, {"2016-00004", "2016-00015"}},
        {"", "", "", "2016.01.15", false, {"2016-00001"}},
        {"", "", "2016.02", "", false, {"2016-00001", "2016-00002", "2016-00003", "2016-00004", "2016-00015"}},
        {"", "", "", "", true, {"2016-00002", "2016-00003", "2016-00004"}},
        {"", "kft", "2016.02.01", "", true, {"2016-00004"}},
    };
    auto reg = openRegister();
    RegisterFilterBar *bar = reg->filterBar;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.number) + "|" + c.customer + "|" + c.from + "|" + c.to + (c.unpaid ? "|unpaid" : ""));
        bar->clear();
        QTest::keyClicks(bar->szuro_szam, QString::fromUtf8(c.number));
        typeText(bar->szuro_vevo, QString::fromUtf8(c.customer));
        QTest::keyClicks(bar->szuro_tol, QString::fromUtf8(c.from));
        QTest::keyClicks(bar->szuro_ig, QString::fromUtf8(c.to));
        bar->szuro_fizetetlen->setChecked(c.unpaid);
        EXPECT_EQ(shown(*reg), c.expected);
        // The grid shows the same number of rows as the table, so the view follows the filter.
        EXPECT_EQ(reg->DBGrid1->model()->rowCount(), c.expected.size());
    }
}

TEST_F(RegisterFilterTest, TheCurrentInvoiceStaysWhereItStillShowsAndEscClears)
{
    auto reg = openRegister();
    activate(reg.get());
    reg->Table1.locate(QStringLiteral("KOD"), QStringLiteral("2016-00004"));
    RegisterFilterBar *bar = reg->filterBar;
    bar->szuro_vevo->setFocus();
    // "kft" leaves 2016-00001, 2016-00004 and 2016-00015, and the current invoice 2016-00004 is
    // among them, so it stays current.
    QTest::keyClicks(bar->szuro_vevo, QStringLiteral("kft"));
    EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00004"));
    EXPECT_EQ(shown(*reg).size(), 3);
    // Adding "0001" drops 2016-00004, so the last row still shown, 2016-00015, becomes current.
    QTest::keyClicks(bar->szuro_szam, QStringLiteral("0001"));
    EXPECT_EQ(shown(*reg), (QStringList{QStringLiteral("2016-00001"), QStringLiteral("2016-00015")}));
    EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00015")) << "the last one shown";

    // Esc empties both boxes and all five invoices show again, while 2016-00015 stays current.
    QTest::keyClick(bar->szuro_szam, Qt::Key_Escape);
    EXPECT_TRUE(reg->isVisible()) << "Esc clears the filter, the register stays open";
    EXPECT_TRUE(bar->szuro_vevo->text().isEmpty());
    EXPECT_TRUE(bar->szuro_szam->text().isEmpty());
    EXPECT_EQ(shown(*reg).size(), 5);
    EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00015"));

    // Keys of the register's commands type into the bar while it has the focus.
    bar->szuro_szam->setFocus();
    // Delete and Return act on the number box: no editor opens, the register stays open, and the
    // number "15" leaves only 2016-00015.
    QTest::keyClicks(bar->szuro_szam, QStringLiteral("15"));
    QTest::keyClick(bar->szuro_szam, Qt::Key_Delete);
    QTest::keyClick(bar->szuro_szam, Qt::Key_Return);
    EXPECT_TRUE(reg->isVisible());
    EXPECT_EQ(editorsShown, 0);
    EXPECT_EQ(shown(*reg), QStringList{QStringLiteral("2016-00015")});

    // The first Esc clears the number filter, and the second, with nothing left to clear, closes
    // the register.
    QTest::keyClick(bar->szuro_tol, Qt::Key_Escape);
    EXPECT_EQ(shown(*reg).size(), 5);
    QTest::keyClick(bar->szuro_tol, Qt::Key_Escape);
    EXPECT_FALSE(reg->isVisible()) << "with nothing to clear Esc closes the register as before";
}

TEST_F(RegisterFilterTest, ANewInvoiceClearsTheFilterAndIsShown)
{
    auto reg = openRegister();
    // Only Szabó Bt. is left before the new invoice is made.
    typeText(reg->filterBar->szuro_vevo, QStringLiteral("Szabó"));
    ASSERT_EQ(shown(*reg).size(), 1);
    editorAction = fill({{QStringLiteral("00001"), QStringLiteral("Csavar"), 2, 100, 27}});
    reg->newInvoice();
    EXPECT_TRUE(reg->filterBar->szuro_vevo->text().isEmpty());
    EXPECT_EQ(shown(*reg).size(), 6);
    // The new invoice takes the number after the highest stored one, 2016-00015, and is current
    // with all six rows shown.
    EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00016"));
}
