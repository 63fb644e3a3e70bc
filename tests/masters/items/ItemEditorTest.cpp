/*
 * Drives the item editor through the item list's change command. It checks the Enter path across
 * the fields, the TEAOR code picker, barcode cleaning, the mandatory name and VAT fields, the
 * entry length limits and the VAT case box. Each test queues a scripted action for the modal
 * editor and runs the editor from the list. Afterwards it reads the stored row straight from the
 * database.
 */
#include "ItemsFixture.h"

#include "platform/DbControls.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Processing events three times lets work posted by handlers during one round, such as focus
// changes, also be carried out before the test checks anything.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void pressEnter(QWidget *control)
{
    QTest::keyClick(control, Qt::Key_Return);
    settle();
}

QString storedText(ItemsFixture &app, const QString &column, const QString &code)
{
    return app.context.db.scalar(QStringLiteral("SELECT %1 FROM cikktorzs WHERE KOD = ?").arg(column), {code}).toString();
}

// Runs the change command with `action` on the editor.
void changeItem(ItemsFixture &app, Tfforaktar &list, std::function<void(Tfcikkimp &)> action)
{
    // The scripted action runs once the editor is shown modally. It returns the editor's own
    // result, so the editor's buttons, not the script, decide how the run ends.
    app.dialogs.modalActions.push_back([action](QDialog *window) {
        auto *editor = static_cast<Tfcikkimp *>(window);
        EXPECT_TRUE(activate(editor));
        action(*editor);
        return window->result();
    });
    // button2 is the list's change command, so the editor opens on the current row.
    list.button2->click();
}

} // namespace

