#include "invoicing/register/WorkList.h"

#include "data/ControlsOff.h"
#include "data/Database.h"
#include "data/Dataset.h"
#include "data/Format.h"
#include "data/SqlTable.h"
#include "invoicing/InvoiceRules.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/WorkFiles.h"

#include <QScopeGuard>
#include <QHash>

namespace worklist {

namespace {

// Declared kinds of the line table's columns, so that values are stored in their usual form.
QHash<QString, FieldDef> columnDefs(Database &db, const QString &table)
{
    QHash<QString, FieldDef> defs;
    Statement stmt = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (stmt.step()) {
        const QString name = stmt.columnText(1);
        defs.insert(name.toLower(), storage::fieldFromDeclaredType(name, stmt.columnText(2)));
    }
    return defs;
}

// A header value that may be missing from the header table (a foreign-currency header has no
// column of a domestic name and the other way round).
QVariant headerValue(const Dataset &header, const QString &field)
{
    // A missing field yields a null QVariant, which tetelki stores as NULL.
    return header.fieldIndex(field) >= 0 ? header.value(field) : QVariant();
}

} // namespace

bool open(DbfTable &work, const QString &workDir)
{
    return workfiles::openMktetwork(work, workDir);
}

void tetelbeolv(const Dataset &header, const Dataset &lines, DbfTable &work, bool avkodFromHeader)
{
    // The work list may be closed here, because tetelki closes it at its end.
    if (!work.isOpen())
        work.open();
    work.emptyTable();
    ControlsOff controlsOff(work);
    // If anything throws, cancel drops a half-appended row. The guard is dismissed only after
    // every row has been posted.
    auto undoOnError = qScopeGuard([&] { work.cancel(); });
    const QString invoice = header.value(QStringLiteral("KOD")).toString();
    const QVariant date = header.date(QStringLiteral("DATUM"));
    static const QStringList copied = {QStringLiteral("KOD"),      QStringLiteral("NEV"),
                                       QStringLiteral("ITJ"),      QStringLiteral("AVKOD"),
                                       QStringLiteral("SORSZAM"),  QStringLiteral("CIKKSZAM"),
                                       QStringLiteral("EGYSEGAR"), QStringLiteral("MEGYSEG"),
                                       QStringLiteral("KESZLET")};
    QVector<int> lineFields;
    // The indexes are kept in the same order as `copied`, so copied.at(i) always pairs with
    // lineFields.at(i).
    for (const QString &name : copied)
        lineFields << lines.requireField(name);
    const int lineKod = lines.requireField(QStringLiteral("KOD"));
    const int lineAfa = lines.requireField(QStringLiteral("AFA"));
    // The VAT case the line was issued with, where the file and the work list keep one.
    const int lineCase = lines.fieldIndex(kLineCaseColumn);
    // The VAT case is copied only when both sides have it; fieldIndex gives a negative value for a
    // missing field.
    const bool copiesCase = lineCase >= 0 && work.fieldIndex(kWorkCaseField) >= 0;
    // The line table's rows in their order, without moving its cursor (its grid stays put).
    for (int row = 0; row < lines.rowCount(); ++row) {
        // The dataset may hold lines of other invoices as well; only the rows whose KOD equals the
        // header's are copied.
        if (lines.valueAt(row, lineKod).toString() != invoice)
            continue;
        work.append();
        for (int i = 0; i < copied.size(); ++i)
            work.setValue(copied.at(i), lines.valueAt(row, lineFields.at(i)));
        // This overwrites the AVKOD just copied from the line.
        if (avkodFromHeader)
            work.setValue(QStringLiteral("AVKOD"), header.value(QStringLiteral("AVKOD")));
        const QVariant rate = lines.valueAt(row, lineAfa);
        // A null rate stays null rather than becoming 0.
        work.setValue(QStringLiteral("AFA"),
                      rate.isNull() ? QVariant() : QVariant(invoicerules::roundHalfEven(rate.toDouble())));
        work.setValue(QStringLiteral("DATUM"), date);
        if (copiesCase)
            work.setValue(kWorkCaseField, lines.valueAt(row, lineCase));
        work.post();
    }
    // An invoice with 3 lines gets 77 padding rows. An invoice that already has 80 or more lines
    // gets none.
    while (work.rowCount() < kRows) {
        work.append();
        work.setValue(QStringLiteral("KOD"), invoice);
        work.post();
    }
    work.first();
    undoOnError.dismiss();
}

void negateQuantities(DbfTable &work)
{
    ControlsOff controlsOff(work);
    auto undoOnError = qScopeGuard([&] { work.cancel(); });
    for (work.first(); !work.eof(); work.next()) {
        work.edit();
        // Subtracting from 0.0 turns 5 into -5 and keeps a zero quantity as +0.0, where plain
        // negation would give -0.0.
        work.setValue(QStringLiteral("KESZLET"), 0.0 - work.number(QStringLiteral("KESZLET")));
        work.post();
    }
    work.first();
    undoOnError.dismiss();
}

int tetelki(Database &db, const InvoiceKind &kind, const Dataset &header, DbfTable &work)
{
    const QString invoice = header.value(QStringLiteral("KOD")).toString();
    const QString table = quoteIdentifier(kind.lineTable);
    // Nothing is committed here, so the caller's transaction brings the deleted lines back if a
    // later insert fails.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE KOD = ?").arg(table), {invoice});

    const QHash<QString, FieldDef> defs = columnDefs(db, kind.lineTable);
    QStringList columns = {QStringLiteral("KOD"),      QStringLiteral("NEV"),     QStringLiteral("ITJ"),
                           QStringLiteral("AFA"),      QStringLiteral("CIKKSZAM"), QStringLiteral("EGYSEGAR"),
                           QStringLiteral("MEGYSEG"),  QStringLiteral("KESZLET"), QStringLiteral("AVKOD"),
                           QStringLiteral("DATUM")};
    if (kind.lineRateTextStored)
        columns << QStringLiteral("cafa");
    // This is the same two-sided check as in tetelbeolv, made here against the database column
    // instead of the dataset.
    const bool storesCase = defs.contains(kLineCaseColumn) && work.fieldIndex(kWorkCaseField) >= 0;
    if (storesCase)
        columns << kLineCaseColumn;
    // The order of `columns` must match the order of `values` below: KOD, the seven work fields,
    // AVKOD, DATUM, then cafa and the VAT case when present.
    QStringList quoted, marks;
    for (const QString &column : std::as_const(columns)) {
        quoted << quoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));

