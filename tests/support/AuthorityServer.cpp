#include "AuthorityServer.h"

#include "export/online/OnlineCrypto.h"
#include "export/online/OnlineMessages.h"
#include "export/online/OnlineSchemas.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QUuid>
#include <QXmlStreamWriter>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

using namespace online;

namespace {

// A path must start with this prefix and the rest is the operation name:
// "/invoiceService/v3/manageInvoice" gives "manageInvoice". baseUrl has no trailing slash, so
// clients append "/" and the name.
const QString kContextRoot = QStringLiteral("/invoiceService/v3/");
// Any other name after the prefix is answered 404 before anything is counted.
const QStringList kOperations = {QStringLiteral("tokenExchange"), QStringLiteral("manageInvoice"),
                                 QStringLiteral("queryTransactionStatus"), QStringLiteral("queryTransactionList"),
                                 QStringLiteral("queryTaxpayer"), QStringLiteral("queryInvoiceData")};
// A declared Content-Length above 10 MiB is answered 413 at once, without waiting for the body.
constexpr qint64 kMaxRequestBytes = 10 * 1024 * 1024;

// ---- the self-signed certificate, made once per process

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// Adapts an OpenSSL free function into a unique_ptr deleter, so each object is freed on every
// return or throw.
template <typename T, void (*Free)(T *)>
struct Freer {
    void operator()(T *p) const { Free(p); }
};

// Runs a PEM writer into a memory BIO and copies the bytes out before the BIO is freed on return;
// a writer that returns 0 throws.
QByteArray pem(const std::function<int(BIO *)> &write)
{
    std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> bio(BIO_new(BIO_s_mem()));
    if (!write(bio.get()))
        throw std::runtime_error("PEM writing failed");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(length));
}

Identity makeIdentity()
{
    std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, Freer<X509, X509_free>> cert(X509_new());
    if (!key || !cert)
        throw std::runtime_error("key generation failed");
    // The value 2 selects X.509 version 3, which the extensions added below require.
    X509_set_version(cert.get(), 2);
    // A random serial in [1, 2^30).
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(QRandomGenerator::global()->bounded(1, 1 << 30)));
    // The certificate is valid from an hour before now until seven days after.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Online invoice test authority"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1,
                               0);
    // Issuer equals subject: the certificate is self-signed.
    X509_set_issuer_name(cert.get(), name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are both this certificate, which is what the subject key identifier
    // "hash" is computed from.
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // CA:TRUE lets the certificate serve as its own CA entry when trustInThisProcess adds it.
    const std::pair<int, const char *> extensions[] = {{NID_basic_constraints, "critical,CA:TRUE"},
                                                       {NID_subject_key_identifier, "hash"},
                                                       {NID_subject_alt_name, "IP:127.0.0.1"}};
    for (const auto &[nid, value] : extensions) {
        X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!extension || !X509_add_ext(cert.get(), extension, -1))
            throw std::runtime_error("certificate extension failed");
        // X509_add_ext stores a copy, so the extension made here is freed after each add.
        X509_EXTENSION_free(extension);
    }
    if (!X509_sign(cert.get(), key.get(), EVP_sha256()))
        throw std::runtime_error("certificate signing failed");

    Identity identity;
    // Qt reads the certificate and the key back from PEM; the key is written in the traditional
    // format and read as QSsl::Ec.
    identity.certificate = QSslCertificate(pem([&](BIO *bio) { return PEM_write_bio_X509(bio, cert.get()); }));
    identity.key = QSslKey(pem([&](BIO *bio) {
                               return PEM_write_bio_PrivateKey_traditional(bio, key.get(), nullptr, nullptr, 0,
                                                                           nullptr, nullptr);
                           }),
                           QSsl::Ec);
    if (identity.certificate.isNull() || identity.key.isNull())
        throw std::runtime_error("Qt does not read the generated certificate");
    return identity;
}

const Identity &identity()
{
    // Made on first use and kept for the life of the process, so every server in one process
    // shares one certificate.
    static const Identity made = makeIdentity();
    return made;
}

// ---- small helpers

QString randomText(int length)
{
    // 36 usable characters; sizeof minus one leaves out the terminating null.
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    return text;
}

// Follows, for each name, the child of that name; a null at any step gives null, and an empty path
// returns the element itself.
const XmlElement *descend(const XmlElement *element, std::initializer_list<const char16_t *> path)
{
    for (const char16_t *name : path) {
        if (!element)
            return nullptr;
        element = element->child(QStringView(name));
    }
    return element;
}

QString cut(const QString &text, int length)
{
    // Keeps the result within length characters: a 2000-character text cut to 1024 becomes its
    // first 1021 characters plus "...".
    return text.size() <= length ? text : text.left(length - 3) + QStringLiteral("...");
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    // Statuses not listed, such as the 504 manageInvoice can return, keep their own number but get
    // this phrase.
    default: return "Internal Server Error";
    }
}

} // namespace

// ---- a request as the server reads it

