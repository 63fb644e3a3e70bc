/*
 * Starts the main window on a fresh working directory through AppFixture and checks its caption,
 * menu bar, shortcuts, status lines from the system row, colours from the szinek row, the sound
 * routine, the commands that open modal windows, and how startup handles an unusable, locked or
 * first-run database and a remembered printer. Modal windows and message boxes are not shown: the
 * fixture's dialogs object records each modal window's name, the messages and the questions, and
 * answers from the actions and answers the test queues beforehand. Tests that write the database
 * before startMainWindow do it through a separate connection in an inner scope that ends before
 * the main window opens the file.
 */
#include "AppFixture.h"
#include "app/Startup.h"
#include "personal/Tregisztracio1.h"
#include "masters/ListWindow.h"
#include "data/DatabaseFile.h"
#include "platform/PrinterMemory.h"
#include "personal/ColourSet.h"
#include "support/WaveFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Separators carry no text, so they are skipped and only the visible titles are compared.
QStringList menuTitles(const QList<QAction *> &actions)
{
    QStringList titles;
    for (QAction *action : actions) {
        if (!action->isSeparator())
            titles << action->text();
    }
    return titles;
}

// findChildren searches recursively, so actions inside menus and submenus are found too; the first
// exact text match is returned and null when there is none.
QAction *findEntry(QWidget *menuOwner, const QString &text)
{
    for (QAction *action : menuOwner->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(MainWindow, CaptionMenusAndShortcuts)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    // The caption is compared character for character, doubled and trailing blanks included.
    EXPECT_EQ(fomenu->windowTitle(),
              QStringLiteral("Általános számlázó program V 4.1.0  Tarkanix -  SQLite3 verzió  (  2016.04.29 ) "));
    EXPECT_EQ(menuTitles(fomenu->menuBar()->actions()),
              (QStringList{"NAV export", "Alapadatok", "Forgalmazás", "Listák", "Special", "Konverzió",
                           "Adatmentések", "Befejezés", "Súgó"}));
    // Each pair is an entry's text and its shortcut in the form QKeySequence::toString gives.
    const QList<QPair<QString, QString>> shortcuts = {
        {"Naptár", "Alt+N"},           {"Cikktörzs", "Alt+C"},        {"Ügyfelek", "Alt+U"},
        {"Irányítószámok - települések", "Alt+I"}, {"TEAOR számok", "Alt+T"}, {"Számlázás", "Ctrl+S"},
        {"Devizás számlázás", "Alt+D"}};
    for (const auto &[entry, keys] : shortcuts) {
        QAction *action = findEntry(fomenu.get(), entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        EXPECT_EQ(action->shortcut().toString(), keys) << entry.toStdString();
    }
    // These entries have no shortcut to check; each only has to exist, under exactly this text,
    // somewhere below the main window.
    for (const char *entry : {"Adóhatósági ellenőrzési adatszolgáltatás", "Kiállított számlák", "Kifizetetlen számlák",
                              "program működésének beállítása", "Színek beállítása", "Cikktörzs,ügyféltörzs törlése",
                              "Bizonylatok törlése", "Belfőldi számlák", "Ügyféltörzs", "Mentés", "Betöltés", "Kilépés"})
        EXPECT_NE(findEntry(fomenu.get(), QString::fromUtf8(entry)), nullptr) << entry;
}

TEST(MainWindow, StatusLinesFollowTheSettingsRow)
{
    struct Case {
        const char *logika2, *leporello, *logika5;
        const char *barcode, *paper, *discount;
    };
    // Each row holds the three flag values written to the system row and the three status texts
    // expected from them: N gives the off texts, while Y, and T with 1 and TRUE, all give the on
    // texts; the on text of the paper line ends in a blank that the comparison keeps.
    const Case cases[] = {
        {"N", "N", "N", "Vonalkód keresés: kikapcsolva.", "Nyomtatás: leporellóra.", "A kedvezmény: nem látható."},
        {"Y", "Y", "Y", "Vonalkód keresés: bekapcsolva.", "Nyomtatás: egy lapos papirra. ", "A kedvezmény: látható."},
        {"T", "1", "TRUE", "Vonalkód keresés: bekapcsolva.", "Nyomtatás: egy lapos papirra. ", "A kedvezmény: látható."},
    };
    for (const Case &c : cases) {
        // A new fixture for each case gives each case its own working directory, so no system row
        // is left over from the case before.
        AppFixture app;
        {
            // This connection ends with the inner block, before startMainWindow opens the same
            // database file.
            Database db;
            databasefile::openWorkingDatabase(db, app.work.path());
            db.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, logika2, LEPORELLO, logika5, KELLSOUND) "
                                   "VALUES ('2016', 'Próba Bt.', ?, ?, ?, 'N')"),
                    {QLatin1String(c.logika2), QLatin1String(c.leporello), QLatin1String(c.logika5)});
        }
        auto fomenu = app.startMainWindow();
        EXPECT_EQ(fomenu->lvonalkodolvaso->text(), QString::fromUtf8(c.barcode));
        EXPECT_EQ(fomenu->lleporello->text(), QString::fromUtf8(c.paper));
        EXPECT_EQ(fomenu->lbizonylaton_kell_kedvezmenysor->text(), QString::fromUtf8(c.discount));
        EXPECT_EQ(fomenu->labtulajdonos->text(), QStringLiteral("Próba Bt."));
    }
}

