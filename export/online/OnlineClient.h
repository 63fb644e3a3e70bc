#pragma once

#include "export/online/AuthorityMessages.h"
#include "export/online/OnlineTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <memory>

class QNetworkAccessManager;

namespace online {

class OnlineProgress;

// The authority's online invoice service over HTTPS. Every call blocks its caller in a local
// event loop (windows keep painting, a server in the same thread can answer) and either returns
// the answer or throws OnlineError. A call is bounded as a whole by the connection's timeout
// (not only its silences); an answer larger than kMaxAnswerBytes is refused before it is read;
// a redirect is never followed (the signed request goes to the address set, nowhere else).
// With a progress window, the user's "Mégse" ends the wait (OnlineError::Cancelled); without
// one, the wait takes no user input.
class OnlineClient {
public:
    OnlineClient(Connection connection, Credentials credentials);
    ~OnlineClient();
    OnlineClient(const OnlineClient &) = delete;
    OnlineClient &operator=(const OnlineClient &) = delete;

    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;

    void setProgress(OnlineProgress *progress) { m_progress = progress; }

    // A fresh request id: "SZ", the UTC time to the millisecond and ten random characters.
    static QString newRequestId();

    // A new single-use exchange token, decoded with the exchange key.
    QString tokenExchange();

    // Sends the operations (1 to 100) under the given request id, after taking a token, and
    // returns the transaction id. The caller stores the id first, so that a send whose answer
    // was lost can be found again: a repeat under a request id the authority has already
    // accepted is refused with REQUEST_ID_NOT_UNIQUE. A request id outside [+a-zA-Z0-9_]{1,30}
    // or an operation count outside 1..100 throws std::invalid_argument.
    QString manageInvoice(const QString &requestId, const QVector<InvoiceOperation> &ops);

    // The processing result of every invoice of the transaction; empty when the authority knows
    // no such transaction. With returnOriginalRequest each result names its invoice number.
    QVector<ProcessingResult> queryTransactionStatus(const QString &transactionId,
                                                     bool returnOriginalRequest = false);

    // Every transaction received between the two times (at most 35 days apart), all pages.
    QVector<TransactionEntry> queryTransactionList(const QDateTime &from, const QDateTime &to);

    static constexpr int kMaxListDays = 35;

    // The transaction received between the two times that carried the invoice number, or an
    // empty string when none did: the way to learn whether a send whose answer was lost has
    // reached the authority. Any length of time: it is asked in ranges of kMaxListDays.
    QString findTransaction(const QString &invoiceNumber, const QDateTime &from, const QDateTime &to);

    TaxpayerInfo queryTaxpayer(const QString &taxNumber8);

    // Whether the authority holds an invoice of this number issued by the seller, from any
    // source (this program, its web form, another program).
    HeldInvoice queryInvoiceData(const QString &invoiceNumber);

private:
    QByteArray post(const QString &operation, const QByteArray &body);
    void checkSettings() const;

    Connection m_connection;
    Credentials m_credentials;
    std::unique_ptr<QNetworkAccessManager> m_network;
    OnlineProgress *m_progress = nullptr;
};

} // namespace online
