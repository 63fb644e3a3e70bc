/*
 * Exercises the domestic invoice editor end to end through EditorFixture. Each test opens the
 * editor in a mode (INS, MOD or INSST) with a payment method and optional lines, drives it by
 * keys, clicks or direct model calls, then checks the header record, the work list of lines, the
 * grid and the dialogs the fixture recorded. Modal list windows are answered by lambdas queued in
 * dialogs.modalActions or by pickNext, messages and questions are collected as strings, and
 * confirmAnswers and dateAnswers feed canned replies. Loops build a new fixture for every case, so
 * cases share no state. The last section subclasses InvoiceEditor to check its overridable hooks
 * for price, cash rounding and the check before closing.
 */
#include "EditorFixture.h"
#include "support/Screenshots.h"

#include "data/Format.h"
#include "invoicing/VatCase.h"
#include "invoicing/editor/EditorRules.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The exact text expected for an unknown bar code; the unknown-code loop compares the whole
// message list to this single entry, so any extra message fails the test.
const QString kMessageUnknownBarcode = QStringLiteral("Ismeretlen vonalkód.");

// Counts lines whose CIKKSZAM holds more than whitespace, used to show that an unknown bar code
// added no line; the grid keeps its 80 rows, so rowCount alone would not show it.
int filledRows(const DbfTable &work)
{
    int count = 0;
    const int field = work.fieldIndex(QStringLiteral("CIKKSZAM"));
    for (int row = 0; row < work.rowCount(); ++row)
        count += work.valueAt(row, field).toString().trimmed().isEmpty() ? 0 : 1;
    return count;
}

} // namespace

// ------------------------------------------------------------------ window

TEST(InvoiceEditor, WindowNamesCaptionsAndCommands)
{
    EditorFixture f;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));
    EXPECT_EQ(f.editor->objectName(), QStringLiteral("szamlaimp1"));
    EXPECT_EQ(f.editor->windowTitle(), QStringLiteral("Belföldi számla karbantartása"));
    EXPECT_EQ(f.editor->L_nev->text(), QStringLiteral("Próba Kereskedelmi Kft."));
    EXPECT_EQ(f.editor->L_adoszam->text(), QStringLiteral("12345678-2-41"));
    EXPECT_EQ(f.editor->BitBtn3->text(), QStringLiteral("Vásárló ->"));
    EXPECT_EQ(f.editor->BitBtn1->text(), QStringLiteral("Kész"));
    EXPECT_EQ(f.editor->BitBtn2->text(), QStringLiteral("Mégsem"));
    EXPECT_EQ(f.editor->BBTmennyi->text(), QStringLiteral("Értéke"));

    QStringList titles;
    // Headers are read from the model, so the expected list follows model column order, not any
    // visual reordering in the view.
    for (int c = 0; c < f.editor->DBGrid1->model()->columnCount(); ++c)
        titles << f.editor->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Ssz", "Cikk kiv.", "Megnevezése", "AFA", "0 é.", ">", "TEAOR", "Eladott.me.",
                                   "M.e.", "Eladási ár", "Nettó értéke", "ÁFA eset"}));
    QAbstractItemModel *model = f.editor->DBGrid1->model();
    // A new invoice with no lines still offers 80 rows; row 0's first cell shows 0 and row 5's
    // column 5 shows the > mark.
    EXPECT_EQ(model->rowCount(), 80);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(model->index(5, 5).data().toString(), QStringLiteral(">"));

    QStringList menu;
    // Each action is flattened to text|shortcut, so a changed key binding fails the comparison as
    // surely as a changed caption.
    for (QAction *action : f.editor->PopupMenu1->actions())
        menu << action->text() + QLatin1Char('|') + action->shortcut().toString();
    EXPECT_EQ(menu, (QStringList{"Vevő kiválasztása|Alt+V", "Bizonylat értéknéke kiszámítása|Alt+M",
                                 "Bevitel/módosítás megszakítása|Esc", "Bizonylat szerkesztésének befejezése|Alt+Return"}));
}

// ------------------------------------------------------------------ customer

TEST(InvoiceEditor, ChoosingTheCustomerFillsTheHeaderAndTheDueDate)
{
    // One case per customer pick: the invoice's date and payment method before the pick, and the
    // payment method and due date expected after it.
    struct Case {
        const char *customer;
        const char *headerFizmod;
        QDate datum;
        const char *fizmod;  // afterwards
        QDate fizHat;        // afterwards
    };
    // Read once because an invoice date before 2000 is expected to be replaced by today, so that
    // case's due date is today plus 8.
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        // transfer with 8 days from 2016.04.29
        {"00002", "Készpénz", QDate(2016, 4, 29), "Átutalás", QDate(2016, 5, 7)},
        // a customer without a payment method leaves the invoice's own
        {"00003", "Készpénz", QDate(2016, 4, 29), "Készpénz", QDate(2016, 4, 29)},
        {"00003", "Átutalás", QDate(2016, 4, 29), "Átutalás", QDate(2016, 4, 29)}, // empty ATUT_HAT counts 0
        // an invoice date before 2000 becomes today, the due date follows it
        {"00002", "Készpénz", QDate(1999, 12, 31), "Átutalás", today.addDays(8)},
    };
    // Worked example of the first case: customer 00002 pays by transfer with 8 days, so 2016.04.29
    // plus 8 gives 2016.05.07 in FIZ_HAT and in dbe_fizhat as yyyy.MM.dd.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.customer);
        EditorFixture f;
        f.open(QStringLiteral("INS"), QString::fromUtf8(c.headerFizmod));
        f.header->setValue(QStringLiteral("DATUM"), c.datum);
        bool pickerButtonsWhilePicking = false;
        // The queued action runs when the customer list opens modally; it records whether the
        // picker buttons were shown, positions the list on the case's code and chooses it as a
        // user would.
        f.dialogs.modalActions.push_back([&](QDialog *window) {
            auto *list = static_cast<PickerList *>(window);
            pickerButtonsWhilePicking = list->pickerButtonsShown;
            list->Table1.locate(QStringLiteral("KOD"), QString::fromUtf8(c.customer));
            list->choose();
            return int(QDialog::Accepted);
        });
        // Alt+V is the popup menu's customer shortcut; exactly one modal window, the list named
        // fugyfelek, must open.
        QTest::keyClick(f.editor, Qt::Key_V, Qt::AltModifier);
        EXPECT_EQ(f.dialogs.modalWindows, QStringList{"fugyfelek"});
        EXPECT_TRUE(pickerButtonsWhilePicking);
        // After the pick the shared customer list must hide its picker buttons and empty its
        // search box, because the same list object serves later picks.
        EXPECT_FALSE(f.customers->pickerButtonsShown);
        EXPECT_TRUE(f.customers->betuk->text().isEmpty());
        EXPECT_EQ(f.headerText("AVKOD"), QString::fromUtf8(c.customer));
        EXPECT_EQ(f.headerText("AVNEV1"), f.customers->Table1.text(QStringLiteral("NEV1")));
        EXPECT_EQ(f.headerText("AVVAROS"), f.customers->Table1.text(QStringLiteral("VAROS")));
        EXPECT_EQ(f.headerText("FIZMOD"), QString::fromUtf8(c.fizmod));
        EXPECT_EQ(f.headerDate("FIZ_HAT"), c.fizHat);
        EXPECT_EQ(f.editor->DBcfizmod->currentText(), QString::fromUtf8(c.fizmod));
        EXPECT_EQ(f.editor->dbe_fizhat->text(), c.fizHat.toString(QStringLiteral("yyyy.MM.dd")));
        // After a successful pick focus goes to Dbe_rendmod, the first box of the header's Enter
        // chain checked in HeaderEnterChainAndDateButtons.
        EXPECT_EQ(f.editor->focusWidget(), f.editor->Dbe_rendmod);
        // The streamed text prints any unexpected messages, so a failure shows what was said.
        EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(InvoiceEditor, CancelledCustomerPickChangesNothing)
{
    EditorFixture f;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));
    // Given xxx, pickNext stands for a cancelled pick: the search box is emptied, AVKOD stays
    // empty and FIZ_HAT keeps 2016.04.29, the due date the header starts with.
    f.pickNext(QStringLiteral("xxx"));
    f.editor->BitBtn3->click();
    EXPECT_TRUE(f.customers->betuk->text().isEmpty());
    EXPECT_TRUE(f.headerText("AVKOD").isEmpty());
    EXPECT_EQ(f.headerDate("FIZ_HAT"), QDate(2016, 4, 29));
}

