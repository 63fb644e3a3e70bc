/*
 * Makes the user's guide pictures by driving the program's real windows on demonstration data and
 * saving each as a PNG. The test fills the database, reloads the settings row and the list rows,
 * then shows each window and grabs it. Modal windows opened from the menu are answered by actions
 * queued on the scripted dialogs: fromMenu puts its action first, for the window the menu opens,
 * and an action queued before it at the back answers the window that this one opens in turn.
 */
#include "AppFixture.h"
#include "app/Startup.h"
#include "personal/Tregisztracio1.h"
#include "masters/customers/Tbevelaimp.h"
#include "platform/help/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

// Not part of the test run: the pictures of the user's guide (guide/kepek), made by the
// program's own windows on demonstration data. Run by scripts/guide-screenshots.sh, which
// sets SZAMLA_SHOT_DIR to the guide's picture folder.
namespace {

QString shotPath(const QString &name)
{
    // An unset or empty variable falls back to the current directory, so a run by hand writes the
    // pictures where it is started.
    const QString dir = qEnvironmentVariableIsEmpty("SZAMLA_SHOT_DIR") ? QDir::currentPath()
                                                                        : qEnvironmentVariable("SZAMLA_SHOT_DIR");
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

void shoot(QWidget *window, const QString &name)
{
    // Showing and then processing events lets the window lay out and paint before it is grabbed;
    // each failed save is reported with its picture name.
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(shotPath(name))) << name.toStdString();
}

// Opens a window from the main window's menu; `action` runs while it is shown.
void fromMenu(AppFixture &app, QWidget *fomenu, const QString &entry, ScriptedDialogs::ModalAction action)
{
    // Pushed to the front so that the window the menu opens takes this action ahead of any action
    // already queued for the windows it opens.
    app.dialogs.modalActions.push_front(std::move(action));
    for (QAction *menuAction : fomenu->findChildren<QAction *>())
        if (menuAction->text() == entry) {
            menuAction->trigger();
            return;
        }
    // A missing entry opens no window, so it is reported as a failure rather than leaving a
    // picture silently unmade.
    ADD_FAILURE() << "no menu entry " << entry.toStdString();
}

void fillDemonstrationData(Database &db)
{
    db.exec(QStringLiteral(
        "UPDATE system SET TULAJDONOS = 'Kovács és Társa Kft.', TULAJDON1 = '', ADOSZAM = '10773381-2-44', "
        "euadoszam = 'HU10773381', IRSZAM = '6720', VAROS = 'Szeged', CIM = 'Kárász utca 4.', "
        "BANK = 'OTP 11773016-11111111'"));
    db.exec(QStringLiteral(
        "INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM, ADOSZAM, FIZMOD, ATUT_HAT, r_cimnev, r_jelleg, r_hazszam, "
        "email) VALUES ('00001', 'Szabó és Fia Bt.', '6000', 'Kecskemét', 'Kossuth tér 3.', '99887764-2-03', "
        "'Átutalás', 8, 'Kossuth', 'tér', '3', 'szamla@szabo-es-fia.hu')"));
    db.exec(QStringLiteral(
        "INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR, MEGYSEG, ITJSZTJ) VALUES "
        "('00001', 'Irodai szék', '27', 24990, 'db', '31.01.11'), ('00002', 'Szakkönyv', '5', 4990, 'db', '58.11.1')"));
    db.exec(QStringLiteral(
        "INSERT INTO mszkifej (KOD, AVKOD, AVNEV1, AVCIM, AVIRSZAM, AVVAROS, AVADOSZAM, FIZMOD, DATUM, TELJ_DAT, "
        "FIZ_HAT, SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP5, ALAP27, afa5, afa27, ossz5, ossz27, POTL_FT, LEZARVA) VALUES "
        "('2026-00001', '00001', 'Szabó és Fia Bt.', 'Kossuth tér 3.', '6000', 'Kecskemét', '99887764-2-03', "
        "'Átutalás', '2026-12-01 00:00:00', '2026-12-01 00:00:00', '2026-12-09 00:00:00', 54950, 13745.5, 68695.5, "
        "4990, 49960, 249.5, 13489.2, 5239.5, 63449.2, 0, '')"));
    db.exec(QStringLiteral(
        "INSERT INTO mktet (KOD, CIKKSZAM, NEV, KESZLET, EGYSEGAR, AFA, MEGYSEG, AVKOD, DATUM) VALUES "
        "('2026-00001', '00001', 'Irodai szék', 2, 24990, 27, 'db', '00001', '2026-12-01'), "
        "('2026-00001', '00002', 'Szakkönyv', 1, 4990, 5, 'db', '00001', '2026-12-01')"));
}

} // namespace

TEST(GuideScreenshots, DISABLED_AllPicturesOfTheGuide)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    fillDemonstrationData(app.context.db);
    // Read again after the UPDATE of the system row so that the windows show the demonstration
    // company rather than the settings read at start-up.
    app.context.settings = settingsrow::prepare(app.context.db); // the company as the demonstration has it
    const LongLivedWindows windows = createLongLivedWindows(app.context, fomenu.get());
    // The rows were inserted straight into the database, so the lists reload them before they are
    // shown.
    for (ListPicker *list : {app.context.fforaktar, app.context.fugyfelek})
        list->rows().refresh();
    fomenu->resize(1000, 640);
    shoot(fomenu.get(), QStringLiteral("fomenu"));

    {
        Tregisztracio1 settings(app.context);
        shoot(&settings, QStringLiteral("regisztracio1"));
    }
    {
        // The customer editor works on the list's current row in edit state; the cancel afterwards
        // discards that edit.
        app.context.fugyfelek->rows().first();
        app.context.fugyfelek->rows().edit();
        Tbevelaimp editor(app.context);
        shoot(&editor, QStringLiteral("bevelaimp"));
        app.context.fugyfelek->rows().cancel();
    }
    // The register, and the editor on its invoice ("Javítja").
    app.dialogs.modalActions.push_back([](QDialog *editor) {
        shoot(editor, QStringLiteral("szamlaimp1"));
        return int(QDialog::Rejected);
    });
    fromMenu(app, fomenu.get(), QStringLiteral("Számlázás"), [](QDialog *window) {
        shoot(window, QStringLiteral("eladasok"));
        if (auto *modify = window->findChild<QPushButton *>(QStringLiteral("BitBtn2")))
            modify->click();
        return int(QDialog::Rejected);
    });
    // Clears whatever action was not used, so it cannot answer a window of the next menu command.
    app.dialogs.modalActions.clear();
    // A new foreign-currency invoice's editor.
    app.dialogs.modalActions.push_back([](QDialog *editor) {
        shoot(editor, QStringLiteral("szamlaimp1_deviza"));
        return int(QDialog::Rejected);
    });
    fromMenu(app, fomenu.get(), QStringLiteral("Devizás számlázás"), [](QDialog *window) {
        if (auto *add = window->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
            add->click();
        return int(QDialog::Rejected);
    });
    app.dialogs.modalActions.clear();
    fromMenu(app, fomenu.get(), QStringLiteral("Mentés"), [](QDialog *window) {
        shoot(window, QStringLiteral("mentes"));
        return int(QDialog::Rejected);
    });
    // The help window is not modal, so it is shown directly and the chapter is chosen before the
    // grab.
    HelpWindow help;
    help.show();
    QApplication::processEvents();
    help.showChapter(QStringLiteral("Számla kiállítása"));
    shoot(&help, QStringLiteral("sugo"));
}
