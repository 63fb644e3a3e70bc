#pragma once

#include <QString>
#include <QVariant>

// The rules of the foreign-currency invoices, without windows: prices converted by the
// exchange rate, the checks of the rate against the currency, the forint equivalents.
namespace currencyrules {

// The unit price an item brings into a line of a foreign-currency invoice: its forint sale
// price divided by the rate (forints per one unit of the currency). A rate of 0 or an
// empty rate converts nothing: the line keeps the price it had.
double convertedPrice(double salePrice, const QVariant &rate, double currentPrice);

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

// A price an item brought into a line, converted at `rate` to `price`: it no longer fits
// the invoice when the invoice's rate has changed since and the line still holds that
// price (a price typed over it is the user's own and is left alone).
struct Conversion {
    double salePrice = 0; // forints
    double rate = 0;
    double price = 0;     // the converted unit price put into the line
};
bool isStale(const Conversion &conversion, double linePrice, const QVariant &currentRate);

} // namespace currencyrules
