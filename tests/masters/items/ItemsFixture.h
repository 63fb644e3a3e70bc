#pragma once

#include "platform/AppContext.h"
#include "data/DatabaseFile.h"
#include "masters/ListWindow.h"
#include "platform/DbControls.h"
#include "masters/items/Tfcikkimp.h"
#include "masters/items/Tfforaktar.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

// A working directory with a fresh database, scripted dialogs and the context on them.
struct ItemsFixture {
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};

    ItemsFixture() { databasefile::openWorkingDatabase(context.db, work.path()); }

    void addItem(const QString &code, const QString &name, const QVariant &vat = QStringLiteral("27"),
                 double price = 0, const QString &info = {})
    {
        context.db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR, INFORMACIO) VALUES (?, ?, ?, ?, ?)"),
                        {code, name, vat, price, info.isEmpty() ? QVariant() : QVariant(info)});
    }

    QStringList storedCodes(const QString &where = {})
    {
        QStringList codes;
        Statement select = context.db.prepare(QStringLiteral("SELECT KOD FROM cikktorzs %1 ORDER BY rowid").arg(where));
        while (select.step())
            codes << select.columnText(0);
        return codes;
    }

    std::unique_ptr<Tfforaktar> openList()
    {
        auto list = std::make_unique<Tfforaktar>(context);
        context.fforaktar = list.get();
        return list;
    }
};

// The codes of the rows a list shows, in its order.
inline QStringList visibleCodes(Dataset &table)
{
    QStringList codes;
    const int field = table.fieldIndex(QStringLiteral("KOD"));
    for (int row = 0; row < table.rowCount(); ++row)
        codes << table.valueAt(row, field).toString();
    return codes;
}

// One key with its text, as a keyboard delivers it (also for letters outside Latin-1).
inline void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Shows a window and makes it the active one, so that focus moves as for a user.
inline bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// A stand-in for the TEAOR code list: the common picker protocol on `itjsztj`.
class TeaorList : public ListWindow {
public:
    explicit TeaorList(AppContext &context) : ListWindow(context, QStringLiteral("itjsztj"))
    {
        setObjectName(QStringLiteral("itjsztj"));
        Table1.open();
        setColumns({{QStringLiteral("KOD"), QStringLiteral("Azonosító")}, {QStringLiteral("NEV"), QStringLiteral("Megnevezése")}});
    }

protected:
    void typeAhead() override {}
};
