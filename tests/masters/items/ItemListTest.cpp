/*
 * Exercises the item list window. It covers the grid columns and gross price, the commands and
 * selection mode, type-ahead search in the grid, narrowing by a chosen field, and use as a modal
 * picker. It also covers creating, changing and deleting items, storing the memo, and printing.
 * Each test builds a fresh fixture with a few items and opens the list. It acts through buttons,
 * keys or scripted modal actions, then reads the results from the list, the recorded dialogs and
 * the database.
 */
#include "ItemsFixture.h"

#include "data/Format.h"
#include "masters/items/ItemCodes.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

QString cell(Tfforaktar &list, int row, int column)
{
    // Reads the display value the model gives for the cell, which is the formatted text the grid
    // shows.
    return list.model->data(list.model->index(row, column)).toString();
}

void narrow(Tfforaktar &list, const QString &selector, const QString &word)
{
    // The selector is set as the combo box's edit text, so any text can be given, even one that
    // names no field. Enter in the word box applies the narrowing.
    list.msturomezonev->setEditText(selector);
    list.mszuro->setText(word);
    QTest::keyClick(list.mszuro, Qt::Key_Return);
}

} // namespace

TEST(ItemList, GridColumnsAndGrossPrice)
{
    ItemsFixture app;
    app.addItem("00002", "Csavar", "27", 1000);
    app.addItem("00003", "Könyv", "5", 2000.5);
    // A rate of "x", an empty rate and a missing net price each test one fallback of the gross
    // column.
    app.addItem("00004", "Hibás áfa", "x", 300);
    app.addItem("00005", "Üres áfa", QVariant(), 300);
    app.addItem("00006", "Ár nélkül", "27");
    app.context.db.exec(QStringLiteral("UPDATE cikktorzs SET ELADAR = NULL WHERE KOD = '00006'"));
    auto list = app.openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Cikktörzs"));
    QStringList titles;
    for (int c = 0; c < list->model->columnCount(); ++c)
        titles << list->model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Sorsz.", "Megnevezés", "M.e.", "AFA", "Nettó eladási ár ( Ft)",
                                   "Bruttó eladási ár (Ft)"}));
    // The gross column is the net price raised by the VAT rate: 1000 at 27 gives 1270, and 2000.5
    // at 5 gives 2100.525.
    EXPECT_EQ(cell(*list, 0, 4), formatNumber(1000, "#,##0.00"));
    EXPECT_EQ(cell(*list, 0, 5), formatNumber(1270, "#,##0.00"));
    EXPECT_EQ(cell(*list, 1, 5), formatNumber(2100.525, "#,##0.00"));
    EXPECT_EQ(cell(*list, 2, 5), formatNumber(0, "#,##0.00")) << "a VAT rate that is not a number gives 0";
    EXPECT_TRUE(cell(*list, 3, 5).isEmpty()) << "an empty VAT rate leaves the gross price empty";
    EXPECT_TRUE(cell(*list, 4, 4).isEmpty());
    EXPECT_TRUE(cell(*list, 4, 5).isEmpty()) << "no net price, no gross price";
    EXPECT_TRUE(list->betuk->text().isEmpty());
    EXPECT_TRUE(list->button3->isHidden());
}

TEST(ItemList, CommandsSelectionModeAndMenu)
{
    ItemsFixture app;
    auto list = app.openList();
    QStringList entries;
    // Only the text before the tab is compared, because the part after the tab is the shortcut
    // text.
    for (QAction *action : list->popup->actions())
        entries << action->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(entries, (QStringList{"Új tétel ", "Javítás", "Törlés", "Listázás nyomtatóra", "Kilépés érvényes adattal",
                                    "Kilépés érvénytelen adattal"}));
    EXPECT_EQ(list->popup->actions().at(0)->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(list->popup->actions().at(1)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_M));
    EXPECT_EQ(list->popup->actions().at(3)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));

    // Selection mode renames button1 and shows button3. Switching it off undoes both.
    list->setSelectionMode(true);
    EXPECT_EQ(list->button1->text(), QStringLiteral("Kiválasztás"));
    EXPECT_FALSE(list->button3->isHidden());
    list->setSelectionMode(false);
    EXPECT_EQ(list->button1->text(), QStringLiteral("Kilépés"));
    EXPECT_TRUE(list->button3->isHidden());
}

