/*
 * Checks a typed tax number and reports a Verdict without changing the text. check picks the path
 * by two leading letters: checkEu strips blanks, dots and hyphens, looks up the country's form by
 * its prefix and anchors it, while checkHungarian matches the 8-1-2 digit form and then tests the
 * id's check digit, the VAT code and the county code, in that order, returning the first problem.
 * Both paths share checkTaxpayerId and so checkDigit, and an empty text passes either check.
 */
#include "masters/customers/TaxNumber.h"

#include <QHash>
#include <QRegularExpression>

namespace taxnumber {
namespace {

// The county codes of the tax authority's directorates: the counties, the Budapest
// directorates and the large tax-payers' one.
bool knownCounty(int code)
{
    return (code >= 2 && code <= 20) || code == 22 || (code >= 41 && code <= 44) || code == 51;
}

// A Verdict holding a problem fails; the empty Verdict{} is the passing one.
Verdict wrong(const QString &problem)
{
    return Verdict{problem};
}

// The forms of the member states' VAT numbers after their prefix (Greece's prefix is EL,
// Northern Ireland trades under XI).
const QHash<QString, QString> &euForms()
{
    static const QHash<QString, QString> forms = {
        {"AT", "U\\d{8}"},          {"BE", "[01]\\d{9}"},         {"BG", "\\d{9,10}"},
        {"CY", "\\d{8}[A-Z]"},      {"CZ", "\\d{8,10}"},          {"DE", "\\d{9}"},
        {"DK", "\\d{8}"},           {"EE", "\\d{9}"},             {"EL", "\\d{9}"},
        {"ES", "[0-9A-Z]\\d{7}[0-9A-Z]"}, {"FI", "\\d{8}"},      {"FR", "[0-9A-Z]{2}\\d{9}"},
        {"HR", "\\d{11}"},          {"HU", "\\d{8}"},             {"IE", "\\d[0-9A-Z+*]\\d{5}[A-Z]{1,2}"},
        {"IT", "\\d{11}"},          {"LT", "\\d{9}|\\d{12}"},     {"LU", "\\d{8}"},
        {"LV", "\\d{11}"},          {"MT", "\\d{8}"},             {"NL", "\\d{9}B\\d{2}"},
        {"PL", "\\d{10}"},          {"PT", "\\d{9}"},             {"RO", "\\d{2,10}"},
        {"SE", "\\d{12}"},          {"SI", "\\d{8}"},             {"SK", "\\d{10}"},
        {"XI", "\\d{9}|\\d{12}|GD\\d{3}|HA\\d{3}"},
    };
    return forms;
}

QString withoutSeparators(const QString &text)
{
    QString bare = text.trimmed().toUpper();
    // Only blanks, dots and hyphens go, after upper-casing, so "hu 1234-5676" becomes
    // "HU12345676".
    bare.remove(QRegularExpression(QStringLiteral("[\\s.-]")));
    return bare;
}

Verdict checkTaxpayerId(const QString &eightDigits)
{
    // Both callers guarantee eight digits by their patterns; the eighth is compared with the digit
    // computed from the first seven.
    if (checkDigit(eightDigits.left(7)) != eightDigits.at(7).digitValue())
        return wrong(QStringLiteral("Az adószám ellenőrző számjegye (8. jegy) hibás."));
    return {};
}

} // namespace

int checkDigit(const QString &sevenDigits)
{
    static const int weights[] = {9, 7, 3, 1, 9, 7, 3};
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += sevenDigits.at(i).digitValue() * weights[i];
    // Example: "1234567" gives 9+14+9+4+45+42+21 = 144, last digit 4, check digit 10-4 = 6, so
    // "12345676" passes.
    const int last = sum % 10;
    return last == 0 ? 0 : 10 - last;
}

Verdict checkHungarian(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Each hyphen is optional on its own, so "12345676-2-41", "123456762-41" and "12345676241" all
    // split into id "12345676", VAT code "2" and county "41".
    static const QRegularExpression form(QStringLiteral("^(\\d{8})-?(\\d)-?(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return wrong(QStringLiteral("Az adószám formája 12345678-1-23 (11 számjegy)."));
    if (Verdict id = checkTaxpayerId(match.captured(1)); !id.ok())
        return id;
    const int vatCode = match.captured(2).toInt();
    if (vatCode < 1 || vatCode > 5)
        return wrong(QStringLiteral("Az adószám ÁFA-kódja (9. jegy) csak 1–5 lehet."));
    if (!knownCounty(match.captured(3).toInt()))
        return wrong(QStringLiteral("Az adószám megyekódja (utolsó két jegy) nem létező kód."));
    return {};
}

Verdict checkEu(const QString &text)
{
    const QString bare = withoutSeparators(text);
    if (bare.isEmpty())
        return {};
    const QString prefix = bare.left(2);
    const auto form = euForms().constFind(prefix);
    if (form == euForms().constEnd())
        return wrong(QStringLiteral("A közösségi adószám országkódja (%1) nem EU-tagállamé.").arg(prefix));
    // The form is wrapped in a non-capturing group before anchoring, so every branch of an
    // alternation such as LT's must match the whole rest, not just its start or end.
    const QRegularExpression pattern(QStringLiteral("^(?:%1)$").arg(form.value()));
    if (!pattern.match(bare.mid(2)).hasMatch())
        return wrong(QStringLiteral("A közösségi adószám formája nem felel meg a(z) %1 számoknak.").arg(prefix));
    // The HU form has already ensured the eight digits that checkTaxpayerId reads.
    if (prefix == QLatin1String("HU"))
        return checkTaxpayerId(bare.mid(2));
    return {};
}

Verdict check(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Any two leading letters choose the EU path, even an unknown prefix, which then fails with
    // the country-code message.
    if (trimmed.size() >= 2 && trimmed.at(0).isLetter() && trimmed.at(1).isLetter())
        return checkEu(trimmed);
    return checkHungarian(trimmed);
}

} // namespace taxnumber