class AuthorityServer::Request {
public:
    // Set from the path by handle; empty when the path lacks the context root.
    QString operation;
    // Empty when the body is not well-formed XML.
    std::optional<XmlElement> root;
    // Set only once checkApiMessage accepts the body; ResponseWriter echoes the request's header
    // and software only then.
    bool schemaValid = false;

    const XmlElement *element(std::initializer_list<const char16_t *> path) const
    {
        return root ? descend(&*root, path) : nullptr;
    }
    QString text(std::initializer_list<const char16_t *> path) const
    {
        const XmlElement *e = element(path);
        return e ? e->text.trimmed() : QString();
    }
};

// ---- the answers: root, echoed header, result and software, then the operation's body

class AuthorityServer::ResponseWriter {
public:
    // Writes the prolog, namespaces, root, header, result and software blocks; the caller then
    // adds the operation's body and calls finish, which closes the root and any element still
    // open.
    ResponseWriter(const Request &request, const QString &root, const QString &errorCode = {},
                   const QString &message = {})
        : m_xml(&m_buffer)
    {
        m_xml.writeStartDocument();
        m_xml.writeDefaultNamespace(kApiNamespace);
        m_xml.writeNamespace(kCommonNamespace, QStringLiteral("common"));
        m_xml.writeNamespace(kBaseNamespace, QStringLiteral("base"));
        m_xml.writeStartElement(kApiNamespace, root);

        // The header and software blocks repeat the request's; a request the schema refused
        // may lack them.
        const bool echo = request.schemaValid;
        m_xml.writeStartElement(kCommonNamespace, QStringLiteral("header"));
        // Without a valid request, a random 20-character requestId and the current time stand in
        // for the echoed values.
        common(QStringLiteral("requestId"), echo ? request.text({u"header", u"requestId"}) : randomText(20));
        common(QStringLiteral("timestamp"),
               echo ? request.text({u"header", u"timestamp"}) : formatTimestamp(QDateTime::currentDateTimeUtc()));
        common(QStringLiteral("requestVersion"), QStringLiteral("3.0"));
        common(QStringLiteral("headerVersion"), QStringLiteral("1.0"));
        m_xml.writeEndElement();

        m_xml.writeStartElement(kCommonNamespace, QStringLiteral("result"));
        // Any non-empty errorCode turns the result into ERROR and is written with it.
        common(QStringLiteral("funcCode"), errorCode.isEmpty() ? QStringLiteral("OK") : QStringLiteral("ERROR"));
        if (!errorCode.isEmpty())
            common(QStringLiteral("errorCode"), errorCode);
        if (!message.isEmpty())
            common(QStringLiteral("message"), cut(message, 1024));
        m_xml.writeEndElement();

        m_xml.writeStartElement(kApiNamespace, QStringLiteral("software"));
        // The request's software block is copied child by child, names and texts as sent;
        // otherwise this program's own software data is written.
        if (const XmlElement *software = echo ? request.element({u"software"}) : nullptr) {
            for (const XmlElement &field : software->children)
                element(field.name, field.text);
        } else {
            const SoftwareInfo &info = thisSoftware();
            element(QStringLiteral("softwareId"), info.id);
            element(QStringLiteral("softwareName"), info.name);
            element(QStringLiteral("softwareOperation"), info.operation);
            element(QStringLiteral("softwareMainVersion"), info.mainVersion);
            element(QStringLiteral("softwareDevName"), info.devName);
            element(QStringLiteral("softwareDevContact"), info.devContact);
        }
        m_xml.writeEndElement();
    }

    // start and end must pair up; finish closes whatever the body leaves open.
    void start(const QString &name) { m_xml.writeStartElement(kApiNamespace, name); }
    void end() { m_xml.writeEndElement(); }
    void element(const QString &name, const QString &text) { m_xml.writeTextElement(kApiNamespace, name, text); }
    void base(const QString &name, const QString &text) { m_xml.writeTextElement(kBaseNamespace, name, text); }
    // Business messages go in the API namespace with text cut to 512 characters; technicalMessage
    // uses the common namespace and 1024.
    void validationMessage(const QString &name, const ValidationMessage &message)
    {
        start(name);
        element(QStringLiteral("validationResultCode"), message.resultCode);
        element(QStringLiteral("validationErrorCode"), message.errorCode);
        element(QStringLiteral("message"), cut(message.message, 512));
        end();
    }
    void technicalMessage(const ValidationMessage &message)
    {
        m_xml.writeStartElement(kApiNamespace, QStringLiteral("technicalValidationMessages"));
        common(QStringLiteral("validationResultCode"), message.resultCode);
        common(QStringLiteral("validationErrorCode"), message.errorCode);
        common(QStringLiteral("message"), cut(message.message, 1024));
        m_xml.writeEndElement();
    }

    QByteArray finish()
    {
        m_xml.writeEndDocument();
        return m_buffer;
    }

private:
    void common(const QString &name, const QString &text) { m_xml.writeTextElement(kCommonNamespace, name, text); }

    // m_buffer is declared before m_xml so it exists when m_xml is built with its address.
    QByteArray m_buffer;
    QXmlStreamWriter m_xml;
};