TEST(ItemList, TypeAheadCodeThenNameWithByteLimits)
{
    ItemsFixture app;
    app.addItem("00120", "Kovács és társa");
    app.addItem("12000", "kovász");
    app.addItem("00041", "Árvíztűrő tükörfúrógép");
    app.addItem("é0001", "Ékszer");
    app.addItem("00500", "Alma");
    auto list = app.openList();
    struct Step {
        QString keys;      // typed in the grid, one key each
        QString box;       // the search box afterwards
        QString current;   // the code of the current row afterwards
    };
    // Each key typed in the grid extends the search box. The code is searched first, then the
    // name. If neither begins with the text, the box is emptied and the current row stays where it
    // was. Texts are measured in UTF-8 bytes, with at most 5 for a code and 10 for a name.
    const QList<Step> steps = {
        {"12", "12", "12000"},
        {"5", "", "12000"},                  // "125" begins no code and no name: the box is emptied
        {"00", "00", "00041"},
        {"1", "001", "00120"},
        {"X", "", "00120"},                  // the position stays where it was
        {"Kov", "Kov", "00120"},             // no code begins with it: the name does
        {"\b", "", "00120"},                 // Backspace is a character like the others
        {"kov", "", "00120"},                // located as "Kovács", but the letter case differs
        {"Árvíztű", "Árvíztű", "00041"},     // 7 characters, 10 bytes: still searched
        {"r", "", "00041"},                  // the 11th byte: not searched any more
        {"é000", "é000", "é0001"},           // 5 bytes: the code is searched
        {"1", "", "é0001"},                  // 6 bytes: past the code limit; no name begins with it
        {"Ék", "Ék", "é0001"},
    };
    for (const Step &step : steps) {
        // typeText sends each non-ASCII letter as its own key event, the way the grid would
        // receive it from a keyboard.
        typeText(list->DBGrid1, step.keys);
        EXPECT_EQ(list->betuk->text(), step.box) << step.keys.toStdString();
        EXPECT_EQ(list->Table1.text("KOD"), step.current) << step.keys.toStdString();
        EXPECT_EQ(list->Table1.order(), QStringList{"KOD"}) << "ordered by code after every key";
        EXPECT_EQ(list->DBGrid1->currentIndex().row(), list->Table1.currentRow());
    }

    // Enter in the box repeats the search with its text and hands the focus to the grid.
    list->betuk->setText(QStringLiteral("Alm"));
    QTest::keyClick(list->betuk, Qt::Key_Return);
    EXPECT_EQ(list->Table1.text("KOD"), QStringLiteral("00500"));
    EXPECT_EQ(list->betuk->text(), QStringLiteral("Alm"));
}

