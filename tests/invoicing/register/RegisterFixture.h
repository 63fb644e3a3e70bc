/*
 * Sets up a sales register on a fresh working database for year 2016, with an editor factory that
 * shows a bare dialog in place of the real invoice editor. When the register asks for an editor,
 * the factory queues a scripted modal action that runs the fixture's `editorAction` on the
 * register's `InvoiceSession` and then reports the dialog accepted. `fill`, `done` and `cancelled`
 * build such actions the way a user would act, `storeInvoice` writes rows straight into the
 * tables, and `storedLines`, `header` and `count` read the outcome back through SQL. A test sets
 * `editorAction` before it presses the command that opens the editor, because the factory copies
 * the action at that moment.
 */
#pragma once

#include "platform/AppContext.h"
#include "data/DatabaseFile.h"
#include "data/Format.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/register/Teladasok.h"
#include "platform/dbf/DbfTable.h"
#include "platform/report/Report.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// One line as a user types it into the editor.
struct TypedLine {
    // `item`, `name`, `quantity`, `price`, `rate` and `unit` are written to the work list's
    // CIKKSZAM, NEV, KESZLET, EGYSEGAR, AFA and MEGYSEG columns; `storeInvoice` writes them to the
    // same columns of mktet.
    QString item;
    QString name;
    double quantity;
    double price;
    double rate;
    QString unit = QStringLiteral("db");
};

// A stored line read back from the database.
struct StoredLine {
    // Filled in the column order of the SELECT in `storedLines`, so the field order here has to
    // match that query.
    QString kod, item, name, avkod, datum;
    double quantity, price, rate;
};

// A register on a fresh working directory. The editor factory makes a bare dialog; what the
// user does in it is the fixture's `editorAction`, run while the dialog is shown modally.
class RegisterFixture : public ::testing::Test {
protected:
    using EditorAction = std::function<void(InvoiceSession &)>;