// ---- the server

AuthorityServer::AuthorityServer(Credentials user, QObject *parent) : QObject(parent), m_user(std::move(user)) {}

// Aborts open connections and closes the listening socket before the object goes away.
AuthorityServer::~AuthorityServer()
{
    stop();
}

// Calling start while already listening does nothing. After listen, m_port holds the port actually
// bound (the system picks one when m_port is 0), so a later start after stop listens on the same
// port and baseUrl stays valid.
bool AuthorityServer::start()
{
    if (m_server && m_server->isListening())
        return true;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(identity().certificate);
    tls.setPrivateKey(identity().key);
    // Clients are not asked for a certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server = std::make_unique<QSslServer>();
    m_server->setSslConfiguration(tls);
    // QSslServer signals a pending connection after the TLS handshake, so accept receives
    // encrypted sockets ready for reading.
    connect(m_server.get(), &QSslServer::pendingConnectionAvailable, this, &AuthorityServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void AuthorityServer::stop()
{
    // The QPointer list skips sockets already deleted after their disconnect.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
    m_sockets.clear();
    m_server.reset();   // closes and deletes its connections
}

QUrl AuthorityServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/invoiceService/v3").arg(m_port));
}

Connection AuthorityServer::connection(int timeoutMs) const
{
    return Connection{baseUrl(), timeoutMs};
}

// Changes the default SSL configuration only, so it affects sockets created after the call; the
// contains check keeps the certificate from being added twice.
void AuthorityServer::trustInThisProcess() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (tls.caCertificates().contains(identity().certificate))
        return;
    tls.addCaCertificate(identity().certificate);
    QSslConfiguration::setDefaultConfiguration(tls);
}

void AuthorityServer::abortInvoice(const QString &invoiceNumber, const QString &errorCode, const QString &message)
{
    // judge gives this error to any later submission of the number that passes the schema, ahead
    // of its other checks.
    m_aborts.insert(invoiceNumber, ValidationMessage{QStringLiteral("ERROR"), errorCode, message});
}

void AuthorityServer::addWebFormInvoice(const QString &invoiceNumber)
{
    // Created with polls already at m_doneAfterPolls, so the transaction reports as finished at
    // once; its empty requestId marks that no API request produced it. Its invoice counts as
    // accepted, so a later manageInvoice with the same number fails as not unique.
    Transaction transaction{randomText(16), QString(), QDateTime::currentDateTimeUtc(), m_doneAfterPolls, {}};
    transaction.source = QStringLiteral("WEB");
    transaction.invoices.push_back({invoiceNumber, QStringLiteral("CREATE"), QByteArrayLiteral("<webform/>"), {}, false});
    m_transactions.push_back(transaction);
    ++m_timesSent[invoiceNumber];
}

// Returns the first transaction holding an error-free invoice with this number, finished or not,
// or an empty string.
QString AuthorityServer::heldTransaction(const QString &invoiceNumber) const
{
    for (const Transaction &transaction : m_transactions)
        for (const Invoice &invoice : transaction.invoices)
            if (invoice.number == invoiceNumber && invoice.error.errorCode.isEmpty())
                return transaction.id;
    return {};
}

void AuthorityServer::accept()
{
    // Takes every pending connection, not just one per signal.
    while (QTcpSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        // QPointers to sockets deleted after disconnect are pruned before the list grows.
        m_sockets.removeAll(nullptr);
        m_sockets.push_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected would otherwise wait for the next
        // readyRead.
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

// Reads one HTTP request (request line, headers, a body of Content-Length bytes) and answers it
// on a connection that closes afterwards.
void AuthorityServer::read(QTcpSocket *socket)
{
    // The partial request is kept in a dynamic property of the socket, so each connection collects
    // its own bytes across readyRead calls.
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // For example "POST /invoiceService/v3/tokenExchange HTTP/1.1" splits into method, path and
    // version.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    qint64 length = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // The header name is matched case-insensitively; a later Content-Length line overrides an
        // earlier one.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // A length over the cap skips this wait: a declared 11 MiB body is answered 413 straight away.
    if (buffer.size() - headerEnd - 4 < length && length <= kMaxRequestBytes)
        return;   // the body is still coming
    // Each connection serves one request; bytes past this body are discarded with the buffer.
    socket->setProperty("request", QByteArray());
    ++m_httpRequests;

    // These failures act on every request, even on a wrong path or method; they count in
    // m_httpRequests but not in m_requestCount.
    switch (m_failure) {
    case Failure::Redirect:
        socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: https://127.0.0.1:" + QByteArray::number(m_port)
                      + "/elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    case Failure::HugeAnswer:
        // A 20 MiB plain-text body of 'x'.
        write(socket, {200, QByteArray(20 * 1024 * 1024, 'x'), false});
        return;
    case Failure::TrickleAnswer:
        trickle(socket);
        return;
    default:
        break;
    }

    Reply reply;
    // A method other than POST, or a malformed request line, gets 405.
    if (requestLine.size() < 2 || requestLine[0] != "POST")
        reply = {405, QByteArray(), false};
    else if (length > kMaxRequestBytes)
        reply = {413, QByteArray(), false};
    else
        reply = handle(QString::fromUtf8(requestLine[1]), buffer.mid(headerEnd + 4, length));
    // A held reply writes nothing and leaves the connection open until the client gives up or stop
    // aborts it.
    if (reply.hold)
        return;
    if (reply.drop) {
        // Drop resets the connection with no answer at all.
        socket->abort();
        return;
    }
    write(socket, reply);
}

void AuthorityServer::write(QTcpSocket *socket, const Reply &reply)
{
    // The content type follows the body: an XML prolog gives XML, anything else plain text.
    const bool xml = reply.body.startsWith("<?xml");
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n"
                  + "Content-Type: " + (xml ? "application/xml;charset=UTF-8" : "text/plain") + "\r\n"
                  + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n"
                  + reply.body);
    socket->disconnectFromHost();
}

// An answer that starts and then comes a byte every 200 ms, so that no silence is ever long.
void AuthorityServer::trickle(QTcpSocket *socket)
{
    // The header promises 100000 bytes; at one byte per 200 ms the body would take over five hours
    // to complete. The timer is a child of the socket, so it goes away with the socket.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: 100000\r\n"
                  "Connection: close\r\n\r\n<?xml");
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    timer->start(200);
}

