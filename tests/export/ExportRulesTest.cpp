/*
 * Unit tests of the pure rules the exporter applies before writing, with no database involved.
 * They cover how amounts are rounded and printed and which texts fit the schema's amount type.
 * They also check how type codes map to tables and file names, and how a selection matches numbers
 * and dates. Further cases cover how a rate becomes a factor, how line figures and VAT groups are
 * computed, and how texts and dates are escaped and formatted.
 */
#include "data/Format.h"
#include "export/ExportRules.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace navexport;

// Amounts round to cents as the printed invoice does, and are written with a point under
// any locale, without trailing zeros.
TEST(ExportRules, AmountText)
{
    // Hungarian formatting uses a decimal comma, so making it the default shows that amountText
    // ignores the locale. The C locale is restored at the end, which is reached even when an
    // EXPECT fails.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {12.5, "12.5"},         {100, "100"},       {-7.25, "-7.25"},   {13.5, "13.5"},
        {317.5, "317.5"},       {0.125, "0.13"},    {0.375, "0.38"},    {-0.125, "-0.13"},
        {2.675, "2.68"},        {0.07, "0.07"},     {0.1 + 0.2, "0.3"}, {-0.001, "0"},
        {0, "0"},               {1234567890.12, "1234567890.12"},       {-9999999999.99, "-9999999999.99"},
    };
    // Rounds to cents, half away from zero in both signs: 0.125 gives 0.13 and -0.125 gives -0.13.
    // 2.675, whose double lies just below it, still gives 2.68. -0.001 becomes "0", never "-0".
    for (const auto &c : cases)
        EXPECT_EQ(amountText(c.value), QByteArray(c.text)) << c.value;
    QLocale::setDefault(QLocale::c());
}

// The schema's amount type: at most 12 digits, 2 of them after the point.
TEST(ExportRules, FitsAmountType)
{
    const struct {
        const char *text;
        bool fits;
    } cases[] = {
        {"0", true},         {"-7.25", true}, {"9999999999.99", true}, {"99999999999.9", true},
        {"1.234", false},    {"1e+20", false}, {"10000000000.01", false}, {"", false},
        {"-", false},        {"1.2.3", false}, {"inf", false},
    };
    // The digits are counted on the text. "9999999999.99" has 10 + 2 and fits, and "99999999999.9"
    // has 11 + 1 and fits. "10000000000.01" has 13 and does not. Three decimals, an exponent, an
    // empty text, a lone sign, two points and "inf" are all refused.
    for (const auto &c : cases)
        EXPECT_EQ(fitsAmountType(c.text), c.fits) << c.text;
}

TEST(ExportRules, InvoiceTypes)
{
    // Selectors map to type codes, and codes map to file names and to header and line tables. An
    // unknown code, and the code of a selector that is neither kind, both give an empty optional.
    EXPECT_EQ(typeCode(kForeignSelector), QStringLiteral("DEV"));
    EXPECT_EQ(typeCode(kDomesticSelector), QStringLiteral("BSZ"));
    EXPECT_EQ(defaultFileName(typeCode(kForeignSelector)), QStringLiteral("nav_export_DEV.xml"));
    EXPECT_EQ(invoiceType(QStringLiteral("DEV"))->headerTable, QStringLiteral("mszkifej_deviza"));
    EXPECT_EQ(invoiceType(QStringLiteral("DEV"))->lineTable, QStringLiteral("mktet_deviza"));
    EXPECT_EQ(invoiceType(QStringLiteral("BSZ"))->lineTable, QStringLiteral("mktet"));
    EXPECT_EQ(invoiceType(QStringLiteral("ESZ"))->headerTable, QStringLiteral("elolegfej"));
    EXPECT_FALSE(invoiceType(QStringLiteral("XYZ")).has_value());
    EXPECT_FALSE(invoiceType(typeCode(QStringLiteral("saját"))).has_value());
}

// Both ends are included; texts compare as texts.
TEST(ExportRules, Selection)
{
    // In date mode only the date counts, and in number mode only the number. A number-mode case
    // dated 2020.01.01 is still selected, while an empty date never matches in date mode.
    const Selection january{Mode::ByDate, QStringLiteral("2016.01.01"), QStringLiteral("2016.01.31")};
    const Selection numbers{Mode::ByNumber, QStringLiteral("2016-00001"), QStringLiteral("2016-00010")};
    const struct {
        const Selection &selection;
        const char *number;
        const char *date;
        bool selected;
    } cases[] = {
        {january, "2016-00005", "2016.01.01", true},  {january, "2016-00005", "2016.01.31", true},
        {january, "2016-00005", "2015.12.31", false}, {january, "2016-00005", "2016.02.01", false},
        {january, "2016-00005", "", false},           {numbers, "2016-00001", "2020.01.01", true},
        {numbers, "2016-00010", "", true},            {numbers, "2016-00011", "2016.01.05", false},
        {numbers, "2016-1", "2016.01.05", false},     {numbers, "2016-00009A", "2016.01.05", true},
        {numbers, "2016-0001", "2016.01.05", true},   // as text it lies between the two
    };
    // Numbers compare as text. "2016-1" is after "2016-00010" because its sixth character '1'
    // exceeds '0'. "2016-0001" is a prefix of "2016-00010", so it is smaller, yet it is above
    // "2016-00001", whose ninth character is '0'.
    for (const auto &c : cases)
        EXPECT_EQ(c.selection.contains(QString::fromUtf8(c.number), QString::fromUtf8(c.date)), c.selected)
            << c.number << " " << c.date;
}