TEST(ItemList, NarrowingByFieldWithAsciiOnlyFolding)
{
    ItemsFixture app;
    app.addItem("00010", "Alfa kft", "27", 0, "piros doboz");
    app.addItem("00101", "Béta KFT");
    app.addItem("A0200", "árvíztűrő tükör");
    app.addItem("01000", "Gamma Bt", "27", 0, "Kék");
    auto list = app.openList();
    struct Case {
        QString selector, word;
        QStringList shown;
    };
    // Code, name and information can each be chosen. A row is shown when the chosen field contains
    // the word, and only a to z are folded to one case. A selector that names no field leaves
    // every row shown, yet the list still counts as narrowed while the word is not empty.
    const QList<Case> cases = {
        {"Sorszám", "01", {"00010", "00101", "01000"}},
        {"Megnevezés", "KFT", {"00010", "00101"}},
        {"név", "alfa", {"00010"}},
        {"Megnevezés", "ÁRVÍZ", {}},                     // accented letters must match exactly
        {"Megnevezés", "árvíz", {"A0200"}},
        {"Információ", "PIROS", {"00010"}},
        {"Információ", "kék", {"01000"}},               // only a-z are folded
        {"Információ", "KÉK", {}},
        {"Valami más", "01", {"00010", "00101", "A0200", "01000"}},
        {"Sorszám", "", {"00010", "00101", "A0200", "01000"}},   // an empty box switches it off
    };
    for (const Case &c : cases) {
        narrow(*list, c.selector, c.word);
        EXPECT_EQ(visibleCodes(list->Table1), c.shown) << c.selector.toStdString() << " " << c.word.toStdString();
        EXPECT_EQ(list->narrowed(), !c.word.isEmpty());
    }
    // After narrowing, the first shown row becomes current.
    narrow(*list, "Sorszám", "01");
    EXPECT_EQ(list->Table1.currentRow(), 0);

    // A new item switches the narrowing off; the box keeps its text.
    app.dialogs.modalActions.push_back([](QDialog *editor) {
        static_cast<Tfcikkimp *>(editor)->btmegszakitas->click();
        return QDialog::Rejected;
    });
    list->BitBtn1->click();
    EXPECT_FALSE(list->narrowed());
    EXPECT_EQ(list->mszuro->text(), QStringLiteral("01"));
    EXPECT_EQ(list->Table1.rowCount(), 4);
}

TEST(ItemList, NarrowingThatFailsIsReportedAndLeavesTheListWhole)
{
    ItemsFixture app;
    app.addItem("00010", "Alfa kft");
    app.addItem("00101", "Béta");
    auto list = app.openList();
    // The table cannot be read while it is away.
    app.context.db.exec(QStringLiteral("ALTER TABLE cikktorzs RENAME TO cikktorzs_el"));
    narrow(*list, "Megnevezés", "kft");
    ASSERT_EQ(app.dialogs.messages.size(), 1);
    EXPECT_TRUE(app.dialogs.messages.first().startsWith(QStringLiteral("A lista nem szűkíthető")))
        << app.dialogs.messages.first().toStdString();
    EXPECT_FALSE(list->narrowed());
    app.context.db.exec(QStringLiteral("ALTER TABLE cikktorzs_el RENAME TO cikktorzs"));
    list->Table1.refresh();
    // Once the table has its name back and is refreshed, every item is shown again.
    EXPECT_EQ(visibleCodes(list->Table1), (QStringList{"00010", "00101"}));
}

TEST(ItemList, PickerProtocol)
{
    ItemsFixture app;
    app.addItem("00120", "Kovács");
    app.addItem("A0005", "Alma");
    app.addItem("A0006", "Alma 2");
    auto list = app.openList();

    // A preset code positions the list (letter case ignored); Enter keeps the highlighted row.
    list->betuk->setText(QStringLiteral("a0"));
    // The box was preset before the list is shown modally. "a0" positions the list on A0005 even
    // though that code has a capital letter.
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *items = static_cast<Tfforaktar *>(window);
        EXPECT_EQ(items->Table1.text("KOD"), QStringLiteral("A0005"));
        QTest::keyClick(items->DBGrid1, Qt::Key_Down);
        QTest::keyClick(items->DBGrid1, Qt::Key_Return);
        return QDialog::Rejected;
    });
    // Enter must end the modal run as accepted even though the scripted action returns Rejected.
    // The Down key made A0006 the chosen row.
    EXPECT_EQ(app.dialogs.showModal(list.get()), QDialog::Accepted);
    EXPECT_FALSE(list->cancelled());
    EXPECT_EQ(list->Table1.text("KOD"), QStringLiteral("A0006"));
    // The box is cleared so that the next modal run does not start from this position.
    list->betuk->clear();

    // Esc reports "xxx" even with an item highlighted.
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *items = static_cast<Tfforaktar *>(window);
        // Up highlights A0005, yet Esc still reports the run as cancelled.
        QTest::keyClick(items->DBGrid1, Qt::Key_Up);
        QTest::keyClick(items->DBGrid1, Qt::Key_Escape);
        return QDialog::Rejected;
    });
    app.dialogs.showModal(list.get());
    EXPECT_TRUE(list->cancelled());
    list->betuk->clear();

    // The stock card's selection mode: the cancel button writes "xxx" too.
    list->setSelectionMode(true);
    app.dialogs.modalActions.push_back([](QDialog *window) {
        static_cast<Tfforaktar *>(window)->button3->click();
        return QDialog::Accepted;
    });
    app.dialogs.showModal(list.get());
    EXPECT_TRUE(list->cancelled());
    EXPECT_TRUE(app.dialogs.messages.isEmpty()) << app.dialogs.messages.join("|").toStdString();
}