AuthorityServer::Reply AuthorityServer::handle(const QString &path, const QByteArray &body)
{
    Request request;
    // A path without the context root leaves the operation empty, which kOperations does not
    // contain.
    request.operation = path.startsWith(kContextRoot) ? path.mid(kContextRoot.size()) : QString();
    if (!kOperations.contains(request.operation))
        return {404, QByteArray(), false};
    // Counted before the failure modes, so requests answered by Silent or ServerError are counted
    // too.
    ++m_requestCount[request.operation];

    switch (m_failure) {
    case Failure::Silent:
        // Silent holds the request: no answer is written.
        return {200, QByteArray(), true};
    case Failure::ServerError:
        return refuse(request, 500, QStringLiteral("OPERATION_FAILED"), QStringLiteral("Váratlan hiba történt."));
    case Failure::PlainServerError:
        return {500, QByteArrayLiteral("Generic exception occurred!"), false};
    default:
        break;
    }

    request.root = readXml(body);
    // The request is not schema-valid here, so the writer uses a random requestId and this
    // program's software data.
    if (!request.root) {
        ResponseWriter writer(request, QStringLiteral("GeneralErrorResponse"), QStringLiteral("INVALID_REQUEST"),
                              QStringLiteral("A kérés nem jól formázott XML."));
        m_violations << QStringLiteral("%1: nem jól formázott XML").arg(request.operation);
        return {400, writer.finish(), false};
    }
    // Each schema error is recorded as a violation; refuse puts only the first five in the answer.
    const SchemaResult schema = checkApiMessage(body);
    if (!schema.valid) {
        for (const QString &error : schema.errors)
            m_violations << QStringLiteral("%1: %2").arg(request.operation, error);
        return refuse(request, 400, QStringLiteral("INVALID_REQUEST"), QStringLiteral("Sémasértés."), schema.errors);
    }
    request.schemaValid = true;

    // The root must match the operation: "tokenExchange" expects "TokenExchangeRequest".
    QString expectedRoot = request.operation + QStringLiteral("Request");
    expectedRoot[0] = expectedRoot[0].toUpper();
    if (request.root->name != expectedRoot)
        return refuse(request, 500, QStringLiteral("OPERATION_FAILED"), QStringLiteral("Ismeretlen művelet."));
    if (request.text({u"header", u"requestVersion"}) != QLatin1String("3.0"))
        return refuse(request, 400, QStringLiteral("INVALID_REQUEST_VERSION"), QStringLiteral("Hibás verzió."));
    // headerVersion may be left out, but when present it must be 1.0.
    if (request.element({u"header", u"headerVersion"}) && request.text({u"header", u"headerVersion"}) != QLatin1String("1.0"))
        return refuse(request, 400, QStringLiteral("INVALID_HEADER_VERSION"), QStringLiteral("Hibás verzió."));

    const XmlElement *passwordHash = request.element({u"user", u"passwordHash"});
    const XmlElement *signature = request.element({u"user", u"requestSignature"});
    if (passwordHash->attribute(u"cryptoType") != QLatin1String("SHA-512"))
        return refuse(request, 400, QStringLiteral("INVALID_PASSWORD_HASH_CRYPTO"), QStringLiteral("Hibás algoritmus."));
    if (signature->attribute(u"cryptoType") != QLatin1String("SHA3-512"))
        return refuse(request, 400, QStringLiteral("INVALID_REQUEST_SIGNATURE_HASH_CRYPTO"),
                      QStringLiteral("Hibás algoritmus."));
    // A wrong login or password hash gives 401; a right user with another tax number gives 500
    // below.
    if (request.text({u"user", u"login"}) != m_user.login
        || passwordHash->text.trimmed() != crypto::passwordHash(m_user.password))
        return refuse(request, 401, QStringLiteral("INVALID_SECURITY_USER"),
                      QStringLiteral("Helytelen authentikációs adatok!"));
    if (request.text({u"user", u"taxNumber"}) != m_user.taxNumber)
        return refuse(request, 500, QStringLiteral("INVALID_USER_RELATION"),
                      QStringLiteral("A felhasználó nem tartozik az adószámhoz."));

    const QString requestId = request.text({u"header", u"requestId"});
    const QDateTime timestamp = parseTimestamp(request.text({u"header", u"timestamp"}));
    // The timestamp must be within 24 hours of the server clock, in either direction.
    if (!timestamp.isValid() || qAbs(timestamp.secsTo(QDateTime::currentDateTimeUtc())) > 24 * 3600)
        return refuse(request, 400, QStringLiteral("INVALID_TIMESTAMP"), QStringLiteral("Hibás időbélyeg."));
    // Each invoiceOperation's operation and invoiceData text, the latter still base64, are signed
    // in document order; requests without invoiceOperations pass an empty list.
    QVector<crypto::SignedInvoice> signedInvoices;
    if (const XmlElement *list = request.element({u"invoiceOperations"}))
        for (const XmlElement *op : list->all(u"invoiceOperation"))
            signedInvoices.push_back({op->childText(u"invoiceOperation"), op->childText(u"invoiceData").toLatin1()});
    if (signature->text.trimmed()
        != crypto::requestSignature(requestId, timestamp, m_user.signatureKey, signedInvoices))
        return refuse(request, 400, QStringLiteral("INVALID_REQUEST_SIGNATURE"),
                      QStringLiteral("Helytelen kérés aláírás!"));
    // Duplicate ids are refused only after every other check passes; ids are stored only for 200
    // answers that were sent, so a refused request may reuse its id.
    if (m_requestIds.contains(requestId))
        return refuse(request, 400, QStringLiteral("REQUEST_ID_NOT_UNIQUE"),
                      QStringLiteral("A kérés azonosítója nem egyedi."));

    Reply reply;
    if (request.operation == QLatin1String("tokenExchange"))
        reply = tokenExchange(request);
    else if (request.operation == QLatin1String("manageInvoice"))
        reply = manageInvoice(request);
    else if (request.operation == QLatin1String("queryTransactionStatus"))
        reply = queryTransactionStatus(request);
    else if (request.operation == QLatin1String("queryTransactionList"))
        reply = queryTransactionList(request);
    else if (request.operation == QLatin1String("queryInvoiceData"))
        reply = queryInvoiceData(request);
    else
        reply = queryTaxpayer(request);
    if (reply.status == 200 && !reply.hold)   // a held answer was recorded by its operation, or lost
        m_requestIds.insert(requestId);
    return reply;
}

