/*
 * Builds the XML bodies of the authority's requests and reads its answers into plain structs. Each
 * build function creates a RequestWriter, whose constructor writes the common header, user and
 * software blocks; it then appends its own api-namespace elements and finishes the document. On
 * the reading side, readXml turns an answer into an XmlElement tree whose lookups go by local
 * name. readAnswer first turns an authority error into a thrown OnlineError, then checks the root,
 * its namespace and funcCode OK. The parse functions then pick out fields and throw a BadResponse
 * OnlineError when any required field is missing or malformed.
 */
#include "export/online/OnlineMessages.h"

#include "export/online/AuthorityMessages.h"
#include "export/online/OnlineCrypto.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace online {

// A function-local static, so it is built once on the first call and the returned reference stays
// valid for the rest of the program.
const SoftwareInfo &thisSoftware()
{
    // Sent with every request, so that the authority can reach the developer about faults of
    // the program. The id is "HU", the developer's tax number (zeros until one is registered)
    // and a product mark: 18 characters.
    static const SoftwareInfo info{
        QStringLiteral("HU00000000-SZAMLA4"),
        QStringLiteral("Számla"),
        QStringLiteral("LOCAL_SOFTWARE"),
        QStringLiteral("4.1.0"),
        QStringLiteral("A Számla program fejlesztője"),
        QStringLiteral("fejlesztes@szamla.invalid"),
        QStringLiteral("HU"),
    };
    return info;
}