    const QDate date = header.date(QStringLiteral("DATUM"));
    const QVariant avkod = headerValue(header, QStringLiteral("AVKOD"));
    int stored = 0;
    {
        ControlsOff controlsOff(work);
        for (work.first(); !work.eof(); work.next()) {
            QVariantList values;
            // The lines belong to the header being saved. A row still carrying another
            // invoice's number (a storno whose editor was closed without a totals pass)
            // must not be stored under that other invoice.
            values << invoice;
            for (const char *name : {"NEV", "ITJ", "AFA", "CIKKSZAM", "EGYSEGAR", "MEGYSEG", "KESZLET"})
                values << work.value(QLatin1String(name));
            values << avkod;
            // When stored as text, an invalid date becomes NULL instead of an empty formatted
            // string.
            if (kind.lineDateAsText)
                values << (date.isValid() ? QVariant(formatDate(date)) : QVariant());
            else
                values << QVariant(date);
            if (kind.lineRateTextStored) {
                const QVariant rate = work.value(QStringLiteral("AFA"));
                values << (rate.isNull() ? QString() : invoicerules::rateText(rate.toDouble()));
            }
            if (storesCase) {
                // Only a line without VAT has a case; one left on a line typed over to a rate is dropped.
                const QString vatCase = work.value(kWorkCaseField).toString().trimmed();
                const bool noVat = work.value(QStringLiteral("AFA")).toDouble() == 0.0;
                // A line with AFA 27 and a case stores NULL, and so does a line with AFA 0 and a
                // blank case.
                values << (vatCase.isEmpty() || !noVat ? QVariant() : QVariant(vatCase));
            }
            // Only columns found in the declared kinds are coerced; any other value is bound
            // exactly as collected.
            for (int i = 0; i < columns.size(); ++i) {
                const auto def = defs.constFind(columns.at(i).toLower());
                if (def != defs.constEnd())
                    values[i] = storage::toStored(*def, storage::coerce(*def, values.at(i)));
            }
            // The statement is reset before it is rebound, so the one prepared INSERT runs once
            // per row.
            insert.reset();
            insert.bindAll(values);
            insert.step();
            // Every work-list row is inserted and counted, padding rows included.
            ++stored;
        }
    }
    // Closing here is why tetelbeolv opens the work list again on its next call.
    work.close();
    return stored;
}

} // namespace worklist