TEST(MainWindow, FirstStartOnEmptyDirectory)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    // With nothing written beforehand, startup falls back to the first-run settings, whose owner
    // name ends in a blank.
    EXPECT_EQ(app.context.settings.TULAJDONOS, QStringLiteral("Demó KFT "));
    EXPECT_EQ(fomenu->lvonalkodolvaso->text(), QStringLiteral("Vonalkód keresés: kikapcsolva."));
    EXPECT_EQ(fomenu->lleporello->text(), QStringLiteral("Nyomtatás: leporellóra."));
    EXPECT_EQ(fomenu->lbizonylaton_kell_kedvezmenysor->text(), QStringLiteral("A kedvezmény: nem látható."));
    EXPECT_TRUE(fomenu->p_nyomtato->text().startsWith(QStringLiteral("       ")));
    // no row in szinek: the defaults are used and nothing is stored
    EXPECT_EQ(app.context.colours, colourset::defaults());
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT count(*) FROM szinek")).toInt(), 0);
    EXPECT_TRUE(app.dialogs.messages.isEmpty()) << app.dialogs.messages.join(QLatin1Char('|')).toStdString();
}

// While the settings name the first-run company the status bar says so and opens the
// settings window; the own company's settings show no notice.
TEST(MainWindow, FirstStartGuidesToTheSettings)
{
    AppFixture app;
    {
        // This main window lives only in the inner block and is destroyed before the restart
        // below.
        auto fomenu = app.startMainWindow();
        auto *notice = fomenu->findChild<QLabel *>(QStringLiteral("elsoinditas"));
        auto *open = fomenu->findChild<QPushButton *>(QStringLiteral("elsoinditasbeallitas"));
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(notice->text().contains(QStringLiteral("bemutató cég („Demó KFT”)"))) << notice->text().toStdString();
        // The settings window is rejected at once; only its name in the recorded modal windows is
        // checked.
        app.dialogs.modalActions.push_back([](QDialog *window) {
            window->reject();
            return int(QDialog::Rejected);
        });
        open->click();
        EXPECT_EQ(app.dialogs.modalWindows, QStringList{QStringLiteral("regisztracio1")});
    }
    // Another company's owner and tax number are written and the context's connection is closed
    // before the second start, which then must create no notice label at all.
    app.context.db.exec(QStringLiteral("UPDATE system SET TULAJDONOS = 'Kovács és Társa Kft.', ADOSZAM = '24681357-2-13'"));
    app.context.db.close();
    auto fomenu = app.startMainWindow();
    EXPECT_EQ(fomenu->findChild<QLabel *>(QStringLiteral("elsoinditas")), nullptr);
}

