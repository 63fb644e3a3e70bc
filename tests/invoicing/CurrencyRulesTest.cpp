#include "invoicing/CurrencyRules.h"
#include "invoicing/InvoiceKind.h"
#include "invoicing/InvoiceRules.h"

#include <gtest/gtest.h>

using namespace currencyrules;

TEST(CurrencyRules, PriceConversion)
{
    struct Case {
        double salePrice;
        QVariant rate;
        double currentPrice, expected;
    };
    const Case cases[] = {
        {6200, 310.0, 0, 20},
        {6200, 310, 99, 20},          // an integer rate as well
        {1000, 385.5, 0, 1000 / 385.5},
        {6200, 0.0, 7, 7},            // rate 0: the line keeps its price
        {6200, QVariant(), 7, 7},     // no rate
        {6200, QString(), 7, 7},
        {6200, 1.0, 0, 6200},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(convertedPrice(c.salePrice, c.rate, c.currentPrice), c.expected) << c.rate.toString().toStdString();
}

TEST(CurrencyRules, RateAgainstCurrency)
{
    struct Case {
        const char *currency;
        QVariant rate;
        RateCheck expected;
    };
    const Case cases[] = {
        {"HUF", 310.0, RateCheck::ForintRateNotOne}, {"Ft", 0.0, RateCheck::ForintRateNotOne},
        {"HUF", QVariant(), RateCheck::ForintRateNotOne}, {"HUF", 1.0, RateCheck::Ok},
        {"Ft", 1, RateCheck::Ok},                     {"EUR", 1.0, RateCheck::ForeignRateOne},
        {"huf", 1.0, RateCheck::ForeignRateOne},      // codes are compared exactly
        {"", 1.0, RateCheck::ForeignRateOne},         {"EUR", 400.0, RateCheck::Ok},
        {"EUR", 0.0, RateCheck::ForeignRateMissing},  {"EUR", -310.0, RateCheck::ForeignRateMissing},
        {"CHF", QVariant(), RateCheck::ForeignRateMissing},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkRate(QString::fromLatin1(c.currency), c.rate), c.expected)
            << c.currency << " " << c.rate.toString().toStdString();
    EXPECT_EQ(rateMessage(RateCheck::ForintRateNotOne),
              QStringLiteral("Forint alapon készül a számla. \nEbben az esetben az árfolyam csak 1 (Ft,HUF) lehet."));
    EXPECT_EQ(rateMessage(RateCheck::ForeignRateOne),
              QStringLiteral("Devizában történik a fizetés. \nEbben az esetben az árfolyam nem lehet 1 (Ft,HUF).Meg kell "
                             "adni helyes árfolyamot. Pl: 200 Ft/EUR"));
    EXPECT_TRUE(rateMessage(RateCheck::Ok).isEmpty());
}

TEST(CurrencyRules, ForintEquivalents)
{
    struct Case {
        double rate, net, vat;
        ForintAmounts expected;
    };
    const Case cases[] = {
        {310, 100, 0, {31000, 0, 31000}},
        {310, 100, 27, {31000, 8370, 39370}},
        {280, -250, -54, {-70000, -15120, -85120}}, // a storno
        {0, 100, 27, {0, 0, 0}},
        {385.47, 28.03, 7.57, {10804.72, 2918.01, 13722.73}},   // 10,804.7241 and 2,918.0079: the row adds up
    };
    for (const Case &c : cases) {
        const ForintAmounts a = forintEquivalents(c.rate, c.net, c.vat);
        EXPECT_DOUBLE_EQ(a.net, c.expected.net);
        EXPECT_DOUBLE_EQ(a.vat, c.expected.vat);
        EXPECT_DOUBLE_EQ(a.gross, c.expected.gross);
    }
}

// A price given in one currency and rate, worth the same in another: through the forints
// one unit of each is worth (the forint's is 1 whatever its rate field holds).
TEST(CurrencyRules, PricesFromOneBasisToAnother)
{
    struct Case {
        const char *fromCurrency;
        QVariant fromRate;
        const char *toCurrency;
        QVariant toRate;
        std::optional<double> factor;
        double price, converted;
    };
    const Case cases[] = {
        {"EUR", 400.0, "HUF", 1.0, 400, 2.5, 1000},   // a 1,000 Ft item at rate 400, the invoice turned to forints
        {"EUR", 400.0, "HUF", 400.0, 400, 2.5, 1000}, // before "Kész" sets the forint's rate to 1
        {"HUF", 1.0, "EUR", 400.0, 0.0025, 1000, 2.5},
        {"EUR", 400.0, "EUR", 390.0, 400.0 / 390, 2.5, 2.5641},
        {"EUR", 310.0, "CHF", 310.0, 1, 20, 20},
        {"Ft", 1.0, "HUF", 1.0, 1, 1000, 1000},
        {"EUR", 0.0, "HUF", 1.0, std::nullopt, 7, 7},  // no forint value to convert from
        {"EUR", QVariant(), "EUR", 400.0, std::nullopt, 7, 7},
        {"EUR", 400.0, "EUR", -2.0, std::nullopt, 7, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fromCurrency) + " " + c.fromRate.toString().toStdString() + " -> " + c.toCurrency +
                     " " + c.toRate.toString().toStdString());
        const std::optional<double> factor = conversionFactor({QString::fromLatin1(c.fromCurrency), c.fromRate},
                                                              {QString::fromLatin1(c.toCurrency), c.toRate});
        ASSERT_EQ(factor.has_value(), c.factor.has_value());
        if (!factor)
            continue;
        EXPECT_DOUBLE_EQ(*factor, *c.factor);
        EXPECT_DOUBLE_EQ(convertedByFactor(c.price, *factor), c.converted);
    }
    // A forint invoice takes an item's forint price as it is, whatever its rate field holds.
    EXPECT_DOUBLE_EQ(convertedPrice(1000, QStringLiteral("HUF"), 310.0, 0), 1000);
    EXPECT_DOUBLE_EQ(convertedPrice(1000, QStringLiteral("EUR"), 400.0, 0), 2.5);
    EXPECT_DOUBLE_EQ(convertedPrice(1000, QStringLiteral("EUR"), 0.0, 7), 7);
}

