/*
 * Tests the code-list windows Tvarosok and Titjsztj over a varosok table whose rows are stored out
 * of code order, so the active order shows in what the list does. Keys typed into the grid build
 * up betuk and search codes first, then names with case respected, each within a byte limit; a
 * failed search empties the box and records the nincs sound. Further tests cover the order radio
 * buttons, inserting and editing through the panel buttons and the navigator, and rows posted when
 * the window goes or the row changes. They also cover confirmed deletes, the modal picker
 * protocol, and the TEAOR window's own look, code limit and list report.
 */
#include "LookupFixture.h"

#include "masters/lookups/Titjsztj.h"
#include "masters/lookups/Tvarosok.h"
#include "platform/DbControls.h"
#include "platform/report/Report.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

const QString kCode = QStringLiteral("KOD");

// Settlements stored out of code order, so that an order is visible in what the list does.
const QList<std::pair<QString, QString>> kSettlements = {
    {"9021", "Győr"},          {"6008", "Kecskemét-Hetény"}, {"6720", "Szeged"},
    {"6000", "Kecskemét"},     {"1011", "Budapest I."},      {"8000", "Székesfehérvár"},
    {"7621", "Pécs"},          {"6060", "Tiszakécske"},
};

class CodeList : public LookupFixture {
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        // Rows are inserted in the listed order, so stored order starts with 9021 and the second
        // row is 6008, which the picker test relies on.
        insertRows(QStringLiteral("varosok"), kSettlements);
    }
};

} // namespace

