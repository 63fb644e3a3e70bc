// The foreign-currency editor: what it does differently from the domestic one.
#include "EditorFixture.h"
#include "support/Screenshots.h"

#include "platform/DbControls.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// A fixture on a foreign-currency header in the given currency and at the given rate.
struct ForeignEditor : EditorFixture {
    Tszamlaimp1_deviza *deviza = nullptr;

    void openForeign(const QString &cur, const QVariant &r, const QVector<LineSpec> &lines = {},
                     const QString &fizmod = QStringLiteral("Átutalás"))
    {
        kind = &InvoiceKind::foreignCurrency();
        factory = makeForeignCurrencyInvoiceEditor;
        currency = cur;
        rate = r;
        open(QStringLiteral("INS"), fizmod, lines);
        deviza = static_cast<Tszamlaimp1_deviza *>(editor);
    }

    // Enter in the item column of a row, the item list choosing `code`.
    void pickByKey(int row, const QString &code)
    {
        workList.moveTo(row);
        editor->DBGrid1->setFocus();
        editor->setSelectedColumn(InvoiceEditor::ColItem);
        pickNext(code);
        QTest::keyClick(editor->DBGrid1, Qt::Key_Return);
    }

    void clickCell(int row, int column)
    {
        QApplication::setActiveWindow(editor);
        const QRect cell = editor->DBGrid1->visualRect(editor->DBGrid1->model()->index(row, column));
        QTest::mouseClick(editor->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// The focus is on a drop-down or its text part.
bool focused(const QWidget *window, const QComboBox *box)
{
    return window->focusWidget() == box || window->focusWidget() == box->lineEdit();
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

TEST(ForeignCurrencyEditor, WindowBoxesAndTheEnterChain)
{
    ForeignEditor f;
    f.context.settings.eubank = QStringLiteral("HU99 1177 3000 0000 0000 0000 0001");
    f.openForeign(QStringLiteral("EUR"), 400);
    Tszamlaimp1_deviza *e = f.deviza;
    EXPECT_EQ(e->objectName(), QStringLiteral("szamlaimp1_deviza"));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Devizás számla tételeit megjelenítő ablak"));
    QAbstractItemModel *grid = e->DBGrid1->model();
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cikk.kiv."));
    EXPECT_EQ(grid->headerData(6, Qt::Horizontal).toString(), QStringLiteral("ITJ"));
    EXPECT_EQ(grid->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Eladott.me."));
    EXPECT_EQ(e->BBTmennyi->text(), QStringLiteral("Értéke ?"));
    QStringList menu;
    for (QAction *a : e->PopupMenu1->actions())
        menu << a->text();
    EXPECT_TRUE(menu.contains(QStringLiteral("Bizonylat értékének kiszámítása")));

    // The second header row, bound to the header.
    EXPECT_EQ(items(e->ed_nyelv), QStringList{QStringLiteral("Angol")});
    EXPECT_EQ(items(e->ed_devizakod), (QStringList{"CHF", "EUR", "HUF", "Ft"}));
    EXPECT_EQ(items(e->ed_bank), QStringList{f.context.settings.eubank}); // the owner's foreign account only
    EXPECT_EQ(e->ed_bank->currentText(), QStringLiteral("HU12 1111 2222 3333 4444 5555 6666")); // the invoice's
    EXPECT_EQ(e->ed_devizakod->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(e->ed_arfolyam->text(), QStringLiteral("400"));
    for (QWidget *box : {static_cast<QWidget *>(e->ed_nyelv), static_cast<QWidget *>(e->ed_arfolyam),
                         static_cast<QWidget *>(e->ed_devizakod), static_cast<QWidget *>(e->ed_bank)})
        EXPECT_FALSE(box->accessibleName().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(e->ed_arfolyam->accessibleDescription(), QStringLiteral("ed_arfolyam"));

    // "Eredet bizonylat" takes 40 characters here.
    e->Dbe_rendmod->setFocus();
    QTest::keyClicks(e->Dbe_rendmod, QString(45, QLatin1Char('R')));
    EXPECT_EQ(f.headerText("RENDMOD"), QString(40, QLatin1Char('R')));

    // Enter: due date -> language -> rate -> currency -> bank account -> grid.
    e->dbe_fizhat->setFocus();
    QTest::keyClick(e->dbe_fizhat, Qt::Key_Return);
    EXPECT_TRUE(focused(e, e->ed_nyelv));
    QTest::keyClick(e->ed_nyelv->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(e->focusWidget(), e->ed_arfolyam);
    e->ed_arfolyam->selectAll();
    QTest::keyClicks(e->ed_arfolyam, QStringLiteral("385,5"));
    EXPECT_DOUBLE_EQ(f.headerNumber("ARFOLYAM"), 385.5);
    QTest::keyClick(e->ed_arfolyam, Qt::Key_Return);
    EXPECT_TRUE(focused(e, e->ed_devizakod));
    e->ed_devizakod->lineEdit()->selectAll();
    QTest::keyClicks(e->ed_devizakod->lineEdit(), QStringLiteral("CHF"));
    EXPECT_EQ(f.headerText("DEVIZAKOD"), QStringLiteral("CHF"));
    QTest::keyClick(e->ed_devizakod->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(focused(e, e->ed_bank));
    QTest::keyClick(e->ed_bank->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(e->focusWidget(), e->DBGrid1);
    EXPECT_EQ(e->selectedColumn(), InvoiceEditor::ColItem);

    // A rate that is no number is told at once.
    e->ed_arfolyam->setFocus();
    e->ed_arfolyam->selectAll();
    QTest::keyClicks(e->ed_arfolyam, QStringLiteral("4o0"));
    e->DBGrid1->setFocus();
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_TRUE(f.dialogs.messages.first().contains(QStringLiteral("„4o0” nem szám")));
}

// Item prices are divided by the rate, picked by key, by mouse or by bar code; a rate of 0
// or none leaves the line's price, and the rest of the line is still set.
TEST(ForeignCurrencyEditor, ItemPricesAreConvertedByTheRate)
{
    struct Case {
        QVariant rate;
        double keyPrice, clickPrice, barcodePrice; // sale prices 1000 (00010), 400 (00011), 1000 (bar code)
    };
    const Case cases[] = {
        {250.0, 4, 1.6, 4},
        {0.0, 7, 0, 0},
        {QVariant(), 7, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate.toString().toStdString());
        ForeignEditor f;
        f.openForeign(QStringLiteral("EUR"), c.rate, {{"", "", 3, 7, 0}});
        f.pickByKey(0, QStringLiteral("00010"));
        EXPECT_DOUBLE_EQ(f.line(0, "EGYSEGAR").toDouble(), c.keyPrice);
        EXPECT_EQ(f.line(0, "NEV").toString(), QStringLiteral("Csavar"));
        EXPECT_DOUBLE_EQ(f.line(0, "KESZLET").toDouble(), 1);
        EXPECT_DOUBLE_EQ(f.line(0, "AFA").toDouble(), 27);

        // With the mouse: the item list shows its picker buttons while it is open.
        bool pickerButtonsWhileOpen = false;
        f.dialogs.modalActions.push_back([&](QDialog *window) {
            pickerButtonsWhileOpen = f.items->pickerButtonsShown;
            auto *list = static_cast<ListWindow *>(window);
            list->Table1.locate(QStringLiteral("KOD"), QStringLiteral("00011"));
            list->choose();
            return int(QDialog::Accepted);
        });
        f.clickCell(1, InvoiceEditor::ColItem);
        EXPECT_DOUBLE_EQ(f.line(1, "EGYSEGAR").toDouble(), c.clickPrice);
        EXPECT_EQ(f.line(1, "CIKKSZAM").toString(), QStringLiteral("00011"));
        EXPECT_TRUE(pickerButtonsWhileOpen);
        EXPECT_FALSE(f.items->pickerButtonsShown);

        f.deviza->ed_vonalkod->setText(QStringLiteral("5991234567"));
        QTest::keyClick(f.deviza->ed_vonalkod, Qt::Key_Return);
        EXPECT_EQ(f.line(2, "CIKKSZAM").toString(), QStringLiteral("00010"));
        EXPECT_DOUBLE_EQ(f.line(2, "EGYSEGAR").toDouble(), c.barcodePrice);
    }
}

// The same item picked by mouse and by keyboard gets the same price.
TEST(ForeignCurrencyEditor, MouseAndKeyboardGiveTheSamePrice)
{
    ForeignEditor f;
    f.openForeign(QStringLiteral("EUR"), 385.0);
    f.pickByKey(0, QStringLiteral("00012"));
    f.pickNext(QStringLiteral("00012"));
    f.clickCell(1, InvoiceEditor::ColItem);
    EXPECT_DOUBLE_EQ(f.line(0, "EGYSEGAR").toDouble(), f.line(1, "EGYSEGAR").toDouble());
    EXPECT_NEAR(f.line(0, "EGYSEGAR").toDouble(), 2500.0 / 385, 0.0001);
}

TEST(ForeignCurrencyEditor, ClickInTheItjColumnPicksTheTeaorCode)
{
    ForeignEditor f;
    f.openForeign(QStringLiteral("EUR"), 400.0, {{"00010", "Csavar", 1, 2.5, 27}});
    QString preset = QStringLiteral("(not shown)");
    f.dialogs.modalActions.push_back([&](QDialog *window) {
        auto *list = static_cast<ListWindow *>(window);
        preset = list->betuk->text();
        list->Table1.locate(QStringLiteral("KOD"), QStringLiteral("4711"));
        list->choose();
        return int(QDialog::Accepted);
    });
    f.clickCell(0, InvoiceEditor::ColTeaor);
    EXPECT_EQ(f.dialogs.modalWindows, QStringList{QStringLiteral("itjsztj")});
    EXPECT_EQ(preset, QString()); // the line had no code
    EXPECT_EQ(f.line(0, "ITJ").toString(), QStringLiteral("4711"));
    EXPECT_FALSE(f.workList.isEditing());
    EXPECT_TRUE(f.teaor->betuk->text().isEmpty());
}

// No cash rounding whatever the settings say; 25 % counts in the totals and in no base.
TEST(ForeignCurrencyEditor, TotalsWithoutCashRoundingOrA25PercentBase)
{
    ForeignEditor f;
    f.context.settings.cashRounding = true;
    f.openForeign(QStringLiteral("EUR"), 400.0,
                  {{"00010", "Csavar", 1, 1001, 27}, {"00011", "Kenyér", 2, 10.25, 25}, {"00012", "Könyv", 1, 3, 5}},
                  QStringLiteral("Készpénz"));
    f.editor->computeTotals();
    const double net = 1001 + 20.5 + 3;
    const double vat = 270.27 + 5.13 + 0.15;   // each line's VAT as printed: 20.5 × 25 % = 5.125 → 5.13
    EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), net);
    EXPECT_DOUBLE_EQ(f.headerNumber("AFA_ERTEK"), vat);
    EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), net + vat);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP27"), 1001);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP5"), 3);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP0") + f.headerNumber("ALAP18"), 0);
}

// "Kész" checks the rate against the currency; prices given at a rate the invoice no longer
// has are converted only with the user's consent, else the window stays open.
TEST(ForeignCurrencyEditor, DoneChecksTheRate)
{
    const QString forint = QStringLiteral("Forint alapon készül a számla. \nEbben az esetben az árfolyam csak 1 "
                                          "(Ft,HUF) lehet.");
    const QString foreign = QStringLiteral("Devizában történik a fizetés. \nEbben az esetben az árfolyam nem lehet 1 "
                                           "(Ft,HUF).Meg kell adni helyes árfolyamot. Pl: 200 Ft/EUR");
    struct Case {
        const char *currency;
        double pickRate;        // the rate when the item (sale price 1000) is picked
        QVariant doneRate;      // the rate when "Kész" is pressed
        std::deque<bool> answers;
        QString message;        // first message, empty for none
        bool asked;             // the question about converted prices
        bool closed;
        double rateAfter, priceAfter;
    };
    const Case cases[] = {
        {"EUR", 400, 400.0, {}, {}, false, true, 400, 2.5},
        {"huf", 1, 1.0, {}, foreign, false, true, 1, 1000},       // small letters: a foreign code
        {"EUR", 1, 1.0, {}, foreign, false, true, 1, 1000},       // a warning only
        {"HUF", 1, 1.0, {}, {}, false, true, 1, 1000},
        {"Ft", 1, 1.0, {}, {}, false, true, 1, 1000},
        {"HUF", 310, 310.0, {}, forint, false, true, 1, 1000},     // a forint invoice takes forint prices
        {"EUR", 1, 400.0, {true}, {}, true, true, 400, 2.5},      // picked at the new invoice's rate 1
        {"EUR", 1, 400.0, {false}, {}, true, false, 400, 1000},
        {"EUR", 400, 0.0, {}, QStringLiteral("nem"), false, false, 0, 2.5},
        {"EUR", 400, -2.0, {}, QStringLiteral("nem"), false, false, -2, 2.5},
        {"EUR", 400, QVariant(), {}, QStringLiteral("nem"), false, false, 0, 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.pickRate) + " -> " +
                     c.doneRate.toString().toStdString());
        ForeignEditor f;
        f.openForeign(QString::fromLatin1(c.currency), c.pickRate);
        f.pickByKey(0, QStringLiteral("00010"));
        f.header->setValue(QStringLiteral("ARFOLYAM"), c.doneRate);
        f.dialogs.confirmAnswers = c.answers;
        f.editor->BitBtn1->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_FALSE(f.dialogs.messages.isEmpty());
            if (c.message == QLatin1String("nem")) {
                EXPECT_TRUE(f.dialogs.messages.first().contains(QStringLiteral("0 vagy negatív")));
            } else {
                EXPECT_EQ(f.dialogs.messages.first(), c.message);
            }
        }
        EXPECT_EQ(f.dialogs.questions.size(), c.asked ? 1 : 0);
        EXPECT_EQ(f.editor->isVisible(), !c.closed);
        EXPECT_EQ(f.uzemmod, QStringLiteral("INS"));
        EXPECT_DOUBLE_EQ(f.headerNumber("ARFOLYAM"), c.rateAfter);
        EXPECT_NEAR(f.line(0, "EGYSEGAR").toDouble(), c.priceAfter, 0.0001);
        if (c.closed) {
            EXPECT_NEAR(f.headerNumber("SZAMLFT"), c.priceAfter, 0.0001); // totals of the stored prices
        }
    }
}

// Every priced line, typed or picked, is offered for conversion when the currency changed;
// on "Yes" each price is worth in the new currency what it was worth in the old one.
TEST(ForeignCurrencyEditor, EveryPricedLineIsConvertedToTheNewCurrency)
{
    ForeignEditor f;
    f.openForeign(QStringLiteral("EUR"), 400.0, {{"00011", "Kenyér", 2, 3.5, 5}});
    f.pickByKey(1, QStringLiteral("00010")); // 1,000 Ft: 2.5 EUR
    f.header->setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("HUF"));
    f.dialogs.confirmAnswers = {true};
    f.editor->BitBtn1->click();
    ASSERT_EQ(f.dialogs.questions.size(), 1);
    EXPECT_TRUE(f.dialogs.questions.first().contains(QStringLiteral("EUR, árfolyam 400"))) << f.dialogs.questions.first().toStdString();
    EXPECT_FALSE(f.editor->isVisible());
    EXPECT_DOUBLE_EQ(f.headerNumber("ARFOLYAM"), 1);
    EXPECT_DOUBLE_EQ(f.line(0, "EGYSEGAR").toDouble(), 1400);
    EXPECT_DOUBLE_EQ(f.line(1, "EGYSEGAR").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), 2 * 1400 + 1000);
}

