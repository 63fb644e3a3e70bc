#pragma once

// Steps the end-to-end tests share: choosing in a real list by typing, filling an invoice
// in the editor, reading a PDF.
#include "invoicing/editor/InvoiceEditor.h"
#include "masters/ListWindow.h"
#include "support/ScriptedDialogs.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

// The text of a PDF file, as the peer pdftotext reads it.
inline QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// In a list used as a picker: type the code into its grid, then Enter.
inline ScriptedDialogs::ModalAction pickByTyping(const QString &typed)
{
    return [typed](QDialog *window) {
        auto *list = qobject_cast<ListWindow *>(window);
        EXPECT_NE(list, nullptr);
        QTest::keyClicks(list->DBGrid1, typed);
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
        return window->result();
    };
}

// In the editor: the first two lines through the item list (the two picks are answered by
// the dialogs queued after the editor), a third line by the bar code 5991234567890, "Kész".
inline void enterTwoItemsAndABarCodeAndFinish(InvoiceEditor *editor)
{
    QAbstractItemModel *lines = editor->DBGrid1->model();
    editor->DBGrid1->setFocus();
    editor->DBGrid1->setCurrentIndex(lines->index(0, 1));
    QTest::keyClick(editor->DBGrid1, Qt::Key_Return); // item list for the first line
    QTest::keyClick(editor->DBGrid1, Qt::Key_Return); // quantity -> unit price
    QTest::keyClick(editor->DBGrid1, Qt::Key_Return); // unit price -> next line's item code
    QTest::keyClick(editor->DBGrid1, Qt::Key_Return); // item list for the second line
    editor->ed_vonalkod->setText(QStringLiteral("5991234567890"));
    QTest::keyClick(editor->ed_vonalkod, Qt::Key_Return);
    editor->BitBtn1->click(); // "Kész"
}