TEST(MainWindow, ColoursAreReadFromTheirRow)
{
    AppFixture app;
    {
        Database db;
        databasefile::openWorkingDatabase(db, app.work.path());
        // Only three of the nine colour columns are filled, each in a different form: a colour
        // name, a $-prefixed hex value and a decimal number.
        db.exec(QStringLiteral("INSERT INTO szinek (SZIN01, SZIN02, SZIN09) VALUES ('clRed', '$00815E3D', '255')"));
    }
    app.startMainWindow();
    ASSERT_EQ(app.context.colours.size(), 9);
    EXPECT_EQ(app.context.colours.at(0), QColor(255, 0, 0));
    // '$00815E3D' read as 00BBGGRR gives 00, then blue 0x81, green 0x5E and red 0x3D.
    EXPECT_EQ(app.context.colours.at(1), QColor(0x3D, 0x5E, 0x81));
    EXPECT_EQ(app.context.colours.at(8), QColor(255, 0, 0)) << "decimal 255 is red in 00BBGGRR";
}

TEST(MainWindow, UnusableDatabaseStopsStartWithMessage)
{
    AppFixture app;
    QFile file(app.work.databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ez egy szöveges fájl, nem adatbázis");
    file.close();
    // openData is called directly rather than through startMainWindow, so the thrown UserError can
    // be caught here.
    Tfomenu fomenu(app.context);
    try {
        fomenu.openData();
        // Reaching this line means openData returned normally instead of throwing.
        FAIL() << "start must stop";
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().contains(databasefile::kFileName));
    }
    // The file is read back to show that the failed start left its bytes untouched.
    QFile check(app.work.databasePath());
    check.open(QIODevice::ReadOnly);
    EXPECT_EQ(check.readAll(), QByteArray("ez egy szöveges fájl, nem adatbázis"));
}

TEST(MainWindow, SettingsCommandShowsWindowThenMessageAndEnds)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    fomenu->show();
    app.dialogs.modalActions.push_back([](QDialog *window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Program müködésének beállítása"));
        window->reject(); // closed by the window manager: nothing changed, still ends
        return int(QDialog::Rejected);
    });
    // The settings window is shown modally, then the restart message follows, and the main window
    // is hidden even though the window was rejected.
    fomenu->settingsCommand();
    EXPECT_EQ(app.dialogs.modalWindows, QStringList{QStringLiteral("regisztracio1")});
    EXPECT_EQ(app.dialogs.messages,
              QStringList{QStringLiteral("Az esetleges változtatások érvényesítéséhez a programot ujra kell indítani.")});
    EXPECT_FALSE(fomenu->isVisible());
}

TEST(MainWindow, ExitShowsAboutThenCloses)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    fomenu->show();
    QString aboutTitle;
    // The About window is answered as accepted; its title is captured to show it opened before the
    // main window closed.
    app.dialogs.modalActions.push_back([&](QDialog *window) {
        aboutTitle = window->windowTitle();
        return int(QDialog::Accepted);
    });
    findEntry(fomenu.get(), QStringLiteral("Kilépés"))->trigger();
    EXPECT_EQ(aboutTitle, QStringLiteral("Impresszum"));
    EXPECT_FALSE(fomenu->isVisible());
}