// New invoices of both kinds restart after an empty last number or a blank sixth character;
// a foreign-currency storno reads characters 6 to 10 whatever they are.
TEST(CurrencyRules, NewAndStornoNumbering)
{
    struct Case {
        const InvoiceKind &kind;
        bool storno;
        const char *last;
        const char *expected; // null: no number
    };
    const InvoiceKind &dom = InvoiceKind::domestic();
    const InvoiceKind &dev = InvoiceKind::foreignCurrency();
    const Case cases[] = {
        {dev, false, "2016- 0042", "2016-00001"}, {dev, true, "2016- 0042", "2016-00043"},
        {dom, true, "2016- 0042", "2016-00001"},  {dev, false, "", "2016-00001"},
        {dev, true, "", nullptr},                 {dom, true, "", "2016-00001"},
        {dev, true, "2015-00042", "2016-00043"},  {dev, true, "2016-0004x", nullptr},
    };
    for (const Case &c : cases) {
        const QString last = QString::fromLatin1(c.last);
        const bool special = c.kind.numberingSpecialCases(c.storno);
        SCOPED_TRACE(std::string(c.last) + (c.storno ? " storno " : " new ") + c.kind.seriesTag.toStdString());
        if (c.expected) {
            EXPECT_EQ(invoicerules::nextInvoiceNumber(last, false, QStringLiteral("2016"), special),
                      QString::fromLatin1(c.expected));
        } else {
            EXPECT_THROW(invoicerules::nextInvoiceNumber(last, false, QStringLiteral("2016"), special), UserError);
        }
    }
}
