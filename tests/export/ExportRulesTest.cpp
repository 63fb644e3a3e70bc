#include "data/Format.h"
#include "export/ExportRules.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace navexport;

// Amounts round to cents, halves to the even neighbour, and are written with a point under
// any locale, without trailing zeros.
TEST(ExportRules, AmountText)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {12.5, "12.5"},         {100, "100"},       {-7.25, "-7.25"},   {13.5, "13.5"},
        {317.5, "317.5"},       {0.125, "0.12"},    {0.375, "0.38"},    {-0.125, "-0.12"},
        {2.675, "2.68"},        {0.07, "0.07"},     {0.1 + 0.2, "0.3"}, {-0.001, "0"},
        {0, "0"},               {1234567890.12, "1234567890.12"},       {-9999999999.99, "-9999999999.99"},
    };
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
    for (const auto &c : cases)
        EXPECT_EQ(fitsAmountType(c.text), c.fits) << c.text;
}

TEST(ExportRules, InvoiceTypes)
{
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
    for (const auto &c : cases)
        EXPECT_EQ(c.selection.contains(QString::fromUtf8(c.number), QString::fromUtf8(c.date)), c.selected)
            << c.number << " " << c.date;
}

TEST(ExportRules, ExchangeFactor)
{
    EXPECT_EQ(exchangeFactor(0), 1);
    EXPECT_EQ(exchangeFactor(1), 1);
    EXPECT_EQ(exchangeFactor(300), 300);
    EXPECT_EQ(exchangeFactor(0.5), 0.5);
}

// Line amounts use the unit price rounded to cents; the sums use it unrounded; a rate
// without a group counts nowhere; groups sum negative lines too.
TEST(ExportRules, LineAmountsAndSums)
{
    const struct Case {
        const char *name;
        struct L {
            double quantity, price, rate;
        };
        std::vector<L> lines;
        double factor;
        const char *lineNet, *lineVat, *lineGross;    // of the first line
        std::array<const char *, 5> groupNets;      // 0, 5, 12, 18, 27; "" for no group
        const char *net, *vat, *gross;
    } cases[] = {
        {"two 27% lines", {{2, 100, 27}, {1, 50, 27}}, 1, "200", "54", "254", {"", "", "", "", "250"}, "250", "67.5", "317.5"},
        {"storno", {{-2, 100, 27}, {-1, 50, 5}}, 1, "-200", "-54", "-254", {"", "-50", "", "", "-200"}, "-250", "-56.5", "-306.5"},
        {"0% only", {{3, 10, 0}, {1, 5.5, 0}}, 1, "30", "0", "30", {"35.5", "", "", "", ""}, "35.5", "0", "35.5"},
        {"25% counted nowhere", {{1, 100, 25}, {1, 10, 27}}, 1, "100", "25", "125", {"", "", "", "", "10"}, "10", "2.7", "12.7"},
        {"exchange rate 300", {{1, 10, 27}}, 300, "3000", "810", "3810", {"", "", "", "", "3000"}, "3000", "810", "3810"},
        // 0.125 is rounded to 0.12 in the line, but the sums keep it: 8 × 0.125 = 1.
        {"unrounded price in sums", {{8, 0.125, 0}}, 1, "0.96", "0", "0.96", {"1", "", "", "", ""}, "1", "0", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceSums sums;
        for (const auto &l : c.lines)
            sums.addLine(l.quantity, l.price, l.rate, c.factor);
        const LineAmounts first = lineAmounts(c.lines[0].quantity, c.lines[0].price, c.lines[0].rate, c.factor);
        EXPECT_EQ(amountText(first.net), QByteArray(c.lineNet));
        EXPECT_EQ(amountText(first.vat), QByteArray(c.lineVat));
        EXPECT_EQ(amountText(first.gross), QByteArray(c.lineGross));
        for (size_t i = 0; i < kGroupRates.size(); ++i) {
            const RateGroup &group = sums.groups()[i];
            EXPECT_EQ(group.rate, kGroupRates[i]);
            EXPECT_EQ(group.net == 0 ? QByteArray() : amountText(group.net), QByteArray(c.groupNets[i])) << group.rate;
            if (group.rate == 0) {
                EXPECT_EQ(group.gross, group.net);
            }
        }
        EXPECT_EQ(amountText(sums.netTotal()), QByteArray(c.net));
        EXPECT_EQ(amountText(sums.vatTotal()), QByteArray(c.vat));
        EXPECT_EQ(amountText(sums.grossTotal()), QByteArray(c.gross));
    }
}

TEST(ExportRules, EscapedTextsAndDates)
{
    EXPECT_EQ(escaped(QStringLiteral("Kő & Társa <Kft.> \"x\"")), QByteArray("Kő &amp; Társa &lt;Kft.&gt; \"x\""));
    EXPECT_EQ(schemaDate(QDate(2016, 1, 31)), QByteArray("2016-01-31"));
    EXPECT_TRUE(schemaDate(QDate()).isEmpty());
    // The selection compares dates in the program's own form.
    for (const QDate &date : {QDate(2016, 1, 31), QDate(2020, 12, 1), QDate(999, 5, 6)})
        EXPECT_EQ(QString::fromLatin1(dateText(date, '.')), formatDate(date)) << qPrintable(formatDate(date));
}
