#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class Database;

// Where each invoice stands in the authority's online invoice system: one row per invoice
// in `nav_bekuldes`, and every step with its time in `nav_bekuldes_naplo`. An invoice
// without a row was never sent.
namespace onlinestate {

enum class Status {
    NotSent,      // never sent, or a send the authority refused outright
    Sending,      // sent, but no answer came: it may or may not have arrived
    Received,     // the authority's states of a transaction
    Processing,
    Saved,
    Done,
    Aborted,
};

// The stored name of a status and back; an unknown name reads as NotSent.
QString statusCode(Status status);
Status statusFromCode(const QString &code);
// Hungarian words for the list window.
QString statusText(Status status);
// The register's narrow column: one word, blank for an invoice never sent.
QString statusWord(Status status);

struct InvoiceId {
    QString headerTable;   // mszkifej or mszkifej_deviza
    QString number;        // the invoice number (KOD)
    bool operator==(const InvoiceId &) const = default;
};

struct Record {
    InvoiceId invoice;
    Status status = Status::NotSent;
    QString requestId;       // of the last send
    QString transactionId;   // the authority's, once it answered
    QString message;         // the authority's messages in Hungarian words, or the last error
    QDateTime sentAt;        // UTC, the last send
    QDateTime changedAt;     // UTC, the last step
};

// Creates the two tables where they are missing; files made before keep working.
void ensureTables(Database &db);

std::optional<Record> find(Database &db, const InvoiceId &invoice);
// The stored record, or a NotSent one for an invoice without a row.
Record recordOf(Database &db, const InvoiceId &invoice);
Status statusOf(Database &db, const InvoiceId &invoice);

// The steps. Each one is stored at once, before the next network call.
void recordSending(Database &db, const InvoiceId &invoice, const QString &requestId);
void recordTransaction(Database &db, const InvoiceId &invoice, const QString &transactionId);
void recordStatus(Database &db, const InvoiceId &invoice, Status status, const QString &message);
// A send that never reached the authority, with the reason: the invoice is not sent.
void recordNotSent(Database &db, const InvoiceId &invoice, const QString &reason);

struct Pending {
    InvoiceId invoice;
    QDate issued;
    QString customer;
    Record state;   // status NotSent for an invoice without a row
};

// Every invoice issued on or after `from`, domestic and foreign-currency, not yet done,
// in order of issue.
QVector<Pending> notDone(Database &db, const QDate &from);

struct StepEntry {
    QDateTime at;
    Status status;
    QString message;
};
QVector<StepEntry> steps(Database &db, const InvoiceId &invoice);

} // namespace onlinestate
