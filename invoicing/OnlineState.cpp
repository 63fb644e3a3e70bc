/*
 * Keeps the state of each invoice's submission to the NAV online invoice system in two tables:
 * nav_bekuldes holds one current row per system, header table and invoice number, and
 * nav_bekuldes_naplo gets every step appended. Status codes, display texts and words come from one
 * table read both ways. Every write goes through store, which makes the row when missing, updates
 * it and logs the step in one transaction. Readers fall back to NotSent for no row or an unknown
 * code; notDone lists invoices of both header tables since a date that are not Done in a system.
 */
#include "invoicing/OnlineState.h"

#include "data/Database.h"
#include "data/SqlTable.h"

#include <array>
#include <utility>

namespace onlinestate {

namespace {

// code is what the database stores; text and word are UTF-8 display strings, word being empty for
// NotSent.
struct StatusName {
    Status status;
    const char *code;
    const char *text;
    const char *word;
};

constexpr std::array<StatusName, 7> kStatuses{{
    {Status::NotSent, "NOT_SENT", "nincs beküldve", ""},
    {Status::Sending, "SENDING", "válaszra vár", "válaszra vár"},
    {Status::Received, "RECEIVED", "befogadva", "befogadva"},
    {Status::Processing, "PROCESSING", "feldolgozás alatt", "feldolgozás"},
    {Status::Saved, "SAVED", "elmentve", "elmentve"},
    {Status::Done, "DONE", "kész", "kész"},
    {Status::Aborted, "ABORTED", "elutasítva", "elutasítva"},
}};

// A status missing from the table maps to the first entry, NotSent.
const StatusName &nameOf(Status status)
{
    for (const StatusName &name : kStatuses)
        if (name.status == status)
            return name;
    return kStatuses.front();
}

QString now()
{
    // UTC with milliseconds, the same form stamp writes and readTime parses.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QDateTime readTime(const Statement &row, int column)
{
    // NULL gives an invalid QDateTime, and so does text not in ISO form.
    return row.isNull(column) ? QDateTime() : QDateTime::fromString(row.columnText(column), Qt::ISODateWithMs);
}

QString stamp(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

void logStep(Database &db, System system, const InvoiceId &invoice, const QString &at, Status status,
             const QString &message)
{
    // Every step is appended and never updated, so the log keeps the history the current row
    // overwrites.
    db.exec(QStringLiteral("INSERT INTO nav_bekuldes_naplo (rendszer, fejtabla, szamlaszam, ido, allapot, uzenet) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {systemCode(system), invoice.headerTable, invoice.number, at, statusCode(status), message});
}

// Only the two invoice header tables are ever read by name.
QString headerTableName(const InvoiceId &invoice)
{
    // A table name cannot be bound as a parameter, so it is checked against the two known names
    // before being spliced into SQL.
    if (invoice.headerTable != QLatin1String("mszkifej") && invoice.headerTable != QLatin1String("mszkifej_deviza"))
        throw UserError(QStringLiteral("Ismeretlen számlatábla: %1").arg(invoice.headerTable));
    return quoteIdentifier(invoice.headerTable);
}

// Writes the status, message and the named further columns of the invoice's row (made when
// missing) and logs the step, in one transaction.
void store(Database &db, System system, const InvoiceId &invoice, Status status, const QString &message,
           const QList<std::pair<QString, QVariant>> &more)
{
    Transaction transaction(db);
    // One timestamp serves both valtozott and the log entry, so the row and its latest step agree.
    const QString at = now();
    // Ensures a row exists for the UPDATE below, which then sets the status again together with
    // the other columns.
    db.exec(QStringLiteral("INSERT OR IGNORE INTO nav_bekuldes (rendszer, fejtabla, szamlaszam, allapot) "
                           "VALUES (?, ?, ?, ?)"),
            {systemCode(system), invoice.headerTable, invoice.number, statusCode(status)});
    QString assignments = QStringLiteral("allapot = ?, uzenet = ?, valtozott = ?");
    QVariantList values{statusCode(status), message, at};
    // Values follow the placeholders: status, message, time, the extra values in order, then the
    // three keys; recordSending thus binds nine values.
    for (const auto &[column, value] : more) {
        assignments += QStringLiteral(", %1 = ?").arg(column);   // column names of this file only
        values << value;
    }
    values << systemCode(system) << invoice.headerTable << invoice.number;
    db.exec(QStringLiteral("UPDATE nav_bekuldes SET %1 WHERE rendszer = ? AND fejtabla = ? AND szamlaszam = ?")
                .arg(assignments),
            values);
    logStep(db, system, invoice, at, status, message);
    // Commit is reached only after the insert, the update and the log entry have all run.
    transaction.commit();
}

} // namespace

QString statusCode(Status status)
{
    return QLatin1String(nameOf(status).code);
}

Status statusFromCode(const QString &code)
{
    // Exact, case-sensitive match; an empty or unknown code reads as NotSent.
    for (const StatusName &name : kStatuses)
        if (code == QLatin1String(name.code))
            return name.status;
    return Status::NotSent;
}

QString statusText(Status status)
{
    return QString::fromUtf8(nameOf(status).text);
}

QString statusWord(Status status)
{
    return QString::fromUtf8(nameOf(status).word);
}

QString systemCode(System system)
{
    // Any value other than Production counts as the test system.
    return system == System::Production ? QStringLiteral("ELES") : QStringLiteral("TESZT");
}

QString systemName(System system)
{
    return system == System::Production ? QStringLiteral("éles") : QStringLiteral("teszt");
}

System activeSystem(Database &db)
{
    // Only the first settings row by id counts; a zero or NULL value selects the test system.
    const QVariant production = db.scalar(QStringLiteral("SELECT eles FROM nav_beallitas ORDER BY id LIMIT 1"));
    return production.toLongLong() != 0 ? System::Production : System::Test;
}

std::optional<Record> find(Database &db, System system, const InvoiceId &invoice)
{
    Statement row = db.prepare(QStringLiteral(
        "SELECT allapot, keres_azon, tranzakcio, uzenet, bekuldve, valtozott FROM nav_bekuldes "
        "WHERE rendszer = ? AND fejtabla = ? AND szamlaszam = ?"));
    row.bindAll({systemCode(system), invoice.headerTable, invoice.number});
    if (!row.step())
        return std::nullopt;
    Record record;
    record.invoice = invoice;
    record.status = statusFromCode(row.columnText(0));
    record.requestId = row.columnText(1);
    record.transactionId = row.columnText(2);
    record.message = row.columnText(3);
    record.sentAt = readTime(row, 4);
    record.changedAt = readTime(row, 5);
    return record;
}

Record recordOf(Database &db, System system, const InvoiceId &invoice)
{
    // A Record carrying only the invoice, for an invoice never recorded in this system.
    if (std::optional<Record> stored = find(db, system, invoice))
        return *stored;
    Record record;
    record.invoice = invoice;
    return record;
}

Status statusOf(Database &db, System system, const InvoiceId &invoice)
{
    const std::optional<Record> record = find(db, system, invoice);
    return record ? record->status : Status::NotSent;
}

Status statusOf(Database &db, const InvoiceId &invoice)
{
    return statusOf(db, activeSystem(db), invoice);
}

bool sentOrWaiting(Database &db, const InvoiceId &invoice)
{
    // Rows of both systems count, since rendszer is not filtered, so a test submission marks the
    // invoice too; DONE counts as sent.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM nav_bekuldes WHERE fejtabla = ? AND szamlaszam = ? "
                                    "AND allapot NOT IN ('NOT_SENT', 'ABORTED')"),
                     {invoice.headerTable, invoice.number})
               .toLongLong()
           > 0;
}

QString draftReason(Database &db, const InvoiceId &invoice)
{
    Statement row = db.prepare(
        QStringLiteral("SELECT POTL_FT, LEZARVA FROM %1 WHERE KOD = ? ORDER BY rowid LIMIT 1").arg(headerTableName(invoice)));
    row.bindAll({invoice.number});
    if (!row.step())
        return QStringLiteral("A(z) %1 számú számla nem található.").arg(invoice.number);
    // Final when POTL_FT is positive or LEZARVA is "L"; an empty result means the invoice may be
    // sent, otherwise the text says why not, including for a missing header.
    const bool printed = !row.isNull(0) && row.columnDouble(0) > 0;
    const bool closed = row.columnText(1).trimmed() == QLatin1String("L");
    if (printed || closed)
        return {};
    return QStringLiteral("A(z) %1 számú számla még nem végleges (nincs kinyomtatva, nincs lezárva), ezért nem "
                          "küldhető be a NAV-nak: a NAV-hoz csak a kiállított számla kerülhet. Nyomtassa ki a "
                          "számlát („Számláz”), utána beküldhető.")
        .arg(invoice.number);
}

QDate issuedOn(Database &db, const InvoiceId &invoice)
{
    const QString issued =
        db.scalar(QStringLiteral("SELECT DATUM FROM %1 WHERE KOD = ? ORDER BY rowid LIMIT 1").arg(headerTableName(invoice)),
                  {invoice.number})
            .toString();
    // Only the first ten characters are parsed; a DATUM in another form gives an invalid QDate.
    return QDate::fromString(issued.left(10), QStringLiteral("yyyy-MM-dd"));
}

void recordSending(Database &db, System system, const InvoiceId &invoice, const QString &requestId,
                   const QDateTime &sentAt)
{
    // Clearing tranzakcio keeps a transaction id from an earlier request from staying next to the
    // new request id.
    store(db, system, invoice, Status::Sending, {},
          {{QStringLiteral("keres_azon"), requestId},
           {QStringLiteral("tranzakcio"), QString()},
           {QStringLiteral("bekuldve"), stamp(sentAt)}});
}

void recordTransaction(Database &db, System system, const InvoiceId &invoice, const QString &transactionId)
{
    store(db, system, invoice, Status::Received, {}, {{QStringLiteral("tranzakcio"), transactionId}});
}

void recordStatus(Database &db, System system, const InvoiceId &invoice, Status status, const QString &message)
{
    store(db, system, invoice, status, message, {});
}

void recordNotSent(Database &db, System system, const InvoiceId &invoice, const QString &reason)
{
    // The transaction id is cleared here as well, while keres_azon and bekuldve keep their last
    // values.
    store(db, system, invoice, Status::NotSent, reason, {{QStringLiteral("tranzakcio"), QString()}});
}

void recordDoneElsewhere(Database &db, System system, const InvoiceId &invoice, const QString &transactionId,
                         const QString &message)
{
    store(db, system, invoice, Status::Done, message, {{QStringLiteral("tranzakcio"), transactionId}});
}

QVector<Pending> notDone(Database &db, System system, const QDate &from)
{
    QVector<Pending> pending;
    // DATUM is compared as text with this yyyy-MM-dd string, which orders correctly only when
    // stored dates begin in that form.
    const QString since = from.toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString &table : {QStringLiteral("mszkifej"), QStringLiteral("mszkifej_deviza")}) {
        // The table name is one of the two above, never the user's text.
        Statement rows = db.prepare(QStringLiteral(
            "SELECT h.KOD, h.DATUM, h.AVNEV1 FROM \"%1\" h "
            "LEFT JOIN nav_bekuldes s ON s.rendszer = ? AND s.fejtabla = ? AND s.szamlaszam = h.KOD "
            "WHERE h.DATUM >= ? AND h.KOD IS NOT NULL AND h.KOD <> '' "
            "AND (s.allapot IS NULL OR s.allapot <> 'DONE') ORDER BY h.DATUM, h.KOD").arg(table));
        // The LEFT JOIN keeps invoices without a state row, whose allapot is NULL; only a DONE row
        // of this system excludes one.
        rows.bindAll({systemCode(system), table, since});
        while (rows.step()) {
            Pending entry;
            entry.invoice = {table, rows.columnText(0)};
            entry.issued = QDate::fromString(rows.columnText(1).left(10), QStringLiteral("yyyy-MM-dd"));
            entry.customer = rows.columnText(2);
            // Each entry costs two more queries, for its full record and its draft reason.
            entry.state = recordOf(db, system, entry.invoice);
            entry.draft = draftReason(db, entry.invoice);
            pending.push_back(entry);
        }
    }
    // The stable sort merges the two tables by issue date and, on the same date, keeps domestic
    // entries first and each table's query order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending &a, const Pending &b) { return a.issued < b.issued; });
    return pending;
}

QVector<StepEntry> steps(Database &db, System system, const InvoiceId &invoice)
{
    Statement rows = db.prepare(QStringLiteral(
        "SELECT ido, allapot, uzenet FROM nav_bekuldes_naplo WHERE rendszer = ? AND fejtabla = ? AND szamlaszam = ? "
        "ORDER BY id"));
    // Steps come back in insertion order by id.
    rows.bindAll({systemCode(system), invoice.headerTable, invoice.number});
    QVector<StepEntry> entries;
    while (rows.step())
        entries.push_back({readTime(rows, 0), statusFromCode(rows.columnText(1)), rows.columnText(2)});
    return entries;
}

} // namespace onlinestate
