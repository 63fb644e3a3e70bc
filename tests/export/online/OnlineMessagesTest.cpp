/*
 * Builds each request type and checks it against the authority's schema with the external xmllint
 * program, then parses it again to check the header, user and software blocks, that no secret
 * appears in it, and that the signature matches one recomputed from the invoices the request
 * carries. The answer parsers must turn each error shape, non-XML text, a wrong root, a missing
 * field, an unknown status and overly deep nesting into an OnlineError or a rejection. The last
 * test checks that describeAuthorityMessage gives known codes their own words and unknown ones a
 * fixed form.
 */
#include "export/online/AuthorityMessages.h"
#include "export/online/OnlineCrypto.h"
#include "export/online/OnlineMessages.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

using namespace online;

namespace {

const Credentials kUser{QStringLiteral("tesztuser01"), QStringLiteral("Jelszó-123"),
                        QStringLiteral("ce-8f5e-215119fa7dd621DLMRHRLH2S"), QStringLiteral("FA3B1D8C6E0A9245"),
                        QStringLiteral("12345678")};

// xmllint's verdict against the authority's api schema: empty when the message validates.
QString apiSchemaErrors(const QByteArray &xml)
{
    // The message goes in on standard input ("-"), so no temporary file is written; if xmllint is
    // not on the PATH, waitForFinished returns false and the result reads "xmllint did not
    // finish".
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--schema"),
                   QStringLiteral(ONLINE_SCHEMA_DIR "/invoiceApi.xsd"), QStringLiteral("-")});
    xmllint.write(xml);
    xmllint.closeWriteChannel();
    if (!xmllint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    const QString output = QString::fromUtf8(xmllint.readAllStandardError());
    // The exit code alone decides; the output on standard error is returned only when validation
    // failed.
    return xmllint.exitCode() == 0 ? QString() : output;
}

QByteArray sampleInvoice()
{
    QFile file(QStringLiteral(ONLINE_FIXTURES "/sample-domestic-sale.xml"));
    // A missing fixture gives empty bytes, and the test catches that with its assertion on
    // invoices[0].
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An answer of the authority with the header and software blocks around the given body.
QByteArray answer(const char *root, const char *funcCode, const char *body)
{
    // For example, answer("ManageInvoiceResponse", "OK", "<transactionId>4T2QF</transactionId>")
    // gives a well-formed answer whose transaction id is 4T2QF.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + root
           + " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">"
             "<common:header><common:requestId>R1</common:requestId><common:timestamp>2026-12-14T10:00:00.000Z"
             "</common:timestamp><common:requestVersion>3.0</common:requestVersion></common:header>"
             "<common:result><common:funcCode>"
           + funcCode + "</common:funcCode></common:result>" + body + "</" + root + ">";
}

} // namespace