TEST(InvoiceEditor, IncompleteAddressWarnsButTheCustomerIsTaken)
{
    EditorFixture f;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));
    // Customer 00004 has an incomplete address in the fixture data; the pick shows exactly one
    // warning yet still writes 00004 into AVKOD.
    f.pickNext(QStringLiteral("00004"));
    f.editor->BitBtn3->click();
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_TRUE(f.dialogs.messages.first().startsWith(QStringLiteral("Hiányos az ügyfél címadata.")));
    EXPECT_EQ(f.headerText("AVKOD"), QStringLiteral("00004"));
}

// ------------------------------------------------------------------ lines

TEST(InvoiceEditor, PickingAnItemSetsTheLineAndResetsTheQuantity)
{
    EditorFixture f;
    // The line starts on item 00011 under invoice 2016-00003; after the pick its KOD must read
    // 2016-00007, so picking into a line also stamps it with the new invoice's number.
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"), {{"00011", "Kenyér", 5, 400, 5}},
           QStringLiteral("2016-00003"));
    f.editor->DBGrid1->setFocus();
    // Enter acts on the selected grid column, so the item column is chosen first; the list's
    // search box is then preset from the line's current code, 00011.
    f.editor->setSelectedColumn(InvoiceEditor::ColItem);
    QString presetSearch;
    f.dialogs.modalActions.push_back([&](QDialog *window) {
        auto *list = static_cast<ListWindow *>(window);
        presetSearch = list->betuk->text();
        list->Table1.locate(QStringLiteral("KOD"), QStringLiteral("00010"));
        list->choose();
        return int(QDialog::Accepted);
    });
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(presetSearch, QStringLiteral("00011"));
    EXPECT_EQ(f.line(0, "CIKKSZAM").toString(), QStringLiteral("00010"));
    EXPECT_EQ(f.line(0, "NEV").toString(), QStringLiteral("Csavar"));
    // Every field comes from item 00010 (name, ITJ, VAT 27, unit), while the quantity is reset
    // from 5 to 1 and the price becomes 1000 instead of the line's 400.
    EXPECT_EQ(f.line(0, "ITJ").toString(), QStringLiteral("2594"));
    EXPECT_EQ(f.line(0, "AFA").toDouble(), 27);
    EXPECT_EQ(f.line(0, "KESZLET").toDouble(), 1);
    EXPECT_EQ(f.line(0, "EGYSEGAR").toDouble(), 1000);
    EXPECT_EQ(f.line(0, "MEGYSEG").toString(), QStringLiteral("db"));
    EXPECT_EQ(f.line(0, "KOD").toString(), QStringLiteral("2016-00007"));
    EXPECT_FALSE(f.workList.isEditing()); // saved into the work file
    EXPECT_TRUE(f.items->betuk->text().isEmpty());
    // After a pick the selection moves to the quantity column, ready for the amount.
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColQuantity);

    // A click in the item column of another row picks into that row.
    f.pickNext(QStringLiteral("00012"));
    // The click is aimed at the centre of row 1's item cell; a single click in that column starts
    // a pick without Enter, and that row becomes current.
    const QRect cell = f.editor->DBGrid1->visualRect(f.editor->DBGrid1->model()->index(1, InvoiceEditor::ColItem));
    QTest::mouseClick(f.editor->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.line(1, "CIKKSZAM").toString(), QStringLiteral("00012"));
    EXPECT_EQ(f.line(1, "AFA").toDouble(), 5); // VAT text " 5"
    EXPECT_EQ(f.workList.currentRow(), 1);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColQuantity);
    // Moves back to row 0 so the cancelled pick below acts on the first line again.
    f.workList.first();

    // Cancelled: the line stays, the column still moves on to the quantity.
    f.editor->setSelectedColumn(InvoiceEditor::ColItem);
    f.pickNext(QStringLiteral("xxx"));
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Tab);
    EXPECT_EQ(f.line(0, "CIKKSZAM").toString(), QStringLiteral("00010"));
    EXPECT_TRUE(f.items->betuk->text().isEmpty());
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColQuantity);
}

TEST(InvoiceEditor, ItemWithAVatTextThatIsNoNumberIsRefusedWithAMessage)
{
    EditorFixture f;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));
    f.editor->DBGrid1->setFocus();
    f.editor->setSelectedColumn(InvoiceEditor::ColItem);
    // Item 00013 carries a VAT text that is not a whole number; the pick must show one message
    // containing nem egész szám and leave row 0 blank and out of edit mode.
    f.pickNext(QStringLiteral("00013"));
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_TRUE(f.dialogs.messages.first().contains(QStringLiteral("nem egész szám")));
    EXPECT_FALSE(f.workList.isEditing());
    EXPECT_TRUE(f.line(0, "CIKKSZAM").toString().isEmpty());
    EXPECT_TRUE(f.line(0, "NEV").toString().isEmpty());
}

