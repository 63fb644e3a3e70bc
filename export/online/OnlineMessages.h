#pragma once

#include "export/online/OnlineTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The XML messages of the authority's online invoice service: the requests this program sends
// and the answers it reads.
namespace online {

inline const QString kApiNamespace = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/api");
inline const QString kCommonNamespace = QStringLiteral("http://schemas.nav.gov.hu/NTCA/1.0/common");
inline const QString kBaseNamespace = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/base");
inline const QString kDataNamespace = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/data");

// The software block every request carries: this program and its developer.
struct SoftwareInfo {
    QString id, name, operation, mainVersion, devName, devContact, devCountryCode;
};
const SoftwareInfo &thisSoftware();

// requestId and the client's UTC time of one request.
struct RequestHeader {
    QString requestId;
    QDateTime timestamp;
};
// Header timestamps: UTC with milliseconds, "2017-12-30T18:25:45.000Z".
QString formatTimestamp(const QDateTime &time);
QDateTime parseTimestamp(const QString &text);   // invalid when the text is no timestamp

QByteArray buildTokenExchangeRequest(const RequestHeader &header, const Credentials &user);
QByteArray buildManageInvoiceRequest(const RequestHeader &header, const Credentials &user,
                                     const QString &exchangeToken, const QVector<InvoiceOperation> &invoices);
QByteArray buildQueryTransactionStatusRequest(const RequestHeader &header, const Credentials &user,
                                              const QString &transactionId, bool returnOriginalRequest);
QByteArray buildQueryTransactionListRequest(const RequestHeader &header, const Credentials &user, int page,
                                            const QDateTime &from, const QDateTime &to);
QByteArray buildQueryTaxpayerRequest(const RequestHeader &header, const Credentials &user,
                                     const QString &taxNumber8);
// The seller's own (OUTBOUND) invoice of the number.
QByteArray buildQueryInvoiceDataRequest(const RequestHeader &header, const Credentials &user,
                                        const QString &invoiceNumber);

// An XML document read into a small tree; elements are looked up by local name.
struct XmlElement {
    QString name;   // local name
    QString namespaceUri;
    QString text;   // the element's own character data
    QVector<std::pair<QString, QString>> attributes;   // local name, value
    QVector<XmlElement> children;

    const XmlElement *child(QStringView localName) const;
    QVector<const XmlElement *> all(QStringView localName) const;
    QString childText(QStringView localName) const;   // empty when absent
    QString attribute(QStringView localName) const;   // empty when absent
};
// Nullopt when the text is not well-formed XML or nests too deep.
std::optional<XmlElement> readXml(const QByteArray &xml);

// The parsers of the answers. Each throws OnlineError: Authority when the answer carries the
// authority's error (GeneralErrorResponse, GeneralExceptionResponse or funcCode ERROR),
// BadResponse when it is not the expected answer.
struct TokenAnswer {
    QByteArray encodedToken;   // decoded base64, still AES-encrypted
    QDateTime validFrom, validTo;
};
TokenAnswer parseTokenExchangeResponse(const QByteArray &xml);
QString parseManageInvoiceResponse(const QByteArray &xml);   // the transaction id
QVector<ProcessingResult> parseQueryTransactionStatusResponse(const QByteArray &xml);
struct TransactionPage {
    int availablePage = 0;
    QVector<TransactionEntry> transactions;
};
TransactionPage parseQueryTransactionListResponse(const QByteArray &xml);
TaxpayerInfo parseQueryTaxpayerResponse(const QByteArray &xml);
HeldInvoice parseQueryInvoiceDataResponse(const QByteArray &xml);

// The authority's error carried by an answer of any HTTP status, if it is one.
std::optional<OnlineError> authorityError(const QByteArray &xml);

// The invoiceNumber of an InvoiceData document; empty when it has none.
QString invoiceNumberOf(const QByteArray &invoiceData);

} // namespace online