TEST(OnlineMessages, EveryRequestValidatesAndIsSigned)
{
    // The 7 ms in the timestamp must come out as exactly three digits, .007Z, in every header.
    const RequestHeader header{QStringLiteral("SZ20261214100000123ABCDEFGHIJ"),
                               QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0, 7), Qt::UTC)};
    const QVector<InvoiceOperation> invoices = {{QStringLiteral("CREATE"), sampleInvoice()},
                                                {QStringLiteral("STORNO"), sampleInvoice()}};
    ASSERT_FALSE(invoices[0].invoiceData.isEmpty());
    // The list request covers the ten minutes (600 s) before the header's time.
    const QDateTime from = header.timestamp.addSecs(-600);
    struct Case {
        const char *root;
        QByteArray xml;
    };
    const Case cases[] = {
        {"TokenExchangeRequest", buildTokenExchangeRequest(header, kUser)},
        {"ManageInvoiceRequest", buildManageInvoiceRequest(header, kUser, QStringLiteral("TOKEN-1"), invoices)},
        {"QueryTransactionStatusRequest",
         buildQueryTransactionStatusRequest(header, kUser, QStringLiteral("4T2QFGH7AN1ZXK9E"), true)},
        {"QueryTransactionListRequest", buildQueryTransactionListRequest(header, kUser, 2, from, header.timestamp)},
        {"QueryTaxpayerRequest", buildQueryTaxpayerRequest(header, kUser, QStringLiteral("87654321"))},
    };
    for (const Case &c : cases) {
        // An empty string means the request passed the schema; otherwise xmllint's errors are
        // printed.
        EXPECT_EQ(apiSchemaErrors(c.xml), QString()) << c.root;
        const std::optional<XmlElement> root = readXml(c.xml);
        ASSERT_TRUE(root) << c.root;
        EXPECT_EQ(root->name, QLatin1String(c.root));
        const XmlElement *head = root->child(u"header");
        const XmlElement *user = root->child(u"user");
        ASSERT_TRUE(head && user) << c.root;
        EXPECT_EQ(head->childText(u"timestamp"), QStringLiteral("2026-12-14T10:00:00.007Z"));
        EXPECT_EQ(head->childText(u"requestVersion"), QStringLiteral("3.0"));
        EXPECT_EQ(head->childText(u"headerVersion"), QStringLiteral("1.0"));
        // Only the hash of the password goes out; the next two checks rule out the raw password
        // and the signature key.
        EXPECT_EQ(user->childText(u"passwordHash"), crypto::passwordHash(kUser.password));
        EXPECT_EQ(root->child(u"software")->childText(u"softwareName"), QStringLiteral("Számla"));
        EXPECT_FALSE(c.xml.contains(kUser.password.toUtf8()));
        EXPECT_FALSE(c.xml.contains(kUser.signatureKey.toUtf8()));

        // The signature covers the invoices of manageInvoice as the request carries them.
        QVector<crypto::SignedInvoice> signedInvoices;
        // Requests other than manageInvoice have no operation list, so their signature is computed
        // from the request id and timestamp with no invoices.
        if (const XmlElement *list = root->child(u"invoiceOperations"))
            for (const XmlElement *op : list->all(u"invoiceOperation"))
                signedInvoices.push_back({op->childText(u"invoiceOperation"), op->childText(u"invoiceData").toLatin1()});
        EXPECT_EQ(user->childText(u"requestSignature"),
                  crypto::requestSignature(header.requestId, header.timestamp, kUser.signatureKey, signedInvoices))
            << c.root;
    }

    const XmlElement manage = *readXml(cases[1].xml);
    const auto ops = manage.child(u"invoiceOperations")->all(u"invoiceOperation");
    ASSERT_EQ(ops.size(), 2);
    // Indexes start at 1, so the second operation carries 2.
    EXPECT_EQ(ops[1]->childText(u"index"), QStringLiteral("2"));
    EXPECT_EQ(ops[1]->childText(u"invoiceOperation"), QStringLiteral("STORNO"));
    // The invoice is carried as base64 of the exact bytes given, with nothing changed.
    EXPECT_EQ(QByteArray::fromBase64(ops[0]->childText(u"invoiceData").toLatin1()), invoices[0].invoiceData);
}

