/*
 * Implements the rounding rules and the summing of line figures: lineFigures rounds each product
 * to cents, rateSummary adds them per rate in a map ordered highest first, and total adds the
 * rows; each sum passes through cents() again so accumulated binary error never reaches a printed
 * figure.
 */
#include "invoicing/Money.h"

#include "data/Format.h"

#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace money {

double cents(double amount)
{
    const double scaled = amount * 100;
    double whole = std::trunc(scaled);
    const double fraction = std::fabs(scaled - whole);
    // Within a few units of the last place of the half, the amount was meant as the half.
    const double hair = std::max(1e-9, 8 * std::numeric_limits<double>::epsilon() * std::fabs(scaled));
    if (fraction >= 0.5 - hair)
        whole += scaled < 0 ? -1 : 1;
    const double result = whole / 100;
    return result == 0 ? 0.0 : result;   // no -0
}

double wholeHalfEven(double value)
{
    const int mode = std::fegetround();
    // nearbyint follows the current rounding mode, so round-to-nearest (ties to even) is set and
    // the caller's mode restored afterwards.
    std::fesetround(FE_TONEAREST);
    const double result = std::nearbyint(value);
    std::fesetround(mode);
    return result;
}

double cashRounded(double forints)
{
    if (forints == 0.0)
        return 0.0;
    const double whole = wholeHalfEven(std::fabs(forints));
    const double lastDigit = std::fmod(whole, 10.0);
    double up = 0;
    // Last digits 0 to 2 drop to 0, 3 to 7 go to 5, 8 and 9 up to the next ten: 1237.5 becomes
    // 1238, then 1240.
    if (lastDigit >= 8)
        up = 10;
    else if (lastDigit >= 3)
        up = 5;
    const double result = whole - lastDigit + up;
    return forints < 0 ? -result : result;
}

Figures &Figures::operator+=(const Figures &other)
{
    net += other.net;
    vat += other.vat;
    gross += other.gross;
    return *this;
}

namespace {

// Sums of cents kept as cents: adding many two-decimal doubles drifts otherwise.
Figures exact(const Figures &f)
{
    return {cents(f.net), cents(f.vat), cents(f.gross)};
}

} // namespace

Figures lineFigures(double quantity, double unitPrice, double ratePercent)
{
    const double net = cents(quantity * unitPrice);
    // VAT is taken from the rounded net, so net plus VAT matches what is printed.
    const double vat = cents(net * ratePercent / 100);
    return {net, vat, cents(net + vat)};
}

Figures inForints(const Figures &inCurrency, double exchangeRate)
{
    const double net = cents(inCurrency.net * exchangeRate);
    const double vat = cents(inCurrency.vat * exchangeRate);
    return {net, vat, cents(net + vat)};
}

QVector<RateRow> rateSummary(const QVector<Line> &lines)
{
    std::map<double, Figures, std::greater<>> byRate;
    for (const Line &line : lines)
        byRate[line.ratePercent] += lineFigures(line.quantity, line.unitPrice, line.ratePercent);
    QVector<RateRow> rows;
    for (const auto &[rate, figures] : byRate)
        rows.push_back({rate, exact(figures)});
    return rows;
}

Figures total(const QVector<RateRow> &rows)
{
    Figures sum;
    for (const RateRow &row : rows)
        sum += row.figures;
    return exact(sum);
}

int priceDecimals(double unitPrice)
{
    // 12.345 fails at 2 decimals (1234.5) and passes at 3; a price needing more than 3 returns 4.
    for (int decimals = 2; decimals < 4; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double scaled = std::fabs(unitPrice) * scale;
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return decimals;
    }
    return 4;
}

QString priceText(double unitPrice)
{
    const int decimals = priceDecimals(unitPrice);
    return formatNumber(unitPrice, QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0')));
}

} // namespace money