TEST_F(CodeList, TypeAheadCodeThenExactCaseNameWithByteLimits)
{
    struct Case {
        QString keys;
        QString betuk;   // what the box holds afterwards
        QString code;    // the current row afterwards
        bool sound;      // "nincs" played
    };
    // The byte counts are UTF-8: "Székesfeh" has 9 characters with one two-byte é, giving 10
    // bytes, while "Székesfehé" has 10 characters with two, giving 12.
    const QList<Case> cases = {
        {"600", "600", "6000", false},
        {"6721", "", "6720", true},             // 672 found, 6721 located nowhere
        {"Pé", "Pé", "7621", false},
        {"s", "", "6720", true},                // "Szeged" is located, but the case differs
        {"Székesfeh", "Székesfeh", "8000", false}, // 10 bytes: within the name limit
        {"Székesfehé", "", "8000", true},       // 12 bytes: past it
    };
    for (const Case &c : cases) {
        sounds.clear();
        // Each case gets a fresh window, so every key run starts with an empty box and the default
        // code order.
        Tvarosok varosok(context);
        typeKeys(varosok.DBGrid1, c.keys);
        EXPECT_EQ(varosok.betuk->text(), c.betuk) << c.keys.toStdString();
        EXPECT_EQ(varosok.Table1.text(kCode), c.code) << c.keys.toStdString();
        EXPECT_EQ(sounds, c.sound ? QStringList{QStringLiteral("nincs")} : QStringList{}) << c.keys.toStdString();
        // Even when a name search switched the table to NEV order, the order returns to the chosen
        // KOD afterwards.
        EXPECT_EQ(varosok.Table1.order(), QStringList{kCode}) << "the chosen order comes back";
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

TEST_F(CodeList, OrderButtonsAndTheChosenOrderAfterACodeMatch)
{
    Tvarosok varosok(context);
    // Before any order is applied, rows come in stored order, so the first row is 9021, not 1011.
    EXPECT_TRUE(varosok.RadioButton1->isChecked());
    EXPECT_EQ(varosok.Table1.text(kCode), QStringLiteral("9021")) << "opened in its stored order";

    varosok.RadioButton2->click();
    EXPECT_EQ(varosok.chosenOrder(), CodeListWindow::ByName);
    // With name order chosen, "60" still matches 6000 by code, and the table stays in NEV order,
    // where "Budapest I." sorts first.
    typeKeys(varosok.DBGrid1, QStringLiteral("60"));
    EXPECT_EQ(varosok.Table1.text(kCode), QStringLiteral("6000"));
    EXPECT_EQ(varosok.Table1.order(), QStringList{QStringLiteral("NEV")});
    EXPECT_EQ(varosok.model->index(0, 1).data().toString(), QStringLiteral("Budapest I."));
    // The grid's highlighted row has to follow Table1's current row after the search moved it.
    EXPECT_EQ(varosok.DBGrid1->currentIndex().row(), varosok.Table1.currentRow());

    varosok.RadioButton1->click();
    EXPECT_EQ(varosok.model->index(0, 0).data().toString(), QStringLiteral("1011"));
    // Switching back re-sorts by code, with 1011 first, while 6000 stays current.
    EXPECT_EQ(varosok.Table1.text(kCode), QStringLiteral("6000")) << "the current row survives the order change";
}

TEST_F(CodeList, NewAndChangeThroughThePanelAndNavigator)
{
    Tvarosok varosok(context);
    varosok.show();

    // BitBtn1 starts an insert with focus in the code edit, and nbPost is enabled while the row is
    // pending.
    varosok.BitBtn1->click();
    EXPECT_EQ(varosok.Table1.state(), Dataset::State::Insert);
    EXPECT_EQ(varosok.focusWidget(), varosok.DBE_kod);
    EXPECT_TRUE(varosok.nbPost->isEnabled());
    // Of "74000", only four characters are kept, so the row is stored under 7400.
    typeKeys(varosok.DBE_kod, QStringLiteral("74000"));   // the field takes 4 characters
    QTest::keyClick(varosok.DBE_kod, Qt::Key_Return);
    EXPECT_EQ(varosok.focusWidget(), varosok.DBE_nev) << "Enter in the code goes on to the name";
    typeKeys(varosok.DBE_nev, QStringLiteral("Kaposvár"));
    typeKeys(varosok.DBMemo1, QStringLiteral("megyeszékhely"));
    // Posting returns the table to browse, disables nbPost and writes the code, the name and the
    // memo's INFORMACIO.
    varosok.nbPost->click();
    EXPECT_EQ(varosok.Table1.state(), Dataset::State::Browse);
    EXPECT_FALSE(varosok.nbPost->isEnabled());
    EXPECT_EQ(stored(QStringLiteral("SELECT NEV || '/' || INFORMACIO FROM varosok WHERE KOD = '7400'")),
              QStringLiteral("Kaposvár/megyeszékhely"));

    // A change discarded by the navigator, then one stored by moving to another row.
    varosok.BitBtn3->click();
    EXPECT_EQ(varosok.Table1.state(), Dataset::State::Edit);
    EXPECT_EQ(varosok.focusWidget(), varosok.DBE_kod);
    varosok.DBE_nev->selectAll();
    typeKeys(varosok.DBE_nev, QStringLiteral("Kapos"));
    // nbCancel drops the change, so the edit shows "Kaposvár" again. The second edit, with " MJV"
    // appended, is written when the order button moves the table.
    varosok.nbCancel->click();
    EXPECT_EQ(varosok.DBE_nev->text(), QStringLiteral("Kaposvár"));
    varosok.BitBtn3->click();
    typeKeys(varosok.DBE_nev, QStringLiteral(" MJV"));
    varosok.RadioButton2->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT NEV FROM varosok WHERE KOD = '7400'")), QStringLiteral("Kaposvár MJV"));
    // Eight settlements plus 7400: the edit changed a row and added none.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM varosok")), QString::number(kSettlements.size() + 1));

    // A new row left by moving to another row is stored as it is.
    varosok.BitBtn1->click();
    typeKeys(varosok.DBE_kod, QStringLiteral("2000"));
    // Home then Down leave the pending row, which is posted with only its code typed.
    QTest::keyClick(varosok.DBGrid1, Qt::Key_Home);
    QTest::keyClick(varosok.DBGrid1, Qt::Key_Down);
    EXPECT_EQ(varosok.Table1.state(), Dataset::State::Browse);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM varosok WHERE KOD = '2000'")), QStringLiteral("1"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CodeList, ARowStillBeingTypedSurvivesClosingAndTheEndOfTheRun)
{
    {
        Tvarosok varosok(context);
        varosok.show();
        varosok.BitBtn1->click();
        typeKeys(varosok.DBE_kod, QStringLiteral("3300"));
        typeKeys(varosok.DBE_nev, QStringLiteral("Eger"));
        // button1 does not post: the row stays pending and readable by a caller. It is written
        // once the window is destroyed at the end of the block.
        varosok.button1->click();
        EXPECT_EQ(varosok.Table1.state(), Dataset::State::Insert) << "closing keeps the row pending";
        EXPECT_EQ(varosok.Table1.text(kCode), QStringLiteral("3300")) << "a picker reads the row being typed";
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT NEV FROM varosok WHERE KOD = '3300'")), QStringLiteral("Eger"));
}

TEST_F(CodeList, DeleteAsksFirstAndAnEmptyListReportsTheFailure)
{
    Tvarosok varosok(context);
    varosok.show();
    typeKeys(varosok.DBGrid1, QStringLiteral("1011"));
    // The answers are used in order. The button's question gets no and 1011 stays; the Delete
    // key's question gets yes and the row goes. Both ask the same question.
    dialogs.confirmAnswers = {false, true};
    varosok.BitBtn4->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM varosok WHERE KOD = '1011'")), QStringLiteral("1"));
    QTest::keyClick(varosok.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM varosok WHERE KOD = '1011'")), QStringLiteral("0"));
    EXPECT_EQ(dialogs.questions, QStringList(2, QStringLiteral(" Valóban akarja törölni az adatsort ?")));

    // The table is emptied behind the window, so refresh is needed before the delete sees zero
    // rows. Even with a yes answer, the delete reports the failure through a single message.
    context.db.exec(QStringLiteral("DELETE FROM varosok"));
    varosok.Table1.refresh();
    dialogs.confirmAnswers = {true};
    varosok.BitBtn4->click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Nincs törölhető rekord.")});
}

TEST_F(CodeList, PickerKeepsTheHighlightedRowOrReportsCancel)
{
    Tvarosok varosok(context);
    context.varosok = &varosok;

    // Enter: the highlighted row is the choice; the grid does not move on.
    dialogs.modalActions.push_back([](QDialog *window) {
        auto *grid = window->findChild<QTableView *>(QStringLiteral("DBGrid1"));
        // Down moves from the first stored row, 9021, to the second, 6008. Enter accepts without
        // moving further, so the window returns Accepted with 6008 current.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        return window->result();
    });
    EXPECT_EQ(dialogs.showModal(&varosok), QDialog::Accepted);
    EXPECT_NE(varosok.betuk->text(), QStringLiteral("xxx"));
    EXPECT_EQ(varosok.Table1.text(kCode), kSettlements.at(1).first);

    // Esc: "xxx", and the caller empties the box before the next pick.
    dialogs.modalActions.push_back([](QDialog *window) {
        QTest::keyClick(window->findChild<QTableView *>(QStringLiteral("DBGrid1")), Qt::Key_Escape);
        return window->result();
    });
    // Esc rejects, sets betuk to "xxx" and makes cancelled() true. Clearing the box is left to the
    // caller.
    EXPECT_EQ(dialogs.showModal(&varosok), QDialog::Rejected);
    EXPECT_TRUE(varosok.cancelled());
    varosok.betuk->clear();

    // A preset text does not move the list; it starts the first type-ahead search.
    varosok.betuk->setText(QStringLiteral("60"));
    dialogs.modalActions.push_back([](QDialog *window) {
        auto *list = static_cast<Tvarosok *>(window);
        EXPECT_EQ(list->Table1.text(QStringLiteral("KOD")), kSettlements.at(1).first);
        // The preset "60" plus the typed "6" gives "606", and only 6060 begins with that.
        typeKeys(list->DBGrid1, QStringLiteral("6"));
        list->button1->click();
        return window->result();
    });
    dialogs.showModal(&varosok);
    EXPECT_EQ(varosok.Table1.text(kCode), QStringLiteral("6060"));
    EXPECT_EQ(varosok.betuk->text(), QStringLiteral("606"));
}

TEST_F(CodeList, TeaorListLooksItsOwnAndKeepsEnterInTheCode)
{
    Titjsztj itjsztj(context);
    itjsztj.show();
    // The TEAOR window shares the code-list behaviour but has its own object name, title, size,
    // headers and BitBtn3 text. It also adds button22, which prints the list, and hides button2;
    // Tvarosok has no button22.
    EXPECT_EQ(itjsztj.objectName(), QStringLiteral("itjsztj"));
    EXPECT_EQ(itjsztj.windowTitle(), QStringLiteral("TEAOR számok táblázata"));
    EXPECT_EQ(itjsztj.size(), QSize(569, 454));
    EXPECT_EQ(itjsztj.model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Azonosító"));
    EXPECT_EQ(itjsztj.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Megnevezése"));
    EXPECT_EQ(itjsztj.BitBtn3->text(), QStringLiteral("Javítja"));
    ASSERT_NE(itjsztj.button22, nullptr);
    EXPECT_TRUE(itjsztj.button2->isHidden());

    itjsztj.BitBtn1->click();
    typeKeys(itjsztj.DBE_kod, QStringLiteral("01.11.1"));
    // Unlike in Tvarosok, Enter in the TEAOR code edit keeps focus in the code.
    QTest::keyClick(itjsztj.DBE_kod, Qt::Key_Return);
    EXPECT_EQ(itjsztj.focusWidget(), itjsztj.DBE_kod);
    itjsztj.nbPost->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM itjsztj WHERE KOD = '01.11.1'")), QStringLiteral("1"));

    Tvarosok varosok(context);
    EXPECT_EQ(varosok.button22, nullptr);
    EXPECT_EQ(varosok.windowTitle(), QStringLiteral("Települések táblázata"));
    EXPECT_EQ(varosok.size(), QSize(530, 432));
}

TEST_F(CodeList, TeaorCodeLimitIsFiveBytes)
{
    insertRows(QStringLiteral("itjsztj"), {{"01.11", "Gabonafélék termesztése"}, {"01.11.1", "Búza"}});
    Titjsztj itjsztj(context);
    // "01.11" is five single-byte characters and is searched. The added "." makes six bytes, past
    // the limit, so the box is cleared and nincs plays.
    typeKeys(itjsztj.DBGrid1, QStringLiteral("01.11"));
    EXPECT_EQ(itjsztj.betuk->text(), QStringLiteral("01.11"));
    typeKeys(itjsztj.DBGrid1, QStringLiteral("."));
    EXPECT_EQ(itjsztj.betuk->text(), QString()) << "six characters: no code search";
    EXPECT_EQ(sounds, QStringList{QStringLiteral("nincs")});
}

TEST_F(CodeList, ListazShowsTheTemplateWithTheListedRows)
{
    insertRows(QStringLiteral("itjsztj"), {{"10.71", "Kenyér; friss pékáru gyártása"}, {"01.11", "Gabonafélék"}});
    Titjsztj itjsztj(context);

    // Without the template: the report says so, no preview.
    itjsztj.button22->click();
    // Without vtszlista.lrf in the work directory, the click yields only one message naming the
    // file and opens no window.
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.value(0).contains(QStringLiteral("vtszlista.lrf")));
    EXPECT_TRUE(dialogs.modalWindows.isEmpty());

    installDefaultTemplates(context.workDir);
    // RadioButton1 selects code order, so 01.11 comes before 10.71 in the report even though it
    // was inserted after it.
    itjsztj.RadioButton1->click();
    Report report(context.dialogs, context.printer, context.workDir);
    ASSERT_TRUE(itjsztj.prepareList(report));
    ASSERT_TRUE(report.prepare());
    const QString text = report.plainText();
    EXPECT_LT(text.indexOf(QStringLiteral("Gabonafélék")), text.indexOf(QStringLiteral("Kenyér; friss pékáru")))
        << "the rows in the list's order";
    EXPECT_GE(text.indexOf(QStringLiteral("10.71")), 0);

    // The script rejects the preview. The message count stays at one, so the second click added no
    // message.
    dialogs.modalActions.push_back([](QDialog *preview) {
        preview->reject();
        return QDialog::Rejected;
    });
    itjsztj.button22->click();
    EXPECT_EQ(dialogs.modalWindows, QStringList{QStringLiteral("reportPreview")});
    EXPECT_EQ(dialogs.messages.size(), 1);
}