TEST(InvoiceEditor, BarcodeText)
{
    using invoiceeditor::barcodeText;
    // barcodeText turns each small ö into 0 and keeps the other characters, so ö1ö becomes 010;
    // the capital Ö is left alone.
    EXPECT_EQ(barcodeText(QStringLiteral("ö1ö")), QStringLiteral("010"));
    EXPECT_EQ(barcodeText(QStringLiteral("5991234567")), QStringLiteral("5991234567"));
    EXPECT_EQ(barcodeText(QStringLiteral("öö")), QStringLiteral("00"));
    EXPECT_EQ(barcodeText(QStringLiteral("Ö1")), QStringLiteral("Ö1")); // only the small letter
    // At most 100 characters are kept after a replaced letter.
    EXPECT_EQ(barcodeText(QStringLiteral("ö") + QString(150, QLatin1Char('7'))), QLatin1Char('0') + QString(100, QLatin1Char('7')));
}

TEST(InvoiceEditor, BarcodeEntryFillsTheFirstFreeRow)
{
    EditorFixture f;
    // Set before open, since the focus check right after opening depends on it.
    f.context.settings.barcodeReader = true;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"), {{"00012", "Könyv", 2, 2500, 5}});
    EXPECT_EQ(f.editor->focusWidget(), f.editor->ed_vonalkod); // bar-code search is on

    // ö1ö is turned into 010 and matches item 00011; row 0 is taken, so the item goes into row 1,
    // the first free one, with quantity 1 and VAT 5.
    EditorFixture::typeText(f.editor->ed_vonalkod, QStringLiteral("ö1ö"));
    QTest::keyClick(f.editor->ed_vonalkod, Qt::Key_Return);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    EXPECT_EQ(f.line(1, "CIKKSZAM").toString(), QStringLiteral("00011"));
    EXPECT_EQ(f.line(1, "KESZLET").toDouble(), 1);
    EXPECT_EQ(f.line(1, "AFA").toDouble(), 5);
    EXPECT_EQ(f.line(0, "CIKKSZAM").toString(), QStringLiteral("00012"));
    // After a hit the box is emptied, the filled row is current and the grid takes focus with the
    // quantity column selected.
    EXPECT_TRUE(f.editor->ed_vonalkod->text().isEmpty());
    EXPECT_EQ(f.workList.currentRow(), 1);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColQuantity);
    EXPECT_EQ(f.editor->focusWidget(), f.editor->DBGrid1);

    // Exact and case-sensitive: "abc" is another item than "ABC".
    f.editor->ed_vonalkod->setText(QStringLiteral("ABC"));
    QTest::keyClick(f.editor->ed_vonalkod, Qt::Key_Return);
    // ABC matches 00012 exactly and fills row 2, the next free row.
    EXPECT_EQ(f.line(2, "CIKKSZAM").toString(), QStringLiteral("00012"));

    // Unknown: the message, the box emptied, nothing added.
    for (const char *unknown : {"599123456", "abC"}) {
        // Messages are cleared per code so each round checks its own single message.
        f.dialogs.messages.clear();
        f.editor->ed_vonalkod->setText(QString::fromLatin1(unknown));
        QTest::keyClick(f.editor->ed_vonalkod, Qt::Key_Return);
        EXPECT_EQ(f.dialogs.messages, QStringList{kMessageUnknownBarcode});
        EXPECT_TRUE(f.editor->ed_vonalkod->text().isEmpty());
        // Three filled rows remain after both unknown codes: 00012, 00011 and 00012 entered above.
        EXPECT_EQ(filledRows(f.workList), 3);
    }
}

TEST(InvoiceEditor, BarcodeWithoutAFreeRowIsIgnoredSilently)
{
    // All 80 rows hold item 00010, so no free row is left for a scanned code.
    QVector<LineSpec> full(80, LineSpec{"00010", "Csavar", 1, 1000, 27});
    EditorFixture f;
    f.open(QStringLiteral("MOD"), QStringLiteral("Készpénz"), full);
    f.editor->ed_vonalkod->setText(QStringLiteral("010"));
    // With no free row the scan shows no message, keeps 010 in the box and changes no row; the
    // loop stops at the first changed row and prints its number.
    QTest::keyClick(f.editor->ed_vonalkod, Qt::Key_Return);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    EXPECT_EQ(f.editor->ed_vonalkod->text(), QStringLiteral("010"));
    EXPECT_EQ(f.workList.rowCount(), 80);
    for (int row = 0; row < 80; ++row)
        ASSERT_EQ(f.line(row, "CIKKSZAM").toString(), QStringLiteral("00010")) << row;
}

TEST(InvoiceEditor, EnterWalksQuantityPriceAndTheNextRowsItemCode)
{
    EditorFixture f;
    // Paid by transfer, so no cash rounding touches the totals checked below.
    f.open(QStringLiteral("INS"), QStringLiteral("Átutalás"), {{"00010", "Csavar", 1, 1000, 27}});
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColItem); // bar-code search is off

    // typeIntoCell types into the given column and confirms; 3 is stored and the selection moves
    // from quantity to price on the same row.
    f.typeIntoCell(InvoiceEditor::ColQuantity, QStringLiteral("3"));
    EXPECT_EQ(f.line(0, "KESZLET").toDouble(), 3);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColPrice);
    EXPECT_EQ(f.workList.currentRow(), 0);

    // A quantity that is no number is refused; the line keeps its quantity.
    f.typeIntoCell(InvoiceEditor::ColQuantity, QStringLiteral("3x"));
    EXPECT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_EQ(f.line(0, "KESZLET").toDouble(), 3);
    f.dialogs.messages.clear();

    // 250,5 uses a decimal comma and is read as 250.5; confirming the price moves to row 1's item
    // column.
    f.typeIntoCell(InvoiceEditor::ColPrice, QStringLiteral("250,5"));
    EXPECT_EQ(f.line(0, "EGYSEGAR").toDouble(), 250.5);
    EXPECT_EQ(f.workList.currentRow(), 1);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColItem);
    EXPECT_TRUE(f.dialogs.modalWindows.isEmpty()); // the item list does not open by itself
    // Leaving the price column ran a totals pass.
    EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), 751.5);
    EXPECT_EQ(f.editor->szamlftBox->text(), formatNumber(751.5, QStringLiteral("#,##0.00")));

    // Without editing: Enter in the quantity goes to the price, Enter there to the next row.
    f.editor->setSelectedColumn(InvoiceEditor::ColQuantity);
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColPrice);
    // Tab in the price column moves on like Enter, from row 1 to row 2.
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Tab);
    EXPECT_EQ(f.workList.currentRow(), 2);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColItem);

    // On the last row Enter in the price stays on that row.
    f.workList.last();
    f.editor->setSelectedColumn(InvoiceEditor::ColPrice);
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
    // Row 79 is the last of the 80: the selection still goes back to the item column but the row
    // does not move.
    EXPECT_EQ(f.workList.currentRow(), 79);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColItem);
}

