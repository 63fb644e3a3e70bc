/*
 * Drives the import entries of the main window's menu from end to end. The fixture starts the main
 * window and its long-lived windows, copies both editions' source files into the work directory
 * and stores one customer. Each test then triggers a menu entry by heading and caption and checks
 * what followed: the confirmation question, the final message, the refreshed list and the progress
 * window or message panel. Answers queued in dialogs.confirmAnswers decide the confirmation, and
 * the test that queues none expects the import to be refused.
 */
#include "ImportFixture.h"
#include "support/Screenshots.h"

#include "app/AppFixture.h"
#include "app/SmallWindows.h"
#include "app/Startup.h"
#include "masters/ListWindow.h"

#include <QApplication>
#include <QMenuBar>

namespace {

// The main window with its long-lived windows, both editions' files and one customer.
struct ImportWindowFixture : AppFixture {
    // Members are built in declaration order, so the main window exists before
    // createLongLivedWindows receives its pointer; swapping these two lines would pass a null
    // window.
    std::unique_ptr<Tfomenu> fomenu = startMainWindow();
    LongLivedWindows windows = createLongLivedWindows(context, fomenu.get());

    ImportWindowFixture()
    {
        // The tests read their source files, such as forras/ugyfelek.dbf and forras/naptar1.mdx,
        // from this copy in the work directory.
        copyEditionFiles(work.path());
        // With one stored row, the question must report that 1 row will be deleted. The refresh
        // lets the list dataset, which customerNames reads, see the row inserted behind its back.
        context.db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('09999', 'Régi Ügyfél')"));
        context.fugyfelek->rows().refresh();
    }

    void choose(earlier::Edition edition, const QString &caption)
    {
        // Only headings whose title is the edition's menu heading are searched, and the first
        // entry whose text equals the caption exactly is triggered. The tests check their results
        // right after this returns.
        for (QMenu *heading : fomenu->menuBar()->findChildren<QMenu *>()) {
            if (heading->title() != earlier::menuHeading(edition))
                continue;
            for (QAction *entry : heading->actions()) {
                if (entry->text() == caption)
                    return entry->trigger();
            }
        }
        // FAIL returns from this void function, so a caption that is not found ends the test here.
        FAIL() << "no menu entry " << caption.toStdString();
    }

    QStringList customerNames()
    {
        Dataset &table = context.fugyfelek->rows();
        QStringList names;
        // Names come from the list window's dataset and not from the database, so the tests see
        // what the list shows.
        for (int row = 0; row < table.rowCount(); ++row)
            names << table.valueAt(row, table.fieldIndex(QStringLiteral("NEV1"))).toString();
        return names;
    }
};

} // namespace

TEST(ImportWindows, CustomersAnsweredYesShowProgressAndReachTheListWithoutRestart)
{
    ImportWindowFixture f;
    f.dialogs.confirmAnswers = {true};
    f.choose(earlier::Edition::Oldest, QStringLiteral("Ügyfelek"));

    // The question carries both counts: 1 row now in ugyfelek and 2 records in the source file.
    ASSERT_EQ(f.dialogs.questions.size(), 1);
    EXPECT_EQ(f.dialogs.questions.first(),
              QStringLiteral("Az átvétel felülírja az adatbázis adatait:\n– a „ugyfelek” tábla most 1 sort tartalmaz, "
                             "ezek törlődnek; a helyükre a „forras/ugyfelek.dbf” fájl 2 rekordja kerül.\nFolytatja?"));
    EXPECT_EQ(f.dialogs.messages, QStringList{QStringLiteral("Elkészült")});
    // The seeded customer is gone and only the file's two records remain, already in the list
    // without a restart.
    EXPECT_EQ(f.customerNames(), (QStringList{QStringLiteral("Győri Ő Kft."), QStringLiteral("Kis Péter")}));
    Tdolgozom &dolgozom = *f.windows.dolgozom;
    // The progress window is hidden at the end but keeps its last state: range 1 to 2, value 2,
    // and the code and name of the record handled last.
    EXPECT_FALSE(dolgozom.isVisible());
    EXPECT_EQ(dolgozom.hol_tartok->minimum(), 1);
    EXPECT_EQ(dolgozom.hol_tartok->maximum(), 2);
    EXPECT_EQ(dolgozom.hol_tartok->value(), 2);
    EXPECT_EQ(dolgozom.mitcsinalok->text(), QStringLiteral("00003 Kis Péter"));
}

TEST(ImportWindows, CustomersAnsweredNoChangeNothing)
{
    ImportWindowFixture f;
    // No answer is queued, so the one question is refused.
    f.choose(earlier::Edition::Oldest, QStringLiteral("Ügyfelek"));
    EXPECT_EQ(f.dialogs.questions.size(), 1);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    EXPECT_EQ(f.customerNames(), QStringList{QStringLiteral("Régi Ügyfél")});
    // Both the list dataset and a direct count still show only the seeded row.
    EXPECT_EQ(f.context.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ugyfelek")).toInt(), 1);
    // The progress label was never written, because nothing was converted.
    EXPECT_TRUE(f.windows.dolgozom->mitcsinalok->text().isEmpty());
}

TEST(ImportWindows, ItemsOfTheSecondEditionUseTheMessagePanelAndReachTheItemList)
{
    ImportWindowFixture f;
    f.dialogs.confirmAnswers = {true};
    f.choose(earlier::Edition::V200, QStringLiteral("Cikktörzs"));
    // This edition reports through the main window's message panel uzenet and ends with its own
    // message.
    EXPECT_EQ(f.dialogs.messages, QStringList{QStringLiteral("Az adatok beemelése befejeződött.")});
    EXPECT_EQ(f.context.fforaktar->rows().rowCount(), 2);
    // The panel is hidden and emptied once the import is done.
    EXPECT_FALSE(f.fomenu->uzenet->isVisible());
    EXPECT_TRUE(f.fomenu->uzenet->text().isEmpty());
}

TEST(ImportWindows, AFailureIsShownAndTheProgressWindowCloses)
{
    ImportWindowFixture f;
    f.dialogs.confirmAnswers = {true};
    // Without this index file the import fails before it asks anything, so no question is recorded
    // and only the failure message appears.
    QFile::remove(f.work.file(QStringLiteral("forras/naptar1.mdx")));
    f.choose(earlier::Edition::Oldest, QStringLiteral("Naptár"));
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_TRUE(f.dialogs.messages.first().startsWith(QStringLiteral("Az átvétel nem indítható, az adatbázis nem változott.\n")));
    EXPECT_FALSE(f.windows.dolgozom->isVisible());
}

// Pictures of the main window with its message panel and of the progress window during a
// conversion, for looking at the layout (scripts/screenshots.sh). Not run by ctest.
TEST(ImportWindows, DISABLED_Screenshots)
{
    ImportWindowFixture f;
    f.fomenu->show();
    f.fomenu->uzenet->setText(QStringLiteral("A0001"));
    f.fomenu->uzenet->show();
    ASSERT_TRUE(saveShot(f.fomenu.get(), QStringLiteral("fomenu_uzenet.png")));
    Tdolgozom &dolgozom = *f.windows.dolgozom;
    // Step 2 of a 1 to 3 range shows the bar part-way with a record label.
    dolgozom.start(1, 3);
    dolgozom.step(2, QStringLiteral("00003 Kis Péter"));
    ASSERT_TRUE(saveShot(&dolgozom, QStringLiteral("dolgozom_konverzio.png")));
}
