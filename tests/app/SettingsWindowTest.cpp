/*
 * Drives the settings dialog Tregisztracio1 against a fixture database and checks what reaches the
 * `system` table. Each test builds an AppFixture, starts the main window, then opens the dialog
 * and changes its controls. It then clicks the button captioned "Rendben", calls reject, or
 * presses Return, and reads the stored columns back with plain SQL. The two helpers find that
 * button by its caption and read one column of `system` as text. Together the tests pin down that
 * only "Rendben" writes the row, that closing discards the edits, and that a failed save keeps the
 * dialog open and still editing.
 */
#include "AppFixture.h"
#include "personal/Tregisztracio1.h"
#include "platform/DbControls.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns the first push button whose caption is exactly "Rendben", or nullptr when no child
// button has that text.
QPushButton *okButton(QDialog *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Rendben"))
            return button;
    }
    return nullptr;
}

// The column name is spliced into the SQL text, so it must be a bare column name. The query has no
// WHERE clause, so it reads whatever single value scalar returns from `system`.
QString stored(AppFixture &app, const char *column)
{
    return app.context.db.scalar(QStringLiteral("SELECT %1 FROM system").arg(QLatin1String(column))).toString();
}

} // namespace

TEST(SettingsWindow, RendbenStoresTheThreeUnboundBoxes)
{
    AppFixture app;
    // The returned object is kept in a local until the test ends, so it stays alive while the
    // dialogs are used.
    auto fomenu = app.startMainWindow();
    {
        // The dialog lives in its own block, so it is destroyed before the stored values are read
        // back, and the second dialog starts from a fresh object.
        Tregisztracio1 window(app.context);
        window.show();
        // first-run: logo off, password on, barcode reader off
        EXPECT_FALSE(window.kelllogo->isChecked());
        EXPECT_TRUE(window.jelszo->isChecked());
        EXPECT_FALSE(window.vonalkod->isChecked());
        // Each box is flipped away from its first-run state, so every stored value below proves
        // that the box was written rather than left at its default.
        window.kelllogo->setChecked(true);
        window.jelszo->setChecked(false);
        window.vonalkod->setChecked(true);
        okButton(&window)->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(stored(app, "KELLLOGO"), QStringLiteral("Y"));
    EXPECT_EQ(stored(app, "KELLJELSZO"), QStringLiteral("N"));
    EXPECT_EQ(stored(app, "logika2"), QStringLiteral("Y"));

    // next start shows the stored state
    app.context.settings = settingsrow::prepare(app.context.db);
    // The settings were reloaded from the database just above, so this dialog's boxes come from
    // the stored row and not from the first dialog.
    Tregisztracio1 again(app.context);
    again.show();
    EXPECT_FALSE(again.jelszo->isChecked());
    EXPECT_TRUE(again.kelllogo->isChecked());
    EXPECT_TRUE(again.vonalkod->isChecked());
}

TEST(SettingsWindow, BoundControlsEditTheRowAndClosingDiscards)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    {
        Tregisztracio1 window(app.context);
        window.show();
        // Bound controls are found by an object name equal to their column name.
        auto *owner = window.findChild<DbEdit *>(QStringLiteral("TULAJDONOS"));
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->text(), QStringLiteral("Demó KFT "));
        owner->setFocus();
        owner->selectAll();
        // insert replaces the selection, and the new text shows at once in Table1's edit buffer
        // even though nothing has been posted yet.
        owner->insert(QStringLiteral("Új Név Kft."));
        EXPECT_EQ(window.Table1.text(QStringLiteral("TULAJDONOS")), QStringLiteral("Új Név Kft."));
        auto *paper = window.findChild<DbCheckBox *>(QStringLiteral("LEPORELLO"));
        ASSERT_NE(paper, nullptr);
        EXPECT_FALSE(paper->isChecked());
        paper->click();
        window.reject(); // closed without "Rendben"
    }
    EXPECT_EQ(stored(app, "TULAJDONOS"), QStringLiteral("Demó KFT "));
    EXPECT_EQ(stored(app, "LEPORELLO"), QStringLiteral("N"));

    {
        Tregisztracio1 window(app.context);
        window.show();
        // LEPORELLO was discarded to N above, so one click sets it to Y for this save.
        window.findChild<DbCheckBox *>(QStringLiteral("LEPORELLO"))->click();
        auto *year = window.findChild<DbEdit *>(QStringLiteral("AKTEV"));
        EXPECT_EQ(year->maxLength(), 4);
        okButton(&window)->click();
    }
    EXPECT_EQ(stored(app, "LEPORELLO"), QStringLiteral("Y"));
    // TULAJDONOS keeps its trailing space when it is written back untouched.
    EXPECT_EQ(stored(app, "TULAJDONOS"), QStringLiteral("Demó KFT ")) << "unchanged values written as they were";
}

TEST(SettingsWindow, FailedSaveKeepsWindowOpenInEditState)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    Tregisztracio1 window(app.context);
    window.show();
    window.jelszo->setChecked(false);
    // query_only makes SQLite refuse writes, so the save fails. It is switched off again before
    // the checks, so stored() and later work can use the database normally.
    app.context.db.execScript(QStringLiteral("PRAGMA query_only = 1"));
    okButton(&window)->click();
    app.context.db.execScript(QStringLiteral("PRAGMA query_only = 0"));
    ASSERT_EQ(app.dialogs.messages.size(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Table1.isEditing());
    // KELLJELSZO still holds its first-run Y, even though the box was unticked.
    EXPECT_EQ(stored(app, "KELLJELSZO"), QStringLiteral("Y"));
}

TEST(SettingsWindow, LogoDoubleClickLoadsOrReports)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    Tregisztracio1 window(app.context);
    // loadLogo is called without showing the window. The first call runs before logo.jpg exists;
    // the second runs after a 20x20 red image has been saved under that name in the fixture's work
    // folder.
    window.loadLogo();
    EXPECT_EQ(app.dialogs.messages.last(), QStringLiteral("A logó („logo.jpg”) nem tölthető be."));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(app.work.file(QStringLiteral("logo.jpg"))));
    window.loadLogo();
    EXPECT_EQ(app.dialogs.messages.last(), QStringLiteral("A logó betöltve. "));
    EXPECT_FALSE(window.szamlalogo->pixmap().isNull());
}

// Enter in a one-line field moves to the next field, as in every data-entry window; only
// "Rendben" itself saves the row.
TEST(SettingsWindow, EnterInAFieldMovesOnAndDoesNotSave)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    Tregisztracio1 window(app.context);
    window.show();
    // The window must be active so that setFocus takes effect and the key press lands on the
    // focused edit.
    QApplication::setActiveWindow(&window);
    auto *owner = window.findChild<DbEdit *>(QStringLiteral("TULAJDONOS"));
    ASSERT_NE(owner, nullptr);
    owner->setFocus();
    QTest::keyClick(owner, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    // A result of 0 is QDialog::Rejected, the value a dialog holds before it is accepted.
    EXPECT_EQ(window.result(), 0) << "not accepted";
    EXPECT_NE(window.focusWidget(), owner) << "the focus moved on";
    EXPECT_TRUE(window.Table1.isEditing()) << "nothing posted";
}