    // The year in AKTEV is the prefix of every invoice number the tests expect ("2016-00001"), and
    // the system row is inserted with the same year, owner and copy count.
    void SetUp() override
    {
        databasefile::openWorkingDatabase(context.db, work.path());
        context.settings.AKTEV = QStringLiteral("2016");
        context.settings.PELDANYSZ = 2;
        context.settings.LEPORELLO = true;
        context.db.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, ADOSZAM, PELDANYSZ) VALUES "
                                       "('2016', 'Próba Kft.', '12345678-2-13', 2)"));
        installDefaultTemplates(work.path());
        // Printing goes to a PDF file inside the temporary working directory.
        context.printer.setOutputFile(work.file(QStringLiteral("nyomtatas.pdf")));
    }

    // The register as the main window makes it.
    std::unique_ptr<Teladasok> openRegister()
    {
        auto reg = std::make_unique<Teladasok>(context, factory());
        reg->openTables();
        return reg;
    }

    // Shows the window as the active one, so that shortcuts and focus changes work.
    static void activate(QWidget *window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    InvoiceEditorFactory factory()
    {
        // Each call counts one shown editor and copies `editorAction` as it is at that moment, so
        // changing the member later has no effect on an editor already queued.
        return [this](AppContext &, InvoiceSession &session, QWidget *parent) {
            auto editor = std::make_unique<QDialog>(parent);
            editor->setObjectName(QStringLiteral("szamlaimp1"));
            ++editorsShown;
            EditorAction action = editorAction;
            dialogs.modalActions.push_back([action, &session](QDialog *) {
                if (action)
                    action(session);
                // The dialog is always reported as accepted; a cancel reaches the register only
                // through the session, as `cancelled` does by setting `uzemmod` to "xxx".
                return int(QDialog::Accepted);
            });
            return editor;
        };
    }

    // The editor used as a user would: customer, payment method, lines; then "Kész" (the
    // totals pass, rows of quantity 0 removed) or "Mégsem".
    static EditorAction fill(QVector<TypedLine> lines, QString payment = QStringLiteral("Készpénz"),
                             QString customer = QStringLiteral("00012"))
    {
        // Lines overwrite the work list from its first row on, one row per line; rows after the
        // typed ones keep whatever they held, and `done` drops those whose quantity is 0. The
        // customer's name is made from its code, e.g. "Vevő 00012".
        return [=](InvoiceSession &s) {
            s.header.setValue(QStringLiteral("AVKOD"), customer);
            s.header.setValue(QStringLiteral("AVNEV1"), QStringLiteral("Vevő ") + customer);
            s.header.setValue(QStringLiteral("FIZMOD"), payment);
            DbfTable &work = s.workList;
            work.first();
            for (const TypedLine &line : lines) {
                work.edit();
                work.setValue(QStringLiteral("CIKKSZAM"), line.item);
                work.setValue(QStringLiteral("NEV"), line.name);
                work.setValue(QStringLiteral("KESZLET"), line.quantity);
                work.setValue(QStringLiteral("EGYSEGAR"), line.price);
                work.setValue(QStringLiteral("AFA"), line.rate);
                work.setValue(QStringLiteral("MEGYSEG"), line.unit);
                work.post();
                work.next();
            }
            done(s);
        };
    }

    // "Kész": totals pass (every row gets the header's number), rows of quantity 0 removed.
    static void done(InvoiceSession &s, bool totalsPass = true)
    {
        DbfTable &work = s.workList;
        QVector<invoicerules::Line> lines;
        // Every row is read, padding rows included, so rows of quantity 0 still go into the totals
        // before they are removed below.
        for (work.first(); !work.eof(); work.next()) {
            if (totalsPass) {
                work.edit();
                work.setValue(QStringLiteral("KOD"), s.header.value(QStringLiteral("KOD")));
                work.post();
            }
            lines.push_back({work.number(QStringLiteral("KESZLET")), work.number(QStringLiteral("EGYSEGAR")),
                             work.number(QStringLiteral("AFA"))});
        }
        if (totalsPass) {
            // Only with a totals pass do the header's amounts change; with `totalsPass` false the
            // header keeps whatever the action set, as the rounding test relies on.
            const invoicerules::Totals t = invoicerules::totals(lines, false);
            s.header.setValue(QStringLiteral("SZAMLFT"), t.net);
            s.header.setValue(QStringLiteral("AFA_ERTEK"), t.vat);
            s.header.setValue(QStringLiteral("MINDOSSZESEN"), t.gross);
            s.header.setValue(QStringLiteral("ALAP0"), t.alap0);
            s.header.setValue(QStringLiteral("ALAP5"), t.alap5);
            s.header.setValue(QStringLiteral("ALAP18"), t.alap18);
            s.header.setValue(QStringLiteral("ALAP27"), t.alap27);
        }
        // Removal comes after the totals, and `next` is called only for a kept row, leaving
        // `remove` to bring the following row under the cursor.
        work.first();
        while (!work.eof()) {
            if (work.number(QStringLiteral("KESZLET")) == 0)
                work.remove();
            else
                work.next();
        }
    }

    static EditorAction cancelled()
    {
        // Sets the mode to a value the tests use for a discarded edit: nothing is stored and the
        // header is not left in edit state.
        return [](InvoiceSession &s) { s.uzemmod = QStringLiteral("xxx"); };
    }

    // Stores an invoice straight into the file (as an earlier run would have).
    void storeInvoice(const QString &kod, const QVector<TypedLine> &lines, const QString &extra = {},
                      const QString &extraValues = {})
    {
        // Every stored invoice gets the same customer 00007, payment "Átutalás" and date
        // 2016-03-15. `extra` and `extraValues` are appended after LEZARVA and after its value, so
        // each must start with a comma, e.g. ", LEZARVA, POTL_FT" and ", 'L', 1".
        context.db.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVKOD, AVNEV1, AVNEV2, AVCIM, AVIRSZAM, AVVAROS, "
                                       "AVADOSZAM, FIZMOD, DATUM, POTL_FT, LEZARVA%1) VALUES (?, '00007', 'Kiss Béla', "
                                       "'Kft.', 'Fő u. 1.', '6720', 'Szeged', '12345678-2-06', 'Átutalás', "
                                       "'2016-03-15 00:00:00', 0, ''%2)")
                            .arg(extra, extraValues),
                        {kod});
        // Lines get the header's customer and the date without a time part, the form the register
        // itself stores on lines.
        for (const TypedLine &line : lines)
            context.db.exec(QStringLiteral("INSERT INTO mktet (KOD, CIKKSZAM, NEV, KESZLET, EGYSEGAR, AFA, MEGYSEG, "
                                           "AVKOD, DATUM) VALUES (?, ?, ?, ?, ?, ?, ?, '00007', '2016-03-15')"),
                            {kod, line.item, line.name, line.quantity, line.price, line.rate, line.unit});
    }

    QVector<StoredLine> storedLines(const QString &kod)
    {
        QVector<StoredLine> result;
        // Ordered by rowid, so lines come back in the order they were inserted, which is the order
        // the tests index them in.
        Statement st = context.db.prepare(QStringLiteral(
            "SELECT KOD, CIKKSZAM, NEV, AVKOD, DATUM, KESZLET, EGYSEGAR, AFA FROM mktet WHERE KOD = ? ORDER BY rowid"));
        st.bind(1, kod);
        while (st.step())
            result.push_back({st.columnText(0), st.columnText(1), st.columnText(2), st.columnText(3),
                              st.columnText(4), st.columnDouble(5), st.columnDouble(6), st.columnDouble(7)});
        return result;
    }

    QVariant header(const QString &kod, const QString &column)
    {
        // The column name is quoted and put into the SQL text, so names such as "afa27" or
        // "kod_hosszu" are matched as written; only the invoice number is bound.
        return context.db.scalar(QStringLiteral("SELECT \"%1\" FROM mszkifej WHERE KOD = ?").arg(column), {kod});
    }

    qint64 count(const QString &table)
    {
        return context.db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }

    // `today` is the display form the register keeps in STELJESITVE (e.g. "2016.04.02"),
    // `todayStored` the ISO form kept in TELJESITVE and in line dates.
    static QString today() { return formatDate(QDate::currentDate()); }
    static QString todayStored() { return QDate::currentDate().toString(Qt::ISODate); }

    // Members are initialized in declaration order, so `work` and `dialogs` must stay above
    // `context`, which is built from both.
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};
    EditorAction editorAction;
    // Counts how many times the factory was called, i.e. how many editors a command opened.
    int editorsShown = 0;
};
