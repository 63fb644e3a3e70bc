#pragma once

#include "platform/AppContext.h"
#include "data/DatabaseFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

// A working directory with a fresh database, scripted dialogs, and a context whose sound
// routine records the codes it is asked to play.
class LookupFixture : public ::testing::Test {
protected:
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};
    QStringList sounds;

    void SetUp() override
    {
        databasefile::openWorkingDatabase(context.db, context.workDir);
        context.playSound = [this](const QString &code) { sounds << code; };
    }

    void insertRows(const QString &table, const QList<std::pair<QString, QString>> &rows)
    {
        Transaction transaction(context.db);
        for (const auto &[code, name] : rows)
            context.db.exec(QStringLiteral("INSERT INTO %1 (KOD, NEV) VALUES (?, ?)").arg(table), {code, name});
        transaction.commit();
    }

    QString stored(const QString &sql, const QVariantList &params = {})
    {
        return context.db.scalar(sql, params).toString();
    }
};

// Types text into a widget key by key, as the keyboard does (accented letters included).
inline void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