// Always converts to UTC and writes milliseconds with a literal Z. A time of 14:05:03.007 at UTC+2
// is written as T12:05:03.007Z.
QString formatTimestamp(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Only text ending in Z is accepted. An offset form such as +01:00 yields an invalid QDateTime,
// which requiredTimestamp turns into BadResponse.
QDateTime parseTimestamp(const QString &text)
{
    if (!text.endsWith(QLatin1Char('Z')))
        return {};
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

namespace {

// Writes the common part of every request: the root in the api namespace, the header, the
// user block with the password hash and the signature, and the software block.
class RequestWriter {
public:
    // The whole common prefix is written here, so anything later added through start or element
    // lands after the software block, inside the root. The signature is computed from
    // header.timestamp, the same value written into the header.
    RequestWriter(const QString &root, const RequestHeader &header, const Credentials &user,
                  const QVector<crypto::SignedInvoice> &signedInvoices = {})
        : m_xml(&m_buffer)
    {
        m_xml.writeStartDocument();
        // The api namespace is the default and common gets the "common" prefix, so each
        // writeStartElement call resolves its prefix from the namespace URI passed in.
        m_xml.writeDefaultNamespace(kApiNamespace);
        m_xml.writeNamespace(kCommonNamespace, QStringLiteral("common"));
        m_xml.writeStartElement(kApiNamespace, root);

        m_xml.writeStartElement(kCommonNamespace, QStringLiteral("header"));
        common(QStringLiteral("requestId"), header.requestId);
        common(QStringLiteral("timestamp"), formatTimestamp(header.timestamp));
        common(QStringLiteral("requestVersion"), QStringLiteral("3.0"));
        common(QStringLiteral("headerVersion"), QStringLiteral("1.0"));
        m_xml.writeEndElement();

        m_xml.writeStartElement(kCommonNamespace, QStringLiteral("user"));
        common(QStringLiteral("login"), user.login);
        // Only the SHA-512 hash of the password goes into the body; the password itself is not
        // written.
        hash(QStringLiteral("passwordHash"), QStringLiteral("SHA-512"), crypto::passwordHash(user.password));
        common(QStringLiteral("taxNumber"), user.taxNumber);
        hash(QStringLiteral("requestSignature"), QStringLiteral("SHA3-512"),
             crypto::requestSignature(header.requestId, header.timestamp, user.signatureKey, signedInvoices));
        m_xml.writeEndElement();

        const SoftwareInfo &software = thisSoftware();
        m_xml.writeStartElement(kApiNamespace, QStringLiteral("software"));
        element(QStringLiteral("softwareId"), software.id);
        element(QStringLiteral("softwareName"), software.name);
        element(QStringLiteral("softwareOperation"), software.operation);
        element(QStringLiteral("softwareMainVersion"), software.mainVersion);
        element(QStringLiteral("softwareDevName"), software.devName);
        element(QStringLiteral("softwareDevContact"), software.devContact);
        element(QStringLiteral("softwareDevCountryCode"), software.devCountryCode);
        m_xml.writeEndElement();
    }

    void start(const QString &name) { m_xml.writeStartElement(kApiNamespace, name); }
    void end() { m_xml.writeEndElement(); }
    void element(const QString &name, const QString &text) { m_xml.writeTextElement(kApiNamespace, name, text); }

    // writeEndDocument also closes every element still open, including the root. The writer is not
    // meant to be used after this.
    QByteArray finish()
    {
        m_xml.writeEndDocument();
        return m_buffer;
    }

private:
    void common(const QString &name, const QString &text) { m_xml.writeTextElement(kCommonNamespace, name, text); }
    void hash(const QString &name, const QString &cryptoType, const QString &value)
    {
        m_xml.writeStartElement(kCommonNamespace, name);
        m_xml.writeAttribute(QStringLiteral("cryptoType"), cryptoType);
        m_xml.writeCharacters(value);
        m_xml.writeEndElement();
    }

    // Declared before m_xml so that the buffer exists when m_xml is constructed with a pointer to
    // it. Reordering these members would hand the stream writer an unconstructed buffer.
    QByteArray m_buffer;
    QXmlStreamWriter m_xml;
};

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QByteArray buildTokenExchangeRequest(const RequestHeader &header, const Credentials &user)
{
    return RequestWriter(QStringLiteral("TokenExchangeRequest"), header, user).finish();
}

QByteArray buildManageInvoiceRequest(const RequestHeader &header, const Credentials &user,
                                     const QString &exchangeToken, const QVector<InvoiceOperation> &invoices)
{
    // Each invoice's base64 text is computed once and used both for the signature and for the
    // invoiceData element, so the signed text is exactly the text sent.
    QVector<crypto::SignedInvoice> signedInvoices;
    for (const InvoiceOperation &invoice : invoices)
        signedInvoices.push_back({invoice.operation, invoice.invoiceData.toBase64()});

    RequestWriter writer(QStringLiteral("ManageInvoiceRequest"), header, user, signedInvoices);
    writer.element(QStringLiteral("exchangeToken"), exchangeToken);
    writer.start(QStringLiteral("invoiceOperations"));
    // The data is always sent as uncompressed base64.
    writer.element(QStringLiteral("compressedContent"), boolText(false));
    for (int i = 0; i < signedInvoices.size(); ++i) {
        writer.start(QStringLiteral("invoiceOperation"));
        // Indices are 1-based and follow the vector order, which is also the order the signature
        // hashes them in: the third operation gets index 3.
        writer.element(QStringLiteral("index"), QString::number(i + 1));
        writer.element(QStringLiteral("invoiceOperation"), signedInvoices[i].operation);
        writer.element(QStringLiteral("invoiceData"), QString::fromLatin1(signedInvoices[i].base64Data));
        writer.end();
    }
    writer.end();
    return writer.finish();
}

QByteArray buildQueryTransactionStatusRequest(const RequestHeader &header, const Credentials &user,
                                              const QString &transactionId, bool returnOriginalRequest)
{
    RequestWriter writer(QStringLiteral("QueryTransactionStatusRequest"), header, user);
    writer.element(QStringLiteral("transactionId"), transactionId);
    // When returnOriginalRequest is false the element is left out entirely instead of being
    // written as false.
    if (returnOriginalRequest)
        writer.element(QStringLiteral("returnOriginalRequest"), boolText(true));
    return writer.finish();
}

QByteArray buildQueryTransactionListRequest(const RequestHeader &header, const Credentials &user, int page,
                                            const QDateTime &from, const QDateTime &to)
{
    RequestWriter writer(QStringLiteral("QueryTransactionListRequest"), header, user);
    // Only one page is requested per call. The caller supplies the page number and repeats the
    // call for further pages.
    writer.element(QStringLiteral("page"), QString::number(page));
    writer.start(QStringLiteral("insDate"));
    writer.element(QStringLiteral("dateTimeFrom"), formatTimestamp(from));
    writer.element(QStringLiteral("dateTimeTo"), formatTimestamp(to));
    writer.end();
    return writer.finish();
}

QByteArray buildQueryTaxpayerRequest(const RequestHeader &header, const Credentials &user,
                                     const QString &taxNumber8)
{
    RequestWriter writer(QStringLiteral("QueryTaxpayerRequest"), header, user);
    writer.element(QStringLiteral("taxNumber"), taxNumber8);
    return writer.finish();
}

QByteArray buildQueryInvoiceDataRequest(const RequestHeader &header, const Credentials &user,
                                        const QString &invoiceNumber)
{
    RequestWriter writer(QStringLiteral("QueryInvoiceDataRequest"), header, user);
    writer.start(QStringLiteral("invoiceNumberQuery"));
    writer.element(QStringLiteral("invoiceNumber"), invoiceNumber);
    // OUTBOUND restricts the query to invoices issued by the user's taxpayer, not invoices
    // received.
    writer.element(QStringLiteral("invoiceDirection"), QStringLiteral("OUTBOUND"));
    writer.end();
    return writer.finish();
}

// ---- reading ----

const XmlElement *XmlElement::child(QStringView localName) const
{
    // Matches on local name only, ignoring the namespace, and returns the first match, or nullptr
    // when none matches.
    for (const XmlElement &c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

QVector<const XmlElement *> XmlElement::all(QStringView localName) const
{
    QVector<const XmlElement *> found;
    for (const XmlElement &c : children)
        if (c.name == localName)
            found.push_back(&c);
    return found;
}

// The text is trimmed. A missing child and an empty one both give an empty string, so callers
// cannot tell them apart.
QString XmlElement::childText(QStringView localName) const
{
    const XmlElement *c = child(localName);
    return c ? c->text.trimmed() : QString();
}

// Attributes are matched by local name; an absent attribute gives an empty string.
QString XmlElement::attribute(QStringView localName) const
{
    for (const auto &[name, value] : attributes)
        if (name == localName)
            return value;
    return {};
}

std::optional<XmlElement> readXml(const QByteArray &xml)
{
    constexpr int kMaxDepth = 64;   // the authority's answers nest a dozen levels at most
    QXmlStreamReader reader(xml);
    // Works as a stack: a start tag pushes a new element and an end tag pops it into its parent.
    // The element whose end empties the stack becomes the root.
    QVector<XmlElement> open;   // the elements not yet closed, outermost first
    std::optional<XmlElement> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The depth cap makes input nested deeper than 64 levels fail outright, before it can
            // grow the stack further.
            if (open.size() >= kMaxDepth)
                return std::nullopt;
            open.push_back({reader.name().toString(), reader.namespaceUri().toString(), {}, {}, {}});
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                open.last().attributes.push_back({attribute.name().toString(), attribute.value().toString()});
            break;
        // Whitespace between child tags is also collected into the parent's text; childText trims
        // it away.
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                open.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            XmlElement done = std::move(open.last());
            open.removeLast();
            if (open.isEmpty())
                root = std::move(done);
            else
                open.last().children.push_back(std::move(done));
            break;
        }
        default:
            break;
        }
    }
    // hasError covers malformed or truncated input. A document with no element at all leaves root
    // unset.
    if (reader.hasError() || !root)
        return std::nullopt;
    return root;
}

namespace {

// The text is shown to the user, so it is in Hungarian and tells them to retry later or report the
// fault.
OnlineError badResponse()
{
    return OnlineError(OnlineError::BadResponse,
                       QStringLiteral("A NAV válasza nem értelmezhető. Próbálja újra később; ha a hiba "
                                      "megmarad, jelezze a program fejlesztőjének."));
}

ValidationMessage validationMessage(const XmlElement &element)
{
    return {element.childText(u"validationResultCode"), element.childText(u"validationErrorCode"),
            element.childText(u"message")};
}

// Reads an answer expected under the given root, with funcCode OK.
XmlElement readAnswer(const QByteArray &xml, QStringView expectedRoot)
{
    // Errors are checked before the expected root, so an error answer reaches the caller with the
    // authority's own code instead of a generic BadResponse.
    if (auto error = authorityError(xml))
        throw *error;
    std::optional<XmlElement> root = readXml(xml);
    const XmlElement *result = root ? root->child(u"result") : nullptr;
    // Any one failure here is reported the same way: unreadable XML, another root, another
    // namespace, no result block, or a funcCode other than OK.
    if (!root || root->name != expectedRoot || root->namespaceUri != kApiNamespace || !result
        || result->childText(u"funcCode") != QLatin1String("OK"))
        throw badResponse();
    return *std::move(root);
}

// Accepts zero, and rejects negative numbers, non-numeric text and empty text. Callers that need
// at least 1 check for that themselves.
int positiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        throw badResponse();
    return value;
}

QDateTime requiredTimestamp(const QString &text)
{
    const QDateTime time = parseTimestamp(text);
    if (!time.isValid())
        throw badResponse();
    return time;
}

} // namespace

// Returns nullopt both for unreadable XML and for answers that are not errors, so callers go on to
// read the answer normally.
std::optional<OnlineError> authorityError(const QByteArray &xml)
{
    std::optional<XmlElement> root = readXml(xml);
    if (!root)
        return std::nullopt;
    // GeneralExceptionResponse carries the result fields itself, every other answer in "result".
    const XmlElement *result = root->name == QLatin1String("GeneralExceptionResponse") ? &*root
                                                                                       : root->child(u"result");
    // The two general answers count as errors whatever their funcCode; any other answer counts
    // only when its funcCode is ERROR.
    const bool generalError = root->name == QLatin1String("GeneralErrorResponse")
                              || root->name == QLatin1String("GeneralExceptionResponse");
    if (!result || (!generalError && result->childText(u"funcCode") != QLatin1String("ERROR")))
        return std::nullopt;

    const QString code = result->childText(u"errorCode");
    QStringList details;
    if (!result->childText(u"message").isEmpty())
        details << result->childText(u"message");
    // Adds at most the first three technical messages, taken from the root's direct children.
    for (const XmlElement *technical : root->all(u"technicalValidationMessages").mid(0, 3))
        details << technical->childText(u"message");
    // Drops empty entries, such as technical messages without text, so the join does not produce
    // "; ;".
    details.removeAll(QString());
    // The bare code is passed on as well, so callers can match on it, for example
    // REQUEST_ID_NOT_UNIQUE.
    return OnlineError(OnlineError::Authority, describeAuthorityMessage(code, details.join(QStringLiteral("; "))),
                       code);
}

TokenAnswer parseTokenExchangeResponse(const QByteArray &xml)
{
    const XmlElement root = readAnswer(xml, u"TokenExchangeResponse");
    // Aborts on bad base64 instead of decoding it partially. An empty result is rejected as well.
    auto decoded = QByteArray::fromBase64Encoding(root.childText(u"encodedExchangeToken").toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw badResponse();
    return {decoded.decoded, requiredTimestamp(root.childText(u"tokenValidityFrom")),
            requiredTimestamp(root.childText(u"tokenValidityTo"))};
}

QString parseManageInvoiceResponse(const QByteArray &xml)
{
    const QString id = readAnswer(xml, u"ManageInvoiceResponse").childText(u"transactionId");
    if (id.isEmpty())
        throw badResponse();
    return id;
}

QVector<ProcessingResult> parseQueryTransactionStatusResponse(const QByteArray &xml)
{
    // Only these five statuses are accepted; any other status makes the whole answer a
    // BadResponse.
    static const QStringList kStatuses = {QStringLiteral("RECEIVED"), QStringLiteral("PROCESSING"),
                                          QStringLiteral("SAVED"), QStringLiteral("DONE"),
                                          QStringLiteral("ABORTED")};
    const XmlElement root = readAnswer(xml, u"QueryTransactionStatusResponse");
    QVector<ProcessingResult> results;
    const XmlElement *list = root.child(u"processingResults");
    // A missing list gives an empty vector, which the client reports as a transaction the
    // authority does not know.
    if (!list)
        return results;   // the authority knows no such transaction
    for (const XmlElement *item : list->all(u"processingResult")) {
        ProcessingResult result;
        result.index = positiveNumber(item->childText(u"index"));
        result.status = item->childText(u"invoiceStatus");
        if (result.index < 1 || !kStatuses.contains(result.status))
            throw badResponse();
        // Technical and business messages are kept together in document order.
        for (const XmlElement &message : item->children)
            if (message.name == QLatin1String("technicalValidationMessages")
                || message.name == QLatin1String("businessValidationMessages"))
                result.messages.push_back(validationMessage(message));
        // The original request is read only when it is not compressed. If it is compressed, absent
        // or unreadable, the invoice number stays empty. Unlike the token, this decoding does not
        // reject bad base64.
        if (item->childText(u"compressedContentIndicator") != QLatin1String("true")) {
            const QByteArray original = QByteArray::fromBase64(item->childText(u"originalRequest").toLatin1());
            result.invoiceNumber = invoiceNumberOf(original);
        }
        results.push_back(result);
    }
    return results;
}

TransactionPage parseQueryTransactionListResponse(const QByteArray &xml)
{
    const XmlElement root = readAnswer(xml, u"QueryTransactionListResponse");
    const XmlElement *list = root.child(u"transactionListResult");
    // Unlike the status list, a missing list here is treated as malformed.
    if (!list)
        throw badResponse();
    TransactionPage page;
    page.availablePage = positiveNumber(list->childText(u"availablePage"));
    for (const XmlElement *item : list->all(u"transaction")) {
        TransactionEntry entry;
        entry.transactionId = item->childText(u"transactionId");
        entry.status = item->childText(u"requestStatus");
        entry.insDate = requiredTimestamp(item->childText(u"insDate"));
        // Every transaction needs a valid insDate, an itemCount and a non-empty id; one bad entry
        // rejects the whole page.
        entry.itemCount = positiveNumber(item->childText(u"itemCount"));
        if (entry.transactionId.isEmpty())
            throw badResponse();
        page.transactions.push_back(entry);
    }
    return page;
}

TaxpayerInfo parseQueryTaxpayerResponse(const QByteArray &xml)
{
    const XmlElement root = readAnswer(xml, u"QueryTaxpayerResponse");
    TaxpayerInfo info;
    // Anything other than exactly "true", including a missing element, counts as not valid.
    info.valid = root.childText(u"taxpayerValidity") == QLatin1String("true");
    // The name stays empty when the answer has no taxpayerData.
    if (const XmlElement *data = root.child(u"taxpayerData"))
        info.name = data->childText(u"taxpayerName");
    return info;
}

HeldInvoice parseQueryInvoiceDataResponse(const QByteArray &xml)
{
    const XmlElement root = readAnswer(xml, u"QueryInvoiceDataResponse");
    HeldInvoice held;
    const XmlElement *result = root.child(u"invoiceDataResult");
    // With no invoiceDataResult, the default-constructed HeldInvoice is returned, meaning the
    // authority holds no such invoice.
    if (!result)
        return held;
    const XmlElement *audit = result->child(u"auditData");
    // A result without auditData is treated as malformed, not as "not held".
    if (!audit)
        throw badResponse();
    held.held = true;
    held.transactionId = audit->childText(u"transactionId");
    held.source = audit->childText(u"source");
    return held;
}

// Returns an empty string for data that is not XML or whose root is not InvoiceData. The root is
// matched by local name only, so any namespace is accepted.
QString invoiceNumberOf(const QByteArray &invoiceData)
{
    std::optional<XmlElement> root = readXml(invoiceData);
    if (!root || root->name != QLatin1String("InvoiceData"))
        return {};
    return root->childText(u"invoiceNumber");
}

} // namespace online