AuthorityServer::Reply AuthorityServer::refuse(const Request &request, int status, const QString &code,
                                               const QString &message, const QStringList &schemaErrors)
{
    // Up to five schema errors are listed as technical messages; other refusals have none.
    return answer(request, QStringLiteral("GeneralErrorResponse"), [&](ResponseWriter &writer) {
        for (const QString &error : schemaErrors.mid(0, 5))
            writer.technicalMessage({QStringLiteral("ERROR"), QStringLiteral("SCHEMA_VIOLATION"), error});
    }, status, code, message);
}

// Outgoing XML is checked against the same schema as requests; any error is recorded as a
// violation with the root name, and the reply is still sent.
AuthorityServer::Reply AuthorityServer::answer(const Request &request, const QString &root,
                                               const std::function<void(ResponseWriter &)> &body, int status,
                                               const QString &code, const QString &message)
{
    ResponseWriter writer(request, root, code, message);
    body(writer);
    Reply reply{status, writer.finish(), false};
    const SchemaResult schema = checkApiMessage(reply.body);
    for (const QString &error : schema.errors)
        m_violations << QStringLiteral("válasz (%1): %2").arg(root, error);
    return reply;
}

AuthorityServer::Reply AuthorityServer::tokenExchange(const Request &request)
{
    // The token is a UUID, a hyphen and 8 random characters; it is stored in plain text with an
    // expiry 300 seconds on, and sent AES-128-ECB encrypted under the exchange key and
    // base64-encoded.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('-') + randomText(8);
    QByteArray encoded;
    if (!crypto::aes128EcbEncrypt(m_user.exchangeKey.toUtf8(), token.toLatin1(), &encoded))
        throw std::logic_error("the test authority's exchange key must be 16 bytes");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_tokens.insert(token, now.addSecs(300));
    return answer(request, QStringLiteral("TokenExchangeResponse"), [&](ResponseWriter &writer) {
        writer.element(QStringLiteral("encodedExchangeToken"), QString::fromLatin1(encoded.toBase64()));
        writer.element(QStringLiteral("tokenValidityFrom"), formatTimestamp(now));
        writer.element(QStringLiteral("tokenValidityTo"), formatTimestamp(now.addSecs(300)));
    });
}