TEST(MainWindow, SoundRoutine)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    // Sounds are on after a first start, which the cases with kellsound true rely on.
    ASSERT_TRUE(app.context.settings.KELLSOUND);
    wavefiles::write(app.work.file(QStringLiteral("jo.wav")), wavefiles::tone());
    // rossz.wav is built from other tone parameters and must fail to play; nincsilyen.wav is never
    // written.
    wavefiles::write(app.work.file(QStringLiteral("rossz.wav")), wavefiles::tone({1, 1, 8000, 800, {}, 700}));
    // jo.wav is stored with trailing blanks, which the first case requires to be trimmed before
    // the file is looked up.
    app.context.db.exec(QStringLiteral("INSERT INTO hang (KOD, HANGFILE) VALUES ('udv', 'jo.wav  '), "
                                       "('vege', 'rossz.wav'), ('nincs', 'nincsilyen.wav')"));
    const QString error = QStringLiteral("Hiba a hangfile lejátszásakor.");
    struct Case {
        const char *name;
        bool kellsound;
        const char *code;
        bool message;
    };
    // The cases show the lookup rules: a code matches as a leading part in any case, an unknown
    // code plays nothing and says nothing, and a damaged or missing file gives exactly one message
    // unless sounds are switched off.
    const Case cases[] = {
        {"a good file, trailing blanks left out", true, "udv", false},
        {"a leading part of the code, any case", true, "UD", false},
        {"a code without a row", true, "kezdes", false},
        {"a damaged file", true, "vege", true},
        {"a missing file", true, "nincs", true},
        {"sounds switched off", false, "vege", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are cleared for each case, since the dialogs object collects them across
        // calls.
        app.dialogs.messages.clear();
        app.context.settings.KELLSOUND = c.kellsound;
        fomenu->hang(QLatin1String(c.code));
        EXPECT_EQ(app.dialogs.messages, c.message ? QStringList{error} : QStringList{});
        EXPECT_FALSE(fomenu->dbsound->isOpen()) << "the sound table is closed after every sound";
    }
}

TEST(MainWindow, ColourCommandWarnsThenOpensTheWindow)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    QString shownAfter;
    // The action records the messages already shown when the window opens, proving that the
    // warning comes before the window.
    app.dialogs.modalActions.push_back([&](QDialog *window) {
        shownAfter = app.dialogs.messages.join(QLatin1Char('|'));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Színek beállítása"));
        window->reject();
        return int(QDialog::Rejected);
    });
    findEntry(fomenu.get(), QStringLiteral("Színek beállítása"))->trigger();
    EXPECT_EQ(app.dialogs.modalWindows, QStringList{QStringLiteral("szinbeallitas")});
    // The warning holds a carriage return between its two parts, compared exactly.
    EXPECT_EQ(shownAfter, QStringLiteral(" A beállítások érvényesítéséhez \r a programot újra kell indítani."));
}

TEST(MainWindow, CommandsOpenTheirWindows)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    const LongLivedWindows windows = createLongLivedWindows(app.context, fomenu.get());
    // every modal window closes at once
    for (int i = 0; i < 8; ++i)
        app.dialogs.modalActions.push_back([](QDialog *window) {
            window->reject();
            return int(QDialog::Rejected);
        });
    for (const char *entry : {"Naptár", "Cikktörzs", "Ügyfelek", "Irányítószámok - települések", "TEAOR számok",
                              "Számlázás"})
        findEntry(fomenu.get(), QString::fromUtf8(entry))->trigger();
    // The Hang button is found by its text among all push buttons of the main window.
    for (QPushButton *button : fomenu->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Hang"))
            button->click();
    }
    // The list holds one name for each opened window, in the order the commands ran.
    EXPECT_EQ(app.dialogs.modalWindows, (QStringList{"naptar", "fforaktar", "fugyfelek", "varosok", "itjsztj",
                                                     "eladasok", "fhang"}));
    EXPECT_TRUE(windows.fforaktar->betuk->text().isEmpty()) << "a list's search box is emptied after it closes";
    EXPECT_TRUE(app.dialogs.messages.isEmpty()) << app.dialogs.messages.join(QLatin1Char('|')).toStdString();
}

