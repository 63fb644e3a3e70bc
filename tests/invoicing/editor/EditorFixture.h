/*
 * Shared fixture for invoice-editor tests. The constructor builds a working database with four
 * customers, four items and two TEAOR codes and registers three PickerList windows in the
 * AppContext. open() then creates a header in insert state and an 80-row work list and shows the
 * editor that factory makes for kind. Modal picker lists are answered by ScriptedDialogs, with
 * pickNext queuing the answer. A test sets kind, factory, currency, rate and avkod before open(),
 * then drives the editor with typeIntoCell and reads results through the header and line
 * accessors.
 */
#pragma once

#include "platform/AppContext.h"
#include "data/DatabaseFile.h"
#include "data/SqlTable.h"
#include "invoicing/editor/Tszamlaimp1.h"
#include "invoicing/editor/Tszamlaimp1_deviza.h"
#include "masters/ListWindow.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/WorkFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A picker list on one table, as the item, customer and TEAOR lists behave towards the
// editor: preset search text positions the list, Enter chooses, "xxx" cancels; it tells
// whether its picker buttons are shown.
class PickerList : public ListWindow {
public:
    PickerList(AppContext &context, const QString &table, const QString &objectName) : ListWindow(context, table)
    {
        setObjectName(objectName);
        setColumns({{QStringLiteral("KOD"), QStringLiteral("Kód")}});
        Table1.open();
    }

    // Set by showPickerButtons, so a test can check whether the editor asked the list for its
    // picker buttons.
    bool pickerButtonsShown = false;

protected:
    void showPickerButtons(bool shown) override { pickerButtonsShown = shown; }
    void typeAhead() override {}
    // Only a non-empty preset text moves the list; an empty one leaves the cursor where it was.
    void activated() override
    {
        if (!betuk->text().isEmpty())
            Table1.locate(QStringLiteral("KOD"), betuk->text());
    }
};

// One line for open(), written into the work list's CIKKSZAM, NEV, KESZLET, EGYSEGAR and AFA
// fields.
struct LineSpec {
    const char *item;
    const char *name;
    double quantity;
    double price;
    double rate;
};

