/*
 * Sends the tax authority's online invoice operations over HTTPS and turns each answer into parsed
 * results or an OnlineError. Every public call validates the settings, builds a request whose
 * header carries a request id and the current UTC time, and hands the body to post. post waits in
 * a local event loop through awaitReply, which stops at the deadline, at the answer size cap or on
 * the user's cancel, and then maps network failures, HTTP statuses and authority error bodies to
 * errors. manageInvoice must first obtain a token through tokenExchange. findTransaction combines
 * the transaction list and status queries.
 */
#include "export/online/OnlineClient.h"

#include "export/online/OnlineCrypto.h"
#include "export/online/OnlineMessages.h"
#include "export/online/OnlineProgress.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace online {

namespace {

// manageInvoice rejects an empty batch or a batch larger than this, and its exception text repeats
// the 100.
constexpr int kMaxInvoicesPerRequest = 100;
// Caps the pages queryTransactionList asks for, whatever availablePage the answers report, so the
// loop always ends.
constexpr int kMaxListPages = 1000;

// Deleter for the reply's unique_ptr: deleteLater defers deletion until control returns to the
// event loop rather than deleting the QObject at once.
struct LaterDelete {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Every local settings check, and a token that cannot be decrypted, is reported with the Authority
// kind.
OnlineError settingsError(const QString &text)
{
    return OnlineError(OnlineError::Authority, text);
}

// The pattern is anchored, so the whole text must match: "123456789" fails "[0-9]{8}". A new
// expression is compiled on every call.
bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// Why a call ended before its answer was read, beyond what the reply's error tells.
enum class Stop { None, Deadline, TooLarge, Cancelled };

// Rounds milliseconds up to whole seconds for the message: 30000 gives 30, 1500 gives 2.
OnlineError timeoutError(int timeoutMs)
{
    return OnlineError(OnlineError::Timeout,
                       QStringLiteral("A NAV szervere %1 másodpercen belül nem válaszolt. Próbálja újra később.")
                           .arg((timeoutMs + 999) / 1000));
}

// Deadline, and the unexpected None, fall to the timeout message. The size limit is shown in whole
// MB by integer division.
OnlineError stopError(Stop stop, int timeoutMs)
{
    switch (stop) {
    case Stop::TooLarge:
        return OnlineError(OnlineError::BadResponse,
                           QStringLiteral("A NAV szerverének válasza nagyobb %1 MB-nál, a program nem olvassa be. "
                                          "Ellenőrizze a NAV szolgáltatás címét a beállításokban.")
                               .arg(OnlineClient::kMaxAnswerBytes / (1024 * 1024)));
    case Stop::Cancelled:
        return OnlineError(OnlineError::Cancelled, QStringLiteral("A NAV válaszára várást megszakította."));
    default:
        return timeoutError(timeoutMs);
    }
}

// Used only when no HTTP status arrived. The host is named so the user can check the configured
// address.
OnlineError networkError(QNetworkReply::NetworkError error, const QString &host, int timeoutMs)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:   // the transfer timeout aborts the reply
    case QNetworkReply::TimeoutError:
        return timeoutError(timeoutMs);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return OnlineError(OnlineError::Network,
                           QStringLiteral("A NAV szervere (%1) nem érhető el. Ellenőrizze az internetkapcsolatot, "
                                          "majd próbálja újra.")
                               .arg(host));
    case QNetworkReply::SslHandshakeFailedError:
        return OnlineError(OnlineError::Network,
                           QStringLiteral("A(z) %1 kiszolgálóval nem jött létre biztonságos kapcsolat: a "
                                          "tanúsítványa nem ellenőrizhető. Ellenőrizze a számítógép dátumát és a "
                                          "NAV szolgáltatás címét a beállításokban.")
                               .arg(host));
    case QNetworkReply::HostNotFoundError:
        return OnlineError(OnlineError::Network,
                           QStringLiteral("A(z) %1 kiszolgáló nem található. Ellenőrizze az internetkapcsolatot és "
                                          "a NAV szolgáltatás címét a beállításokban.")
                               .arg(host));
    default:
        // The connection was made and broke: what was sent may have arrived.
        return OnlineError(OnlineError::Dropped,
                           QStringLiteral("A kapcsolat a NAV szerverével (%1) megszakadt, a válasz nem érkezett meg. "
                                          "Próbálja újra később.")
                               .arg(host));
    }
}