TEST(InvoiceEditor, EnterInTheZeroColumnPicksTheTeaorCode)
{
    EditorFixture f;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"), {{"00010", "Csavar", 1, 1000, 27}});
    // ITJ is set through an edit, setValue and post sequence, the order every direct work-list
    // change in these tests follows, so the line holds 2594 before the pick.
    f.workList.edit();
    f.workList.setValue(QStringLiteral("ITJ"), QStringLiteral("2594"));
    f.workList.post();
    f.editor->DBGrid1->setFocus();
    // Enter in the zero column opens the list with its search preset to the line's ITJ, 2594, and
    // the chosen code, 4711, replaces ITJ.
    f.editor->setSelectedColumn(InvoiceEditor::ColZeroMark);
    QString preset;
    f.dialogs.modalActions.push_back([&](QDialog *window) {
        auto *list = static_cast<ListWindow *>(window);
        preset = list->betuk->text();
        list->Table1.locate(QStringLiteral("KOD"), QStringLiteral("4711"));
        list->choose();
        return int(QDialog::Accepted);
    });
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(preset, QStringLiteral("2594"));
    EXPECT_EQ(f.line(0, "ITJ").toString(), QStringLiteral("4711"));
    EXPECT_TRUE(f.teaor->betuk->text().isEmpty());
    // After the pick the list's search is cleared for its next use and the selection moves on to
    // ColMarker.
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColMarker);
}

// ------------------------------------------------------------------ totals

TEST(InvoiceEditor, TotalsWithCashRounding)
{
    // rounding is the cashRounding setting and fizmod the payment method; net is the single line's
    // value at 27% VAT and gross the expected MINDOSSZESEN.
    struct Case {
        bool rounding;
        const char *fizmod;
        double net;
        double gross;
    };
    // Worked cases: 1001 × 1.27 = 1271.27 is expected as 1270 and 1002 × 1.27 = 1272.54 as 1275,
    // consistent with rounding to the nearest 5; a transfer invoice or rounding turned off keeps
    // the exact sum.
    const Case cases[] = {
        {true, "Készpénz", 1000, 1270},       {true, "Készpénz", 1001, 1270},
        {true, "Készpénz", 1002, 1275},       {true, "Átutalás", 1002, 1002 + 1002 * 27.0 / 100},
        {false, "Készpénz", 1001, 1001 + 1001 * 27.0 / 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.rounding).arg(QString::fromUtf8(c.fizmod)).arg(c.net).toStdString());
        EditorFixture f;
        f.context.settings.cashRounding = c.rounding;
        f.open(QStringLiteral("MOD"), QString::fromUtf8(c.fizmod), {{"00010", "Csavar", 1, c.net, 27}});
        // Alt+M runs the totals pass from the popup menu; only MINDOSSZESEN is rounded, while
        // SZAMLFT, AFA_ERTEK and ALAP27 stay exact.
        QTest::keyClick(f.editor, Qt::Key_M, Qt::AltModifier);
        EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), c.net);
        EXPECT_DOUBLE_EQ(f.headerNumber("AFA_ERTEK"), c.net * 27 / 100);
        EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), c.gross);
        EXPECT_DOUBLE_EQ(f.headerNumber("ALAP27"), c.net);
    }
}

TEST(InvoiceEditor, TotalsPerRateAndUnkeptBases)
{
    EditorFixture f;
    // Six lines at rates 0, 5, 18, 25, 7 and 27; per-rate bases are checked only for 0, 5, 18 and
    // 27, while the 25 and 7 lines still count in the net and VAT sums.
    f.open(QStringLiteral("MOD"), QStringLiteral("Átutalás"),
           {{"00001", "Tax-free", 2, 100, 0},
            {"00002", "Reduced", 1, 200, 5},
            {"00003", "Middle", 1, 300, 18},
            {"00004", "Old rate", 4, 100, 25},
            {"00005", "Other", 1, 1000, 7},
            {"00006", "Normal", 1.5, 1000, 27}});
    f.editor->BBTmennyi->click();
    // Net per line is quantity × price: 2×100, 1×200, 1×300, 4×100, 1×1000 and 1.5×1000, 3600 in
    // all.
    const double net = 200 + 200 + 300 + 400 + 1000 + 1500;
    // VAT per line is net × rate / 100, for example 400 × 25% = 100 and 1500 × 27% = 405, 639 in
    // all.
    const double vat = 0 + 10 + 54 + 100 + 70 + 405;
    EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), net);
    EXPECT_DOUBLE_EQ(f.headerNumber("AFA_ERTEK"), vat);
    EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), net + vat);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP0"), 200);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP5"), 200);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP18"), 300);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP27"), 1500);
    // Net value of a line in the grid.
    EXPECT_EQ(f.editor->DBGrid1->model()->index(5, InvoiceEditor::ColValue).data().toString(),
              formatNumber(1500, QStringLiteral("0.00")));
}

TEST(InvoiceEditor, StornoLinesGetTheNewNumberAndNegativeTotals)
{
    EditorFixture f;
    f.context.settings.cashRounding = true;
    // INSST with negative quantities: the lines arrive under the old number 2016-00003, and no
    // button is pressed before the checks.
    f.open(QStringLiteral("INSST"), QStringLiteral("Készpénz"),
           {{"00010", "Csavar", -2, 1000, 27}, {"00011", "Kenyér", -1, 400, 5}, {"00012", "Könyv", -5, 2500, 5}},
           QStringLiteral("2016-00003"));
    // Activation ran the totals pass: every row now belongs to the new invoice.
    for (int row = 0; row < f.workList.rowCount(); ++row)
        ASSERT_EQ(f.line(row, "KOD").toString(), QStringLiteral("2016-00007")) << row;
    // -2 × 1000, -1 × 400 and -5 × 2500.
    const double net = -2000 - 400 - 12500;
    // 27% of -2000, then 5% of -400 and of -12500.
    const double vat = -540 - 20 - 625;
    EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), net);
    EXPECT_DOUBLE_EQ(f.headerNumber("AFA_ERTEK"), vat);
    EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), -16085); // -16085 cash-rounds to itself
    // -400 and -12500 share the 5% rate: -12900.
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP5"), -12900);
    EXPECT_DOUBLE_EQ(f.headerNumber("ALAP27"), -2000);
    // At activation the new header had no totals yet: the customer list's search box was emptied.
    EXPECT_TRUE(f.customers->betuk->text().isEmpty());

    // Row 0 gets quantity -3: -3000 - 810 - 400 - 20 - 12500 - 625 = -17355, already a multiple of
    // 5.
    f.workList.moveTo(0);
    f.workList.edit();
    f.workList.setValue(QStringLiteral("KESZLET"), -3.0);
    f.workList.post();
    f.editor->computeTotals();
    EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), -17355); // -17355.0 stays
    f.workList.edit();
    f.workList.setValue(QStringLiteral("EGYSEGAR"), 1001.0);
    f.workList.post();
    f.editor->computeTotals();
    // -3003 - 810.81 - 400 - 20 - 12500 - 625 = -17358.81 → -17359 → -17360
    EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), -17360);
}

