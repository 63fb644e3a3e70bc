#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVector>

#include <stdexcept>

// The values exchanged with the tax authority's online invoice service.
namespace online {

// The technical user the authority issued for the seller. Every field is a secret except the
// tax number; none of them is ever written into a message, a log line or an exception text.
struct Credentials {
    QString login, password, signatureKey, exchangeKey;
    QString taxNumber;   // the seller's first 8 digits
};

struct Connection {
    QUrl baseUrl;   // e.g. https://api-test.onlineszamla.nav.gov.hu/invoiceService/v3
    int timeoutMs = 30000;
};

// One invoice of a manageInvoice request: "CREATE", "MODIFY" or "STORNO" and the invoice data
// XML (not yet base64).
struct InvoiceOperation {
    QString operation;
    QByteArray invoiceData;
};

// A technical or business validation message of one invoice, as the authority sent it.
struct ValidationMessage {
    QString resultCode;   // ERROR, WARN, INFO (CRITICAL for technical ones)
    QString errorCode;    // e.g. INVOICE_NUMBER_NOT_UNIQUE
    QString message;      // the authority's own text
};

struct ProcessingResult {
    int index = 0;
    QString status;   // RECEIVED PROCESSING SAVED DONE ABORTED
    QVector<ValidationMessage> messages;
    QString invoiceNumber;   // from the original request, when it was asked for
};

// One transaction of queryTransactionList. The authority does not return the request id of a
// transaction; a transaction is matched by the invoice data it carried (findTransaction).
struct TransactionEntry {
    QString transactionId, status;   // status: RECEIVED PROCESSING SAVED FINISHED NOTIFIED
    QDateTime insDate;
    int itemCount = 0;
};

// What queryInvoiceData tells of an invoice number the seller issued.
struct HeldInvoice {
    bool held = false;        // the authority holds an invoice of this number
    QString transactionId;    // of the transaction that brought it, when the authority names one
    QString source;           // WEB, XML, MGM or OPG
};

struct TaxpayerInfo {
    bool valid = false;
    QString name;
};

// Thrown by every call that did not get a usable answer. `kind` tells what happened, `text`
// is Hungarian words the user can act on (never a secret):
// - Network: no connection (server down, name not found, certificate not trusted): the
//   request never left;
// - Dropped: the connection broke after it was made: the request may have arrived;
// - Timeout: no whole answer in time; a manageInvoice may still have reached the authority;
// - Cancelled: the user stopped waiting; the request may have arrived;
// - Http: an HTTP error without the authority's error body (`httpStatus`), or a redirect,
//   which is never followed;
// - Authority: the authority refused the request (`code` is its errorCode), or the settings
//   were refused before sending because the authority could not accept them (empty code);
// - BadResponse: an answer that is not the one expected, or one too large to read.
struct OnlineError : std::runtime_error {
    enum Kind { Network, Timeout, Http, Authority, BadResponse, Dropped, Cancelled } kind;
    QString code;   // the authority's errorCode, when it sent one
    QString text;
    int httpStatus = 0;          // the answer's HTTP status, 0 without an answer
    bool beforeRequest = false;  // failed in a step before the request itself (its token)

    OnlineError(Kind kind, const QString &text, const QString &code = QString())
        : std::runtime_error(text.toStdString()), kind(kind), code(code), text(text) {}
};

} // namespace online