AuthorityServer::Reply AuthorityServer::manageInvoice(const Request &request)
{
    const QString token = request.text({u"exchangeToken"});
    // A missing token yields an invalid QDateTime and is refused; take also removes a found token,
    // so each one works for a single request.
    const QDateTime validTo = m_tokens.take(token);   // single use
    if (!validTo.isValid() || validTo < QDateTime::currentDateTimeUtc())
        return refuse(request, 400, QStringLiteral("INVALID_EXCHANGE_TOKEN"),
                      QStringLiteral("Érvénytelen adatszolgáltatási token."));
    const QVector<const XmlElement *> ops = request.element({u"invoiceOperations"})->all(u"invoiceOperation");
    // Indexes must run 1, 2, 3 in document order; 1 then 3 is refused at the second operation.
    for (int i = 0; i < ops.size(); ++i)
        if (ops[i]->childText(u"index") != QString::number(i + 1))
            return refuse(request, 400, QStringLiteral("INDEX_NOT_SEQUENTIAL"),
                          QStringLiteral("Az indexek nem folytonosak."));

    // Refuse and Lose act once and reset to Answer; both return before any transaction is stored,
    // and Lose holds the connection without an answer.
    if (m_nextManageInvoice == NextManageInvoice::Refuse || m_nextManageInvoice == NextManageInvoice::Lose) {
        const bool lose = std::exchange(m_nextManageInvoice, NextManageInvoice::Answer) == NextManageInvoice::Lose;
        if (lose)
            return {200, QByteArray(), true};
        return refuse(request, 400, QStringLiteral("INVALID_REQUEST"), QStringLiteral("Hibás kérés."));
    }
    // Every error-free invoice stored so far, web-form ones included, counts as accepted; the set
    // grows within this request, so a number sent twice in one request fails the second time.
    QSet<QString> accepted;
    for (const Transaction &transaction : std::as_const(m_transactions))
        for (const Invoice &invoice : transaction.invoices)
            if (invoice.error.errorCode.isEmpty())
                accepted.insert(invoice.number);

    // Polls start at 0, so the first status query reports RECEIVED unless m_doneAfterPolls is at
    // most 1.
    Transaction transaction{randomText(16), request.text({u"header", u"requestId"}), QDateTime::currentDateTimeUtc(),
                            0, {}};
    for (const XmlElement *op : ops) {
        const Invoice invoice = judge(op->childText(u"invoiceOperation"),
                                      QByteArray::fromBase64(op->childText(u"invoiceData").toLatin1()), accepted);
        // Counts every submission of the number, failed ones included.
        ++m_timesSent[invoice.number];
        if (invoice.error.errorCode.isEmpty())
            accepted.insert(invoice.number);
        transaction.invoices.push_back(invoice);
    }
    // The transaction is stored before any fault below, so the server keeps it even when the
    // client gets no answer; heldTransaction finds it then.
    m_transactions.push_back(transaction);

    // A one-shot fault is consumed here; SwallowManageInvoice replaces it on every call while set.
    NextManageInvoice fault = std::exchange(m_nextManageInvoice, NextManageInvoice::Answer);
    if (m_failure == Failure::SwallowManageInvoice)
        fault = NextManageInvoice::Swallow;
    if (fault != NextManageInvoice::Answer)
        m_requestIds.insert(transaction.requestId);   // accepted: a repeat is refused
    switch (fault) {
    case NextManageInvoice::Swallow:
        return {200, QByteArray(), true};
    case NextManageInvoice::Drop:
        // The fourth field makes read abort the connection without writing the reply.
        return {200, QByteArray(), false, true};
    case NextManageInvoice::RefuseAsRepeated:
        // The client is told the id is not unique although the transaction was stored.
        return refuse(request, 400, QStringLiteral("REQUEST_ID_NOT_UNIQUE"), QStringLiteral("A kérés azonosítója nem egyedi."));
    case NextManageInvoice::GatewayError:
        return {504, QByteArrayLiteral("<html><body>504 Gateway Time-out</body></html>"), false};
    default:
        break;
    }
    return answer(request, QStringLiteral("ManageInvoiceResponse"), [&](ResponseWriter &writer) {
        writer.element(QStringLiteral("transactionId"), transaction.id);
    });
}