// ------------------------------------------------------------------ closing

TEST(InvoiceEditor, ZeroQuantityRowsAreRemovedOnEveryClose)
{
    // Four ways out: the Kész and Mégsem buttons, Esc in the grid and the window's close box.
    enum class Close { Done, Cancel, Esc, CloseBox };
    for (Close how : {Close::Done, Close::Cancel, Close::Esc, Close::CloseBox}) {
        SCOPED_TRACE(int(how));
        EditorFixture f;
        f.open(QStringLiteral("MOD"), QStringLiteral("Készpénz"),
               {{"00010", "Csavar", 2, 1000, 27}, {"00011", "Kenyér", 0, 400, 5}, {"00012", "Könyv", 1, 2500, 5}});
        switch (how) {
        case Close::Done:
            f.editor->BitBtn1->click();
            break;
        case Close::Cancel:
            f.editor->BitBtn2->click();
            break;
        case Close::Esc:
            QTest::keyClick(f.editor->DBGrid1, Qt::Key_Escape);
            break;
        case Close::CloseBox:
            f.editor->close();
            break;
        }
        // Whichever way out, the zero-quantity Kenyér line is dropped, the other rows keep their
        // order and row 0 is current again.
        EXPECT_FALSE(f.editor->isVisible());
        ASSERT_EQ(f.workList.rowCount(), 2);
        EXPECT_EQ(f.line(0, "CIKKSZAM").toString(), QStringLiteral("00010"));
        EXPECT_EQ(f.line(1, "CIKKSZAM").toString(), QStringLiteral("00012"));
        EXPECT_EQ(f.workList.currentRow(), 0);
        const bool cancelled = how == Close::Cancel || how == Close::Esc;
        // Only Mégsem and Esc set uzemmod to xxx; Kész and the close box keep the mode the editor
        // was opened with.
        EXPECT_EQ(f.uzemmod, cancelled ? QStringLiteral("xxx") : QStringLiteral("MOD"));
        // The header stays the register's to save or cancel.
        EXPECT_TRUE(f.header->isEditing());
    }
}

// A typed invoice is not lost by one key: Esc and "Mégsem" ask first, an untouched editor
// closes at once.
TEST(InvoiceEditor, CancellingTypedChangesAsksFirst)
{
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "Mégsem" : "Esc");
        EditorFixture f;
        f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));
        auto cancel = [&] {
            if (byButton)
                f.editor->BitBtn2->click();
            else
                QTest::keyClick(f.editor->DBGrid1, Qt::Key_Escape);
        };
        // Typing a quantity marks the invoice as changed, so cancelling needs a confirmation; the
        // first answer is no.
        f.typeIntoCell(InvoiceEditor::ColQuantity, QStringLiteral("3"));
        f.dialogs.confirmAnswers = {false};
        cancel();
        // Refused: exactly that one question was asked, the window stays open, the mode stays INS
        // and the typed 3 is kept.
        ASSERT_EQ(f.dialogs.questions, QStringList{QStringLiteral("Elveti a számla módosításait?")});
        EXPECT_TRUE(f.editor->isVisible());
        EXPECT_EQ(f.uzemmod, QStringLiteral("INS"));
        EXPECT_EQ(f.line(0, "KESZLET").toDouble(), 3);

        // Yes on the second try closes the editor and sets uzemmod to xxx; the question count
        // grows to 2.
        f.dialogs.confirmAnswers = {true};
        cancel();
        EXPECT_EQ(f.dialogs.questions.size(), 2);
        EXPECT_FALSE(f.editor->isVisible());
        EXPECT_EQ(f.uzemmod, QStringLiteral("xxx"));
    }
    // A header change alone, to FIZMOD or to DATUM, also counts as a change worth asking about.
    for (const char *field : {"FIZMOD", "DATUM"}) {
        SCOPED_TRACE(field);
        EditorFixture f;
        f.open(QStringLiteral("MOD"), QStringLiteral("Készpénz"), {{"00010", "Csavar", 2, 1000, 27}});
        f.header->setValue(QString::fromLatin1(field), QString::fromLatin1(field) == QLatin1String("DATUM")
                                                           ? QVariant(QDate(2016, 5, 2))
                                                           : QVariant(QStringLiteral("Átutalás")));
        QTest::keyClick(f.editor->DBGrid1, Qt::Key_Escape);
        EXPECT_EQ(f.dialogs.questions.size(), 1) << "a header change asks as well";
        EXPECT_TRUE(f.editor->isVisible());
    }
    // A freshly opened MOD invoice has nothing typed, so Esc closes it without a question.
    EditorFixture untouched;
    untouched.open(QStringLiteral("MOD"), QStringLiteral("Készpénz"), {{"00010", "Csavar", 2, 1000, 27}});
    QTest::keyClick(untouched.editor->DBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(untouched.dialogs.questions.isEmpty());
    EXPECT_FALSE(untouched.editor->isVisible());
}

TEST(InvoiceEditor, AcceptedCloseLeavesTotalsThatMatchTheLines)
{
    for (bool closeBox : {false, true}) {
        EditorFixture f;
        f.open(QStringLiteral("MOD"), QStringLiteral("Átutalás"), {{"00010", "Csavar", 2, 1000, 27}});
        // A quantity typed without leaving the price column.
        f.workList.edit();
        f.workList.setValue(QStringLiteral("KESZLET"), 5.0);
        f.workList.post();
        // Both the close box and Alt+Return accept the invoice and must total it first: 5 × 1000 =
        // 5000 net, plus 27% gives 6350.
        if (closeBox)
            f.editor->close();
        else
            QTest::keyClick(f.editor, Qt::Key_Return, Qt::AltModifier);
        EXPECT_FALSE(f.editor->isVisible());
        EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), 5000);
        EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), 6350);
    }
}