TEST(OnlineMessages, AnswersAndTheAuthoritysErrors)
{
    struct Case {
        const char *what;
        QByteArray xml;
        OnlineError::Kind kind;
        const char *code;
    };
    const Case cases[] = {
        {"general error with its code",
         QByteArray("<GeneralErrorResponse xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
                    "xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\"><common:result><common:funcCode>ERROR"
                    "</common:funcCode><common:errorCode>INVALID_REQUEST_SIGNATURE</common:errorCode></common:result>"
                    "</GeneralErrorResponse>"),
         OnlineError::Authority, "INVALID_REQUEST_SIGNATURE"},
        {"general exception",
         QByteArray("<GeneralExceptionResponse xmlns=\"http://schemas.nav.gov.hu/NTCA/1.0/common\"><funcCode>ERROR"
                    "</funcCode><errorCode>INVALID_REQUEST</errorCode><message>Hibás XML</message>"
                    "</GeneralExceptionResponse>"),
         OnlineError::Authority, "INVALID_REQUEST"},
        {"funcCode ERROR in the expected answer",
         QByteArray("<ManageInvoiceResponse xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
                    "xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\"><common:result><common:funcCode>ERROR"
                    "</common:funcCode><common:errorCode>MAINTENANCE_MODE</common:errorCode></common:result>"
                    "</ManageInvoiceResponse>"),
         OnlineError::Authority, "MAINTENANCE_MODE"},
        {"not XML", QByteArray("<html><body>Generic exception occurred!"), OnlineError::BadResponse, ""},
        {"another answer", answer("TokenExchangeResponse", "OK", ""), OnlineError::BadResponse, ""},
        {"no transaction id", answer("ManageInvoiceResponse", "OK", ""), OnlineError::BadResponse, ""},
        {"nesting without end", QByteArray(100, '<'), OnlineError::BadResponse, ""},
    };
    for (const Case &c : cases) {
        try {
            // Every case must throw; a return of any kind counts as wrong acceptance.
            parseManageInvoiceResponse(c.xml);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const OnlineError &e) {
            EXPECT_EQ(e.kind, c.kind) << c.what;
            EXPECT_EQ(e.code, QLatin1String(c.code)) << c.what;
            // Even an error with no authority code must carry text for the user.
            EXPECT_FALSE(e.text.isEmpty()) << c.what;
        }
    }
    // Only a complete OK answer gives back its transaction id.
    EXPECT_EQ(parseManageInvoiceResponse(answer("ManageInvoiceResponse", "OK", "<transactionId>4T2QF</transactionId>")),
              QStringLiteral("4T2QF"));

    // A status the program does not know is not taken for one it knows.
    const QByteArray unknownStatus = answer("QueryTransactionStatusResponse", "OK",
                                            "<processingResults><processingResult><index>1</index><invoiceStatus>"
                                            "LOST</invoiceStatus></processingResult></processingResults>");
    // LOST is not a status the parser knows, so the whole answer is rejected instead of being read
    // as a known status.
    EXPECT_THROW(parseQueryTransactionStatusResponse(unknownStatus), OnlineError);

    QByteArray deep;
    // The nesting of 200 levels is well-formed, yet readXml still rejects it for its depth.
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    for (int i = 0; i < 200; ++i)
        deep += "</a>";
    EXPECT_FALSE(readXml(deep));
}

TEST(OnlineMessages, DescribesTheAuthoritysCodesInHungarian)
{
    struct Case {
        const char *code;
        const char *authorityText;
        std::function<bool(const QString &)> check;
    };
    const Case cases[] = {
        {"INVALID_REQUEST_SIGNATURE", "Helytelen kérés aláírás",
         [](const QString &t) { return t.contains(QStringLiteral("aláírókulcs")) && !t.contains(QStringLiteral("Helytelen")); }},
        {"INVOICE_NUMBER_NOT_UNIQUE", "",
         [](const QString &t) { return t.contains(QStringLiteral("számlaszámmal már")); }},
        {"SCHEMA_VIOLATION", "cvc-pattern-valid: taxpayerId",
         [](const QString &t) { return t.contains(QStringLiteral("formátum")) && t.contains(QStringLiteral("taxpayerId")); }},
        {"SOME_NEW_CODE", "Ismeretlen hiba", [](const QString &t) {
             // An unknown code with text must give exactly this form: a fixed prefix, the code in
             // brackets, then the authority's text unchanged.
             return t == QStringLiteral("A NAV üzenete (SOME_NEW_CODE): Ismeretlen hiba");
         }},
        {"SOME_NEW_CODE", "", [](const QString &t) { return t.contains(QStringLiteral("SOME_NEW_CODE")); }},
    };
    for (const Case &c : cases) {
        // The code is Latin-1 and the authority's text is UTF-8, matching how each is written in
        // the cases.
        const QString text = describeAuthorityMessage(QString::fromLatin1(c.code), QString::fromUtf8(c.authorityText));
        EXPECT_TRUE(c.check(text)) << c.code << ": " << text.toStdString();
    }
}