// Every result carries the status in httpStatus. Only 404 and 3xx replace the generic text.
OnlineError httpError(int status)
{
    OnlineError error(OnlineError::Http,
                      QStringLiteral("A NAV szervere hibát jelzett (HTTP %1). Próbálja újra később.").arg(status));
    // Redirects arrive here as plain statuses because post sets the manual redirect policy.
    if (status == 404)
        error = OnlineError(OnlineError::Http,
                            QStringLiteral("A NAV szolgáltatás címe hibás (HTTP 404). Ellenőrizze a címet a NAV "
                                           "beállításokban."));
    else if (status >= 300 && status < 400)
        error = OnlineError(OnlineError::Http,
                            QStringLiteral("A NAV szolgáltatás címe máshová irányít (HTTP %1); a program az aláírt "
                                           "kérést nem küldi tovább. Ellenőrizze a címet a NAV beállításokban.")
                                .arg(status));
    error.httpStatus = status;
    return error;
}

// Waits for the whole answer: no longer than the timeout in all, no more than
// kMaxAnswerBytes, and no longer than the user lets it.
Stop awaitReply(QNetworkReply &reply, int timeoutMs, OnlineProgress *progress)
{
    // A reply that is already finished emits no more signals, so its size is checked directly.
    if (reply.isFinished())
        return reply.size() > OnlineClient::kMaxAnswerBytes ? Stop::TooLarge : Stop::None;
    Stop stop = Stop::None;
    QEventLoop loop;
    // Only the first reason is kept, so a later trigger cannot relabel the stop. abort makes the
    // reply finish, and that quits the loop.
    const auto end = [&](Stop why) {
        if (stop == Stop::None)
            stop = why;
        reply.abort();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    // The loop is the connection context, so these lambdas are disconnected when it is destroyed
    // on return and their captured references cannot outlive the function.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { end(Stop::Deadline); });
    // total is the announced size (-1 when unknown), so an oversized Content-Length aborts before
    // the body is read.
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > OnlineClient::kMaxAnswerBytes || total > OnlineClient::kMaxAnswerBytes)
            end(Stop::TooLarge);
    });
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (progress)
        QObject::connect(progress, &OnlineProgress::cancelRequested, &loop, [&] { end(Stop::Cancelled); });
    // This deadline bounds the whole wait. The request's transfer timeout fires only when no bytes
    // move for that long.
    deadline.start(timeoutMs);
    // exec runs only while the reply is unfinished, because a finished reply would never emit the
    // finished signal that quits the loop.
    if (!reply.isFinished())
        loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return stop;
}

} // namespace

// Each client owns its own network access manager, which lives as long as the client.
OnlineClient::OnlineClient(Connection connection, Credentials credentials)
    : m_connection(std::move(connection)),
      m_credentials(std::move(credentials)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
}

OnlineClient::~OnlineClient() = default;

// The id is "SZ", 17 digits of UTC time down to milliseconds, and 10 random characters from 36,
// making 29 characters. That fits manageInvoice's 1–30 pattern. sizeof minus 1 leaves out the
// terminating null, so bounded(36) is called.
QString OnlineClient::newRequestId()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString id = QStringLiteral("SZ") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    for (int i = 0; i < 10; ++i)
        id += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
    return id;
}

// The checks run in order and throw the first failure, so the user sees one problem at a time.
void OnlineClient::checkSettings() const
{
    const QUrl &url = m_connection.baseUrl;
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw settingsError(QStringLiteral("A NAV szolgáltatás címe hiányzik, vagy nem https:// kezdetű. Adja meg "
                                           "a címet a NAV beállításokban."));
    if (!matches(QStringLiteral("[a-zA-Z0-9]{6,15}"), m_credentials.login))
        throw settingsError(QStringLiteral("A technikai felhasználó neve 6–15 betűből és számjegyből áll. "
                                           "Ellenőrizze a NAV beállításokban."));
    if (m_credentials.password.isEmpty() || m_credentials.signatureKey.isEmpty())
        throw settingsError(QStringLiteral("A technikai felhasználó jelszava vagy aláírókulcsa nincs megadva. "
                                           "Adja meg a NAV beállításokban."));
    if (!matches(QStringLiteral("[0-9]{8}"), m_credentials.taxNumber))
        throw settingsError(QStringLiteral("A cég adószámának első 8 számjegye hiányzik vagy hibás. Ellenőrizze "
                                           "a beállításokban."));
}

