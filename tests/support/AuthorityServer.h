#pragma once

#include "export/online/OnlineTypes.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QSslServer;
class QTcpSocket;

// Plays the tax authority's online invoice service on 127.0.0.1 over HTTPS, for the tests.
// Every request is checked as the authority checks it: the api schema, the technical user's
// login, password hash, tax number and request signature, the timestamp, the exchange token;
// the invoice data of a manageInvoice against the invoice data schema. The answers are the
// authority's, schema-valid. Invoices are processed when their status is polled; an invoice is
// aborted as the authority aborts it: invoice data the schema refuses (SCHEMA_VIOLATION), a
// seller's tax number other than the technical user's (SUPPLIER_TAX_NUMBER_MISMATCH), a number
// already accepted (INVOICE_NUMBER_NOT_UNIQUE), a storno or modification of a number never
// accepted (INVALID_INVOICE_REFERENCE), or a number the test chose with abortInvoice().
class AuthorityServer : public QObject {
    Q_OBJECT
public:
    // The technical user the server knows (login, password, signature and exchange keys,
    // the taxpayer's 8 digits). The client is given the same one, or another to be refused.
    explicit AuthorityServer(online::Credentials user, QObject *parent = nullptr);
    ~AuthorityServer() override;

    // Listens on 127.0.0.1, on a free port the first time and the same port afterwards.
    bool start();
    // Down: not listening, the open connections dropped.
    void stop();
    // https://127.0.0.1:PORT/invoiceService/v3
    QUrl baseUrl() const;
    // A connection for the client with a short timeout.
    online::Connection connection(int timeoutMs = 2000) const;

    // Adds the server's self-signed certificate to this process's default TLS configuration,
    // so that the client verifies the server as it verifies the authority.
    void trustInThisProcess() const;

    // --- scenarios
    enum class Failure {
        None,
        ServerError,          // HTTP 500 with the authority's OPERATION_FAILED error body
        PlainServerError,     // HTTP 500 with a body that is not the authority's XML
        Silent,               // the connection is accepted and never answered
        SwallowManageInvoice, // manageInvoice is processed and recorded, its answer never comes
        HugeAnswer,           // every answer is larger than any the authority sends (20 MB)
        TrickleAnswer,        // every answer starts and then comes one byte at a time, never ending
        Redirect,             // every request is redirected (307) to another address of the server
    };
    void setFailure(Failure failure) { m_failure = failure; }
    // What happens to the next manageInvoice only: the lost answers a proxy or the network
    // produce after the server has accepted and recorded its invoices, or a request that is
    // refused or lost before.
    enum class NextManageInvoice {
        Answer,               // the normal answer
        Drop,                 // accepted, then the connection is cut without an answer
        RefuseAsRepeated,     // accepted, answered as a repeat: REQUEST_ID_NOT_UNIQUE (what a re-post sees)
        GatewayError,         // accepted, then HTTP 504 from a gateway, not the authority's XML
        Swallow,              // accepted, never answered
        Refuse,               // refused before processing (INVALID_REQUEST), nothing recorded
        Lose,                 // never processed, never answered
    };
    void setNextManageInvoice(NextManageInvoice fault) { m_nextManageInvoice = fault; }
    // An invoice the seller typed into the authority's web form: the authority holds it.
    void addWebFormInvoice(const QString &invoiceNumber);
    // The signature key the server checks against (another one than the client's: refused).
    void setSignatureKey(const QString &key) { m_user.signatureKey = key; }
    // The poll of a transaction's status that finds it processed; earlier polls find it
    // received or processing. 1: the first poll.
    void setDoneAfterPolls(int polls) { m_doneAfterPolls = polls; }
    // The invoice number's next reports are aborted with this business validation error.
    void abortInvoice(const QString &invoiceNumber, const QString &errorCode, const QString &message);
    void addTaxpayer(const QString &taxNumber8, const QString &name) { m_taxpayers.insert(taxNumber8, name); }
    void setTransactionPageSize(int size) { m_pageSize = size; }

    // --- what the server saw
    int timesSent(const QString &invoiceNumber) const { return m_timesSent.value(invoiceNumber); }
    int requestCount(const QString &operation) const { return m_requestCount.value(operation); }
    // Every HTTP request received, to any address.
    int httpRequests() const { return m_httpRequests; }
    // The transaction id under which the authority holds the invoice number, empty if none.
    QString heldTransaction(const QString &invoiceNumber) const;
    // The ranges asked by queryTransactionList, in order.
    const QVector<std::pair<QDateTime, QDateTime>> &listedRanges() const { return m_listedRanges; }
    // Schema faults of the requests and of the invoice data received, and of the server's own
    // answers; empty when every message was valid.
    const QStringList &violations() const { return m_violations; }

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool hold = false;   // never answer
        bool drop = false;   // cut the connection without an answer
    };
    struct Invoice {
        QString number, operation;
        QByteArray data;
        online::ValidationMessage error;   // empty error code: accepted
        bool technical = false;
    };
    struct Transaction {
        QString id, requestId;
        QDateTime insDate;
        int polls = 0;
        QVector<Invoice> invoices;
        QString source = QStringLiteral("XML");
    };
    class Request;
    class ResponseWriter;

    void accept();
    void read(QTcpSocket *socket);
    Reply handle(const QString &path, const QByteArray &body);
    Reply refuse(const Request &request, int status, const QString &code, const QString &message,
                 const QStringList &schemaErrors = {});
    Reply answer(const Request &request, const QString &root, const std::function<void(ResponseWriter &)> &body,
                 int status = 200, const QString &code = {}, const QString &message = {});

    Reply tokenExchange(const Request &request);
    Reply manageInvoice(const Request &request);
    Reply queryTransactionStatus(const Request &request);
    Reply queryTransactionList(const Request &request);
    Reply queryTaxpayer(const Request &request);
    Reply queryInvoiceData(const Request &request);
    Reply faultyAnswer(Reply reply);
    void write(QTcpSocket *socket, const Reply &reply);
    void trickle(QTcpSocket *socket);
    Invoice judge(const QString &operation, const QByteArray &data, const QSet<QString> &acceptedBefore);
    QString processingStatus(const Transaction &transaction, const Invoice &invoice) const;

    online::Credentials m_user;
    std::unique_ptr<QSslServer> m_server;
    quint16 m_port = 0;
    QList<QPointer<QTcpSocket>> m_sockets;

    Failure m_failure = Failure::None;
    NextManageInvoice m_nextManageInvoice = NextManageInvoice::Answer;
    int m_httpRequests = 0;
    QVector<std::pair<QDateTime, QDateTime>> m_listedRanges;
    int m_doneAfterPolls = 1;
    int m_pageSize = 100;
    QHash<QString, online::ValidationMessage> m_aborts;
    QHash<QString, QString> m_taxpayers;

    QHash<QString, QDateTime> m_tokens;   // issued, unused tokens with their end of validity
    QSet<QString> m_requestIds;           // of the requests that succeeded
    QVector<Transaction> m_transactions;
    QHash<QString, int> m_timesSent;
    QHash<QString, int> m_requestCount;
    QStringList m_violations;
};
