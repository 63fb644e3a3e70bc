/*
 * Table-driven checks of the invoice rule functions. They cover the next invoice number derived
 * from the last one, the long number with its series tags, cash rounding to 5, half-to-even
 * rounding and derived header amounts. Also covered are totals and VAT bases by rate, the VAT
 * summary rows, copy marking texts, the paid mark, the rate text and the transfer check.
 */
#include "invoicing/InvoiceRules.h"
#include "invoicing/Money.h"

#include <gtest/gtest.h>

using namespace invoicerules;

TEST(InvoiceRules, NextNumber)
{
    struct Case {
        const char *last;
        bool empty;
        bool special;
        const char *expected;
    };
    // Each case gives the last number, whether the register is empty, whether special cases apply,
    // and the expected next number with the given year "2016" in front.
    const Case cases[] = {
        {"", true, true, "2016-00001"},            // empty register
        {"2016-00001", false, true, "2016-00002"},
        {"2015-00042", false, true, "2016-00043"}, // the year part of the last number is not looked at
        {"2016- 0042", false, true, "2016-00001"}, // blank sixth character
        {"2016 00042", false, true, "2016-00043"}, // only the sixth character counts
        {"", false, true, "2016-00001"},            // empty last number
        {"2016-99999", false, true, "2016-100000"}, // never cut
        {"2016- 0042", false, false, "2016-00043"}, // no special cases: leading blanks are ignored
    };
    for (const Case &c : cases)
        EXPECT_EQ(nextInvoiceNumber(QString::fromUtf8(c.last), c.empty, QStringLiteral("2016"), c.special),
                  QString::fromUtf8(c.expected))
            << c.last;
    // Non-digits in the serial part throw UserError. A null last number with special cases off
    // throws too, whereas an empty one with special cases on restarts at 1.
    for (const char *bad : {"2016-0004A", "ABCDEFGHIJ"})
        EXPECT_THROW(nextInvoiceNumber(QString::fromUtf8(bad), false, QStringLiteral("2016"), true), UserError) << bad;
    EXPECT_THROW(nextInvoiceNumber(QString(), false, QStringLiteral("2016"), false), UserError);
}

TEST(InvoiceRules, LongNumber)
{
    // The number and series tag are joined by "/"; a third part is added only when it is not
    // empty.
    EXPECT_EQ(longInvoiceNumber(QStringLiteral("2016-00001"), QStringLiteral("BSZ"), QString()),
              QStringLiteral("2016-00001/BSZ"));
    EXPECT_EQ(longInvoiceNumber(QStringLiteral("2016-00001"), QStringLiteral("BSZ"), QStringLiteral("A1")),
              QStringLiteral("2016-00001/BSZ/A1"));
    EXPECT_EQ(longInvoiceNumber(QStringLiteral("2016-00001"), QStringLiteral("DEV"), QString()),
              QStringLiteral("2016-00001/DEV"));
}

TEST(InvoiceRules, CashRounding)
{
    // Rounds to the nearest 5: 1231 → 1230, 1233 → 1235, 1238 → 1240. 1232.5 goes down to 1230, 4
    // goes up to 5, and negatives mirror positives.
    const QList<QPair<double, double>> cases = {{1231, 1230},     {1233, 1235}, {1237.4, 1235}, {1238, 1240},
                                                {-1238, -1240},   {1232.5, 1230}, {0, 0},       {1271.27, 1270},
                                                {1272.54, 1275}, {4, 5},       {9, 10}};
    for (const auto &[in, out] : cases)
        EXPECT_DOUBLE_EQ(otrekerekites(in), out) << in;
}

