// The backup and restore windows as a user drives them from the main window, with the
// real scripts.
#include "MaintenanceFixture.h"
#include "support/Screenshots.h"
#include "maintenance/backup/Tfvisszatoltes.h"
#include "maintenance/backup/Tmentes.h"
#include "maintenance/commands/MaintenanceCommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Compared for exact equality with the recorded question, so the leading blank, the blank before
// the question mark and the closing newline must all stay as they are.
const QString kRestoreQuestion = QStringLiteral(
    " Valóban betölti a korábban készített adatmentést ?\nHa ezt a pontot futtatja, felülíródnak adatai a korábbiakkal.\n");
const QString kBackupDone = QStringLiteral("Az adatmentés befejeződött.");
const QString kRestoreDone = QStringLiteral("Az adatok betöltése befejeződött.");

// Finds a window's caption for a box by the label whose buddy is that box; the first such label
// wins, and a box with no buddy label gives an empty string, which fails the comparisons below.
QString labelFor(QWidget *window, QWidget *box)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() == box)
            return label->text();
    }
    return {};
}

} // namespace

TEST(BackupWindows, CaptionsControlsAndColour)
{
    MaintenanceFixture app;
    // Set before either window is built, since each window's background colour is checked against
    // it at 514 and 526.
    app.context.colours = {QColor(0x12, 0x34, 0x56)};
    // A fixed time makes the proposed name predictable: 2016-04-29 14:05 gives
    // m160429_1405_roru30v, as checked at 510.
    Tmentes mentes(app.context, nullptr, QDateTime(QDate(2016, 4, 29), QTime(14, 5)));
    EXPECT_EQ(mentes.windowTitle(), QStringLiteral("Adatmentés készítése háttértárolóra"));
    EXPECT_EQ(mentes.size(), QSize(448, 182));
    EXPECT_EQ(mentes.edcelnev->text(), QStringLiteral("./mentes"));
    EXPECT_EQ(labelFor(&mentes, mentes.edcelnev), QStringLiteral("A mentett adatok helye:"));
    EXPECT_EQ(mentes.mentesnev->text(), QStringLiteral("m160429_1405_roru30v"));
    EXPECT_EQ(labelFor(&mentes, mentes.mentesnev), QStringLiteral("Mentési azonosító"));
    EXPECT_EQ(mentes.bt_mentes->text(), QStringLiteral("Mentés indítása ->"));
    EXPECT_EQ(mentes.button1->text(), QStringLiteral("Kilépés"));
    EXPECT_EQ(mentes.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(QFileInfo(app.work.file(QStringLiteral("mentes"))).isDir()) << "made when the window opens";

    Tfvisszatoltes vissza(app.context);
    EXPECT_EQ(vissza.windowTitle(), QStringLiteral("Adatmentések visszatöltése"));
    EXPECT_EQ(vissza.size(), QSize(820, 193));
    // The restore window shows the backup folder as an absolute path under the working directory,
    // unlike the relative "./mentes" of the backup window.
    EXPECT_EQ(vissza.edmenteskonyvtar->text(), app.work.path() + QStringLiteral("/mentes"));
    EXPECT_EQ(labelFor(&vissza, vissza.edmenteskonyvtar), QStringLiteral("A mentett adatok helye:"));
    EXPECT_EQ(vissza.mentesnev->text(), QStringLiteral("mentesnev"));
    EXPECT_EQ(labelFor(&vissza, vissza.mentesnev), QStringLiteral("A mentés neve"));
    EXPECT_EQ(vissza.BitBtn1->text(), QStringLiteral("Mentés keresése"));
    EXPECT_EQ(vissza.bt_mentes->text(), QStringLiteral("-> Betöltés indítása"));
    EXPECT_EQ(vissza.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
}

// Invoices are made, backed up from "Mentés", deleted and changed, and put back from
// "Betöltés": every table is as it was at the backup, and the program asks for a restart.
TEST(BackupWindows, RoundTripThroughTheMenus)
{
    MaintenanceFixture app;
    const auto saved = tableChecksums(app.work.databasePath());
    QString archive;
    // Runs in place of the user once the backup window opens modally; the archive path is taken
    // from the name box before the click because that name depends on the current time.
    app.dialogs.modalActions.push_back([&](QDialog *window) {
        auto *mentes = qobject_cast<Tmentes *>(window);
        EXPECT_NE(mentes, nullptr);
        archive = app.work.file(QStringLiteral("mentes/") + mentes->mentesnev->text() + QStringLiteral(".tar.zst"));
        mentes->bt_mentes->click();
        mentes->button1->click();
        return window->result();
    });
    app.trigger(QStringLiteral("Mentés"));
    // Exactly one message, so the backup itself raised no error besides the closing notice.
    EXPECT_EQ(app.dialogs.messages, QStringList{kBackupDone});
    ASSERT_TRUE(QFileInfo::exists(archive));

    // Answers yes to the confirmation that deleting the documents asks for.
    app.dialogs.confirmAnswers = {true};
    app.trigger(QStringLiteral("Bizonylatok törlése"));
    app.context.db.exec(QStringLiteral("UPDATE ugyfelek SET CIM = 'Új cím'"));
    app.context.db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV) VALUES ('00003', 'Új cikk')"));
    ASSERT_NE(tableChecksums(app.work.databasePath()), saved);

    app.dialogs.messages.clear();
    app.dialogs.confirmAnswers = {true};
    // Consumed by the file dialog that "Mentés keresése" opens, so the name box receives the
    // archive's full path, as checked at 561.
    app.dialogs.fileAnswers = {archive};
    app.dialogs.modalActions.push_back([&archive](QDialog *window) {
        auto *vissza = qobject_cast<Tfvisszatoltes *>(window);
        EXPECT_NE(vissza, nullptr);
        vissza->BitBtn1->click();
        EXPECT_EQ(vissza->mentesnev->text(), archive);
        vissza->bt_mentes->click();
        vissza->button1->click();
        return window->result();
    });
    // Shown first, so that the check at 571 proves the restore closed the main window rather than
    // finding it never shown.
    app.fomenu->show();
    app.trigger(QStringLiteral("Betöltés"));
    EXPECT_EQ(app.dialogs.questions.last(), kRestoreQuestion);
    EXPECT_EQ(app.dialogs.messages,
              (QStringList{kRestoreDone, QStringLiteral("A betöltött adatokkal a programot újra kell indítani. A program most leáll.")}));
    EXPECT_FALSE(app.fomenu->isVisible()) << "no work goes on with the lists read from the replaced data";
    EXPECT_TRUE(app.context.db.isOpen());
    EXPECT_EQ(tableChecksums(app.work.databasePath()), saved);
    // Two rows means the open connection reads the restored file, not the data deleted at 549.
    EXPECT_EQ(app.rows(QStringLiteral("mszkifej")), 2) << "the connection sees the restored file";
}

TEST(BackupWindows, FailuresAreShownAndNothingIsReplaced)
{
    MaintenanceFixture app;
    const QByteArray before = fileBytes(app.work.databasePath());

    // two backups in the same minute: the same proposed name, the first one stays
    const QDateTime now(QDate(2016, 4, 29), QTime(14, 5));
    // Both windows get the same time, so the second proposes the same name and its backup must be
    // refused while the first archive keeps its bytes.
    Tmentes first(app.context, nullptr, now);
    first.bt_mentes->click();
    const QString archive = app.work.file(QStringLiteral("mentes/m160429_1405_roru30v.tar.zst"));
    const QByteArray firstArchive = fileBytes(archive);
    ASSERT_FALSE(firstArchive.isEmpty());
    Tmentes second(app.context, nullptr, now);
    EXPECT_EQ(second.mentesnev->text(), first.mentesnev->text());
    second.bt_mentes->click();
    ASSERT_EQ(app.dialogs.messages.size(), 2);
    EXPECT_EQ(app.dialogs.messages.at(0), QStringLiteral("Az adatmentés befejeződött."));
    EXPECT_TRUE(app.dialogs.messages.at(1).startsWith(QStringLiteral("Az adatmentés nem sikerült.\nMár van ilyen nevű mentés")))
        << app.dialogs.messages.at(1).toStdString();
    EXPECT_EQ(fileBytes(archive), firstArchive);

    // a restore from a file that is not a backup: the error, and the connection works on
    app.dialogs.messages.clear();
    Tfvisszatoltes vissza(app.context);
    // The data file of the working directory, which is not an archive, so the restore script
    // rejects it.
    const QString notBackup = app.work.file(QStringLiteral("szamla.lrf"));
    app.dialogs.fileAnswers = {notBackup};
    // Takes the single queued file answer; the later click at 613 finds no answer left and so acts
    // as a cancelled dialog.
    vissza.BitBtn1->click();
    vissza.bt_mentes->click();
    ASSERT_EQ(app.dialogs.messages.size(), 1);
    EXPECT_TRUE(app.dialogs.messages.first().startsWith(QStringLiteral("Az adatok betöltése nem sikerült.\n")))
        << app.dialogs.messages.first().toStdString();
    EXPECT_FALSE(vissza.dataReplaced());
    EXPECT_EQ(fileBytes(app.work.databasePath()), before);
    // Still two rows, so the failed restore left the connection usable.
    EXPECT_EQ(app.rows(QStringLiteral("mszkifej")), 2);

    // the file dialog cancelled: the last chosen file stays; before any choice the box empties
    vissza.BitBtn1->click();
    EXPECT_EQ(vissza.mentesnev->text(), notBackup);
    Tfvisszatoltes fresh(app.context);
    // A new window with no earlier choice empties the name box when its dialog is cancelled,
    // instead of keeping the default "mentesnev".
    fresh.BitBtn1->click();
    EXPECT_EQ(fresh.mentesnev->text(), QString());
}

TEST(BackupWindows, RestoreAnsweredNoOpensNothing)
{
    MaintenanceFixture app;
    // No confirmation answer is queued, so the restore question is answered no and the restore
    // window must not open.
    app.trigger(QStringLiteral("Betöltés"));
    EXPECT_EQ(app.dialogs.questions, QStringList{kRestoreQuestion});
    EXPECT_TRUE(app.dialogs.modalWindows.isEmpty());
}

// Not part of the test run: saves pictures of the two windows for a look by eye
// (scripts/screenshots.sh).
TEST(BackupWindows, DISABLED_Screenshot)
{
    MaintenanceFixture app;
    // A fixed light colour, so the pictures show the window's own background.
    app.context.colours = {QColor(0xC0, 0xDC, 0xC0)};
    Tmentes mentes(app.context);
    ASSERT_TRUE(saveShot(&mentes, QStringLiteral("mentes.png")));
    Tfvisszatoltes vissza(app.context);
    ASSERT_TRUE(saveShot(&vissza, QStringLiteral("fvisszatoltes.png")));
}
