/*
 * Covers the customer list window Tfugyfelek. The tests check its starting order, columns, popup
 * menu and buttons, then type-ahead in the grid shown in betuk, and the filter set through
 * msturomezonev and mszuro. They also cover how the next customer code is chosen, cancel and
 * change through the editor, delete with confirmation, the picker protocol with beginPick, endPick
 * and the "xxx" cancel mark, and the note memo stored on closing. Editor runs are scripted by
 * queueing actions in dialogs.modalActions, one for each modal window the list opens;
 * dialogs.modalWindows records their object names.
 */
#include "CustomersFixture.h"

#include "masters/customers/Tbevelaimp.h"
#include "platform/DbControls.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

// A modal action for the customer editor: types a name and presses "Rendben".
ScriptedDialogs::ModalAction typeNameAndConfirm(const QString &name)
{
    // The name is captured by value because the action runs later, when the list opens the editor.
    return [name](QDialog *window) {
        auto *editor = qobject_cast<Tbevelaimp *>(window);
        EXPECT_NE(editor, nullptr);
        // A different window fails the test and returns 0 instead of dereferencing a null editor.
        if (!editor)
            return 0;
        typeText(editor->EditNEV1, name);
        editor->BitBtn1->click();
        return int(QDialog::Accepted);
    };
}

ScriptedDialogs::ModalAction pressCancel()
{
    return [](QDialog *window) {
        // A name is typed before cancelling, so a stored row would give away a cancel that did not
        // drop the record.
        typeText(qobject_cast<Tbevelaimp *>(window)->EditNEV1, QStringLiteral("Elvetett"));
        qobject_cast<Tbevelaimp *>(window)->BitBtn2->click();
        return int(QDialog::Rejected);
    };
}

QStringList headers(QTableView *grid)
{
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        titles << grid->model()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

} // namespace

