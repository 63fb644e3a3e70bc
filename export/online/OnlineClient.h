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

// The authority's online invoice service over HTTPS. Every call blocks its caller in a local
// event loop (windows keep painting, a server in the same thread can answer) and either returns
// the answer or throws OnlineError.
class OnlineClient {
public:
    OnlineClient(Connection connection, Credentials credentials);
    ~OnlineClient();
    OnlineClient(const OnlineClient &) = delete;
    OnlineClient &operator=(const OnlineClient &) = delete;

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

    // The transaction received between the two times that carried the invoice number, or an
    // empty string when none did: the way to learn whether a send whose answer was lost has
    // reached the authority.
    QString findTransaction(const QString &invoiceNumber, const QDateTime &from, const QDateTime &to);

    TaxpayerInfo queryTaxpayer(const QString &taxNumber8);

private:
    QByteArray post(const QString &operation, const QByteArray &body);
    void checkSettings() const;

    Connection m_connection;
    Credentials m_credentials;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace online
