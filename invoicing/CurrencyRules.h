#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The rules of the foreign-currency invoices, without windows: prices converted by the
// exchange rate, the checks of the rate against the currency, the forint equivalents.
namespace currencyrules {

// The unit price an item brings into a line of a foreign-currency invoice: its forint sale
// price divided by the rate (forints per one unit of the currency). A rate of 0 or an
// empty rate converts nothing: the line keeps the price it had.
double convertedPrice(double salePrice, const QVariant &rate, double currentPrice);
// The same for an invoice in `currency`: a forint invoice takes the forint price as it is,
// whatever its rate field holds (the rate of a forint invoice becomes 1 on "Kész").
double convertedPrice(double salePrice, const QString &currency, const QVariant &rate, double currentPrice);

// True when the rate converts prices: a number other than 0.
bool convertsPrices(const QVariant &rate);

// True for the forint's codes "HUF" and "Ft", compared exactly ("huf" is not one).
bool isForint(const QString &currency);

// What "Kész" finds when it checks the rate against the currency.
enum class RateCheck {
    Ok,
    ForintRateNotOne,   // a forint invoice with a rate other than 1: the rate becomes 1
    ForeignRateOne,     // a foreign currency at rate 1: a warning only
    ForeignRateMissing, // a foreign currency with an empty, zero or negative rate: not accepted
};
RateCheck checkRate(const QString &currency, const QVariant &rate);

// The message of a check, lines separated by "\n"; empty for Ok.
QString rateMessage(RateCheck check);

// The forint equivalents of an invoice's totals in its currency: net and VAT converted to
// the fillér, the gross their sum (money::inForints).
struct ForintAmounts {
    double net;   // szamlft_ft
    double vat;   // afa_ertek_ft
    double gross; // brutto_ertek_ft
};
ForintAmounts forintEquivalents(double rate, double net, double vat);

// Forints one unit of the currency is worth: 1 for the forint whatever the rate says, the
// rate for another currency; nothing when a foreign currency has no positive rate.
std::optional<double> forintsPerUnit(const QString &currency, const QVariant &rate);

// The currency and rate an invoice's unit prices are given in.
struct PriceBasis {
    QString currency;
    QVariant rate;
};
// The factor that turns a unit price given in `from` into the same value in `to`; nothing
// when either has no forint value, 1 when both are worth the same.
std::optional<double> conversionFactor(const PriceBasis &from, const PriceBasis &to);
// A unit price multiplied by a factor, kept with the work list's four decimals.
double convertedByFactor(double price, double factor);

} // namespace currencyrules