TEST(InvoiceRules, HalvesRoundToEven)
{
    EXPECT_DOUBLE_EQ(roundHalfEven(2.5), 2);
    EXPECT_DOUBLE_EQ(roundHalfEven(3.5), 4);
    EXPECT_DOUBLE_EQ(roundHalfEven(-2.5), -2);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.4), 2);
    // Net 1000 plus VAT 272.4 gives gross 1272.4; against the stored 1270 the difference of 2.4
    // rounds to 2. Bases of 1000 at 5 % and 27 % give VAT 50 and 270 and totals 1050 and 1270.
    const DerivedHeader d = deriveHeader(1000, 272.4, 1270, 0, 1000, 0, 1000);
    EXPECT_DOUBLE_EQ(d.brutto_ertek, 1272.4);
    EXPECT_DOUBLE_EQ(d.kerekites, 2);
    EXPECT_DOUBLE_EQ(d.afa5, 50);
    EXPECT_DOUBLE_EQ(d.ossz5, 1050);
    EXPECT_DOUBLE_EQ(d.afa27, 270);
    EXPECT_DOUBLE_EQ(d.ossz27, 1270);
    // Exact halves: a difference of 2.5 rounds to 2, and one of 3.5 rounds to 4.
    EXPECT_DOUBLE_EQ(deriveHeader(1000, 272.5, 1270, 0, 0, 0, 0).kerekites, 2);
    EXPECT_DOUBLE_EQ(deriveHeader(1000, 273.5, 1270, 0, 0, 0, 0).kerekites, 4);
}

TEST(InvoiceRules, TotalsAndBases)
{
    struct Case {
        double net;
        bool cash;
        double gross;
    };
    // one line at 27 %, cash rounding on and off
    for (const Case &c : {Case{1000, true, 1270}, Case{1001, true, 1270}, Case{1002, true, 1275},
                          Case{1002, false, 1272.54}}) {
        // One line of quantity 1 at 27 %. Net 1002 gives 270.54 VAT and a 1272.54 gross,
        // cash-rounded to 1275. Net 1001 gives 1271.27, which rounds to 1270.
        const Totals t = totals({{1, c.net, 27}}, c.cash);
        EXPECT_DOUBLE_EQ(t.gross, c.gross) << c.net;
        EXPECT_DOUBLE_EQ(t.net, c.net);
        // VAT is compared with the line's cent-rounded amount, not with the raw product.
        EXPECT_DOUBLE_EQ(t.vat, money::cents(c.net * 27 / 100)) << "the VAT as the line prints it";
        EXPECT_DOUBLE_EQ(t.alap27, c.net);
    }
    // Each line is quantity, unit price and rate; quantity -1 makes a negative base, as alap18
    // shows.
    const Totals mixed = totals({{2, 100, 25}, {1, 100, 7}, {1, 50, 5}, {3, 10, 0}, {-1, 10, 18}}, false);
    EXPECT_DOUBLE_EQ(mixed.net, 200 + 100 + 50 + 30 - 10);
    EXPECT_DOUBLE_EQ(mixed.vat, 50 + 7 + 2.5 + 0 - 1.8);
    EXPECT_DOUBLE_EQ(mixed.alap25, 200) << "counted, but kept in no header base";
    EXPECT_DOUBLE_EQ(mixed.alap5, 50);
    EXPECT_DOUBLE_EQ(mixed.alap0, 30);
    EXPECT_DOUBLE_EQ(mixed.alap18, -10);
    EXPECT_DOUBLE_EQ(mixed.alap27, 0);
    // Net -1002 gives a gross of -1272.54, which rounds away from zero just as the positive case
    // does.
    const Totals storno = totals({{-1, 1002, 27}}, true);
    EXPECT_DOUBLE_EQ(storno.gross, -1275) << "negative totals are cash-rounded symmetrically";
}