TEST(ItemList, NewItemAllocatesTheCodeAndTheEditorDecides)
{
    ItemsFixture app;
    auto list = app.openList();

    // Empty table: 00002 with the defaults; "Kész" stores it.
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *editor = static_cast<Tfcikkimp *>(window);
        EXPECT_EQ(editor->EditKOD->text(), QStringLiteral("00002"));
        EXPECT_EQ(editor->EditNEV->text(), QStringLiteral("ures"));
        EXPECT_EQ(editor->DBCafa->currentText(), QStringLiteral("27"));
        editor->EditNEV->setText(QStringLiteral("Csavar"));
        emit editor->EditNEV->textEdited(editor->EditNEV->text());
        editor->btenter->click();
        return QDialog::Accepted;
    });
    list->BitBtn1->click();
    // modalWindows records the object name of each window shown modally. Here that is only the
    // editor.
    EXPECT_EQ(app.dialogs.modalWindows, QStringList{"fcikkimp"});
    EXPECT_EQ(app.storedCodes(), QStringList{"00002"});
    EXPECT_EQ(list->Table1.text("NEV"), QStringLiteral("Csavar"));
    // "INS" marks that the last run of the editor added an item.
    EXPECT_EQ(list->uzemmod, QStringLiteral("INS"));

    // Cancelling the editor of a new item leaves the table unchanged.
    app.dialogs.modalActions.push_back([](QDialog *window) {
        static_cast<Tfcikkimp *>(window)->btmegszakitas->click();
        return QDialog::Rejected;
    });
    list->BitBtn1->click();
    EXPECT_EQ(list->uzemmod, QStringLiteral("xxx"));
    EXPECT_EQ(app.storedCodes(), QStringList{"00002"});
    EXPECT_EQ(list->Table1.rowCount(), 1);
    EXPECT_FALSE(list->Table1.isEditing());

    // A next number that is taken in another letter case is stepped over; Insert is the key.
    app.addItem("A0006", "kézzel");
    app.addItem("a0005", "kisbetűs");
    list->Table1.refresh();
    app.dialogs.modalActions.push_back([](QDialog *window) {
        static_cast<Tfcikkimp *>(window)->btenter->click();
        return QDialog::Accepted;
    });
    ASSERT_TRUE(activate(list.get()));
    // Insert in the grid runs the same new-item command as BitBtn1.
    QTest::keyClick(list->DBGrid1, Qt::Key_Insert);
    // With A0006 and a0005 stored, the new code is counted in the lower-case series a. 0006 is
    // taken in upper case and is stepped over, which gives a0007.
    EXPECT_EQ(list->Table1.text("KOD"), QStringLiteral("a0007"));
    EXPECT_EQ(app.storedCodes().size(), 4);
    // Afterwards the focus is back in the grid.
    EXPECT_EQ(list->focusWidget(), list->DBGrid1);
}

