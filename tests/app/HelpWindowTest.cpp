/*
 * Drives the help window through the real application: F1 on the main window and inside a customer
 * editor's box must open a visible HelpWindow on a chapter that suits that place, the main
 * window's help menu must offer the same command, and the search must match a word whatever its
 * accents, step forward through the hits and report when nothing is found. The helpers look only
 * among direct children and read the selected contents entry, so each check needs the help window
 * to be a child of the window where F1 was pressed.
 */
#include "AppFixture.h"
#include "app/Startup.h"
#include "masters/customers/Tbevelaimp.h"
#include "platform/DbControls.h"
#include "platform/help/HelpWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns null both when no help window exists and when one exists but is hidden, so a guide
// closed in an earlier step does not count as opened.
HelpWindow *openHelpOf(QWidget *window)
{
    HelpWindow *help = window->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    return help && help->isVisible() ? help : nullptr;
}

QString currentChapter(HelpWindow *help)
{
    // Gives an empty string when nothing is selected, so a failing startsWith check prints an
    // empty chapter instead of dereferencing a null item.
    return help->contents->currentItem() ? help->contents->currentItem()->text(0) : QString();
}

} // namespace

TEST(HelpWindow, F1OpensTheGuideFromTheMainWindowAndFromAnEditor)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    const LongLivedWindows windows = createLongLivedWindows(app.context, fomenu.get());
    fomenu->show();
    // F1 is sent through the active window, so the main window is made active before the key
    // press.
    QApplication::setActiveWindow(fomenu.get());

    QTest::keyClick(fomenu.get(), Qt::Key_F1);
    HelpWindow *help = openHelpOf(fomenu.get());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Súgó – Felhasználói kézikönyv"));
    EXPECT_TRUE(currentChapter(help).startsWith(QStringLiteral("Első indítás"))) << currentChapter(help).toStdString();
    EXPECT_GT(help->contents->topLevelItemCount(), 8); // the chapters, made from the headings
    help->close();
    // Pending events are handled so the close has taken effect before the editor part begins.
    QApplication::processEvents();

    // The customer editor: F1 in one of its boxes opens the guide at the customers.
    app.context.fugyfelek->rows().append();
    Tbevelaimp editor(app.context);
    editor.show();
    QApplication::setActiveWindow(&editor);
    // The key goes to the editor's NEV1 box rather than to the editor window, so F1 from inside a
    // field must also reach the help.
    QTest::keyClick(editor.EditNEV1, Qt::Key_F1);
    HelpWindow *editorHelp = openHelpOf(&editor);
    ASSERT_NE(editorHelp, nullptr);
    EXPECT_TRUE(currentChapter(editorHelp).startsWith(QStringLiteral("Vevők"))) << currentChapter(editorHelp).toStdString();
    editorHelp->close();
    // Cancelling drops the row appended above, so the customers list is left as it was before the
    // editor step.
    app.context.fugyfelek->rows().cancel();

    // The "Súgó" menu of the main window.
    QMenu *menu = fomenu->menuBar()->findChild<QMenu *>(QStringLiteral("sugoMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Súgó"));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->shortcut(), QKeySequence(Qt::Key_F1));
    // The guide was closed above, so a visible help window here can only come from this menu
    // action.
    menu->actions().first()->trigger();
    EXPECT_NE(openHelpOf(fomenu.get()), nullptr);
}

TEST(HelpWindow, SearchFindsStornoWhateverItsAccentsAndTellsNoMatch)
{
    HelpWindow help;
    help.show();
    EXPECT_GT(help.countOf(QStringLiteral("storno")), 3); // "stornó", "Stornózás", "sztornó" does not count
    help.searchBox->setText(QStringLiteral("storno"));
    ASSERT_TRUE(help.findNext());
    const QString first = help.text->textCursor().selectedText();
    EXPECT_EQ(first.toLower().left(5), QStringLiteral("storn"));
    // The first hit's position is kept so the second findNext can be shown to move forward rather
    // than land on the same place again.
    const int firstAt = help.text->textCursor().selectionStart();
    ASSERT_TRUE(help.findNext());
    EXPECT_GT(help.text->textCursor().selectionStart(), firstAt); // moves on to the next place
    EXPECT_TRUE(help.searchResult->text().endsWith(QStringLiteral("találat")));

    help.searchBox->setText(QStringLiteral("xyzzy"));
    // A word absent from the guide makes findNext return false and sets the result label to the
    // no-match text.
    EXPECT_FALSE(help.findNext());
    EXPECT_EQ(help.searchResult->text(), QStringLiteral("Nincs találat."));

    // The guide's pictures are built in.
    EXPECT_FALSE(help.text->document()->resource(QTextDocument::ImageResource,
                                                 QUrl(QStringLiteral("qrc:/guide/kepek/fomenu.png"))).isNull());
}
