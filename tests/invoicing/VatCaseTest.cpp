/*
 * Tests the VAT case catalogue, the buyer classification and the case proposal. The catalogue test
 * covers each case's stored code, the element and case code the tax authority's data uses, the
 * Hungarian and English wording and the reason. The other tests cover which case a line counts as
 * when its stored code is empty, unknown or overridden by a rate; how a buyer is classed from tax
 * number and country; and the case proposed from item, rate, buyer and seller. Every table row is
 * wrapped in SCOPED_TRACE, so a failure names its row.
 */
#include "data/Countries.h"
#include "invoicing/VatCase.h"

#include <gtest/gtest.h>

using namespace vatcase;

// Every case: its stored code, how the authority's data marks it and that the printed
// wording and the reason are there and fit the authority's lengths.
TEST(VatCase, CodesWordingAndAuthorityElements)
{
    struct Row {
        Case vatCase;
        const char *code;
        Element element;
        const char *authorityCase;
        const char *wordingPart;
    };
    // wordingPart is a substring the Hungarian invoice text must contain. authorityCase is empty
    // only for DomesticReverseCharge, whose element stands without a case code.
    const Row rows[] = {
        {Case::DomesticExempt, "TAM", Element::Exemption, "TAM", "Tárgyi adómentes"},
        {Case::ExemptSeller, "AAM", Element::Exemption, "AAM", "Alanyi adómentes"},
        {Case::IntraCommunity, "KBAET", Element::Exemption, "KBAET", "Közösségen belüli termékértékesítés"},
        {Case::Export, "EAM", Element::Exemption, "EAM", "termékexport"},
        {Case::OutOfScope, "ATK", Element::OutOfScope, "ATK", "hatályán kívüli"},
        {Case::EuServiceReverseCharge, "EUFAD37", Element::OutOfScope, "EUFAD37", "Fordított adózás"},
        {Case::ThirdCountryService, "HO", Element::OutOfScope, "HO", "Harmadik országban"},
        {Case::DomesticReverseCharge, "FAD", Element::DomesticReverseCharge, "", "Fordított adózás (Áfa tv. 142. §)"},
    };
    // cases() must hold exactly these eight plus None, so a case added to the catalogue without a
    // row here fails the test.
    ASSERT_EQ(cases().size(), std::size(rows) + 1); // and None
    for (const Row &row : rows) {
        const CaseInfo &entry = info(row.vatCase);
        SCOPED_TRACE(row.code);
        EXPECT_EQ(entry.code, QString::fromUtf8(row.code));
        // fromCode ignores surrounding spaces and letter case: " kbaet " maps to IntraCommunity.
        EXPECT_EQ(fromCode(QStringLiteral(" %1 ").arg(QString::fromUtf8(row.code).toLower())), row.vatCase);
        EXPECT_EQ(entry.element, row.element);
        EXPECT_EQ(entry.authorityCase, QString::fromUtf8(row.authorityCase));
        EXPECT_TRUE(entry.invoiceText.contains(QString::fromUtf8(row.wordingPart))) << entry.invoiceText.toStdString();
        EXPECT_FALSE(entry.invoiceTextEn.isEmpty());
        // A reason, at most 200 characters long, is required only for the Exemption and OutOfScope
        // elements.
        if (entry.element == Element::Exemption || entry.element == Element::OutOfScope) {
            EXPECT_FALSE(entry.reason.isEmpty());
            EXPECT_LE(entry.reason.size(), 200);
        }
        // pickText and fromPickText must round-trip. Every case in the table counts as charging no
        // VAT.
        EXPECT_EQ(fromPickText(pickText(row.vatCase)), row.vatCase);
        EXPECT_TRUE(chargesNoVat(row.vatCase));
    }
    // An empty code gives None, while an unknown code gives an empty optional, so "no case" and
    // "unreadable code" stay apart.
    EXPECT_EQ(fromCode(QString()), Case::None);
    EXPECT_FALSE(fromCode(QStringLiteral("XYZ")).has_value());
    EXPECT_EQ(fromPickText(QString()), Case::None);
    // The pick list opens with an empty entry, which stands for None.
    EXPECT_EQ(pickList().constFirst(), QString());
}

TEST(VatCase, LineWithoutStoredCase)
{
    // A nonzero rate gives None whatever code is stored. A zero rate with an empty or unknown code
    // falls back to DomesticExempt, and with a known code keeps it.
    EXPECT_EQ(effectiveCase(QString(), 0), Case::DomesticExempt); // as lines were reported before
    EXPECT_EQ(effectiveCase(QString(), 27), Case::None);
    EXPECT_EQ(effectiveCase(QStringLiteral("KBAET"), 0), Case::IntraCommunity);
    EXPECT_EQ(effectiveCase(QStringLiteral("??"), 0), Case::DomesticExempt);
    EXPECT_EQ(effectiveCase(QStringLiteral("KBAET"), 27), Case::None); // the rate was typed over
}