TEST(ItemList, NewItemAtTheEndOfTheCodes)
{
    struct Case {
        QStringList codes;
        QStringList messages;
        QString added; // empty: nothing added
    };
    // With 00001 and 09999, the series after 09999 is used up, so the user is told and the gap
    // search gives 00002. With 00017 and ABC1X, ABC1X is not a number, so the user is told, no
    // editor opens and nothing is added.
    const QList<Case> cases = {
        {{"00001", "09999"}, {itemcodes::upperLimitMessage()}, "00002"},
        {{"00017", "ABC1X"}, {itemcodes::notANumberMessage("ABC1X")}, ""},
    };
    for (const Case &c : cases) {
        // Each case gets its own fixture, so the stored codes of one case do not reach the next.
        ItemsFixture app;
        for (const QString &code : c.codes)
            app.addItem(code, "x");
        auto list = app.openList();
        app.dialogs.modalActions.push_back([](QDialog *window) {
            static_cast<Tfcikkimp *>(window)->btenter->click();
            return QDialog::Accepted;
        });
        list->BitBtn1->click();
        EXPECT_EQ(app.dialogs.messages, c.messages);
        const QStringList expected = c.added.isEmpty() ? c.codes : c.codes + QStringList{c.added};
        EXPECT_EQ(app.storedCodes(), expected);
        EXPECT_EQ(app.dialogs.modalWindows.size(), c.added.isEmpty() ? 0 : 1);
    }
}

TEST(ItemList, NoFreeCodeClosesTheListAsCancelled)
{
    ItemsFixture app;
    {
        // The 65000 rows are inserted inside one transaction that is committed at the end.
        Transaction fill(app.context.db);
        for (int n = 1; n <= 65000; ++n)
            app.context.db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD) VALUES (?)"), {zeropad(n, 5)});
        // 69999 ends the codes, so its four-digit series is used up, as with 09999. Meanwhile
        // every code the gap search can reach, up to 65000, is taken.
        app.context.db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD) VALUES ('69999')"));
        fill.commit();
    }
    auto list = app.openList();
    app.dialogs.modalActions.push_back([](QDialog *window) {
        // With no code to give, the new-item command closes the list itself before the scripted
        // action returns.
        static_cast<Tfforaktar *>(window)->BitBtn1->click();
        EXPECT_FALSE(window->isVisible());
        return QDialog::Rejected;
    });
    app.dialogs.showModal(list.get());
    EXPECT_EQ(app.dialogs.messages, (QStringList{itemcodes::upperLimitMessage(), itemcodes::noFreeCodeMessage()}));
    EXPECT_TRUE(list->cancelled());
    // Nothing is added, and no editor is opened, as modalWindows shows.
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cikktorzs")).toInt(), 65001);
    EXPECT_EQ(app.dialogs.modalWindows, QStringList{"fforaktar"});
}

