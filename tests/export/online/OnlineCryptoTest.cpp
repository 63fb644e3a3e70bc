#include "export/online/OnlineCrypto.h"

#include <gtest/gtest.h>

using namespace online::crypto;

namespace {

QDateTime at(const char *isoUtc)
{
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODateWithMs);
}

} // namespace

// The worked examples of the authority's interface description; the value of the request
// without invoices was computed with Python's hashlib.
TEST(OnlineCrypto, RequestSignature)
{
    const QString key = QStringLiteral("ce-8f5e-215119fa7dd621DLMRHRLH2S");
    struct Case {
        const char *what;
        QVector<SignedInvoice> invoices;
        const char *expected;
    };
    const Case cases[] = {
        {"manageInvoice with two indices",
         {{QStringLiteral("CREATE"), "QWJjZDEyMzQ="}, {QStringLiteral("MODIFY"), "RGNiYTQzMjE="}},
         "60BC80609EE3B8F42FE904200A49A1921A1DADA08D55319ACD40C59F626514B74EEA49011D372600A10DBCF8199D590DA9C284"
         "1D987308F2D83DAE17C2470C42"},
        {"partial authentication only",
         {},
         "0493F2F0247A2DF076775631FFDFA8B6D39D051F4928D26426CD29895EEDB24960A23E4C6443A54806EA8B0E126A7B97940169"
         "FEADE6EE42FC99E3BE6F74AB04"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(requestSignature(QStringLiteral("TSTKFT1222564"), at("2017-12-30T18:25:45.000Z"), key, c.invoices),
                  QString::fromLatin1(c.expected))
            << c.what;
        // Only the second counts: the milliseconds and the time zone of the caller change nothing.
        EXPECT_EQ(requestSignature(QStringLiteral("TSTKFT1222564"), at("2017-12-30T19:25:45.999+01:00"), key,
                                   c.invoices),
                  QString::fromLatin1(c.expected))
            << c.what;
    }
    // The index hashes of the worked example.
    EXPECT_EQ(sha3_512Hex("CREATEQWJjZDEyMzQ="),
              QByteArray("4317798460962869BC67F07C48EA7E4A3AFA301513CEB87B8EB94ECF92BC220A89C480F87F0860E85E29A3B6C0"
                         "463D4F29712C5AD48104A6486CE839DC2F24CB"));
    EXPECT_EQ(sha3_512Hex("MODIFYRGNiYTQzMjE="),
              QByteArray("A881218238933F6FFB9E167445CB4DAA9749BCF484FDE48AB7649FD25E8B634A4736A65A7C4A8E2831119F7398"
                         "37E006566F97370415AAD55E268605206F2A6C"));
}

TEST(OnlineCrypto, PasswordHashIsUpperCaseSha512OfUtf8)
{
    // hashlib.sha512("Jelszó-123".encode()).hexdigest().upper()
    EXPECT_EQ(passwordHash(QStringLiteral("Jelszó-123")),
              QStringLiteral("B31AC14A19F4531780C01B39C209A04027F0CD477D530970870E2F73A557C5DDF59227FC4EE2F0CAE6243C9B7"
                             "646A593F33946D94AEF17AB6A61222CDF6D1B52"));
}

TEST(OnlineCrypto, ExchangeTokenDecoding)
{
    // printf TOKEN | openssl enc -aes-128-ecb -K <hex of the key> -base64
    const QByteArray encoded = QByteArray::fromBase64("fJ8YIwdretYHywJ943T38mBR6/yj6Oz4v4Zx8kgujyL3t/9B0GZ4GZO6FCRKpVNO");
    QByteArray plain;
    ASSERT_TRUE(aes128EcbDecrypt("FA3B1D8C6E0A9245", encoded, &plain));
    EXPECT_EQ(plain, QByteArray("8b2a6c3d-49e1-4f0a-b7c2-5d9e0f1a2b3c"));

    QByteArray again;
    ASSERT_TRUE(aes128EcbEncrypt("FA3B1D8C6E0A9245", plain, &again));
    EXPECT_EQ(again, encoded);

    // Another key breaks the padding; a key that is not 16 bytes is refused.
    EXPECT_FALSE(aes128EcbDecrypt("FA3B1D8C6E0A9246", encoded, &plain));
    EXPECT_FALSE(aes128EcbDecrypt("FA3B1D8C6E0A92", encoded, &plain));
    EXPECT_FALSE(aes128EcbDecrypt("FA3B1D8C6E0A9245", encoded.left(20), &plain));
}