// Appends the operation to the base path with exactly one slash: a path "/v3" or "/v3/" both
// become "/v3/manageInvoice".
QByteArray OnlineClient::post(const QString &operation, const QByteArray &body)
{
    QUrl url = m_connection.baseUrl;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + operation);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/xml"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/xml"));
    request.setTransferTimeout(m_connection.timeoutMs);
    // The signed request goes to the address set and nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // A cancel already requested stops the call before anything is sent.
    if (m_progress && m_progress->cancelled())
        throw stopError(Stop::Cancelled, m_connection.timeoutMs);
    std::unique_ptr<QNetworkReply, LaterDelete> reply(m_network->post(request, body));
    const Stop stop = awaitReply(*reply, m_connection.timeoutMs, m_progress);
    if (stop != Stop::None)
        throw stopError(stop, m_connection.timeoutMs);

    // Status 0 means no HTTP response arrived, so the reason comes from the network layer.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        throw networkError(reply->error(), url.host(), m_connection.timeoutMs);
    const QByteArray answer = reply->readAll();
    if (status == 200)
        return answer;
    // A non-200 answer the authority explains in its body is thrown with that status attached.
    // Otherwise a generic HTTP error is thrown.
    if (auto error = authorityError(answer)) {
        error->httpStatus = status;
        throw *error;
    }
    throw httpError(status);
}


// The key length is checked in UTF-8 bytes, because AES-128 needs 16, so 16 accented characters
// fail. The decrypted token must be at most 50 bytes of printable ASCII without spaces. Anything
// else is blamed on a wrong exchange key.
QString OnlineClient::tokenExchange()
{
    checkSettings();
    const QByteArray key = m_credentials.exchangeKey.toUtf8();
    if (key.size() != 16)
        throw settingsError(QStringLiteral("A cserekulcs 16 karakterből áll. Ellenőrizze a NAV beállításokban."));

    const RequestHeader header{newRequestId(), QDateTime::currentDateTimeUtc()};
    const TokenAnswer answer =
        parseTokenExchangeResponse(post(QStringLiteral("tokenExchange"), buildTokenExchangeRequest(header, m_credentials)));
    QByteArray token;
    if (!crypto::aes128EcbDecrypt(key, answer.encodedToken, &token) || token.size() > 50
        || !matches(QStringLiteral("[\\x21-\\x7e]+"), QString::fromLatin1(token)))
        throw settingsError(QStringLiteral("A NAV által küldött adatszolgáltatási token nem fejthető vissza a "
                                           "beállított cserekulccsal. Ellenőrizze a cserekulcsot a NAV "
                                           "beállításokban."));
    return QString::fromLatin1(token);
}

// Unlike the other calls, the request id comes from the caller and must be 1–30 characters of +,
// letters, digits or underscore. Bad arguments throw std::invalid_argument rather than an
// OnlineError.
QString OnlineClient::manageInvoice(const QString &requestId, const QVector<InvoiceOperation> &ops)
{
    if (ops.isEmpty() || ops.size() > kMaxInvoicesPerRequest)
        throw std::invalid_argument("manageInvoice takes 1 to 100 invoices");
    if (!matches(QStringLiteral("[+a-zA-Z0-9_]{1,30}"), requestId))
        throw std::invalid_argument("malformed request id");
    QString token;
    try {
        token = tokenExchange();
    } catch (OnlineError &error) {
        error.beforeRequest = true;   // the invoices never left
        throw;
    }
    // The header gets a fresh timestamp after the token call, which itself made a network round
    // trip.
    const RequestHeader header{requestId, QDateTime::currentDateTimeUtc()};
    return parseManageInvoiceResponse(
        post(QStringLiteral("manageInvoice"), buildManageInvoiceRequest(header, m_credentials, token, ops)));
}