TEST(InvoiceEditor, DoneCopiesOnlyTheInvoicesOwnCustomer)
{
    // No customer chosen: whatever the list shows, the header gets no buyer.
    {
        EditorFixture f;
        f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"), {{"00010", "Csavar", 1, 1000, 27}});
        // The list is moved to 00004 while AVKOD is empty; Kész must not copy the list's current
        // row into the header.
        f.customers->Table1.locate(QStringLiteral("KOD"), QStringLiteral("00004"));
        f.editor->BitBtn1->click();
        EXPECT_FALSE(f.editor->isVisible());
        EXPECT_EQ(f.uzemmod, QStringLiteral("INS"));
        for (const char *field : {"AVKOD", "AVNEV1", "AVCIM", "AVIRSZAM", "r_cimnev"})
            EXPECT_TRUE(f.headerText(field).isEmpty()) << field;
        EXPECT_TRUE(f.dialogs.messages.isEmpty()); // nor the address warning of another customer
    }
    // The invoice's customer is 00002 while the list shows 00004 (incomplete address).
    {
        EditorFixture f;
        f.open(QStringLiteral("MOD"), QStringLiteral("Átutalás"), {{"00010", "Csavar", 1, 1000, 27}});
        // AVKOD says 00002 while the list points at 00004; Kész copies 00002's name and address,
        // fills r_cimnev and r_hazszam from the address and moves the list back to 00002.
        f.header->setValue(QStringLiteral("AVKOD"), QStringLiteral("00002"));
        f.customers->Table1.locate(QStringLiteral("KOD"), QStringLiteral("00004"));
        f.editor->BitBtn1->click();
        EXPECT_TRUE(f.dialogs.messages.isEmpty());
        EXPECT_EQ(f.headerText("AVNEV1"), QStringLiteral("Második Kft."));
        EXPECT_EQ(f.headerText("AVCIM"), QStringLiteral("Váci út 12."));
        EXPECT_EQ(f.headerText("AVIRSZAM"), QStringLiteral("1132"));
        EXPECT_EQ(f.headerText("r_cimnev"), QStringLiteral("Váci"));
        EXPECT_EQ(f.headerText("r_hazszam"), QStringLiteral("12"));
        EXPECT_EQ(f.customers->Table1.text(QStringLiteral("KOD")), QStringLiteral("00002"));
    }
    // The address check looks at the invoice's own customer.
    {
        EditorFixture f;
        f.open(QStringLiteral("MOD"), QStringLiteral("Átutalás"), {{"00010", "Csavar", 1, 1000, 27}});
        // The reverse: the invoice's customer is 00004 with the incomplete address, so the warning
        // appears although the list shows 00001, and the editor still closes.
        f.header->setValue(QStringLiteral("AVKOD"), QStringLiteral("00004"));
        f.customers->Table1.locate(QStringLiteral("KOD"), QStringLiteral("00001"));
        f.editor->BitBtn1->click();
        ASSERT_EQ(f.dialogs.messages.size(), 1);
        EXPECT_TRUE(f.dialogs.messages.first().startsWith(QStringLiteral("Hiányos az ügyfél címadata.")));
        EXPECT_FALSE(f.editor->isVisible());
    }
}

// ------------------------------------------------------------------ activation, header

TEST(InvoiceEditor, ActivationPresetsTheCustomerList)
{
    // The search text the customer list opens with, and the list emptied after the pick.
    const auto searchOfNextPick = [](EditorFixture &f) {
        QString search;
        // The action records the preset search, cancels the pick and rejects the dialog; the
        // helper then checks that the list's search box is empty again.
        f.dialogs.modalActions.push_back([&search](QDialog *window) {
            auto *list = static_cast<ListWindow *>(window);
            search = list->betuk->text();
            list->cancelPick();
            return int(QDialog::Rejected);
        });
        f.editor->BitBtn3->click();
        EXPECT_TRUE(f.customers->betuk->text().isEmpty());
        return search;
    };
    // Modify: the list is positioned on the invoice's customer and its search preset, for
    // the first pick only.
    {
        EditorFixture f;
        f.customers->Table1.first();
        // avkod is set before open so that activation in MOD can place the list on 00003; the work
        // list stays on row 0.
        f.avkod = QStringLiteral("00003");
        f.open(QStringLiteral("MOD"), QStringLiteral("Készpénz"));
        EXPECT_EQ(f.customers->Table1.text(QStringLiteral("KOD")), QStringLiteral("00003"));
        EXPECT_EQ(f.workList.currentRow(), 0);
        EXPECT_EQ(searchOfNextPick(f), QStringLiteral("00003"));
        // The second pick opens with an empty search: the preset is used once.
        EXPECT_EQ(searchOfNextPick(f), QString());
    }
    // New invoice: the search starts empty.
    {
        EditorFixture f;
        // Text left in the search box beforehand is not carried into a new invoice's first pick.
        f.customers->betuk->setText(QStringLiteral("00002"));
        f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));
        EXPECT_EQ(searchOfNextPick(f), QString());
    }
}

