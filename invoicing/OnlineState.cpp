#include "invoicing/OnlineState.h"

#include "data/Database.h"

#include <array>
#include <utility>

namespace onlinestate {

namespace {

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

const StatusName &nameOf(Status status)
{
    for (const StatusName &name : kStatuses)
        if (name.status == status)
            return name;
    return kStatuses.front();
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QDateTime readTime(const Statement &row, int column)
{
    return row.isNull(column) ? QDateTime() : QDateTime::fromString(row.columnText(column), Qt::ISODateWithMs);
}

void logStep(Database &db, const InvoiceId &invoice, const QString &at, Status status, const QString &message)
{
    db.exec(QStringLiteral("INSERT INTO nav_bekuldes_naplo (fejtabla, szamlaszam, ido, allapot, uzenet) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {invoice.headerTable, invoice.number, at, statusCode(status), message});
}

// Writes the status, message and the named further columns of the invoice's row (made when
// missing) and logs the step, in one transaction. A send also stamps its time into the row.
enum class Stamp { Step, Send };
void store(Database &db, const InvoiceId &invoice, Status status, const QString &message,
           const QList<std::pair<QString, QVariant>> &more, Stamp stamp = Stamp::Step)
{
    Transaction transaction(db);
    const QString at = now();
    db.exec(QStringLiteral("INSERT OR IGNORE INTO nav_bekuldes (fejtabla, szamlaszam, allapot) VALUES (?, ?, ?)"),
            {invoice.headerTable, invoice.number, statusCode(status)});
    QString assignments = QStringLiteral("allapot = ?, uzenet = ?, valtozott = ?");
    QVariantList values{statusCode(status), message, at};
    if (stamp == Stamp::Send) {
        assignments += QStringLiteral(", bekuldve = ?");
        values << at;
    }
    for (const auto &[column, value] : more) {
        assignments += QStringLiteral(", %1 = ?").arg(column);   // column names of this file only
        values << value;
    }
    values << invoice.headerTable << invoice.number;
    db.exec(QStringLiteral("UPDATE nav_bekuldes SET %1 WHERE fejtabla = ? AND szamlaszam = ?").arg(assignments), values);
    logStep(db, invoice, at, status, message);
    transaction.commit();
}

} // namespace

QString statusCode(Status status)
{
    return QLatin1String(nameOf(status).code);
}

Status statusFromCode(const QString &code)
{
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

std::optional<Record> find(Database &db, const InvoiceId &invoice)
{
    Statement row = db.prepare(QStringLiteral(
        "SELECT allapot, keres_azon, tranzakcio, uzenet, bekuldve, valtozott FROM nav_bekuldes "
        "WHERE fejtabla = ? AND szamlaszam = ?"));
    row.bindAll({invoice.headerTable, invoice.number});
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

Record recordOf(Database &db, const InvoiceId &invoice)
{
    if (std::optional<Record> stored = find(db, invoice))
        return *stored;
    Record record;
    record.invoice = invoice;
    return record;
}

Status statusOf(Database &db, const InvoiceId &invoice)
{
    const std::optional<Record> record = find(db, invoice);
    return record ? record->status : Status::NotSent;
}

void recordSending(Database &db, const InvoiceId &invoice, const QString &requestId)
{
    store(db, invoice, Status::Sending, {},
          {{QStringLiteral("keres_azon"), requestId}, {QStringLiteral("tranzakcio"), QString()}}, Stamp::Send);
}

void recordTransaction(Database &db, const InvoiceId &invoice, const QString &transactionId)
{
    store(db, invoice, Status::Received, {}, {{QStringLiteral("tranzakcio"), transactionId}});
}

void recordStatus(Database &db, const InvoiceId &invoice, Status status, const QString &message)
{
    store(db, invoice, status, message, {});
}

void recordNotSent(Database &db, const InvoiceId &invoice, const QString &reason)
{
    store(db, invoice, Status::NotSent, reason,
          {{QStringLiteral("keres_azon"), QString()}, {QStringLiteral("tranzakcio"), QString()}});
}

QVector<Pending> notDone(Database &db, const QDate &from)
{
    QVector<Pending> pending;
    const QString since = from.toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString &table : {QStringLiteral("mszkifej"), QStringLiteral("mszkifej_deviza")}) {
        // The table name is one of the two above, never the user's text.
        Statement rows = db.prepare(QStringLiteral(
            "SELECT h.KOD, h.DATUM, h.AVNEV1 FROM \"%1\" h "
            "LEFT JOIN nav_bekuldes s ON s.fejtabla = ? AND s.szamlaszam = h.KOD "
            "WHERE h.DATUM >= ? AND h.KOD IS NOT NULL AND h.KOD <> '' "
            "AND (s.allapot IS NULL OR s.allapot <> 'DONE') ORDER BY h.DATUM, h.KOD").arg(table));
        rows.bindAll({table, since});
        while (rows.step()) {
            Pending entry;
            entry.invoice = {table, rows.columnText(0)};
            entry.issued = QDate::fromString(rows.columnText(1).left(10), QStringLiteral("yyyy-MM-dd"));
            entry.customer = rows.columnText(2);
            entry.state = recordOf(db, entry.invoice);
            pending.push_back(entry);
        }
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending &a, const Pending &b) { return a.issued < b.issued; });
    return pending;
}

QVector<StepEntry> steps(Database &db, const InvoiceId &invoice)
{
    Statement rows = db.prepare(QStringLiteral(
        "SELECT ido, allapot, uzenet FROM nav_bekuldes_naplo WHERE fejtabla = ? AND szamlaszam = ? ORDER BY id"));
    rows.bindAll({invoice.headerTable, invoice.number});
    QVector<StepEntry> entries;
    while (rows.step())
        entries.push_back({readTime(rows, 0), statusFromCode(rows.columnText(1)), rows.columnText(2)});
    return entries;
}

} // namespace onlinestate