// returnOriginalRequest is passed through to the request builder. findTransaction sets it to true.
QVector<ProcessingResult> OnlineClient::queryTransactionStatus(const QString &transactionId,
                                                               bool returnOriginalRequest)
{
    checkSettings();
    const RequestHeader header{newRequestId(), QDateTime::currentDateTimeUtc()};
    return parseQueryTransactionStatusResponse(
        post(QStringLiteral("queryTransactionStatus"),
             buildQueryTransactionStatusRequest(header, m_credentials, transactionId, returnOriginalRequest)));
}

// Pages are numbered from 1. available starts at 1, so the first page is always asked, and each
// answer's availablePage moves the bound. An answer reporting 0 ends the loop after that page.
QVector<TransactionEntry> OnlineClient::queryTransactionList(const QDateTime &from, const QDateTime &to)
{
    checkSettings();
    QVector<TransactionEntry> all;
    int available = 1;
    for (int page = 1; page <= std::min(available, kMaxListPages); ++page) {
        const RequestHeader header{newRequestId(), QDateTime::currentDateTimeUtc()};
        const TransactionPage answer = parseQueryTransactionListResponse(
            post(QStringLiteral("queryTransactionList"),
                 buildQueryTransactionListRequest(header, m_credentials, page, from, to)));
        all += answer.transactions;
        available = answer.availablePage;
    }
    return all;
}

QString OnlineClient::findTransaction(const QString &invoiceNumber, const QDateTime &from, const QDateTime &to)
{
    // The authority lists at most 35 days at once: a longer time is asked in such ranges.
    constexpr qint64 kRangeMs = qint64(kMaxListDays) * 24 * 3600 * 1000;
    QVector<TransactionEntry> transactions;
    // The ranges follow each other, each ending 1 ms before the next starts, and the last is
    // clipped to `to`. With 35-day ranges, 40 days give [from, from+35d−1ms] and [from+35d, to].
    for (QDateTime start = from; start <= to; start = start.addMSecs(kRangeMs))
        transactions += queryTransactionList(start, std::min(to, start.addMSecs(kRangeMs - 1)));
    // Sorting by insDate puts the earliest transaction first. If every match was aborted, found
    // ends as the latest aborted one. With no match at all, an empty string is returned.
    std::sort(transactions.begin(), transactions.end(),
              [](const TransactionEntry &a, const TransactionEntry &b) { return a.insDate < b.insDate; });
    // A number sent twice has its later copy aborted as a duplicate: the one to follow is the
    // transaction that was not aborted.
    QString found;
    for (const TransactionEntry &transaction : transactions)
        for (const ProcessingResult &result : queryTransactionStatus(transaction.transactionId, true))
            if (result.invoiceNumber == invoiceNumber) {
                if (result.status != QLatin1String("ABORTED"))
                    return transaction.transactionId;
                found = transaction.transactionId;
            }
    return found;
}

// Only the first 8 digits of a tax number are accepted, checked after the settings.
TaxpayerInfo OnlineClient::queryTaxpayer(const QString &taxNumber8)
{
    checkSettings();
    if (!matches(QStringLiteral("[0-9]{8}"), taxNumber8))
        throw settingsError(QStringLiteral("A lekérdezett adószám első 8 karaktere csak számjegy lehet."));
    const RequestHeader header{newRequestId(), QDateTime::currentDateTimeUtc()};
    return parseQueryTaxpayerResponse(
        post(QStringLiteral("queryTaxpayer"), buildQueryTaxpayerRequest(header, m_credentials, taxNumber8)));
}

// The invoice number goes to the request builder unchecked, and the parser shapes the result.
HeldInvoice OnlineClient::queryInvoiceData(const QString &invoiceNumber)
{
    checkSettings();
    const RequestHeader header{newRequestId(), QDateTime::currentDateTimeUtc()};
    return parseQueryInvoiceDataResponse(
        post(QStringLiteral("queryInvoiceData"), buildQueryInvoiceDataRequest(header, m_credentials, invoiceNumber)));
}

} // namespace online
