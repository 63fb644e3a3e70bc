/*
 * Checks the online schema validators against a fixture XML: the sample must pass as invoice data
 * but fail as an API message. A corrupted date must give a failing result whose first error names
 * the element.
 */
#include "export/online/OnlineSchemas.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A failed open is recorded as a test failure, but the read still runs and returns an empty array,
// which then fails validation.
QByteArray authoritySample()
{
    QFile file(QStringLiteral(ONLINE_FIXTURES "/sample-domestic-sale.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

// The schemas import each other; the sample only validates when the imports resolve.
TEST(OnlineSchemas, AuthoritySampleIsValidInvoiceDataAndNotAnApiMessage)
{
    const QByteArray sample = authoritySample();
    const online::SchemaResult data = online::checkInvoiceData(sample);
    EXPECT_TRUE(data.valid) << data.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(online::checkApiMessage(sample).valid);
}

TEST(OnlineSchemas, BrokenDocumentNamesItsLine)
{
    QByteArray sample = authoritySample();
    // Prepending "x" to the date keeps the XML well formed, so only the schema's date type can
    // reject it.
    sample.replace("<invoiceIssueDate>", "<invoiceIssueDate>x");
    const online::SchemaResult result = online::checkInvoiceData(sample);
    ASSERT_FALSE(result.valid);
    ASSERT_FALSE(result.errors.isEmpty());
    EXPECT_TRUE(result.errors.first().contains(QStringLiteral("invoiceIssueDate")))
        << result.errors.first().toStdString();

    // Input that is not even well-formed XML must come back as an invalid result, not as an
    // exception.
    EXPECT_FALSE(online::checkInvoiceData("<not-closed>").valid);
}