TEST(ExportRules, ExchangeFactor)
{
    // A stored rate of 0 means no rate and gives a factor of 1; any other rate is the factor
    // itself, fractions included.
    EXPECT_EQ(exchangeFactor(0), 1);
    EXPECT_EQ(exchangeFactor(1), 1);
    EXPECT_EQ(exchangeFactor(300), 300);
    EXPECT_EQ(exchangeFactor(0.5), 0.5);
}

// Lines are written with the printed invoice's figures, in forints; every rate has a group,
// and the groups and totals are the sums of the written lines.
TEST(ExportRules, LineAmountsAndSums)
{
    struct Group {
        double rate;
        const char *net;
    };
    const struct Case {
        const char *name;
        struct L {
            double quantity, price, rate;
        };
        std::vector<L> lines;
        double factor;
        const char *lineNet, *lineVat, *lineGross;    // of the first line
        std::vector<Group> groups;
        const char *net, *vat, *gross;
    } cases[] = {
        {"two 27% lines", {{2, 100, 27}, {1, 50, 27}}, 1, "200", "54", "254", {{27, "250"}}, "250", "67.5", "317.5"},
        {"storno", {{-2, 100, 27}, {-1, 50, 5}}, 1, "-200", "-54", "-254", {{5, "-50"}, {27, "-200"}}, "-250", "-56.5", "-306.5"},
        {"0% only", {{3, 10, 0}, {1, 5.5, 0}}, 1, "30", "0", "30", {{0, "35.5"}}, "35.5", "0", "35.5"},
        {"25% has its group", {{1, 100, 25}, {1, 10, 27}}, 1, "100", "25", "125", {{25, "100"}, {27, "10"}}, "110", "27.7", "137.7"},
        {"exchange rate 300", {{1, 10, 27}}, 300, "3000", "810", "3810", {{27, "3000"}}, "3000", "810", "3810"},
        // The line's net is quantity × price in cents (8 × 0.125 = 1), its group the same.
        {"net of the exact price", {{8, 0.125, 0}}, 1, "1", "0", "1", {{0, "1"}}, "1", "0", "1"},
        // 24.69 EUR at 309.87: the line and its group both 7,650.69 Ft.
        {"one line at 309.87", {{1, 24.6899, 27}}, 309.87, "7650.69", "2066.83", "9717.52", {{27, "7650.69"}},
         "7650.69", "2066.83", "9717.52"},
        // Four lines of 27.0149 print 27.01 each: the group is 108.04, not 108.06.
        {"rounded lines add up", {{1, 27.0149, 27}, {1, 27.0149, 27}, {1, 27.0149, 27}, {1, 27.0149, 27}}, 1,
         "27.01", "7.29", "34.3", {{27, "108.04"}}, "108.04", "29.16", "137.2"},
    };
    // For each case every line is added to one InvoiceSums; the first line is then computed again
    // on its own so its figures can be checked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceSums sums;
        for (const auto &l : c.lines)
            sums.add(l.rate, lineAmounts(l.quantity, l.price, l.rate, c.factor));
        // Each figure is rounded in the invoice's currency before the factor is applied. For
        // 24.6899 at 309.87: net 24.69 and VAT 6.67 (from 6.6663) become 7650.69 and 2066.83, and
        // the gross of 31.36 becomes 9717.52. Taking 27% of 7650.69 instead would give 2065.69.
        const LineAmounts first = lineAmounts(c.lines[0].quantity, c.lines[0].price, c.lines[0].rate, c.factor);
        EXPECT_EQ(amountText(first.net), QByteArray(c.lineNet));
        EXPECT_EQ(amountText(first.vat), QByteArray(c.lineVat));
        EXPECT_EQ(amountText(first.gross), QByteArray(c.lineGross));
        // Groups come out ordered by rate, not by first appearance: the storno case adds 27%
        // before 5%, yet expects 5% first.
        ASSERT_EQ(sums.groups().size(), c.groups.size());
        for (size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(sums.groups()[i].rate, c.groups[i].rate);
            EXPECT_EQ(amountText(sums.groups()[i].net), QByteArray(c.groups[i].net)) << c.groups[i].rate;
        }
        // Totals add the rounded line figures. Four lines of 27.01 net and 7.29 VAT give 108.04,
        // 29.16 and a gross of 137.2.
        EXPECT_EQ(amountText(sums.netTotal()), QByteArray(c.net));
        EXPECT_EQ(amountText(sums.vatTotal()), QByteArray(c.vat));
        EXPECT_EQ(amountText(sums.grossTotal()), QByteArray(c.gross));
    }
}

TEST(ExportRules, EscapedTextsAndDates)
{
    // Only &, < and > are replaced; double quotes pass through unchanged, since element text does
    // not need them escaped.
    EXPECT_EQ(escaped(QStringLiteral("Kő & Társa <Kft.> \"x\"")), QByteArray("Kő &amp; Társa &lt;Kft.&gt; \"x\""));
    EXPECT_EQ(schemaDate(QDate(2016, 1, 31)), QByteArray("2016-01-31"));
    // An invalid date yields nothing, and the same dateText with '.' must agree with formatDate,
    // even for a three-digit year.
    EXPECT_TRUE(schemaDate(QDate()).isEmpty());
    // The selection compares dates in the program's own form.
    for (const QDate &date : {QDate(2016, 1, 31), QDate(2020, 12, 1), QDate(999, 5, 6)})
        EXPECT_EQ(QString::fromLatin1(dateText(date, '.')), formatDate(date)) << qPrintable(formatDate(date));
}