struct EditorFixture {
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};
    // The context holds raw pointers to these lists. They are declared before window, so they are
    // destroyed after the editor.
    std::unique_ptr<PickerList> customers, items, teaor;
    std::unique_ptr<SqlTable> header;
    DbfTable workList;
    // open() overwrites this with its mode before it builds the session.
    QString uzemmod = QStringLiteral("INS");
    QString avkod;   // the header's customer code when the editor opens
    std::unique_ptr<InvoiceSession> session;
    std::unique_ptr<QDialog> window;
    InvoiceEditor *editor = nullptr;
    // The kind of invoice and its editor; the foreign-currency header also gets its
    // currency, rate and bank account.
    const InvoiceKind *kind = &InvoiceKind::domestic();
    InvoiceEditorFactory factory = makeDomesticInvoiceEditor;
    QString currency = QStringLiteral("EUR");
    // Written into ARFOLYAM only for the foreign-currency kind.
    QVariant rate = 1;

    EditorFixture()
    {
        databasefile::openWorkingDatabase(context.db, work.path());
        context.settings.TULAJDONOS = QStringLiteral("Próba Kereskedelmi Kft.");
        context.settings.CIM = QStringLiteral("Fő utca 1.");
        context.settings.IRSZAM = QStringLiteral("1011");
        context.settings.ADOSZAM = QStringLiteral("12345678-2-41");
        // Customer 00002 pays by transfer in 8 days, 00003 has neither a method nor transfer days,
        // and 00004 has no address at all.
        QSqlRows customerRows = {
            // KOD, NEV1, CIM, IRSZAM, VAROS, FIZMOD, ATUT_HAT, r_cimnev, r_hazszam
            {"00001", "Első Vevő Bt.", "Kossuth tér 3.", "6000", "Kecskemét", "Készpénz", 0, "Kossuth", "3"},
            {"00002", "Második Kft.", "Váci út 12.", "1132", "Budapest", "Átutalás", 8, "Váci", "12"},
            {"00003", "Harmadik Zrt.", "Petőfi utca 5.", "7621", "Pécs", "", QVariant(), "Petőfi", "5"},
            {"00004", "Hiányos Cím Kft.", "", "", "", "Átutalás", QVariant(), "", ""},
        };
        for (const QVariantList &row : customerRows)
            context.db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, CIM, IRSZAM, VAROS, FIZMOD, ATUT_HAT, "
                                           "r_cimnev, r_hazszam) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            row);
        // AFA is stored as text, and the rows include a rate with a leading space (" 5") and a
        // non-numeric one ("AM").
        QSqlRows itemRows = {
            // KOD, NEV, AFA, ELADAR, ITJSZTJ, MEGYSEG, VONALKOD
            {"00010", "Csavar", "27", 1000.0, "2594", "db", "5991234567"},
            {"00011", "Kenyér", "5", 400.0, "1071", "db", "010"},
            {"00012", "Könyv", " 5", 2500.0, "5811", "db", "ABC"},
            {"00013", "Hibás kulcs", "AM", 10.0, "", "db", "abc"},
        };
        for (const QVariantList &row : itemRows)
            context.db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR, ITJSZTJ, MEGYSEG, VONALKOD) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            row);
        // 2594 matches item 00010's ITJSZTJ; 4711 belongs to no item.
        context.db.exec(QStringLiteral("INSERT INTO itjsztj (KOD, NEV) VALUES ('2594', 'Csavar'), "
                                       "('4711', 'Kiskereskedelem')"));
        // The object names match the context slots each list is stored in below.
        customers = std::make_unique<PickerList>(context, QStringLiteral("ugyfelek"), QStringLiteral("fugyfelek"));
        items = std::make_unique<PickerList>(context, QStringLiteral("cikktorzs"), QStringLiteral("fforaktar"));
        teaor = std::make_unique<PickerList>(context, QStringLiteral("itjsztj"), QStringLiteral("itjsztj"));
        context.fugyfelek = customers.get();
        context.fforaktar = items.get();
        context.itjsztj = teaor.get();
    }

    ~EditorFixture()
    {
        // The editor is closed before the header it works on. If the header is still editing, its
        // unposted row is cancelled.
        window.reset();
        if (header && header->isEditing())
            header->cancel();
    }

    // A header in insert state and a work list with the lines and padding rows up to 80,
    // as the register hands them over; then the editor is shown.
    void open(const QString &mode, const QString &fizmod, const QVector<LineSpec> &lines = {},
              const QString &lineNumber = QStringLiteral("2016-00007"))
    {
        uzemmod = mode;
        header = std::make_unique<SqlTable>(context.db, kind->headerTable);
        header->open();
        header->append();
        // Compared by address with the object InvoiceKind::foreignCurrency() returns.
        if (kind == &InvoiceKind::foreignCurrency()) {
            header->setValue(QStringLiteral("DEVIZAKOD"), currency);
            header->setValue(QStringLiteral("ARFOLYAM"), rate);
            header->setValue(QStringLiteral("BANK"), QStringLiteral("HU12 1111 2222 3333 4444 5555 6666"));
            header->setValue(QStringLiteral("NYELV"), QStringLiteral("Angol"));
        }
        // The lines' KOD defaults to this same number. Passing another lineNumber gives lines that
        // do not belong to the header.
        header->setValue(QStringLiteral("KOD"), QStringLiteral("2016-00007"));
        header->setValue(QStringLiteral("EGYEDIVEVO"), 1);
        header->setValue(QStringLiteral("FIZMOD"), fizmod);
        // With avkod empty, the header opens without a customer.
        if (!avkod.isEmpty())
            header->setValue(QStringLiteral("AVKOD"), avkod);
        // DATUM, TELJ_DAT and FIZ_HAT all start on 2016-04-29.
        for (const char *field : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
            header->setValue(QString::fromLatin1(field), QDate(2016, 4, 29));

        workfiles::prepareMktetwork(workList, work.path());
        workList.open();
        // Clears rows left in the work file by an earlier open() of the same fixture.
        workList.emptyTable();
        for (const LineSpec &line : lines) {
            workList.append();
            workList.setValue(QStringLiteral("KOD"), lineNumber);
            workList.setValue(QStringLiteral("CIKKSZAM"), QString::fromUtf8(line.item));
            workList.setValue(QStringLiteral("NEV"), QString::fromUtf8(line.name));
            workList.setValue(QStringLiteral("KESZLET"), line.quantity);
            workList.setValue(QStringLiteral("EGYSEGAR"), line.price);
            workList.setValue(QStringLiteral("AFA"), line.rate);
            workList.post();
        }
        // Padding rows carry only KOD: two lines get 78 empty rows. With 80 or more lines, no
        // padding is added.
        while (workList.rowCount() < 80) {
            workList.append();
            workList.setValue(QStringLiteral("KOD"), lineNumber);
            workList.post();
        }
        // The cursor is put on the first row before the editor receives the work list.
        workList.first();
        session = std::make_unique<InvoiceSession>(InvoiceSession{*kind, *header, workList, uzemmod});
        window = factory(context, *session, nullptr);
        // Relies on each factory returning an InvoiceEditor.
        editor = static_cast<InvoiceEditor *>(window.get());
        editor->show();
        // The editor is made active and pending events are processed, so key events sent later
        // reach it.
        QApplication::setActiveWindow(editor);
        QApplication::processEvents();
    }

    // Chooses a record of a picker list in its next modal showing; "xxx" cancels.
    void pickNext(const QString &code)
    {
        // The returned int is taken as the dialog's result. A failed locate is reported, but
        // choose still runs on whatever row is current.
        dialogs.modalActions.push_back([code](QDialog *window) {
            auto *list = static_cast<ListWindow *>(window);
            if (code == QLatin1String("xxx")) {
                list->cancelPick();
                return int(QDialog::Rejected);
            }
            EXPECT_TRUE(list->Table1.locate(QStringLiteral("KOD"), code)) << code.toStdString();
            list->choose();
            return int(QDialog::Accepted);
        });
    }

    QString headerText(const char *field) const { return header->text(QString::fromLatin1(field)); }
    double headerNumber(const char *field) const { return header->number(QString::fromLatin1(field)); }
    QDate headerDate(const char *field) const { return header->date(QString::fromLatin1(field)); }
    QVariant line(int row, const char *field) const
    {
        // The field is looked up by name and read at the given row of the work list, padding rows
        // included.
        return workList.valueAt(row, workList.fieldIndex(QString::fromLatin1(field)));
    }

    // Types text as key presses, accented letters included.
    static void typeText(QWidget *widget, const QString &text)
    {
        for (const QChar ch : text) {
            // ASCII characters go through keyClick; any other character is sent as a Key_unknown
            // event carrying the text, so "ő" arrives as typed text.
            if (ch.unicode() < 128)
                QTest::keyClick(widget, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Types into the current grid cell through its cell editor and presses Enter.
    void typeIntoCell(int column, const QString &text)
    {
        QApplication::setActiveWindow(editor); // back from a modal list
        editor->DBGrid1->setFocus();
        editor->setSelectedColumn(column);
        // The first character, typed into the grid, opens the cell editor, which takes focus; the
        // rest is typed into that editor. If no editor opened, the ASSERT returns from this
        // function.
        QTest::keyClicks(editor->DBGrid1, text.left(1));
        QWidget *cell = QApplication::focusWidget();
        ASSERT_TRUE(cell && cell != editor->DBGrid1) << "no cell editor opened";
        QTest::keyClicks(cell, text.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents();
    }

private:
    using QSqlRows = QList<QVariantList>;
};