TEST(ItemEditor, EnterWalkTeaorPickAndBarCode)
{
    ItemsFixture app;
    app.addItem("00002", "Csavar");
    // Every item gets the TEAOR code 62, which the picker is expected to use as the start of its
    // search.
    app.context.db.exec(QStringLiteral("UPDATE cikktorzs SET ITJSZTJ = '62'"));
    app.context.db.exec(QStringLiteral("INSERT INTO itjsztj (KOD, NEV) VALUES ('62.01', 'Programozás'), "
                                       "('62.02', 'Tanácsadás')"));
    TeaorList teaor(app.context);
    // The editor reaches the TEAOR list through the context, so the list must be set before
    // anything opens it.
    app.context.itjsztj = &teaor;
    auto list = app.openList();

    changeItem(app, *list, [&](Tfcikkimp &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Anyagok - tevékenységek adatainak karbantartása"));
        EXPECT_EQ(QApplication::focusWidget(), editor.EditKOD);
        // Enter from the code field must walk through name, VAT, unit and the TEAOR button, in
        // this order.
        const QList<QWidget *> walk = {editor.EditNEV, editor.DBCafa, editor.edmegyseg, editor.Bbtitj};
        for (QWidget *next : walk) {
            pressEnter(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }

        // The TEAOR list left with Esc changes nothing; its box is emptied.
        app.dialogs.modalActions.push_back([](QDialog *window) {
            auto *codes = static_cast<ListWindow *>(window);
            EXPECT_EQ(codes->betuk->text(), QStringLiteral("62")) << "the item's code is the start of the search";
            QTest::keyClick(codes->DBGrid1, Qt::Key_Escape);
            return QDialog::Rejected;
        });
        // The click opens the picker modally, and the scripted Esc action queued above runs before
        // the click returns.
        editor.Bbtitj->click();
        EXPECT_EQ(editor.Edititjsztj->text(), QStringLiteral("62"));
        EXPECT_TRUE(teaor.betuk->text().isEmpty());

        // Enter on ">" picks: the highlighted code is taken, the focus goes to the price.
        app.dialogs.modalActions.push_back([](QDialog *window) {
            auto *codes = static_cast<ListWindow *>(window);
            codes->Table1.last();
            QTest::keyClick(codes->DBGrid1, Qt::Key_Return);
            return QDialog::Accepted;
        });
        // The focus is placed on the button first, so the Enter that follows reaches the button.
        editor.Bbtitj->setFocus();
        pressEnter(editor.Bbtitj);
        EXPECT_EQ(editor.Edititjsztj->text(), QStringLiteral("62.02"));
        EXPECT_TRUE(teaor.betuk->text().isEmpty());
        EXPECT_EQ(editor.focusWidget(), editor.Editeladar);
        ASSERT_TRUE(activate(&editor)) << "the editor is active again once the list has closed";
        EXPECT_EQ(QApplication::focusWidget(), editor.Editeladar);

        // The price is typed with a decimal comma and must be stored as 1250.5.
        QTest::keyClicks(editor.Editeladar, QStringLiteral("1250,5"));
        pressEnter(editor.Editeladar);
        EXPECT_EQ(QApplication::focusWidget(), editor.cvonalkod);
        // typeText sends each ö as a real key event. The editor turns it into 0, so the stored
        // barcode holds only digits.
        typeText(editor.cvonalkod, QStringLiteral("599ö12345678ö"));
        pressEnter(editor.cvonalkod);
        EXPECT_EQ(editor.cvonalkod->text(), QStringLiteral("5990123456780"));
        EXPECT_EQ(QApplication::focusWidget(), editor.DBMemo1);
        pressEnter(editor.DBMemo1);
        EXPECT_EQ(QApplication::focusWidget(), editor.btenter);
        EXPECT_TRUE(editor.DBMemo1->toPlainText().isEmpty()) << "Enter moves on, it starts no new line";
        // Enter on the done button closes the editor and stores the row.
        pressEnter(editor.btenter);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(app.dialogs.messages.isEmpty()) << app.dialogs.messages.join("|").toStdString();
    EXPECT_EQ(storedText(app, "ITJSZTJ", "00002"), QStringLiteral("62.02"));
    EXPECT_EQ(storedText(app, "VONALKOD", "00002"), QStringLiteral("5990123456780"));
    EXPECT_DOUBLE_EQ(app.context.db.scalar(QStringLiteral("SELECT ELADAR FROM cikktorzs")).toDouble(), 1250.5);
}

TEST(ItemEditor, MandatoryNameAndVat)
{
    ItemsFixture app;
    app.addItem("00002", "Csavar");
    auto list = app.openList();

    changeItem(app, *list, [&](Tfcikkimp &editor) {
        struct Case {
            QWidget *field;
            QString message;
        };
        // Each case clears one mandatory field with select-all and Backspace, then leaves it with
        // Enter. It expects exactly one message and the focus back on the field. Typing "5"
        // afterwards lets Enter pass without a second message.
        const QList<Case> cases = {{editor.EditNEV, Tfcikkimp::nameMissingMessage()},
                                   {editor.DBCafa, Tfcikkimp::vatMissingMessage()}};
        for (const Case &c : cases) {
            app.dialogs.messages.clear();
            c.field->setFocus();
            settle();
            QTest::keySequence(c.field, QKeySequence::SelectAll);
            QTest::keyClick(c.field, Qt::Key_Backspace);
            pressEnter(c.field);
            EXPECT_EQ(app.dialogs.messages, QStringList{c.message});
            EXPECT_EQ(QApplication::focusWidget(), c.field) << "the focus comes back";
            QTest::keyClicks(c.field, QStringLiteral("5"));
            pressEnter(c.field);
            EXPECT_EQ(app.dialogs.messages.size(), 1) << "a filled field passes";
        }

        // "Kész" checks the name too, however the field was left.
        app.dialogs.messages.clear();
        editor.EditNEV->setText(QString());
        // setText does not emit textEdited, so the signal is emitted by hand for the editor to
        // treat the change as typed.
        emit editor.EditNEV->textEdited(QString());
        editor.btenter->click();
        settle();
        EXPECT_EQ(app.dialogs.messages, QStringList{Tfcikkimp::nameMissingMessage()});
        EXPECT_TRUE(editor.isVisible());

        // Cancelling leaves without any check.
        app.dialogs.messages.clear();
        // The focus moves from the empty name field to the cancel button first, so leaving the
        // field this way must not raise the check either.
        editor.EditNEV->setFocus();
        editor.btmegszakitas->setFocus();
        editor.btmegszakitas->click();
        settle();
        EXPECT_TRUE(app.dialogs.messages.isEmpty());
        EXPECT_FALSE(editor.isVisible());
    });
    // The cancelled run leaves the list in "xxx" mode, and the typed VAT of 5 is never stored.
    EXPECT_EQ(list->uzemmod, QStringLiteral("xxx"));
    EXPECT_EQ(storedText(app, "NEV", "00002"), QStringLiteral("Csavar"));
    EXPECT_EQ(storedText(app, "AFA", "00002"), QStringLiteral("27"));
}

TEST(ItemEditor, EntryLimits)
{
    ItemsFixture app;
    app.addItem("00002", "Csavar");
    auto list = app.openList();
    changeItem(app, *list, [&](Tfcikkimp &editor) {
        auto retype = [](QWidget *control, const QString &text) {
            QTest::keySequence(control, QKeySequence::SelectAll);
            QTest::keyClick(control, Qt::Key_Backspace);
            QTest::keyClicks(control, text);
        };
        // Every field is typed past its limit. The stored values show the limits: 50 characters
        // for the name, 13 for the barcode, 2 for the VAT, 5 for the unit and 5 for the code.
        retype(editor.EditNEV, QString(70, QLatin1Char('a')));
        retype(editor.cvonalkod, QString(20, QLatin1Char('1')));
        retype(editor.DBCafa, QStringLiteral("123"));
        retype(editor.edmegyseg, QStringLiteral("darabok"));
        retype(editor.EditKOD, QStringLiteral("123456"));
        editor.btenter->click();
    });
    // The code was changed from 00002 to 12345, and the row is stored under the new code only.
    EXPECT_EQ(app.storedCodes(), QStringList{"12345"});
    EXPECT_EQ(storedText(app, "NEV", "12345"), QString(50, QLatin1Char('a')));
    EXPECT_EQ(storedText(app, "VONALKOD", "12345"), QString(13, QLatin1Char('1')));
    EXPECT_EQ(storedText(app, "AFA", "12345"), QStringLiteral("12"));
    EXPECT_EQ(storedText(app, "MEGYSEG", "12345"), QStringLiteral("darab"));
    EXPECT_EQ(Tfcikkimp::cleanBarCode(QStringLiteral("ö1ö2")), QStringLiteral("0102"));
}

// The item's VAT case is offered beside its rate: the box shows the stored case, and the
// one chosen is stored as its code (none as no value).
TEST(ItemEditor, VatCaseIsOfferedAndStoredAsItsCode)
{
    ItemsFixture app;
    // Each choice is a code, a dash and a description. The empty first choice stands for none.
    app.context.vatCaseChoices = {QString(), QStringLiteral("TAM – tárgyi adómentes"),
                                  QStringLiteral("EUFAD37 – EU szolgáltatás, fordított adózás")};
    app.addItem("00002", "Tanácsadás");
    app.context.db.exec(QStringLiteral("UPDATE cikktorzs SET afa_eset = 'TAM'"));
    auto list = app.openList();
    QString shown;
    changeItem(app, *list, [&](Tfcikkimp &editor) {
        shown = editor.DBCafaeset->currentText();
        editor.DBCafaeset->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which is the signal a user's choice sends, so
        // it is emitted by hand.
        emit editor.DBCafaeset->activated(2);
        editor.btenter->click();
    });
    EXPECT_EQ(shown, QStringLiteral("TAM – tárgyi adómentes"));
    EXPECT_EQ(storedText(app, QStringLiteral("afa_eset"), QStringLiteral("00002")), QStringLiteral("EUFAD37"));
    changeItem(app, *list, [&](Tfcikkimp &editor) {
        editor.DBCafaeset->setCurrentIndex(0);
        emit editor.DBCafaeset->activated(0);
        editor.btenter->click();
    });
    EXPECT_TRUE(app.context.db.scalar(QStringLiteral("SELECT afa_eset FROM cikktorzs")).isNull());
}
