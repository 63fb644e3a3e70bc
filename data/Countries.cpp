/*
 * Decides EU membership from a fixed list of two-letter codes, reads a member state from a VAT
 * number's prefix, and combines both into a proposed customer country; proposedCountry relies on
 * euCountryOfTaxNumber, which relies on isEuMember.
 */
#include "data/Countries.h"

#include <QStringList>

namespace countries {

bool isEuMember(const QString &countryCode)
{
    static const QStringList members = {
        QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("CY"), QStringLiteral("CZ"),
        QStringLiteral("DE"), QStringLiteral("DK"), QStringLiteral("EE"), QStringLiteral("GR"), QStringLiteral("ES"),
        QStringLiteral("FI"), QStringLiteral("FR"), QStringLiteral("HR"), QStringLiteral("HU"), QStringLiteral("IE"),
        QStringLiteral("IT"), QStringLiteral("LT"), QStringLiteral("LU"), QStringLiteral("LV"), QStringLiteral("MT"),
        QStringLiteral("NL"), QStringLiteral("PL"), QStringLiteral("PT"), QStringLiteral("RO"), QStringLiteral("SE"),
        QStringLiteral("SI"), QStringLiteral("SK")};
    // Trimming and upper-casing let " de" match "DE".
    return members.contains(countryCode.trimmed().toUpper());
}

QString euCountryOfTaxNumber(const QString &taxNumber)
{
    QString compact;
    // Keeps only letters and digits, upper-cased: "de 123-456" becomes "DE123456".
    for (const QChar c : taxNumber)
        if (c.isLetterOrNumber())
            compact += c.toUpper();
    if (compact.size() < 4 || !compact.at(0).isLetter() || !compact.at(1).isLetter())
        return {};
    const QString prefix = compact.left(2);
    // XI is returned although the member list lacks it.
    if (prefix == QLatin1String("XI")) // Northern Ireland's goods
        return prefix;
    const QString country = prefix == QLatin1String("EL") ? QStringLiteral("GR") : prefix;
    // HU gives empty, so a domestic number proposes nothing.
    return country != QLatin1String("HU") && isEuMember(country) ? country : QString();
}

QString proposedCountry(const QString &taxNumber, const QString &currentCountry)
{
    const QString current = currentCountry.trimmed().toUpper();
    const QString eu = euCountryOfTaxNumber(taxNumber);
    // "ATU123" with current "hu" gives "AT"; with current "DE" it stays "DE".
    if (!eu.isEmpty() && (current.isEmpty() || current == QLatin1String("HU")))
        return eu;
    return current.isEmpty() ? QStringLiteral("HU") : current;
}

} // namespace countries