TEST(InvoiceEditor, HeaderEnterChainAndDateButtons)
{
    EditorFixture f;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));
    f.editor->Dbe_rendmod->setFocus();
    QTest::keyClicks(f.editor->Dbe_rendmod, QStringLiteral("SZL-2016/0001234"));
    EXPECT_EQ(f.headerText("RENDMOD"), QStringLiteral("SZL-2016/0")); // at most 10 characters here
    // A longer reference stored earlier is shown whole and can be shortened.
    f.header->setValue(QStringLiteral("RENDMOD"), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(f.editor->Dbe_rendmod->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    // With the cursor at the end, Backspace shortens the 16-character value to 15, but Z is
    // refused because the text is still above the 10-character limit.
    f.editor->Dbe_rendmod->end(false);
    QTest::keyClick(f.editor->Dbe_rendmod, Qt::Key_Backspace);
    EXPECT_EQ(f.headerText("RENDMOD"), QStringLiteral("ABCDEFGHIJKLMNO"));
    QTest::keyClick(f.editor->Dbe_rendmod, Qt::Key_Z);
    EXPECT_EQ(f.headerText("RENDMOD"), QStringLiteral("ABCDEFGHIJKLMNO"));
    QTest::keyClick(f.editor->Dbe_rendmod, Qt::Key_Return);
    // An editable combo box may hand focus to its line edit, so either widget counts.
    EXPECT_TRUE(f.editor->focusWidget() == f.editor->DBcfizmod
                || f.editor->focusWidget() == f.editor->DBcfizmod->lineEdit());
    // Index 0 of the payment combo is Átutalás, which is written straight into FIZMOD.
    f.editor->DBcfizmod->setCurrentIndex(0);
    EXPECT_EQ(f.headerText("FIZMOD"), QStringLiteral("Átutalás"));
    QTest::keyClick(f.editor->DBcfizmod->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f.editor->focusWidget(), f.editor->dbe_teljdat);
    // selectAll so the typed date replaces the old text instead of joining it.
    f.editor->dbe_teljdat->selectAll();
    QTest::keyClicks(f.editor->dbe_teljdat, QStringLiteral("2016.04.27"));
    QTest::keyClick(f.editor->dbe_teljdat, Qt::Key_Return);
    EXPECT_EQ(f.headerDate("TELJ_DAT"), QDate(2016, 4, 27));
    EXPECT_EQ(f.editor->focusWidget(), f.editor->dbe_szamlakelte);
    // A date that is no date is refused with a message and the field keeps its value.
    f.editor->dbe_szamlakelte->selectAll();
    // 2016.02.30 is no valid date: one message, DATUM keeps 2016.04.29 and the box shows it again.
    QTest::keyClicks(f.editor->dbe_szamlakelte, QStringLiteral("2016.02.30"));
    QTest::keyClick(f.editor->dbe_szamlakelte, Qt::Key_Return);
    EXPECT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_EQ(f.headerDate("DATUM"), QDate(2016, 4, 29));
    EXPECT_EQ(f.editor->dbe_szamlakelte->text(), QStringLiteral("2016.04.29"));
    // Enter in the due date box ends the header chain in the grid, on the item column.
    f.editor->dbe_fizhat->setFocus();
    QTest::keyClick(f.editor->dbe_fizhat, Qt::Key_Return);
    EXPECT_EQ(f.editor->focusWidget(), f.editor->DBGrid1);
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColItem);

    // Date buttons: the picked date, or the old one when the calendar was cancelled.
    f.dialogs.dateAnswers = {QDate(2016, 5, 2), std::nullopt};
    // BitBtn5 sets DATUM and moves focus to the due date box; BitBtn6, whose calendar is
    // cancelled, keeps FIZ_HAT at 2016.04.29 and moves focus to the grid.
    f.editor->BitBtn5->click();
    EXPECT_EQ(f.headerDate("DATUM"), QDate(2016, 5, 2));
    EXPECT_EQ(f.editor->dbe_szamlakelte->text(), QStringLiteral("2016.05.02"));
    EXPECT_EQ(f.editor->focusWidget(), f.editor->dbe_fizhat);
    f.editor->BitBtn6->click();
    EXPECT_EQ(f.headerDate("FIZ_HAT"), QDate(2016, 4, 29));
    EXPECT_EQ(f.editor->focusWidget(), f.editor->DBGrid1);
}

// Not part of the test run: shows the window with a filled invoice and saves a picture of
// it (scripts/screenshots.sh).
TEST(InvoiceEditor, DISABLED_Screenshot)
{
    EditorFixture f;
    f.context.settings.cashRounding = true;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"),
           {{"00010", "Csavar M6x40 horganyzott", 120, 18.5, 27},
            {"00011", "Kenyér, fehér 1 kg", 3, 400, 5},
            {"00012", "Könyv: Magyar helyesírás szabályai", 1, 2500, 5},
            {"00010", "Szerelési díj", 2.5, 6000, 27},
            {"00011", "Tanácsadás (adómentes)", 1, 15000, 0}});
    f.pickNext(QStringLiteral("00002"));
    f.editor->BitBtn3->click();
    f.header->setValue(QStringLiteral("RENDMOD"), QStringLiteral("SZL-1234"));
    f.header->setValue(QStringLiteral("FIZMOD"), QStringLiteral("Készpénz"));
    // Every row gets the same ITJ so that column is filled in the picture.
    for (int row = 0; row < 5; ++row) {
        f.workList.moveTo(row);
        f.workList.edit();
        f.workList.setValue(QStringLiteral("ITJ"), QStringLiteral("2594"));
        f.workList.post();
    }
    f.editor->computeTotals();
    f.workList.moveTo(2);
    f.editor->setSelectedColumn(InvoiceEditor::ColQuantity);
    f.editor->DBGrid1->setFocus();
    QApplication::setActiveWindow(f.editor);
    ASSERT_TRUE(saveShot(f.editor, QStringLiteral("szamlaimp1.png"), 300));
}

// ------------------------------------------------------------------ hooks of the twin editor

namespace {

// The shape of the foreign-currency editor: converted prices, no cash rounding, an extra
// header box in the Enter chain and a check before "Kész".
class ConvertingEditor : public InvoiceEditor {
public:
    // Built on the fixture's context and session with its own layout; the extra box registered
    // through addHeaderBox is expected to follow the due date in the Enter chain, as the test
    // below checks.
    ConvertingEditor(AppContext &context, InvoiceSession &session, double rate)
        : InvoiceEditor(context, session, layout(), nullptr), m_rate(rate)
    {
        rateBox = new QLineEdit;
        rateBox->setObjectName(QStringLiteral("ed_arfolyam"));
        addHeaderBox(QStringLiteral("Árfolyam"), rateBox);
    }
    // Starts from the domestic layout and changes only the object name and the RENDMOD length, 40
    // instead of the domestic 10.
    static Layout layout()
    {
        Layout l = Tszamlaimp1::domesticLayout();
        l.objectName = QStringLiteral("szamlaimp1_deviza");
        l.rendmodLength = 40;
        return l;
    }
    QLineEdit *rateBox = nullptr;
    // checks counts calls of the hook and allowDone is its answer, so the test can refuse Kész
    // first and allow it later.
    int checks = 0;
    bool allowDone = false;

protected:
    // With rate 0 the line's current price is kept, otherwise the item's sale price is divided by
    // the rate: 1000 / 250 = 4.
    double itemPrice(double salePrice, double currentPrice) const override
    {
        return m_rate == 0 ? currentPrice : salePrice / m_rate;
    }
    // Turns cash rounding off whatever the settings say.
    bool cashRounding() const override { return false; }
    bool checkBeforeDone() override
    {
        ++checks;
        return allowDone;
    }

private:
    double m_rate;
};

} // namespace

