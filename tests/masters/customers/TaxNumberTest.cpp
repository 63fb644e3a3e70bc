/*
 * Tests the tax number rules. It checks the check digit on its own, then whole Hungarian tax
 * numbers and EU VAT numbers through check. The verdict from check either accepts the number or
 * carries a problem text that names the faulty part.
 */
#include "masters/customers/TaxNumber.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *number;
    const char *problemPart; // nullptr: the number is accepted
};

// For a rejected number only the fragment of the problem text is compared. Each case therefore
// names the part that must be blamed: the check digit, the VAT code, the county code, the form or
// the country code.
void expectVerdicts(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        const taxnumber::Verdict v = taxnumber::check(QString::fromUtf8(c.number));
        if (!c.problemPart)
            EXPECT_TRUE(v.ok()) << c.number << ": " << v.problem.toStdString();
        else
            EXPECT_TRUE(v.problem.contains(QString::fromUtf8(c.problemPart)))
                << c.number << ": " << v.problem.toStdString();
    }
}

} // namespace

TEST(TaxNumber, CheckDigitFollowsTheWeightsAndTheZeroRule)
{
    // The expected digit is 10 minus the last digit of the weighted sum, so a sum of 109, ending
    // in 9, gives 1.
    EXPECT_EQ(taxnumber::checkDigit(QStringLiteral("1077338")), 1); // sum 109
    EXPECT_EQ(taxnumber::checkDigit(QStringLiteral("9988776")), 4);
    EXPECT_EQ(taxnumber::checkDigit(QStringLiteral("1001000")), 0); // sum 10: 0, not 10
}

TEST(TaxNumber, HungarianNumbers)
{
    // Hyphens are optional and surrounding blanks are ignored. An empty number is accepted. A
    // wrong group length or a letter among the digits is reported as a form error.
    expectVerdicts({
        {"", nullptr},
        {"10773381-2-44", nullptr},
        {"99887764-2-02", nullptr},
        {"10010000-1-13", nullptr},      // check digit 0
        {"10773381244", nullptr},        // without hyphens
        {" 12345676-1-41 ", nullptr},    // blanks around
        {"10773382-2-44", "ellenőrző számjegye"},
        {"99887765-2-02", "ellenőrző számjegye"},
        {"10773381-0-44", "ÁFA-kódja"},
        {"10773381-6-44", "ÁFA-kódja"},
        {"10773381-2-01", "megyekódja"},
        {"10773381-2-99", "megyekódja"},
        {"1077338-2-44", "formája"},
        {"10773381-2-4", "formája"},
        {"1077338a-2-44", "formája"},
    });
}

TEST(TaxNumber, EuVatNumbersByCountry)
{
    // The country prefix is read regardless of letter case, and spaces inside the number are
    // ignored. Each country has its own form, and a Hungarian EU number has its check digit tested
    // the same way as the domestic number.
    expectVerdicts({
        {"HU10773381", nullptr},
        {"hu 1077 3381", nullptr},
        {"DE123456789", nullptr},
        {"ATU12345678", nullptr},
        {"NL123456789B01", nullptr},
        {"FR4A123456789", nullptr},
        {"IE1234567WA", nullptr},
        {"HU10773382", "ellenőrző számjegye"},
        {"HU1077338", "formája"},
        {"DE12345678", "formája"},
        {"AT12345678", "formája"},
        {"NL123456789", "formája"},
        {"GB123456789", "országkódja (GB)"},
        {"US123456789", "országkódja"},
    });
}
