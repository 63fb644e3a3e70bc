#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class Database;

// Where each invoice stands in the authority's online invoice system: one row per invoice
// and system in `nav_bekuldes`, and every step with its time in `nav_bekuldes_naplo`. An
// invoice without a row was never sent to that system. The authority's test and production
// systems are apart: what the test system did never counts for production.
namespace onlinestate {

enum class System { Test, Production };
// The stored name ("TESZT", "ELES") and the Hungarian word ("teszt", "éles").
QString systemCode(System system);
QString systemName(System system);
// The system the settings row (`nav_beallitas`) chooses; the test system without a row.
System activeSystem(Database &db);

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

std::optional<Record> find(Database &db, System system, const InvoiceId &invoice);
// The stored record, or a NotSent one for an invoice without a row.
Record recordOf(Database &db, System system, const InvoiceId &invoice);
Status statusOf(Database &db, System system, const InvoiceId &invoice);
// The status in the system the settings choose (the registers' column).
Status statusOf(Database &db, const InvoiceId &invoice);

// True when the invoice went to either system and was not refused: sent, waiting for an
// answer, or done. Such an invoice is changed by a storno only.
bool sentOrWaiting(Database &db, const InvoiceId &invoice);

// Why the invoice cannot go to the authority yet, empty when it can: only a final invoice
// (printed at least once, or closed) is reported, never a draft.
QString draftReason(Database &db, const InvoiceId &invoice);

// The invoice's date of issue (DATUM); invalid when the invoice is not found.
QDate issuedOn(Database &db, const InvoiceId &invoice);

// The steps. Each one is stored at once, before the next network call.
// A send about to leave under `requestId`, stamped with the sender's clock.
void recordSending(Database &db, System system, const InvoiceId &invoice, const QString &requestId,
                   const QDateTime &sentAt);
void recordTransaction(Database &db, System system, const InvoiceId &invoice, const QString &transactionId);
void recordStatus(Database &db, System system, const InvoiceId &invoice, Status status, const QString &message);
// A send that never reached the authority, with the reason: the invoice is not sent. The
// request id stays: a later send of the invoice goes under it, so that the authority itself
// refuses a copy of a request it did get after all.
void recordNotSent(Database &db, System system, const InvoiceId &invoice, const QString &reason);
// The authority holds the invoice already (reported elsewhere, e.g. through its web form):
// done, with the authority's transaction id where it is known.
void recordDoneElsewhere(Database &db, System system, const InvoiceId &invoice, const QString &transactionId,
                         const QString &message);

struct Pending {
    InvoiceId invoice;
    QDate issued;
    QString customer;
    Record state;   // status NotSent for an invoice without a row
    QString draft;  // why a draft cannot go yet (draftReason), empty for a final invoice
};

// Every invoice issued on or after `from`, domestic and foreign-currency, not yet done in
// the system, in order of issue.
QVector<Pending> notDone(Database &db, System system, const QDate &from);

struct StepEntry {
    QDateTime at;
    Status status;
    QString message;
};
QVector<StepEntry> steps(Database &db, System system, const InvoiceId &invoice);

} // namespace onlinestate
