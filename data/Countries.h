#pragma once

#include <QString>

// Countries as the invoices need them: which are member states of the EU, and the member
// state an EU VAT number names by its prefix.
namespace countries {

// Whether a country code (ISO, two letters, any letter case) is a member state of the EU,
// HU included.
bool isEuMember(const QString &countryCode);

// The member state of an EU VAT number's prefix ("DE123456789" → DE, "EL…" → GR, "XI…" →
// XI); empty when the text begins with no other member state's prefix (HU is none).
QString euCountryOfTaxNumber(const QString &taxNumber);

// The country proposed for a customer: the member state of an EU VAT number where the
// country is not given or left at HU, otherwise the country as it stands (HU when none).
QString proposedCountry(const QString &taxNumber, const QString &currentCountry);

} // namespace countries
