/*
 * Table-driven tests for the money helpers: cent rounding with halves away from zero, whole-number
 * half-even and cash rounding, a line's net, VAT and gross, a per-rate summary with totals, and
 * how many decimals a unit price shows. Each table pairs an input with the figure the helper must
 * return. Each loop streams the input into the failure message, so a failing row names itself.
 */
#include "invoicing/Money.h"

#include <gtest/gtest.h>

using namespace money;

TEST(Money, CentsHalvesAwayFromZero)
{
    // 1.005 and 2.675 are held in binary slightly below the half, yet cents must still give 1.01
    // and 2.68. The last two rows check that cent rounding still holds near 1e9 and 1e10.
    const struct {
        double amount, expected;
    } cases[] = {
        {7.125, 7.13},   {-7.125, -7.13},     {1.005, 1.01},   {2.675, 2.68}, {0.004, 0},
        {-0.004, 0},     {1234.5649, 1234.56}, {7.7811, 7.78}, {0.255, 0.26}, {7650.6903, 7650.69},
        {1e9 + 0.125, 1e9 + 0.13}, {-9999999999.99, -9999999999.99},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(cents(c.amount), c.expected) << c.amount;
    EXPECT_FALSE(std::signbit(cents(-0.001))) << "no -0 to print as -0,00";
}

TEST(Money, WholeNumbersAndCashRounding)
{
    // halfEven sends ties to the even neighbour (2.5 → 2, 3.5 → 4). cash goes to a multiple of 5.
    // The tie rows 2.5 and 1232.5 land on 0 and 1230, which is what rounding their half-even whole
    // numbers (2, 1232) to the nearest 5 gives.
    const struct {
        double value, halfEven, cash;
    } cases[] = {
        {2.5, 2, 0},          {3.5, 4, 5},          {-2.5, -2, 0},        {1231, 1231, 1230},
        {1232.5, 1232, 1230}, {1233, 1233, 1235},   {1237.9, 1238, 1240}, {-1272.54, -1273, -1275},
        {0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(wholeHalfEven(c.value), c.halfEven) << c.value;
        EXPECT_DOUBLE_EQ(cashRounded(c.value), c.cash) << c.value;
    }
}

// Hand-worked lines: net in cents, the VAT of the rounded net in cents, gross their sum; the
// forint figures convert the rounded currency figures.
TEST(Money, LineFiguresAsPrinted)
{
    // Each expected value is {net, vat, gross}. For example, 1 × 1002 at 27 % gives VAT 270.54 and
    // gross 1272.54, and quantity −1 mirrors every sign.
    const struct {
        double quantity, price, rate;
        Figures expected;
    } cases[] = {
        {3, 2.5937, 27, {7.78, 2.10, 9.88}},     // 7.7811 → 7.78; 7.78 × 27 % = 2.1006
        {1, 1002, 27, {1002, 270.54, 1272.54}},
        {-1, 1002, 27, {-1002, -270.54, -1272.54}},   // a storno line
        {3, 10, 0, {30, 0, 30}},
        {1, 1.02, 25, {1.02, 0.26, 1.28}},       // 0.255 → 0.26
        {6.612, 415, 5, {2743.98, 137.20, 2881.18}},   // 2743.98 × 5 % = 137.199
    };
    for (const auto &c : cases) {
        const Figures f = lineFigures(c.quantity, c.price, c.rate);
        EXPECT_DOUBLE_EQ(f.net, c.expected.net) << c.price;
        EXPECT_DOUBLE_EQ(f.vat, c.expected.vat) << c.price;
        EXPECT_DOUBLE_EQ(f.gross, c.expected.gross) << c.price;
    }
    // 24.6899 EUR at 309.87: 24.69 EUR, 7,650.69 Ft; VAT 6.67 EUR, 2,066.83 Ft.
    const Figures huf = inForints(lineFigures(1, 24.6899, 27), 309.87);
    EXPECT_DOUBLE_EQ(huf.net, 7650.69);
    EXPECT_DOUBLE_EQ(huf.vat, 2066.83);
    EXPECT_DOUBLE_EQ(huf.gross, 9717.52);
}

// A rate's row and the totals are sums of the rounded line figures.
TEST(Money, SummaryAddsTheRoundedLines)
{
    // Each line is {quantity, price, rate}. The expected rows come out by rate from highest to
    // lowest (27, 25, 7, 5, 0). The four 27.0149 lines each round to 27.01, so their net is
    // 108.04; rounding their raw sum 108.0596 would give 108.06.
    const QVector<Line> lines = {{2, 100, 25}, {1, 100, 7}, {1, 50, 27}, {3, 10, 0}, {1, 1.02, 25}, {1, 10, 27},
                                 {1, 27.0149, 5}, {1, 27.0149, 5}, {1, 27.0149, 5}, {1, 27.0149, 5}};
    const QVector<RateRow> rows = rateSummary(lines);
    const double expected[][4] = {{27, 60, 16.2, 76.2},
                                  {25, 201.02, 50.26, 251.28},
                                  {7, 100, 7, 107},
                                  {5, 108.04, 5.40, 113.44},   // four rows of 27.01 (VAT 1.35 each)
                                  {0, 30, 0, 30}};
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(rows[i].ratePercent, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(rows[i].figures.net, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(rows[i].figures.vat, expected[i][2]) << i;
        EXPECT_DOUBLE_EQ(rows[i].figures.gross, expected[i][3]) << i;
    }
    const Figures sum = total(rows);
    EXPECT_DOUBLE_EQ(sum.net, 499.06);
    EXPECT_DOUBLE_EQ(sum.vat, 78.86);
    EXPECT_DOUBLE_EQ(sum.gross, 577.92);
    EXPECT_TRUE(rateSummary({}).isEmpty());
}

TEST(Money, UnitPricesShowTheirDecimals)
{
    // At least two decimals and at most four. 2.59371 shows 4, so digits past the fourth are
    // dropped, and 0.1 + 0.2 shows 2 despite its binary tail.
    const struct {
        double price;
        int decimals;
    } cases[] = {{2.59, 2}, {2.5937, 4}, {2.593, 3}, {1002, 2}, {0.1 + 0.2, 2}, {-3.1416, 4}, {2.59371, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(priceDecimals(c.price), c.decimals) << c.price;
}
