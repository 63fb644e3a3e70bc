#pragma once

#include <QString>
#include <QVector>

// Every rounding of the program's money figures, each written once and named for what it
// rounds. The printed invoice is the reference: a line's figures are rounded to the fillér
// (cent) one by one, and every figure above a line (a VAT rate's row, the invoice's totals,
// the forint equivalents, a list's total) is the sum of the rounded figures beneath it, so
// the printout, the lists, the audit export and the online invoice data say the same.
namespace money {

// An amount of money to two decimals, halves away from zero: 7.125 → 7.13, -7.125 → -7.13.
// A product that misses a half by a binary hair counts as the half (1.005 → 1.01).
double cents(double amount);

// A whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4): the VAT rate of a line
// on the work list, the domestic rounding difference, numbers taken from earlier editions.
double wholeHalfEven(double value);

// The payable gross of a domestic cash invoice: whole forints (halves to even), then a last
// digit of 0 or 5: 1231 → 1230, 1233 → 1235, 1238 → 1240.
double cashRounded(double forints);

// The figures of one invoice line as printed: the net value of quantity × unit price in
// cents, the VAT of that net value in cents, and their sum.
struct Figures {
    double net = 0;
    double vat = 0;
    double gross = 0;
    Figures &operator+=(const Figures &other);
};
Figures lineFigures(double quantity, double unitPrice, double ratePercent);

// The forint equivalent of figures in a foreign currency: net and VAT converted at the rate
// and rounded to the fillér one by one, the gross their sum.
Figures inForints(const Figures &inCurrency, double exchangeRate);

// A line as the rules take it.
struct Line {
    double quantity = 0;
    double unitPrice = 0;
    double ratePercent = 0;
};

// One row of the VAT summary: a rate with the sums of its lines' figures.
struct RateRow {
    double ratePercent = 0;
    Figures figures;
};
// Every rate of the lines, highest first; each row sums its lines' rounded figures.
QVector<RateRow> rateSummary(const QVector<Line> &lines);
// The sums of the rows: the invoice's net, VAT and gross totals.
Figures total(const QVector<RateRow> &rows);

// The number of decimals a unit price is printed with: 2, or 3 or 4 when the price has
// them (a price converted at an exchange rate is computed with 4).
int priceDecimals(double unitPrice);
// The unit price with those decimals, a decimal comma and grouped thousands: "1 234,5678".
QString priceText(double unitPrice);

} // namespace money
