#pragma once

// Steps the end-to-end tests share: choosing in a real list by typing, reading a PDF.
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
