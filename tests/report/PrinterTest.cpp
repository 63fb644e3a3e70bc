/*
 * Tests Printer's status line and its refusal to print without a usable printer, with
 * ScriptedDialogs collecting the messages shown to the user.
 */
#include "platform/Printer.h"
#include "support/ScriptedDialogs.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Printer, LineShowsIndexAndNameAfterTheDialogEvenWhenCancelled)
{
    Printer printer;
    ScriptedDialogs dialogs;
    printer.setCurrent(QStringLiteral("Irodai"));
    // The line is seven blanks, the name's index in printerNames() and the name itself. For a name
    // absent from the list, indexOf gives -1.
    const QString expected = QStringLiteral("       %1 Irodai").arg(Printer::printerNames().indexOf(QStringLiteral("Irodai")));
    EXPECT_EQ(printer.printerLine(), expected);
    // choose returns the same line and leaves the current name as it was.
    EXPECT_EQ(printer.choose(dialogs, nullptr), expected);
    EXPECT_EQ(printer.currentName(), QStringLiteral("Irodai"));
}

TEST(Printer, WithoutPrinterNothingIsRenderedAndTheUserIsTold)
{
    Printer printer;
    ScriptedDialogs dialogs;
    printer.setCurrent(QStringLiteral("Sehol sincs"));
    bool rendered = false;
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    EXPECT_FALSE(printer.canPrint());
    // print returns false without calling the render callback. It shows one message naming the
    // printer in Hungarian quotes.
    EXPECT_FALSE(printer.print(dialogs, nullptr, QStringLiteral("próba"), layout, [&](QPrinter &) { return rendered = true; }));
    EXPECT_FALSE(rendered);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("„Sehol sincs”"))) << dialogs.messages.at(0).toStdString();

    // A failed rendering is a failed print, too.
    QTemporaryDir dir;
    // With an output file set, canPrint is true and the callback runs. Its false result still
    // makes print fail and adds a second message.
    printer.setOutputFile(dir.filePath(QStringLiteral("ki.pdf")));
    EXPECT_TRUE(printer.canPrint());
    EXPECT_FALSE(printer.print(dialogs, nullptr, QStringLiteral("próba"), layout, [](QPrinter &) { return false; }));
    EXPECT_EQ(dialogs.messages.size(), 2);
}