TEST(VatCase, BuyerFromTaxNumberAndCountry)
{
    struct Row {
        const char *taxNumber, *country;
        BuyerKind expected;
        const char *euCountry;
    };
    // A member-state prefix other than HU makes an EU taxpayer and names that state, even against
    // the country field. EL gives GR, and XI is accepted under GB. Lower case and spaces in the
    // number are tolerated. Otherwise the country decides: empty or HU is domestic, another EU
    // state is private, and any other country is outside the EU, compared case-insensitively
    // ("rs").
    const Row rows[] = {
        {"", "", BuyerKind::Domestic, ""},
        {"12345678-2-41", "HU", BuyerKind::Domestic, ""},
        {"HU12345678", "", BuyerKind::Domestic, ""},        // a Hungarian EU number is no foreign one
        {"ATU12345678", "HU", BuyerKind::EuTaxpayer, "AT"}, // the prefix outweighs a country left at HU
        {"de 123 456 789", "", BuyerKind::EuTaxpayer, "DE"},
        {"EL123456789", "GR", BuyerKind::EuTaxpayer, "GR"},
        {"", "DE", BuyerKind::EuPrivate, ""},
        {"", "CH", BuyerKind::OutsideEu, ""},
        {"CHE-123.456.789", "CH", BuyerKind::OutsideEu, ""}, // a Swiss number has no member state's prefix
        {"US12", "US", BuyerKind::OutsideEu, ""},
        {"", "rs", BuyerKind::OutsideEu, ""},
        {"XI123456789", "GB", BuyerKind::EuTaxpayer, "XI"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.taxNumber) + " / " + row.country);
        EXPECT_EQ(buyerKind(QString::fromUtf8(row.taxNumber), QString::fromUtf8(row.country)), row.expected);
        EXPECT_EQ(countries::euCountryOfTaxNumber(QString::fromUtf8(row.taxNumber)), QString::fromUtf8(row.euCountry));
    }
    // The country proposed in the customer editor.
    EXPECT_EQ(countries::proposedCountry(QStringLiteral("ATU12345678"), QStringLiteral("HU")), QStringLiteral("AT"));
    // An empty or HU country is replaced by the prefix's state, or by HU when there is none.
    // Another country stays (DE despite the AT prefix) and is upper-cased ("ch" → "CH").
    EXPECT_EQ(countries::proposedCountry(QStringLiteral("12345678-2-41"), QString()), QStringLiteral("HU"));
    EXPECT_EQ(countries::proposedCountry(QStringLiteral("ATU12345678"), QStringLiteral("DE")), QStringLiteral("DE"));
    EXPECT_EQ(countries::proposedCountry(QStringLiteral("CHE-123.456.789"), QStringLiteral("ch")), QStringLiteral("CH"));
}

TEST(VatCase, ProposalFromBuyerItemAndSeller)
{
    struct Row {
        Case item;
        double rate;
        BuyerKind buyer;
        bool sellerExempt;
        Case expected;
    };
    // In the two exempt-seller rows ExemptSeller wins. For an EU taxpayer, a plain item becomes
    // IntraCommunity and either service case becomes EuServiceReverseCharge. Outside the EU they
    // become Export and ThirdCountryService. Domestic and EU private buyers at 27 % get None, and
    // a domestic buyer at a zero rate gets DomesticExempt.
    const Row rows[] = {
        {Case::None, 27, BuyerKind::Domestic, false, Case::None},
        {Case::None, 0, BuyerKind::Domestic, false, Case::DomesticExempt},
        {Case::DomesticReverseCharge, 0, BuyerKind::Domestic, false, Case::DomesticReverseCharge},
        {Case::None, 27, BuyerKind::EuTaxpayer, false, Case::IntraCommunity},
        {Case::EuServiceReverseCharge, 27, BuyerKind::EuTaxpayer, false, Case::EuServiceReverseCharge},
        {Case::ThirdCountryService, 27, BuyerKind::EuTaxpayer, false, Case::EuServiceReverseCharge},
        {Case::None, 27, BuyerKind::OutsideEu, false, Case::Export},
        {Case::EuServiceReverseCharge, 27, BuyerKind::OutsideEu, false, Case::ThirdCountryService},
        {Case::OutOfScope, 0, BuyerKind::EuTaxpayer, false, Case::OutOfScope},
        {Case::None, 27, BuyerKind::EuPrivate, false, Case::None},          // Hungarian VAT is charged
        {Case::EuServiceReverseCharge, 27, BuyerKind::Domestic, false, Case::None},
        {Case::None, 27, BuyerKind::EuTaxpayer, true, Case::ExemptSeller}, // the exempt seller's case wins
        {Case::None, 27, BuyerKind::Domestic, true, Case::ExemptSeller},
    };
    for (const Row &row : rows) {
        // The buyer kind is traced as its integer value.
        SCOPED_TRACE(code(row.item).toStdString() + " " + std::to_string(row.rate) + " " +
                     std::to_string(int(row.buyer)));
        EXPECT_EQ(proposedCase(row.item, row.rate, row.buyer, row.sellerExempt), row.expected);
    }
}