// Decides at receipt what the processing of one invoice will find.
AuthorityServer::Invoice AuthorityServer::judge(const QString &operation, const QByteArray &data,
                                                const QSet<QString> &acceptedBefore)
{
    // The invoice number comes from the data itself, and the invoice starts with no error.
    Invoice invoice{invoiceNumberOf(data), operation, data, {}, false};
    const auto fail = [&](const QString &code, const QString &message) {
        invoice.error = {QStringLiteral("ERROR"), code, message};
    };
    const SchemaResult schema = checkInvoiceData(data);
    // A schema failure is a technical error carrying the first schema error, or the fallback text
    // when the list is empty.
    if (!schema.valid) {
        for (const QString &error : schema.errors)
            m_violations << QStringLiteral("számlaadat %1: %2").arg(invoice.number, error);
        fail(QStringLiteral("SCHEMA_VIOLATION"), schema.errors.value(0, QStringLiteral("Sémasértés.")));
        invoice.technical = true;
        return invoice;
    }
    const std::optional<XmlElement> root = readXml(data);
    const XmlElement *main = descend(&*root, {u"invoiceMain", u"invoice"});
    const XmlElement *supplier =
        descend(main, {u"invoiceHead", u"supplierInfo", u"supplierTaxNumber", u"taxpayerId"});
    const XmlElement *reference = descend(main, {u"invoiceReference"});

    // Checks in priority order: a registered abort, the supplier tax number, a number already
    // accepted, then for a non-CREATE operation with an invoiceReference not marked
    // modifyWithoutMaster, an original number that must have been accepted before.
    if (m_aborts.contains(invoice.number))
        invoice.error = m_aborts.value(invoice.number);
    else if (!supplier || supplier->text.trimmed() != m_user.taxNumber)
        fail(QStringLiteral("SUPPLIER_TAX_NUMBER_MISMATCH"),
             QStringLiteral("Az eladó adószáma nem egyezik a technikai felhasználó adószámával."));
    else if (acceptedBefore.contains(invoice.number))
        fail(QStringLiteral("INVOICE_NUMBER_NOT_UNIQUE"), QStringLiteral("A számlaszámra már történt adatszolgáltatás."));
    else if (operation != QLatin1String("CREATE") && reference
             && reference->childText(u"modifyWithoutMaster") != QLatin1String("true")
             && !acceptedBefore.contains(reference->childText(u"originalInvoiceNumber")))
        fail(QStringLiteral("INVALID_INVOICE_REFERENCE"), QStringLiteral("A hivatkozott számla nem található."));
    return invoice;
}

QString AuthorityServer::processingStatus(const Transaction &transaction, const Invoice &invoice) const
{
    // Polls are counted before the answer is built, so with m_doneAfterPolls at 3 the first query
    // reports RECEIVED, the second PROCESSING and the third DONE or ABORTED.
    if (transaction.polls >= m_doneAfterPolls)
        return invoice.error.errorCode.isEmpty() ? QStringLiteral("DONE") : QStringLiteral("ABORTED");
    return transaction.polls <= 1 ? QStringLiteral("RECEIVED") : QStringLiteral("PROCESSING");
}

AuthorityServer::Reply AuthorityServer::queryTransactionStatus(const Request &request)
{
    // returnOriginalRequest adds each invoice's data, base64-encoded again, to its result.
    const QString id = request.text({u"transactionId"});
    const bool original = request.text({u"returnOriginalRequest"}) == QLatin1String("true");
    auto transaction = std::find_if(m_transactions.begin(), m_transactions.end(),
                                    [&](const Transaction &t) { return t.id == id; });
    // Each status query counts as a poll; list and data queries do not.
    if (transaction != m_transactions.end())
        ++transaction->polls;
    return answer(request, QStringLiteral("QueryTransactionStatusResponse"), [&](ResponseWriter &writer) {
        // An unknown transaction id is still answered 200, with the result block only.
        if (transaction == m_transactions.end())
            return;   // no such transaction: the result only
        writer.start(QStringLiteral("processingResults"));
        for (int i = 0; i < transaction->invoices.size(); ++i) {
            const Invoice &invoice = transaction->invoices[i];
            const QString status = processingStatus(*transaction, invoice);
            writer.start(QStringLiteral("processingResult"));
            writer.element(QStringLiteral("index"), QString::number(i + 1));
            writer.element(QStringLiteral("invoiceStatus"), status);
            if (status == QLatin1String("ABORTED")) {
                // Schema failures are reported as technical messages, all other errors as business
                // validation messages.
                if (invoice.technical)
                    writer.technicalMessage(invoice.error);
                else
                    writer.validationMessage(QStringLiteral("businessValidationMessages"), invoice.error);
            }
            writer.element(QStringLiteral("compressedContentIndicator"), QStringLiteral("false"));
            if (original)
                writer.element(QStringLiteral("originalRequest"), QString::fromLatin1(invoice.data.toBase64()));
            writer.end();
        }
        writer.element(QStringLiteral("originalRequestVersion"), QStringLiteral("3.0"));
        writer.end();
    });
}

