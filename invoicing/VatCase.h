#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The VAT case of a line sold without Hungarian VAT (0 % or no VAT at all): why no VAT is
// charged. An item carries the case beside its rate, the invoice line keeps the case it was
// issued with, the printed invoice states it in words and the online invoice data sends it.
//
// Stored as its code ("TAM", "KBAET" ...) in cikktorzs.afa_eset, in the lines' afa_eset and
// in the work list's AFAESET; an empty code is no case (a taxed line).
namespace vatcase {

enum class Case {
    None,
    DomesticExempt,          // TAM: exempt by the nature of the supply
    ExemptSeller,            // AAM: the seller is exempt as a whole
    IntraCommunity,          // KBAET: exempt supply of goods to another member state
    Export,                  // EAM: exempt export of goods outside the EU
    OutOfScope,              // ATK: outside the scope of the VAT law
    EuServiceReverseCharge,  // EUFAD37: service to an EU taxpayer, the buyer pays the VAT
    ThirdCountryService,     // HO: service performed outside the EU
    DomesticReverseCharge,   // FAD: domestic reverse charge, the buyer pays the VAT
};

// How the authority's invoice data marks a case within the line's VAT rate.
enum class Element {
    None,               // vatPercentage
    Exemption,          // vatExemption with case and reason
    OutOfScope,         // vatOutOfScope with case and reason
    DomesticReverseCharge, // vatDomesticReverseCharge
};

struct CaseInfo {
    Case vatCase;
    QString code;           // stored code, empty for None
    QString label;          // what the editors' pick lists show
    QString invoiceText;    // the wording the printed invoice states
    QString invoiceTextEn;  // the same on an invoice in English
    Element element;
    QString authorityCase;  // the case element the authority takes; empty when none
    QString reason;         // the reason element, at most 200 characters
};

// Every case, None first, in the order the pick lists offer them.
const QList<CaseInfo> &cases();
const CaseInfo &info(Case vatCase);

// The case of a stored code (letter case and blanks ignored); nothing for an unknown text.
std::optional<Case> fromCode(const QString &code);
QString code(Case vatCase);

// The pick-list texts "CODE – label", None as an empty entry first; and back.
QStringList pickList();
Case fromPickText(const QString &text);
QString pickText(Case vatCase);

// The case a line goes out with: a taxed line has none, whatever is stored; a 0 % line has
// its stored case, or, stored without one, is a domestic exemption, as the program reported
// every 0 % line before cases were kept.
Case effectiveCase(const QString &storedCode, double vatRate);

// Whether a case is a sale without VAT, so that its line's rate is 0.
bool chargesNoVat(Case vatCase);

// Who the buyer is, as far as the case of a line depends on it.
enum class BuyerKind {
    Domestic,        // Hungarian, a taxpayer or a private person
    EuTaxpayer,      // with an EU VAT number of another member state
    OutsideEu,       // in a country outside the EU
    EuPrivate,       // in another member state, without a VAT number
};
// From the buyer's tax number and country code (empty counts HU). An EU VAT number's prefix
// outweighs the country.
BuyerKind buyerKind(const QString &taxNumber, const QString &countryCode);

// The case proposed for a line: a seller exempt as a whole sells every line as AAM; to an
// EU taxpayer goods go as an intra-community supply and services (an item marked EUFAD37 or
// HO) under reverse charge; outside the EU goods go as export and services as HO; an item
// outside the scope stays so. Otherwise the item's own case, where its rate is 0.
Case proposedCase(Case itemCase, double itemRate, BuyerKind buyer, bool sellerExempt);

} // namespace vatcase
