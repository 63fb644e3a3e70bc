// The editor with the program's own list windows as pickers, driven by keys.
#include "EditorFixture.h"

#include "masters/customers/Tfugyfelek.h"
#include "masters/items/Tfforaktar.h"
#include "masters/lookups/Titjsztj.h"

#include <QTableView>
#include <gtest/gtest.h>

TEST(InvoiceEditorWithRealLists, CustomerAndItemPickedByKeys)
{
    EditorFixture f;
    Tfugyfelek customers(f.context);
    Tfforaktar items(f.context);
    Titjsztj codes(f.context);
    f.context.fugyfelek = &customers;
    f.context.fforaktar = &items;
    f.context.itjsztj = &codes;
    f.open(QStringLiteral("INS"), QStringLiteral("Készpénz"));

    // The customer: type-ahead on the code, Enter chooses.
    bool pickerMode = false;
    f.dialogs.modalActions.push_back([&](QDialog *window) {
        pickerMode = customers.button2->text() == QStringLiteral("Kiválaszt") && customers.button3->isVisible();
        QTest::keyClicks(customers.DBGrid1, QStringLiteral("00002"));
        QTest::keyClick(customers.DBGrid1, Qt::Key_Return);
        return window->result();
    });
    QTest::keyClick(f.editor, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(pickerMode);
    EXPECT_EQ(customers.button2->text(), QStringLiteral("Bezárás"));
    EXPECT_TRUE(customers.button3->isHidden());
    EXPECT_EQ(f.headerText("AVKOD"), QStringLiteral("00002"));
    EXPECT_EQ(f.headerText("FIZMOD"), QStringLiteral("Átutalás"));
    EXPECT_EQ(f.headerDate("FIZ_HAT"), QDate(2016, 5, 7));

    // An item typed as its code into the first line: Enter opens the list on it.
    f.dialogs.modalActions.push_back([&](QDialog *window) {
        QTest::keyClick(items.DBGrid1, Qt::Key_Return);
        return window->result();
    });
    f.editor->DBGrid1->setFocus();
    f.typeIntoCell(InvoiceEditor::ColItem, QStringLiteral("00011"));
    EXPECT_EQ(f.dialogs.modalWindows.last(), QStringLiteral("fforaktar"));
    EXPECT_EQ(f.line(0, "NEV").toString(), QStringLiteral("Kenyér"));
    EXPECT_EQ(f.editor->selectedColumn(), InvoiceEditor::ColQuantity);
    f.typeIntoCell(InvoiceEditor::ColQuantity, QStringLiteral("4"));
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return); // the price stays, next row

    // Enter in "0 é." picks the TEAOR code from the code list.
    f.workList.moveTo(0);
    f.editor->setSelectedColumn(InvoiceEditor::ColZeroMark);
    f.dialogs.modalActions.push_back([&](QDialog *window) {
        EXPECT_EQ(codes.betuk->text(), QStringLiteral("1071")); // the line's code as preset
        QTest::keyClick(codes.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(codes.DBGrid1, Qt::Key_Return);
        return window->result();
    });
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(f.line(0, "ITJ").toString(), QStringLiteral("4711"));
    f.workList.moveTo(1);
    f.editor->setSelectedColumn(InvoiceEditor::ColItem);

    // Esc in the item list cancels: the next line stays empty.
    f.dialogs.modalActions.push_back([&](QDialog *window) {
        QTest::keyClick(items.DBGrid1, Qt::Key_Escape);
        return window->result();
    });
    QTest::keyClick(f.editor->DBGrid1, Qt::Key_Return);
    EXPECT_TRUE(f.line(1, "CIKKSZAM").toString().isEmpty());
    EXPECT_TRUE(items.betuk->text().isEmpty());

    QApplication::setActiveWindow(f.editor); // back from the modal list
    QTest::keyClick(f.editor, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(f.editor->isVisible());
    EXPECT_EQ(f.uzemmod, QStringLiteral("INS"));
    EXPECT_EQ(f.workList.rowCount(), 1);
    EXPECT_DOUBLE_EQ(f.headerNumber("SZAMLFT"), 1600);
    EXPECT_DOUBLE_EQ(f.headerNumber("MINDOSSZESEN"), 1680); // transfer: no cash rounding
    EXPECT_EQ(f.headerText("r_cimnev"), QStringLiteral("Váci"));
    EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join(QLatin1Char('\n')).toStdString();
}