TEST(ItemList, ChangeAndDelete)
{
    ItemsFixture app;
    app.addItem("00002", "Csavar");
    app.addItem("00003", "Anya");
    auto list = app.openList();

    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *editor = static_cast<Tfcikkimp *>(window);
        editor->EditNEV->setText(QStringLiteral("Csavar M6"));
        emit editor->EditNEV->textEdited(editor->EditNEV->text());
        editor->btenter->click();
        return QDialog::Accepted;
    });
    list->button2->click();
    // "MOD" marks a change that the editor accepted.
    EXPECT_EQ(list->uzemmod, QStringLiteral("MOD"));
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT NEV FROM cikktorzs WHERE KOD = '00002'")).toString(),
              QStringLiteral("Csavar M6"));

    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *editor = static_cast<Tfcikkimp *>(window);
        editor->EditNEV->setText(QStringLiteral("eldobva"));
        emit editor->EditNEV->textEdited(editor->EditNEV->text());
        // Esc in the editor drops the typed name, so neither the database nor the list's row
        // changes.
        QTest::keyClick(editor, Qt::Key_Escape);
        return QDialog::Rejected;
    });
    list->button2->click();
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT NEV FROM cikktorzs WHERE KOD = '00002'")).toString(),
              QStringLiteral("Csavar M6"));
    EXPECT_EQ(list->Table1.text("NEV"), QStringLiteral("Csavar M6"));

    // Delete asks first; No keeps the row, Yes deletes it (the grid's Delete key and the button).
    app.dialogs.confirmAnswers = {false, true};
    // The answers are used in turn. The first question, from the Delete key, is answered No. The
    // second, from BitBtn4, is answered Yes.
    QTest::keyClick(list->DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(app.storedCodes().size(), 2);
    list->BitBtn4->click();
    EXPECT_EQ(app.storedCodes(), QStringList{"00003"});
    EXPECT_EQ(app.dialogs.questions, QStringList(2, Tfforaktar::deleteQuestion()));
    EXPECT_EQ(Tfforaktar::deleteQuestion(), QStringLiteral(" Valoban akarja törölni az adatsort ?"));
}

TEST(ItemList, MemoIsStoredOnMovingAndOnClosing)
{
    ItemsFixture app;
    app.addItem("00002", "Csavar");
    app.addItem("00003", "Anya");
    auto list = app.openList();
    list->DBMemo1->setPlainText(QStringLiteral("horganyzott"));
    // Moving to the next row writes the memo of the row being left.
    list->Table1.next();
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT INFORMACIO FROM cikktorzs WHERE KOD = '00002'")).toString(),
              QStringLiteral("horganyzott"));

    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *items = static_cast<Tfforaktar *>(window);
        items->DBMemo1->setPlainText(QStringLiteral("réz"));
        // Closing with button1 writes the memo of the current row, 00003.
        items->button1->click();
        return QDialog::Accepted;
    });
    app.dialogs.showModal(list.get());
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT INFORMACIO FROM cikktorzs WHERE KOD = '00003'")).toString(),
              QStringLiteral("réz"));
}

TEST(ItemList, PrintedListHoldsTheNarrowedItems)
{
    ItemsFixture app;
    // The report templates are put into the working directory first, because printing needs them
    // there.
    installDefaultTemplates(app.work.path());
    app.addItem("00010", "Alfa csavar", "27", 100);
    app.addItem("00011", "Béta anya", "27", 50);
    app.addItem("00012", "Gamma csavar", "27", 70);
    auto list = app.openList();
    // "CSAVAR" matches both lower-case names because a to z are folded.
    narrow(*list, "Megnevezés", "CSAVAR");

    Report report(app.dialogs, app.context.printer, app.work.path());
    // setUpReport hands the list's narrowed rows to the report, so the prepared text holds only
    // the two matching items.
    ASSERT_TRUE(list->setUpReport(report));
    ASSERT_TRUE(report.prepare());
    const QString text = report.plainText();
    EXPECT_TRUE(text.contains("Alfa csavar"));
    EXPECT_TRUE(text.contains("Gamma csavar"));
    EXPECT_FALSE(text.contains("Béta anya"));

    // BitBtn3 prints: exactly one modal window is shown and no message is given.
    list->BitBtn3->click();
    ASSERT_EQ(app.dialogs.modalWindows.size(), 1);
    EXPECT_TRUE(app.dialogs.messages.isEmpty()) << app.dialogs.messages.join("|").toStdString();
    EXPECT_EQ(list->Table1.rowCount(), 2) << "the narrowing stays after printing";

    // A missing template is told, nothing is shown.
    QFile::remove(app.work.file("raklistakod.lrf"));
    list->BitBtn3->click();
    EXPECT_EQ(app.dialogs.modalWindows.size(), 1);
    ASSERT_EQ(app.dialogs.messages.size(), 1);
    EXPECT_TRUE(app.dialogs.messages.first().contains("raklistakod.lrf"));
}