AuthorityServer::Reply AuthorityServer::queryTransactionList(const Request &request)
{
    const QDateTime from = parseTimestamp(request.text({u"insDate", u"dateTimeFrom"}));
    const QDateTime to = parseTimestamp(request.text({u"insDate", u"dateTimeTo"}));
    // Both ends must parse, the end must not come before the start, and the span may be at most 35
    // days; only accepted ranges are recorded.
    if (!from.isValid() || !to.isValid() || to < from || from.secsTo(to) > 35 * 24 * 3600)
        return refuse(request, 400, QStringLiteral("BAD_QUERY_PARAM_RANGE_EXCEEDED"),
                      QStringLiteral("A lekérdezett időszak legfeljebb 35 nap lehet."));
    m_listedRanges.push_back({from, to});
    QVector<const Transaction *> found;
    for (const Transaction &transaction : std::as_const(m_transactions))
        if (transaction.insDate >= from && transaction.insDate <= to)
            found.push_back(&transaction);
    const int page = request.text({u"page"}).toInt();
    // Pages round up with a minimum of one: 7 transactions at a page size of 5 give 2 pages, and
    // page 2 lists the sixth and seventh.
    const int pages = std::max<int>(1, int((found.size() + m_pageSize - 1) / m_pageSize));
    return answer(request, QStringLiteral("QueryTransactionListResponse"), [&](ResponseWriter &writer) {
        writer.start(QStringLiteral("transactionListResult"));
        writer.element(QStringLiteral("currentPage"), QString::number(page));
        writer.element(QStringLiteral("availablePage"), QString::number(pages));
        for (const Transaction *transaction : found.mid((page - 1) * m_pageSize, m_pageSize)) {
            // A transaction is FINISHED once its status has been polled m_doneAfterPolls times;
            // listing does not add a poll.
            const bool finished = transaction->polls >= m_doneAfterPolls;
            writer.start(QStringLiteral("transaction"));
            writer.element(QStringLiteral("insDate"), formatTimestamp(transaction->insDate));
            writer.element(QStringLiteral("insCusUser"), m_user.login);
            writer.element(QStringLiteral("source"), transaction->source);
            writer.element(QStringLiteral("transactionId"), transaction->id);
            writer.element(QStringLiteral("requestStatus"),
                           finished ? QStringLiteral("FINISHED") : QStringLiteral("RECEIVED"));
            writer.element(QStringLiteral("technicalAnnulment"), QStringLiteral("false"));
            writer.element(QStringLiteral("originalRequestVersion"), QStringLiteral("3.0"));
            writer.element(QStringLiteral("itemCount"), QString::number(transaction->invoices.size()));
            writer.end();
        }
        writer.end();
    });
}

AuthorityServer::Reply AuthorityServer::queryInvoiceData(const Request &request)
{
    const QString number = request.text({u"invoiceNumberQuery", u"invoiceNumber"});
    // Only OUTBOUND queries can find anything; the first error-free invoice with the number in a
    // finished transaction wins, and its 1-based position is reported as index.
    const bool outbound = request.text({u"invoiceNumberQuery", u"invoiceDirection"}) == QLatin1String("OUTBOUND");
    const Transaction *holder = nullptr;
    const Invoice *held = nullptr;
    int index = 0;
    for (const Transaction &transaction : std::as_const(m_transactions))
        for (int i = 0; i < transaction.invoices.size() && outbound && !held; ++i)
            if (transaction.invoices[i].number == number && transaction.invoices[i].error.errorCode.isEmpty()
                && transaction.polls >= m_doneAfterPolls) {
                holder = &transaction;
                held = &transaction.invoices[i];
                index = i + 1;
            }
    return answer(request, QStringLiteral("QueryInvoiceDataResponse"), [&](ResponseWriter &writer) {
        // Nothing found: the answer has the result block only.
        if (!held)
            return;
        writer.start(QStringLiteral("invoiceDataResult"));
        writer.element(QStringLiteral("invoiceData"), QString::fromLatin1(held->data.toBase64()));
        writer.start(QStringLiteral("auditData"));
        writer.element(QStringLiteral("insdate"), formatTimestamp(holder->insDate));
        writer.element(QStringLiteral("insCusUser"), m_user.login);
        writer.element(QStringLiteral("source"), holder->source);
        writer.element(QStringLiteral("transactionId"), holder->id);
        writer.element(QStringLiteral("index"), QString::number(index));
        writer.element(QStringLiteral("originalRequestVersion"), QStringLiteral("3.0"));
        writer.end();
        writer.element(QStringLiteral("compressedContentIndicator"), QStringLiteral("false"));
        writer.end();
    });
}

AuthorityServer::Reply AuthorityServer::queryTaxpayer(const Request &request)
{
    // Known tax numbers are the keys of m_taxpayers, whose values are the names reported.
    const QString taxNumber = request.text({u"taxNumber"});
    const bool known = m_taxpayers.contains(taxNumber);
    return answer(request, QStringLiteral("QueryTaxpayerResponse"), [&](ResponseWriter &writer) {
        // An unknown number gets taxpayerValidity false and no taxpayerData.
        writer.element(QStringLiteral("taxpayerValidity"), known ? QStringLiteral("true") : QStringLiteral("false"));
        if (!known)
            return;
        writer.start(QStringLiteral("taxpayerData"));
        writer.element(QStringLiteral("taxpayerName"), m_taxpayers.value(taxNumber));
        writer.start(QStringLiteral("taxNumberDetail"));
        writer.base(QStringLiteral("taxpayerId"), taxNumber);
        // vatCode and countyCode are fixed values, the same for every known taxpayer.
        writer.base(QStringLiteral("vatCode"), QStringLiteral("2"));
        writer.base(QStringLiteral("countyCode"), QStringLiteral("41"));
        writer.end();
        writer.element(QStringLiteral("incorporation"), QStringLiteral("ORGANIZATION"));
        writer.end();
    });
}
