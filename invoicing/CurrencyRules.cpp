/*
 * Exchange-rate rules for foreign-currency invoices. Every rate held in a QVariant goes through
 * rateValue, so an invalid, null, blank or non-numeric rate counts as no rate in every check and
 * conversion. The forint codes bypass the rate in convertedPrice, checkRate and forintsPerUnit.
 * The forint totals are left to money::inForints. Conversions between two price bases go through
 * forints per unit and are rounded to four decimals.
 */
#include "invoicing/CurrencyRules.h"

#include "invoicing/Money.h"

#include <cmath>
#include <optional>

namespace currencyrules {

namespace {

// The work list keeps unit prices with four decimals.
constexpr double kPriceScale = 10000;

// The rate as a number; nothing when empty.
std::optional<double> rateValue(const QVariant &rate)
{
    // An invalid or null variant holds no rate.
    if (!rate.isValid() || rate.isNull())
        return std::nullopt;
    // Blank text is treated as no rate here, rather than being left to the numeric conversion.
    if (rate.typeId() == QMetaType::QString && rate.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = rate.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

bool convertsPrices(const QVariant &rate)
{
    const std::optional<double> value = rateValue(rate);
    // Only a missing rate or 0 fails here, so a negative rate still converts.
    return value && *value != 0.0;
}

double convertedPrice(double salePrice, const QVariant &rate, double currentPrice)
{
    // For example, a sale price of 4000 at rate 400 gives 10. An empty rate keeps currentPrice.
    return convertsPrices(rate) ? salePrice / *rateValue(rate) : currentPrice;
}

double convertedPrice(double salePrice, const QString &currency, const QVariant &rate, double currentPrice)
{
    return isForint(currency) ? salePrice : convertedPrice(salePrice, rate, currentPrice);
}

bool isForint(const QString &currency)
{
    return currency == QLatin1String("HUF") || currency == QLatin1String("Ft");
}

RateCheck checkRate(const QString &currency, const QVariant &rate)
{
    const std::optional<double> value = rateValue(rate);
    if (isForint(currency))
        return value && *value == 1.0 ? RateCheck::Ok : RateCheck::ForintRateNotOne;
    if (!value || *value <= 0.0)
        return RateCheck::ForeignRateMissing;
    // A positive foreign rate of exactly 1 is reported; any other positive rate passes.
    return *value == 1.0 ? RateCheck::ForeignRateOne : RateCheck::Ok;
}

QString rateMessage(RateCheck check)
{
    switch (check) {
    case RateCheck::ForintRateNotOne:
        return QStringLiteral("Forint alapon készül a számla. \nEbben az esetben az árfolyam csak 1 (Ft,HUF) lehet.");
    case RateCheck::ForeignRateOne:
        return QStringLiteral("Devizában történik a fizetés. \nEbben az esetben az árfolyam nem lehet 1 (Ft,HUF).Meg "
                              "kell adni helyes árfolyamot. Pl: 200 Ft/EUR");
    case RateCheck::ForeignRateMissing:
        return QStringLiteral("Devizában történik a fizetés, de az árfolyam üres, 0 vagy negatív.\nÍgy a számla "
                              "forintértéke sem számítható ki. Meg kell adni helyes árfolyamot. Pl: 200 Ft/EUR");
    case RateCheck::Ok:
        break;
    }
    return {};
}

ForintAmounts forintEquivalents(double rate, double net, double vat)
{
    const money::Figures forints = money::inForints({net, vat, net + vat}, rate);
    return {forints.net, forints.vat, forints.gross};
}

std::optional<double> forintsPerUnit(const QString &currency, const QVariant &rate)
{
    if (isForint(currency))
        return 1.0;
    const std::optional<double> value = rateValue(rate);
    return value && *value > 0 ? value : std::nullopt;
}

std::optional<double> conversionFactor(const PriceBasis &from, const PriceBasis &to)
{
    const std::optional<double> before = forintsPerUnit(from.currency, from.rate);
    const std::optional<double> after = forintsPerUnit(to.currency, to.rate);
    if (!before || !after)
        return std::nullopt;
    // For example, EUR at rate 400 to HUF gives 400 / 1 = 400, so a price of 2.5 becomes 1000.
    return *before / *after;
}

double convertedByFactor(double price, double factor)
{
    // For example, 1.23456 with factor 1 scales to 12345.6, rounds to 12346 and comes back as
    // 1.2346.
    return std::round(price * factor * kPriceScale) / kPriceScale;
}

} // namespace currencyrules
