#pragma once

#include "platform/AppContext.h"
#include "data/DatabaseFile.h"
#include "masters/ListWindow.h"
#include "masters/customers/Tfugyfelek.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QTest>

#include <memory>

// A working directory with a database, scripted dialogs and a context on them.
struct CustomersFixture {
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};
    std::unique_ptr<Tfugyfelek> list;

    CustomersFixture() { databasefile::openWorkingDatabase(context.db, work.path()); }
    ~CustomersFixture()
    {
        context.fugyfelek = nullptr;
        list.reset();
    }

    void addCustomer(const QString &code, const QString &name, const QString &information = {})
    {
        context.db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, INFORMACIO) VALUES (?, ?, ?)"),
                        {code, name, information});
    }

    // Creates the list as the start-up code does and shows it (not modally).
    Tfugyfelek &openList()
    {
        list = std::make_unique<Tfugyfelek>(context);
        context.fugyfelek = list.get();
        list->show();
        QApplication::processEvents();
        return *list;
    }

    QString current(const char *field) const { return list->Table1.text(QString::fromLatin1(field)); }

    // The codes shown by the list, in its order.
    QStringList shownCodes() const
    {
        QStringList codes;
        const int field = list->Table1.fieldIndex(QStringLiteral("KOD"));
        for (int row = 0; row < list->Table1.rowCount(); ++row)
            codes << list->Table1.displayText(row, field);
        return codes;
    }

    qint64 storedCount() const
    {
        return context.db.scalar(QStringLiteral("SELECT count(*) FROM ugyfelek")).toLongLong();
    }
};

// Types a text into a widget key by key; accented letters arrive as the keyboard sends them.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
        }
    }
}

template <typename T>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}
