#include "export/online/OnlineClient.h"

#include "export/online/OnlineCrypto.h"
#include "export/online/OnlineMessages.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace online {

namespace {

constexpr int kMaxInvoicesPerRequest = 100;
constexpr int kMaxListPages = 1000;

struct LaterDelete {
    void operator()(QObject *object) const { object->deleteLater(); }
};

OnlineError settingsError(const QString &text)
{
    return OnlineError(OnlineError::Authority, text);
}

bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

OnlineError networkError(QNetworkReply::NetworkError error, const QString &host, int timeoutMs)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:   // the transfer timeout aborts the reply
    case QNetworkReply::TimeoutError:
        return OnlineError(OnlineError::Timeout,
                           QStringLiteral("A NAV szervere %1 másodpercen belül nem válaszolt. Próbálja újra később.")
                               .arg((timeoutMs + 999) / 1000));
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
        return OnlineError(OnlineError::Network,
                           QStringLiteral("A NAV szervere (%1) nem érhető el. Ellenőrizze az internetkapcsolatot, "
                                          "majd próbálja újra.")
                               .arg(host));
    }
}

OnlineError httpError(int status)
{
    if (status == 404)
        return OnlineError(OnlineError::Http,
                           QStringLiteral("A NAV szolgáltatás címe hibás (HTTP 404). Ellenőrizze a címet a NAV "
                                          "beállításokban."));
    return OnlineError(OnlineError::Http,
                       QStringLiteral("A NAV szervere hibát jelzett (HTTP %1). Próbálja újra később.").arg(status));
}

} // namespace

OnlineClient::OnlineClient(Connection connection, Credentials credentials)
    : m_connection(std::move(connection)),
      m_credentials(std::move(credentials)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
}

OnlineClient::~OnlineClient() = default;

QString OnlineClient::newRequestId()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString id = QStringLiteral("SZ") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    for (int i = 0; i < 10; ++i)
        id += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
    return id;
}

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

    std::unique_ptr<QNetworkReply, LaterDelete> reply(m_network->post(request, body));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        throw networkError(reply->error(), url.host(), m_connection.timeoutMs);
    const QByteArray answer = reply->readAll();
    if (status == 200)
        return answer;
    if (auto error = authorityError(answer))
        throw *error;
    throw httpError(status);
}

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

QString OnlineClient::manageInvoice(const QString &requestId, const QVector<InvoiceOperation> &ops)
{
    if (ops.isEmpty() || ops.size() > kMaxInvoicesPerRequest)
        throw std::invalid_argument("manageInvoice takes 1 to 100 invoices");
    if (!matches(QStringLiteral("[+a-zA-Z0-9_]{1,30}"), requestId))
        throw std::invalid_argument("malformed request id");
    const QString token = tokenExchange();
    const RequestHeader header{requestId, QDateTime::currentDateTimeUtc()};
    return parseManageInvoiceResponse(
        post(QStringLiteral("manageInvoice"), buildManageInvoiceRequest(header, m_credentials, token, ops)));
}

QVector<ProcessingResult> OnlineClient::queryTransactionStatus(const QString &transactionId,
                                                               bool returnOriginalRequest)
{
    checkSettings();
    const RequestHeader header{newRequestId(), QDateTime::currentDateTimeUtc()};
    return parseQueryTransactionStatusResponse(
        post(QStringLiteral("queryTransactionStatus"),
             buildQueryTransactionStatusRequest(header, m_credentials, transactionId, returnOriginalRequest)));
}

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
    QVector<TransactionEntry> transactions = queryTransactionList(from, to);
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

TaxpayerInfo OnlineClient::queryTaxpayer(const QString &taxNumber8)
{
    checkSettings();
    if (!matches(QStringLiteral("[0-9]{8}"), taxNumber8))
        throw settingsError(QStringLiteral("A lekérdezett adószám első 8 karaktere csak számjegy lehet."));
    const RequestHeader header{newRequestId(), QDateTime::currentDateTimeUtc()};
    return parseQueryTaxpayerResponse(
        post(QStringLiteral("queryTaxpayer"), buildQueryTaxpayerRequest(header, m_credentials, taxNumber8)));
}

} // namespace online