TEST(InvoiceEditor, HooksOfTheForeignCurrencyTwin)
{
    // Rate 250 converts the price, rate 0 keeps the line's own price.
    for (double rate : {250.0, 0.0}) {
        EditorFixture f;
        f.context.settings.cashRounding = true;
        // A line holding only quantity 1, price 7 and 27% VAT, so the kept price is visible with
        // rate 0.
        f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"), {{"", "", 1, 7, 27}});
        // The fixture's own editor window is released before the twin is built on the same context
        // and session.
        f.window.reset();
        auto editor = std::make_unique<ConvertingEditor>(f.context, *f.session, rate);
        editor->show();
        QApplication::setActiveWindow(editor.get());
        // Item price 1000 Ft: divided by the rate, or the line's own price kept with rate 0.
        editor->setSelectedColumn(InvoiceEditor::ColItem);
        f.pickNext(QStringLiteral("00010"));
        QTest::keyClick(editor->DBGrid1, Qt::Key_Return);
        const double price = rate == 0 ? 7 : 4;
        EXPECT_DOUBLE_EQ(f.line(0, "EGYSEGAR").toDouble(), price);
        EXPECT_EQ(f.line(0, "NEV").toString(), QStringLiteral("Csavar"));
        // No cash rounding although the settings ask for it on a cash invoice.
        editor->computeTotals();
        // Gross is 4 + 1.08 = 5.08 at rate 250, or 7 + 1.89 = 8.89 at rate 0, unrounded although
        // this is a cash invoice with rounding switched on.
        EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), price + price * 27 / 100);
        // The extra box follows the due date in the Enter chain.
        editor->dbe_fizhat->setFocus();
        QTest::keyClick(editor->dbe_fizhat, Qt::Key_Return);
        EXPECT_EQ(editor->focusWidget(), editor->rateBox);
        QTest::keyClick(editor->rateBox, Qt::Key_Return);
        EXPECT_EQ(editor->focusWidget(), editor->DBGrid1);
        // The check before "Kész" may stop it.
        editor->BitBtn1->click();
        // The first Kész calls the hook once and, refused, leaves the window open.
        EXPECT_EQ(editor->checks, 1);
        EXPECT_TRUE(editor->isVisible());
        editor->allowDone = true;
        editor->BitBtn1->click();
        EXPECT_FALSE(editor->isVisible());
        // The accepted Kész keeps uzemmod at INS.
        EXPECT_EQ(f.uzemmod, QStringLiteral("INS"));
    }
}

// An item put into a line gets the VAT case the buyer calls for: goods to an EU taxpayer
// go as an intra-community supply, services under reverse charge, goods outside the EU as
// export; a seller exempt as a whole sells everything as AAM. A line with a case has no VAT.
TEST(InvoiceEditor, LineCaseIsProposedFromTheBuyer)
{
    // sellerExempt sets alanyiMentes; rate and vatCase are what the picked line must get, country
    // what r_orszagkod must show after the customer pick.
    struct Case {
        const char *customer, *item;
        bool sellerExempt;
        double rate;
        const char *vatCase, *country;
    };
    const Case cases[] = {
        {"00001", "00010", false, 27, "", "HU"},
        {"00002", "00010", false, 0, "KBAET", "AT"},   // ATU12345678, its country left at HU
        {"00002", "00011", false, 0, "EUFAD37", "AT"}, // an item marked as a service
        {"00003", "00010", false, 0, "EAM", "CH"},
        {"00001", "00011", false, 5, "", "HU"},        // the service taxed at home
        {"00001", "00010", true, 0, "AAM", "HU"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + c.item + (c.sellerExempt ? " exempt seller" : ""));
        EditorFixture f;
        // The fixture data is changed by SQL before the lists are refreshed: 00002 gets tax number
        // ATU12345678, 00003 country CH and item 00011 the case EUFAD37.
        f.context.db.exec(QStringLiteral("UPDATE ugyfelek SET ADOSZAM = 'ATU12345678' WHERE KOD = '00002'"));
        f.context.db.exec(QStringLiteral("UPDATE ugyfelek SET orszagkod = 'CH' WHERE KOD = '00003'"));
        f.context.db.exec(QStringLiteral("UPDATE cikktorzs SET afa_eset = 'EUFAD37' WHERE KOD = '00011'"));
        // Refreshed so the open lists read the changed rows.
        f.customers->Table1.refresh();
        f.items->Table1.refresh();
        f.context.settings.alanyiMentes = c.sellerExempt;
        // The customer is chosen before the item because the proposed case depends on the buyer.
        f.open(QStringLiteral("INS"), QStringLiteral("Átutalás"));
        f.pickNext(QString::fromLatin1(c.customer));
        f.editor->BitBtn3->click();
        EXPECT_EQ(f.headerText("r_orszagkod"), QString::fromLatin1(c.country));
        f.editor->DBGrid1->setFocus();
        f.editor->setSelectedColumn(InvoiceEditor::ColItem);
        f.pickNext(QString::fromLatin1(c.item));
        QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
        EXPECT_EQ(f.line(0, "CIKKSZAM").toString(), QString::fromLatin1(c.item));
        EXPECT_DOUBLE_EQ(f.line(0, "AFA").toDouble(), c.rate);
        // Compared trimmed, so padding in AFAESET does not matter; no case is expected as an empty
        // string.
        EXPECT_EQ(f.line(0, "AFAESET").toString().trimmed(), QString::fromLatin1(c.vatCase));
    }
}

// The user changes a line's case in the grid: a case takes the line's VAT away; the cell
// shows the case with its wording.
TEST(InvoiceEditor, LineCaseIsChosenInTheGrid)
{
    EditorFixture f;
    f.open(QStringLiteral("INS"), QStringLiteral("Átutalás"), {{"00010", "Csavar", 1, 1000, 27}});
    QAbstractItemModel *model = f.editor->DBGrid1->model();
    const QModelIndex cell = model->index(0, InvoiceEditor::ColCase);
    // The case column is editable through the model, so the test sets data the way an editor
    // delegate would.
    EXPECT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(cell.data().toString(), QString());
    // pickText gives the text offered for Export; setting it stores EAM, zeroes AFA and makes the
    // cell show the code with its wording.
    ASSERT_TRUE(model->setData(cell, vatcase::pickText(vatcase::Case::Export), Qt::EditRole));
    EXPECT_EQ(f.line(0, "AFAESET").toString().trimmed(), QStringLiteral("EAM"));
    EXPECT_DOUBLE_EQ(f.line(0, "AFA").toDouble(), 0);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("EAM – termékexport"));
    // An empty string clears the case, and the row is posted again rather than left in edit mode.
    ASSERT_TRUE(model->setData(cell, QString(), Qt::EditRole));
    EXPECT_EQ(f.line(0, "AFAESET").toString().trimmed(), QString());
    EXPECT_FALSE(f.workList.isEditing());
}