// Every rate of the lines gets a row, also those without a stored base; the rows add up.
TEST(InvoiceRules, VatSummaryRowsForEveryRate)
{
    // The rows are expected in the order 27, 25, 7, 0. The 1.016 line joins the 25 % group's 200,
    // shown as a 201.02 net.
    const QVector<Line> lines = {{2, 100, 25}, {1, 100, 7}, {1, 50, 27}, {3, 10, 0}, {1, 1.016, 25}, {1, 10, 27}};
    const QVector<VatRow> rows = vatSummary(lines);
    ASSERT_EQ(rows.size(), 4);
    const double expected[][4] = {{27, 60, 16.2, 76.2}, {25, 201.02, 50.26, 251.28}, {7, 100, 7, 107}, {0, 30, 0, 30}};
    double net = 0, vat = 0;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(rows[i].rate, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(rows[i].net, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(rows[i].vat, expected[i][2]) << i;
        EXPECT_DOUBLE_EQ(rows[i].gross, expected[i][3]) << i;
        net += rows[i].net;
        vat += rows[i].vat;
    }
    const Totals t = totals(lines, false);
    EXPECT_DOUBLE_EQ(net, t.net) << "the stored totals are the printed rows' sums";
    EXPECT_DOUBLE_EQ(vat, t.vat);
    // No lines give no rows.
    EXPECT_TRUE(vatSummary({}).isEmpty());
}

TEST(InvoiceRules, CopyMarking)
{
    struct Case {
        int p, c;
        bool single;
        const char *sor1;
        const char *sor6;
    };
    // Fields are the copy index, the copy count, the single flag and the two texts. Copy 0 is the
    // original. Later copies beyond the count-1 numbered ones become certified copies, counted
    // from 1. A count of 0 makes even copy 0 a certified copy. Without the single flag, sor1 holds
    // only the count text and sor6 stays empty.
    const Case cases[] = {
        {0, 2, true, " Eredeti példány.", "Készült 2 példányban."},
        {1, 2, true, "1. példány.", "Készült 2 példányban."},
        {2, 2, true, "1. hiteles másolat.", "Készült 2 példányban."},
        {3, 2, true, "2. hiteles másolat.", "Készült 2 példányban."},
        {0, 3, true, " Eredeti példány.", "Készült 3 példányban."},
        {2, 3, true, "2. példány.", "Készült 3 példányban."},
        {3, 3, true, "1. hiteles másolat.", "Készült 3 példányban."},
        {0, 0, true, "1. hiteles másolat.", "Készült 0 példányban."},
        {0, 2, false, "Készült 2 példányban.", ""},
        {5, 2, false, "Készült 2 példányban.", ""},
    };
    for (const Case &c : cases) {
        const CopyMarking m = copyMarking(c.p, c.c, c.single);
        EXPECT_EQ(m.sor1, QString::fromUtf8(c.sor1)) << c.p << "/" << c.c;
        EXPECT_EQ(m.sor6, QString::fromUtf8(c.sor6)) << c.p << "/" << c.c;
    }
}

TEST(InvoiceRules, MarksAndTexts)
{
    // A real payment date gives F, while 1900-01-01 counts as no date. Without a date, methods
    // starting with K give F; Bankkártya does not.
    EXPECT_EQ(paidMark(QDate(2016, 5, 1), QStringLiteral("Átutalás")), QStringLiteral("F"));
    EXPECT_EQ(paidMark(QDate(1900, 1, 1), QStringLiteral("Átutalás")), QString());
    EXPECT_EQ(paidMark(QDate(), QStringLiteral("Készpénz")), QStringLiteral("F"));
    EXPECT_EQ(paidMark(QDate(), QStringLiteral("Kártya")), QStringLiteral("F")) << "any method beginning with K";
    EXPECT_EQ(paidMark(QDate(), QStringLiteral("Bankkártya")), QString());
    // 0 reads TAM, and 5 and 27 become three-character percentages padded on the left; 25 yields
    // an empty text.
    EXPECT_EQ(rateText(0), QStringLiteral("TAM"));
    EXPECT_EQ(rateText(5), QStringLiteral(" 5%"));
    EXPECT_EQ(rateText(27), QStringLiteral("27%"));
    EXPECT_EQ(rateText(25), QString());
    EXPECT_TRUE(isTransfer(QStringLiteral("Átutalás")));
    EXPECT_FALSE(isTransfer(QStringLiteral("Készpénz")));
}