// A rate typed into its box is settled at once; "No" keeps the prices as they are, and
// "Kész" then asks no more.
TEST(ForeignCurrencyEditor, RateTypedIntoItsBoxIsSettledAtOnce)
{
    for (const bool convert : {true, false}) {
        SCOPED_TRACE(convert);
        ForeignEditor f;
        f.openForeign(QStringLiteral("EUR"), 400.0, {{"00011", "Kenyér", 1, 2.5, 5}});
        f.deviza->ed_arfolyam->setFocus();
        f.deviza->ed_arfolyam->selectAll();
        QTest::keyClicks(f.deviza->ed_arfolyam, QStringLiteral("500"));
        f.dialogs.confirmAnswers = {convert};
        QTest::keyClick(f.deviza->ed_arfolyam, Qt::Key_Return);
        ASSERT_EQ(f.dialogs.questions.size(), 1);
        EXPECT_DOUBLE_EQ(f.headerNumber("ARFOLYAM"), 500);
        EXPECT_DOUBLE_EQ(f.line(0, "EGYSEGAR").toDouble(), convert ? 2 : 2.5);
        f.editor->BitBtn1->click();
        EXPECT_EQ(f.dialogs.questions.size(), 1);
        EXPECT_FALSE(f.editor->isVisible());
    }
}