// A database held by another program is told as busy, with an offer to try again.
TEST(MainWindow, LockedDatabaseOffersToTryAgain)
{
    AppFixture app;
    Database holder;
    databasefile::openWorkingDatabase(holder, app.work.path());
    // A second connection takes an exclusive lock and leaves the transaction open, so startup
    // finds the database busy.
    holder.execScript(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO hang (KOD) VALUES ('x');"));
    Tfomenu fomenu(app.context);
    // The single queued answer declines to try again, so openDataAtStart asks once and returns
    // false.
    app.dialogs.confirmAnswers = {false};
    EXPECT_FALSE(openDataAtStart(fomenu, app.dialogs));
    ASSERT_EQ(app.dialogs.questions.size(), 1);
    EXPECT_TRUE(app.dialogs.questions.first().contains(QStringLiteral("egy másik program használja")))
        << app.dialogs.questions.first().toStdString();
    EXPECT_TRUE(app.dialogs.questions.first().endsWith(QStringLiteral("Megpróbálja újra most?")));
    EXPECT_TRUE(app.dialogs.messages.isEmpty());

    // Rolling back releases the lock, after which the same main window opens the data.
    holder.execScript(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(openDataAtStart(fomenu, app.dialogs));
}

// The PDF choice outlives the run: after a restart the first print asks only for the file.
TEST(MainWindow, ThePrinterChoiceIsRememberedInTheWorkingDirectory)
{
    AppFixture app;
    {
        // The PDF choice is made in a main window that is destroyed at the end of this block.
        auto fomenu = app.startMainWindow();
        app.dialogs.printerChoices.push_back([](QPrinter &printer) { printer.setOutputFormat(QPrinter::PdfFormat); });
        fomenu->printerCommand();
        EXPECT_TRUE(fomenu->p_nyomtato->text().endsWith(Printer::kPdfName));
    }

    ScriptedDialogs dialogs;
    // A new context with its own dialogs on the same working directory stands for a restart;
    // openData alone must bring the PDF choice back.
    AppContext restarted(app.work.path(), dialogs);
    Tfomenu fomenu(restarted);
    fomenu.openData();
    EXPECT_TRUE(fomenu.p_nyomtato->text().endsWith(Printer::kPdfName)) << fomenu.p_nyomtato->text().toStdString();
    // Only a file answer is queued, the '=' that confirms the proposed name, so the print must not
    // ask for a printer.
    dialogs.fileAnswers.push_back(QStringLiteral("="));
    const QString pdf = QDir(app.work.path()).filePath(QStringLiteral("pdf/2016-00001.pdf"));
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    // The drawing callback paints one line and reports success; the print must succeed without a
    // message and leave a non-empty file at the given path.
    EXPECT_TRUE(restarted.printer.print(dialogs, &fomenu, QStringLiteral("Számla"), layout,
                                        [](QPrinter &printer) {
                                            QPainter painter(&printer);
                                            painter.drawText(100, 100, QStringLiteral("Számla"));
                                            return true;
                                        },
                                        pdf));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// A remembered printer that was removed since is told once; the desktop's default takes its place.
TEST(MainWindow, ARememberedPrinterThatIsGoneFallsBackToTheDefault)
{
    AppFixture app;
    Printer removed;
    removed.setCurrent(QStringLiteral("Régi lézer"));
    // A printer name is stored as remembered before the first start; the test needs that no
    // printer of this name exists on the machine.
    printermemory::remember(removed, app.work.path());

    auto fomenu = app.startMainWindow();
    ASSERT_EQ(app.dialogs.messages.size(), 1);
    EXPECT_TRUE(app.dialogs.messages.first().contains(QStringLiteral("„Régi lézer” nyomtató nem érhető el")))
        << app.dialogs.messages.first().toStdString();
    // The fallback printer is the desktop's default, and the status line shows the printer's own
    // printerLine text.
    EXPECT_EQ(app.context.printer.currentName(), QPrinterInfo::defaultPrinterName());
    EXPECT_EQ(fomenu->p_nyomtato->text(), app.context.printer.printerLine());
}
