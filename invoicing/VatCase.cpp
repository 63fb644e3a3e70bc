/*
 * Holds the one table of VAT cases with their codes, texts and authority elements; every lookup,
 * pick-list text and code conversion walks that table. On top of it, `effectiveCase` decides the
 * case an invoice line goes out with, while `buyerKind` and `proposedCase` propose a case for a
 * new line from the item, the buyer and the seller. `info` falls back to the None row, so callers
 * always get an entry.
 */
#include "invoicing/VatCase.h"

#include "data/Countries.h"

namespace vatcase {

const QList<CaseInfo> &cases()
{
    // A function-local static, built once on the first call; the None row must stay first, because
    // `info` falls back to it and the pick list opens with its empty entry.
    static const QList<CaseInfo> all = {
        {Case::None, {}, {}, {}, {}, Element::None, {}, {}},
        {Case::DomesticExempt, QStringLiteral("TAM"), QStringLiteral("tárgyi adómentes"),
         QStringLiteral("Tárgyi adómentes (Áfa tv. 85–87. §)"), QStringLiteral("VAT exempt supply"),
         Element::Exemption, QStringLiteral("TAM"), QStringLiteral("Tárgyi adómentes (Áfa tv. 85–87. §)")},
        {Case::ExemptSeller, QStringLiteral("AAM"), QStringLiteral("alanyi adómentes"),
         QStringLiteral("Alanyi adómentes (Áfa tv. XIII. fejezet)"), QStringLiteral("The seller is VAT exempt"),
         Element::Exemption, QStringLiteral("AAM"), QStringLiteral("Alanyi adómentes (Áfa tv. XIII. fejezet)")},
        {Case::IntraCommunity, QStringLiteral("KBAET"), QStringLiteral("Közösségen belüli termékértékesítés"),
         QStringLiteral("Adómentes Közösségen belüli termékértékesítés (Áfa tv. 89. §)"),
         QStringLiteral("Exempt intra-Community supply of goods (Art. 138 Directive 2006/112/EC)"),
         Element::Exemption, QStringLiteral("KBAET"),
         QStringLiteral("Adómentes Közösségen belüli termékértékesítés (Áfa tv. 89. §)")},
        {Case::Export, QStringLiteral("EAM"), QStringLiteral("termékexport"),
         QStringLiteral("Adómentes termékexport harmadik országba (Áfa tv. 98. §)"),
         QStringLiteral("Exempt export of goods (Art. 146 Directive 2006/112/EC)"), Element::Exemption,
         QStringLiteral("EAM"), QStringLiteral("Adómentes termékexport harmadik országba (Áfa tv. 98. §)")},
        {Case::OutOfScope, QStringLiteral("ATK"), QStringLiteral("az Áfa tv. hatályán kívül"),
         QStringLiteral("Az Áfa tv. tárgyi hatályán kívüli ügylet"), QStringLiteral("Outside the scope of VAT"),
         Element::OutOfScope, QStringLiteral("ATK"), QStringLiteral("Az Áfa tv. tárgyi hatályán kívüli ügylet")},
        {Case::EuServiceReverseCharge, QStringLiteral("EUFAD37"), QStringLiteral("EU szolgáltatás, fordított adózás"),
         QStringLiteral("Fordított adózás (Áfa tv. 37. §) – az adót a szolgáltatás igénybevevője fizeti"),
         QStringLiteral("Reverse charge (Art. 196 Directive 2006/112/EC)"), Element::OutOfScope,
         QStringLiteral("EUFAD37"),
         QStringLiteral("Áfa tv. 37. § (1) szerinti, másik tagállamban teljesített szolgáltatás, fordított adózás")},
        {Case::ThirdCountryService, QStringLiteral("HO"), QStringLiteral("harmadik országbeli szolgáltatás"),
         QStringLiteral("Harmadik országban teljesített szolgáltatás, az Áfa tv. hatályán kívül"),
         QStringLiteral("Service supplied outside the EU, not subject to Hungarian VAT"), Element::OutOfScope,
         QStringLiteral("HO"), QStringLiteral("Harmadik országban teljesített szolgáltatás (Áfa tv. 37. §)")},
        {Case::DomesticReverseCharge, QStringLiteral("FAD"), QStringLiteral("belföldi fordított adózás"),
         QStringLiteral("Fordított adózás (Áfa tv. 142. §) – az adót a vevő fizeti"),
         QStringLiteral("Domestic reverse charge (Section 142 of the Hungarian VAT Act)"),
         Element::DomesticReverseCharge, {}, {}},
    };
    return all;
}

const CaseInfo &info(Case vatCase)
{
    for (const CaseInfo &entry : cases())
        if (entry.vatCase == vatCase)
            return entry;
    // A case missing from the table reads as None, with empty code and texts.
    return cases().constFirst();
}

std::optional<Case> fromCode(const QString &text)
{
    // The None row has an empty code, so a blank or empty text matches it and yields Case::None,
    // not nullopt; only an unknown non-empty code gives nullopt.
    const QString wanted = text.trimmed().toUpper();
    for (const CaseInfo &entry : cases())
        if (entry.code == wanted)
            return entry.vatCase;
    return std::nullopt;
}

QString code(Case vatCase)
{
    return info(vatCase).code;
}

QString pickText(Case vatCase)
{
    const CaseInfo &entry = info(vatCase);
    // None gives an empty text, which is why the pick list opens with an empty entry.
    return entry.code.isEmpty() ? QString() : entry.code + QStringLiteral(" – ") + entry.label;
}

QStringList pickList()
{
    QStringList texts;
    for (const CaseInfo &entry : cases())
        texts << pickText(entry.vatCase);
    return texts;
}

Case fromPickText(const QString &text)
{
    // Only the first word is compared, so "TAM – tárgyi adómentes" reads back as TAM; an empty or
    // unknown entry reads as None.
    const QString first = text.trimmed().section(QLatin1Char(' '), 0, 0);
    return fromCode(first).value_or(Case::None);
}

Case effectiveCase(const QString &storedCode, double vatRate)
{
    if (vatRate != 0)
        return Case::None; // a case left on a line whose rate was typed over no longer holds
    // Stored "KBAET" at rate 0 stays KBAET; stored "KBAET" at rate 27 returned None above.
    const Case stored = fromCode(storedCode).value_or(Case::None);
    if (stored != Case::None)
        return stored;
    // Only a zero rate reaches this line, so a zero-rate line stored without a code goes out as
    // DomesticExempt.
    return vatRate == 0 ? Case::DomesticExempt : Case::None;
}

bool chargesNoVat(Case vatCase)
{
    // Every case but None, domestic reverse charge included, is sold at rate 0.
    return vatCase != Case::None;
}

BuyerKind buyerKind(const QString &taxNumber, const QString &countryCode)
{
    // The tax number is checked first: a buyer with a VAT number that `euCountryOfTaxNumber`
    // places in a member state counts as an EU taxpayer even when the country code is HU or empty.
    if (!countries::euCountryOfTaxNumber(taxNumber).isEmpty())
        return BuyerKind::EuTaxpayer;
    const QString country = countryCode.trimmed().toUpper();
    if (country.isEmpty() || country == QLatin1String("HU"))
        return BuyerKind::Domestic;
    return countries::isEuMember(country) ? BuyerKind::EuPrivate : BuyerKind::OutsideEu;
}

// Example: an item with no case at rate 27 goes to an EU taxpayer as IntraCommunity and outside
// the EU as Export, whatever its rate, but to a domestic buyer it gets None. The same item at rate
// 0 sold to a domestic buyer gets DomesticExempt.
Case proposedCase(Case itemCase, double itemRate, BuyerKind buyer, bool sellerExempt)
{
    // This comes before every other rule, even before an out-of-scope item.
    if (sellerExempt)
        return Case::ExemptSeller;
    // An item counts as a service only when its own case is one of the two service cases.
    const bool service = itemCase == Case::EuServiceReverseCharge || itemCase == Case::ThirdCountryService;
    if (itemCase == Case::OutOfScope)
        return itemCase;
    switch (buyer) {
    case BuyerKind::EuTaxpayer:
        return service ? Case::EuServiceReverseCharge : Case::IntraCommunity;
    case BuyerKind::OutsideEu:
        return service ? Case::ThirdCountryService : Case::Export;
    case BuyerKind::Domestic:
    case BuyerKind::EuPrivate:
        break;
    }
    if (service)
        return Case::None; // a service to a domestic buyer is taxed at its rate
    // A private buyer in another member state is treated like a domestic one. A zero-rate item
    // keeps its own case, for example DomesticReverseCharge, or becomes DomesticExempt when it has
    // none.
    return itemRate == 0 ? (itemCase == Case::None ? Case::DomesticExempt : itemCase) : Case::None;
}

} // namespace vatcase
