/*
 * Tests the payment QR helpers: ibanFromBankText turns a stored bank-account text into an IBAN,
 * and content builds the QR text from a Transfer. content returns the text together with ok(), and
 * the tests require the text to be empty whenever ok() is false.
 */
#include "invoicing/PaymentQr.h"

#include <gtest/gtest.h>

#include <functional>

using paymentqr::content;
using paymentqr::ibanFromBankText;

TEST(PaymentQr, IbanFromTheStoredAccountNumber)
{
    struct Case {
        const char *bankText;
        const char *iban;
    };
    // Any text before the digits, such as a bank name, is ignored. The account must have 16 or 24
    // digits, and 16-digit ones get eight zeros appended. An IBAN is accepted only when its check
    // digits validate. With 15 digits or none at all, the result is empty.
    const Case cases[] = {
        {"OTP 11773016-11111111", "HU60117730161111111100000000"},           // 16 digits: padded
        {"11700000-12345678-00000000", "HU92117000001234567800000000"},
        {"12345678-12345678-12345678", "HU25123456781234567812345678"},      // 24 digits
        {"K&H 123456781234567812345678", "HU25123456781234567812345678"},    // without hyphens
        {"HU25 1234 5678 1234 5678 1234 5678", "HU25123456781234567812345678"}, // an IBAN itself
        {"HU42 1234 5678 1234 5678 1234 5678", ""},                          // wrong check digits
        {"OTP Bank", ""},
        {"1234567-12345678", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ibanFromBankText(QString::fromUtf8(c.bankText)), QString::fromUtf8(c.iban)) << c.bankText;
}

TEST(PaymentQr, SeventeenFieldsEachClosedByALineFeed)
{
    paymentqr::Transfer t;
    t.bic = QStringLiteral("otpvhuhb");
    t.beneficiary = QStringLiteral("Kovács és Társa Kft.");
    t.bankText = QStringLiteral("OTP 11773016-11111111");
    t.amountHuf = 12700;
    t.deadline = QDate(2027, 1, 5);
    t.validDays = 10;
    t.invoiceNumber = QStringLiteral("2027-00012");
    // The BIC is upper-cased and the amount is written as HUF plus twelve zero-padded digits. The
    // deadline is moved on by validDays (Jan 5 + 10 = Jan 15) and ends at 23:59:59 with the local
    // UTC offset. Empty fields still end in a line feed.
    EXPECT_EQ(content(t).text, QStringLiteral("HCT\n001\n1\nOTPVHUHB\nKovács és Társa Kft.\n"
                                              "HU60117730161111111100000000\nHUF000000012700\n20270115235959+1\n\n"
                                              "2027-00012\n\n\n\n\n\n\n\n"));
    // Summer time in Budapest: the offset is +2.
    t.deadline = QDate(2027, 7, 1);
    // With validDays 0 the deadline date itself is written.
    t.validDays = 0;
    EXPECT_TRUE(content(t).text.contains(QStringLiteral("\n20270701235959+2\n")));
    // A long name is cut to 70 characters.
    t.beneficiary = QString(90, QLatin1Char('x'));
    EXPECT_TRUE(content(t).text.contains(QStringLiteral("\n%1\n").arg(QString(70, QLatin1Char('x')))));
}

TEST(PaymentQr, NoCodeWithoutItsRequiredFields)
{
    paymentqr::Transfer good;
    // An 11-character BIC passes, just as the 8-character one above does.
    good.bic = QStringLiteral("OTPVHUHBXXX");
    good.beneficiary = QStringLiteral("Próba Kft.");
    good.bankText = QStringLiteral("11773016-11111111");
    good.amountHuf = 1;
    good.deadline = QDate(2027, 1, 5);
    ASSERT_TRUE(content(good).ok());
    struct Case {
        const char *what;
        std::function<void(paymentqr::Transfer &)> change;
    };
    // Each case spoils one field of the valid transfer. A 7-character BIC fails, and both a
    // negative and a zero amount refuse the code.
    const Case cases[] = {
        {"BIC of wrong length", [](auto &t) { t.bic = QStringLiteral("OTPVHUH"); }},
        {"BIC with digits in the bank code", [](auto &t) { t.bic = QStringLiteral("OTP1HUHB"); }},
        {"no account number", [](auto &t) { t.bankText = QStringLiteral("OTP"); }},
        {"no name", [](auto &t) { t.beneficiary.clear(); }},
        {"storno: negative amount", [](auto &t) { t.amountHuf = -12700; }},
        {"nothing to pay", [](auto &t) { t.amountHuf = 0; }},
        {"no deadline", [](auto &t) { t.deadline = QDate(); }},
    };
    for (const Case &c : cases) {
        paymentqr::Transfer t = good;
        c.change(t);
        const paymentqr::Content result = content(t);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.text.isEmpty()) << c.what;
    }
}