TEST(CustomerList, StartsInCodeOrderWithItsColumnsAndCommands)
{
    CustomersFixture f;
    // The codes are inserted out of order, so the code order of the list shows that it sorts.
    f.addCustomer("00002", "Béta Bt.");
    f.addCustomer("00001", "Alfa Kft.");
    Tfugyfelek &list = f.openList();
    EXPECT_EQ(list.objectName(), QStringLiteral("fugyfelek"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Ügyfelek táblázata"));
    EXPECT_EQ(headers(list.DBGrid1), (QStringList{"Sorszáma", "Megnevezése", "Irsz.", "Település", "Cím"}));
    EXPECT_EQ(f.shownCodes(), (QStringList{"00001", "00002"}));
    EXPECT_TRUE(list.RadioButton1->isChecked());
    EXPECT_TRUE(list.betuk->text().isEmpty());
    EXPECT_EQ(list.msturomezonev->currentText(), QStringLiteral("Megnevezés"));
    // Under a test platform the window may not be active, and then no widget has focus.
    EXPECT_TRUE(list.DBGrid1->hasFocus() || QApplication::focusWidget() == nullptr);

    QStringList menu;
    for (QAction *action : list.popup->actions())
        menu << action->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(menu, (QStringList{"Új tétel ", "Javítás", "Törlés", "Listázás nyomtatóra", "Kilépés érvényes adattal",
                                 "Kilépés érvénytelen adattal"}));
    for (const auto &[button, caption] : QList<QPair<QPushButton *, QString>>{
             {list.BitBtn1, "Új"}, {list.BitBtn3, "Javítja"}, {list.BitBtn4, "Töröl"},
             {list.BitBtn5, "Nyomtatás"}, {list.button2, "Kilépés"}, {list.button3, "Mégse"}})
        EXPECT_EQ(button->text(), caption);

    list.BitBtn5->click();
    // Printing only shows the message and changes no rows.
    EXPECT_EQ(f.dialogs.messages, QStringList{"Fejlesztés alatt."});
    EXPECT_EQ(f.storedCount(), 2);

    list.RadioButton2->click();
    // Each radio button sets the table's order; in name order "Alfa Kft." comes first.
    EXPECT_EQ(list.Table1.order(), QStringList{"NEV1"});
    EXPECT_EQ(f.current("NEV1"), QStringLiteral("Alfa Kft."));
    list.RadioButton1->click();
    EXPECT_EQ(list.Table1.order(), QStringList{"KOD"});
}

TEST(CustomerList, TypeAheadTriesTheCodeThenTheExactName)
{
    CustomersFixture f;
    f.addCustomer("00120", "Kovács és Társa");
    f.addCustomer("00041", "Árvíztűrő Kft.");
    f.addCustomer("12000", "kovász pékség");
    f.addCustomer("00300", "Zeta Zrt.");
    Tfugyfelek &list = f.openList();
    list.RadioButton2->click(); // name order is restored after every key

    struct Case {
        QString keys;
        QString code;   // the customer found, empty when nothing matched
        QString box;    // the search box afterwards
    };
    const QList<Case> cases = {
        {"00", "00041", "00"},
        {"001", "00120", "001"},
        {"kov", "", ""},                // the first name found is "Kovács": capitals differ
        {"Kov", "00120", "Kov"},
        {"Árvízt", "00041", "Árvízt"},   // 8 bytes: accented letters count two
        {"Árvíztű", "00041", "Árvíztű"}, // 10 bytes: still searched
        {"Árvíztűr", "", ""},            // 11 bytes: past the limit
        {"Zeta Zrt.", "00300", "Zeta Zrt."},
        {"Ko\b", "", ""},                 // Backspace adds its control character
    };
    for (const Case &c : cases) {
        // Each case starts with an empty search box on the first row, so cases do not build on
        // each other.
        list.betuk->clear();
        list.Table1.first();
        typeText(list.DBGrid1, c.keys);
        EXPECT_EQ(list.betuk->text(), c.box) << c.keys.toStdString();
        if (!c.code.isEmpty()) {
            EXPECT_EQ(f.current("KOD"), c.code) << c.keys.toStdString();
        }
        EXPECT_EQ(list.Table1.order(), QStringList{"NEV1"}) << c.keys.toStdString();
    }

    // Backspace as a real key in the grid does not shorten the search text.
    list.betuk->clear();
    typeText(list.DBGrid1, QStringLiteral("Ko"));
    EXPECT_EQ(list.betuk->text(), QStringLiteral("Ko"));
    // A real Backspace key empties the whole search text instead of removing one character.
    QTest::keyClick(list.DBGrid1, Qt::Key_Backspace);
    EXPECT_TRUE(list.betuk->text().isEmpty());
}

TEST(CustomerList, FilterWordNarrowsTheChosenField)
{
    CustomersFixture f;
    f.addCustomer("00001", "Alfa KFT", "törzsvásárló");
    f.addCustomer("00002", "Béta kft.", "");
    f.addCustomer("00003", "Gamma Bt.", "Kft-vé alakul");
    f.addCustomer("00010", "Delta Kftx", "");
    Tfugyfelek &list = f.openList();

    struct Case {
        QString field;
        QString word;
        QStringList shown;
    };
    const QList<Case> cases = {
        {"Megnevezés", "kft", {"00001", "00002", "00010"}},
        {"név", "BT", {"00003"}},
        {"Sorszám", "01", {"00001", "00010"}},
        {"Információ", "KFT", {"00003"}},
        {"Információ", "TÖRZS", {}},                          // accented letters are compared as they are
        {"valami más", "kft", {"00001", "00002", "00003", "00010"}},
        {"Megnevezés", "", {"00001", "00002", "00003", "00010"}}, // an empty word switches filtering off
    };
    for (const Case &c : cases) {
        // The field is chosen by the combo's edit text. The table is moved to its last row so that
        // the positioning done by Enter can be seen.
        list.msturomezonev->setEditText(c.field);
        list.mszuro->setText(c.word);
        list.Table1.last();
        QTest::keyClick(list.mszuro, Qt::Key_Return);
        EXPECT_EQ(f.shownCodes(), c.shown) << c.field.toStdString() << " " << c.word.toStdString();
        // A non-empty word filters even with an unknown field name, which then hides nothing; an
        // empty word switches filtering off.
        EXPECT_EQ(list.Table1.isFiltered(), !c.word.isEmpty());
        if (!c.shown.isEmpty() && !c.word.isEmpty()) {
            EXPECT_EQ(list.Table1.currentRow(), 0) << "positioned on the first shown customer";
        }
    }
    // An unknown field name shows no message either.
    EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join('|').toStdString();
}

TEST(CustomerList, NewCustomerGetsTheNextCode)
{
    struct Case {
        const char *what;
        QStringList existing;
        QString expected;
    };
    // The next code is the highest code plus one, padded to five digits. When 99999 is taken, the
    // lowest free code is used: 00001 exists, so 00002.
    const QList<Case> cases = {
        {"empty table", {}, "00001"},
        {"after 00041", {"00041", "00007"}, "00042"},
        {"after 99999 the lowest free code", {"99999", "00001"}, "00002"},
    };
    for (const Case &c : cases) {
        // A fresh fixture for each case keeps the codes of one case out of the next.
        CustomersFixture f;
        for (const QString &code : c.existing)
            f.addCustomer(code, QStringLiteral("Régi ") + code);
        Tfugyfelek &list = f.openList();
        // Name order is chosen so that the test can check it is restored after the insert.
        list.RadioButton2->click();
        f.dialogs.modalActions.push_back(typeNameAndConfirm(QStringLiteral("Új Ügyfél Kft.")));
        list.BitBtn1->click();
        EXPECT_EQ(f.dialogs.modalWindows, QStringList{"bevelaimp"}) << c.what;
        EXPECT_EQ(list.uzemmod, QStringLiteral("INS"));
        EXPECT_EQ(f.storedCount(), c.existing.size() + 1) << c.what;
        EXPECT_EQ(f.context.db.scalar(QStringLiteral("SELECT KOD FROM ugyfelek WHERE NEV1 = ?"), {"Új Ügyfél Kft."})
                      .toString(),
                  c.expected)
            << c.what;
        EXPECT_EQ(list.Table1.order(), QStringList{"NEV1"}) << "the chosen order is restored";
        EXPECT_EQ(f.current("NEV1"), QStringLiteral("Új Ügyfél Kft."));
    }
}

TEST(CustomerList, NewCustomerCountsTheCustomersAFilterHides)
{
    CustomersFixture f;
    f.addCustomer("00001", "Alfa Kft.");
    f.addCustomer("00050", "Béta Bt.");
    Tfugyfelek &list = f.openList();
    // The filter hides 00050, yet the new code is 00051, so the highest code is taken from the
    // whole table and not from the shown rows.
    list.mszuro->setText(QStringLiteral("kft"));
    QTest::keyClick(list.mszuro, Qt::Key_Return);
    ASSERT_EQ(f.shownCodes(), QStringList{"00001"});
    f.dialogs.modalActions.push_back(typeNameAndConfirm(QStringLiteral("Gamma Kft.")));
    list.BitBtn1->click();
    EXPECT_EQ(f.context.db.scalar(QStringLiteral("SELECT KOD FROM ugyfelek WHERE NEV1 = 'Gamma Kft.'")).toString(),
              QStringLiteral("00051"));
}

TEST(CustomerList, NonNumericLastCodeStopsNewWithAMessage)
{
    CustomersFixture f;
    f.addCustomer("00041", "Alfa");
    f.addCustomer("X0001", "Béta");
    Tfugyfelek &list = f.openList();
    // Window shortcuts such as Insert only reach the active window.
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    QTest::keyClick(list.DBGrid1, Qt::Key_Insert);
    EXPECT_TRUE(f.dialogs.modalWindows.isEmpty());
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    // The message names the code that could not be counted on. No editor opens, no row is added
    // and the table leaves edit state.
    EXPECT_TRUE(f.dialogs.messages[0].contains(QStringLiteral("X0001")));
    EXPECT_EQ(f.storedCount(), 2);
    EXPECT_FALSE(list.Table1.isEditing());
}

TEST(CustomerList, CancelDropsTheRecordAndTheNextCommandsStillSave)
{
    CustomersFixture f;
    f.addCustomer("00001", "Alfa");
    Tfugyfelek &list = f.openList();

    f.dialogs.modalActions.push_back(pressCancel());
    list.BitBtn1->click();
    // After a cancelled New, uzemmod holds the cancel mark "xxx" and no row is stored.
    EXPECT_EQ(list.uzemmod, QStringLiteral("xxx"));
    EXPECT_EQ(f.storedCount(), 1);
    EXPECT_EQ(f.shownCodes(), QStringList{"00001"});

    f.dialogs.modalActions.push_back(typeNameAndConfirm(QStringLiteral("Béta")));
    list.BitBtn1->click();
    EXPECT_EQ(f.storedCount(), 2);
    EXPECT_EQ(f.shownCodes(), (QStringList{"00001", "00002"}));

    // Change: a cancelled change keeps the stored name, the next change is saved (Alt+M).
    list.Table1.first();
    f.dialogs.modalActions.push_back(pressCancel());
    list.BitBtn3->click();
    EXPECT_EQ(f.context.db.scalar(QStringLiteral("SELECT NEV1 FROM ugyfelek WHERE KOD = '00001'")).toString(),
              QStringLiteral("Alfa"));
    // The typed text is added to the stored name, giving "Alfa és Társa".
    f.dialogs.modalActions.push_back(typeNameAndConfirm(QStringLiteral(" és Társa")));
    list.activateWindow(); // window shortcuts reach the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    QTest::keyClick(list.DBGrid1, Qt::Key_M, Qt::AltModifier);
    // Four editor runs so far: two New and two Change, the last one through Alt+M.
    EXPECT_EQ(f.dialogs.modalWindows.size(), 4);
    EXPECT_EQ(list.uzemmod, QStringLiteral("MOD"));
    EXPECT_EQ(f.context.db.scalar(QStringLiteral("SELECT NEV1 FROM ugyfelek WHERE KOD = '00001'")).toString(),
              QStringLiteral("Alfa és Társa"));
    EXPECT_EQ(f.storedCount(), 2);
}

TEST(CustomerList, DeleteAsksFirst)
{
    CustomersFixture f;
    f.addCustomer("00001", "Alfa");
    f.addCustomer("00002", "Béta");
    Tfugyfelek &list = f.openList();
    list.Table1.last();
    // The first question, from the button, is refused; the second, from the Delete key, is
    // accepted.
    f.dialogs.confirmAnswers = {false, true};
    list.BitBtn4->click();
    EXPECT_EQ(f.storedCount(), 2);
    QTest::keyClick(list.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(f.dialogs.questions,
              (QStringList{" Valóban akarja törölni az adatsort ?", " Valóban akarja törölni az adatsort ?"}));
    // The last row, 00002, is the one deleted.
    EXPECT_EQ(f.shownCodes(), QStringList{"00001"});
    EXPECT_EQ(f.storedCount(), 1);
}

TEST(CustomerList, PickerProtocol)
{
    CustomersFixture f;
    f.addCustomer("00001", "Alfa");
    f.addCustomer("00120", "Béta");
    f.addCustomer("00121", "Gamma");
    Tfugyfelek &list = f.openList();
    // The list is hidden so that showModal shows it again as a picker.
    list.hide();

    // A preset search text positions the list when it shows; Enter chooses that customer.
    list.beginPick();
    EXPECT_EQ(list.button2->text(), QStringLiteral("Kiválaszt"));
    EXPECT_FALSE(list.button3->isHidden());
    // The preset text is applied when the list shows and positions it on 00120, the first code
    // starting with "0012".
    list.betuk->setText(QStringLiteral("0012"));
    f.dialogs.modalActions.push_back([](QDialog *window) {
        QTest::keyClick(qobject_cast<Tfugyfelek *>(window)->DBGrid1, Qt::Key_Return);
        return window->result();
    });
    EXPECT_EQ(f.dialogs.showModal(&list), int(QDialog::Accepted));
    EXPECT_FALSE(list.cancelled());
    EXPECT_EQ(f.current("NEV1"), QStringLiteral("Béta"));
    // The search box is emptied between rounds so the preset text does not carry over to the next
    // showing.
    list.betuk->clear();

    // Esc in the grid: "xxx" in the search box, the list closed.
    f.dialogs.modalActions.push_back([](QDialog *window) {
        QTest::keyClick(qobject_cast<Tfugyfelek *>(window)->DBGrid1, Qt::Key_Escape);
        return window->result();
    });
    f.dialogs.showModal(&list);
    // Esc in the grid cancels the pick, writes "xxx" to the search box and closes the list.
    EXPECT_TRUE(list.cancelled());
    EXPECT_EQ(list.betuk->text(), QStringLiteral("xxx"));
    EXPECT_FALSE(list.isVisible());
    list.betuk->clear();

    // The cancel button does the same.
    f.dialogs.modalActions.push_back([](QDialog *window) {
        qobject_cast<Tfugyfelek *>(window)->button3->click();
        return window->result();
    });
    f.dialogs.showModal(&list);
    EXPECT_TRUE(list.cancelled());

    // endPick restores the ordinary close caption and hides the cancel button again.
    list.endPick();
    EXPECT_EQ(list.button2->text(), QStringLiteral("Bezárás"));
    EXPECT_TRUE(list.button3->isHidden());
}

TEST(CustomerList, NoteTypedUnderTheListIsStoredOnClosing)
{
    CustomersFixture f;
    f.addCustomer("00001", "Alfa");
    Tfugyfelek &list = f.openList();
    typeText(list.DBMemo1, QStringLiteral("fizet határidőre"));
    // Closing with button2 stores the note typed under the list into INFORMACIO of the current
    // customer.
    list.button2->click();
    EXPECT_EQ(f.context.db.scalar(QStringLiteral("SELECT CAST(INFORMACIO AS TEXT) FROM ugyfelek")).toString(),
              QStringLiteral("fizet határidőre"));
}