// The close box keeps the mode (the register saves): the rate is checked as on "Kész".
TEST(ForeignCurrencyEditor, CloseBoxChecksTheRateToo)
{
    ForeignEditor f;
    f.openForeign(QStringLiteral("EUR"), 0.0, {{"00010", "Csavar", 1, 2.5, 27}});
    f.editor->close();
    EXPECT_TRUE(f.editor->isVisible());
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    f.header->setValue(QStringLiteral("ARFOLYAM"), 400);
    f.editor->close();
    EXPECT_FALSE(f.editor->isVisible());
    EXPECT_EQ(f.uzemmod, QStringLiteral("INS"));
}

// Not part of the test run: saves a picture of the window (see the domestic editor's).
TEST(ForeignCurrencyEditor, DISABLED_Screenshot)
{
    ForeignEditor f;
    f.context.settings.eubank = QStringLiteral("HU99 1177 3000 0000 0000 0000 0001");
    f.openForeign(QStringLiteral("EUR"), 400.0,
                  {{"00010", "Csavar M6x40 horganyzott", 120, 0.0463, 27}, {"00011", "Kenyér, fehér 1 kg", 3, 1, 5},
                   {"00012", "Könyv: Magyar helyesírás szabályai", 1, 6.25, 5}});
    f.pickNext(QStringLiteral("00002"));
    f.editor->BitBtn3->click();
    f.editor->computeTotals();
    QApplication::setActiveWindow(f.editor);
    ASSERT_TRUE(saveShot(f.editor, QStringLiteral("szamlaimp1_deviza.png"), 300));
}
