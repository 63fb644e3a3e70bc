/*
 * Carries out the export's value rules. It maps a selector to a type code and that code to its
 * header and line tables, and writes amounts as exact decimal text built from whole cents. It
 * checks that text against the schema's amount type, escapes element text, tests a header against
 * the selection, and adds converted line amounts into per-rate groups kept sorted by rate.
 * amountChars and fitsAmountType work as a pair: a value is first turned into text, and that same
 * text is checked, so what is checked is exactly what is written.
 */
#include "export/ExportRules.h"

#include "data/Format.h"
#include "invoicing/Money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace navexport {

QString typeCode(const QString &selectorText)
{
    // Takes the three characters after the first; a shorter text gives a shorter code, which
    // invoiceType does not know.
    return selectorText.mid(1, 3);
}

std::optional<InvoiceType> invoiceType(const QString &code)
{
    if (code == QLatin1String("BSZ"))
        return domesticType();
    if (code == QLatin1String("DEV"))
        return InvoiceType{code, QStringLiteral("mszkifej_deviza"), QStringLiteral("mktet_deviza")};
    if (code == QLatin1String("FAD"))
        return InvoiceType{code, QStringLiteral("mszkifej_fafa"), QStringLiteral("mktet_fafa")};
    if (code == QLatin1String("ESZ"))
        return InvoiceType{code, QStringLiteral("elolegfej"), QStringLiteral("elolegtet")};
    return std::nullopt;
}

InvoiceType domesticType()
{
    return {QStringLiteral("BSZ"), QStringLiteral("mszkifej"), QStringLiteral("mktet")};
}

QString defaultFileName(const QString &code)
{
    return QStringLiteral("nav_export_") + code + QStringLiteral(".xml");
}

namespace {

// Whole cents as "-12.5", "100", "0.07".
int centsChars(long long cents, char *buffer)
{
    char digits[24];
    int n = 0;
    // The magnitude is negated in unsigned arithmetic, so even the most negative long long does
    // not overflow.
    unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    // Example: 1250 cents gives fraction 50 and integer part 12; the digits are collected lowest
    // first and copied out reversed.
    const unsigned fraction = unsigned(magnitude % 100);
    magnitude /= 100;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (cents < 0)
        buffer[length++] = '-';
    while (n > 0)
        buffer[length++] = digits[--n];
    // The fraction is written only when nonzero, and its second digit only when nonzero: 50 gives
    // ".5", 7 gives ".07", 25 gives ".25".
    if (fraction != 0) {
        buffer[length++] = '.';
        buffer[length++] = char('0' + fraction / 10);
        if (fraction % 10 != 0)
            buffer[length++] = char('0' + fraction % 10);
    }
    return length;
}

} // namespace

int amountChars(double value, char *buffer)
{
    // money::cents rounds to two decimals; multiplied by 100 and rounded again, the value becomes
    // a whole number of cents, e.g. 12.5 gives 1250.
    const double cents = std::round(money::cents(value) * 100);
    if (cents == 0) {   // also for -0
        buffer[0] = '0';
        return 1;
    }
    // Below 1e15 cents the value converts to long long exactly. Larger values go through to_chars
    // with 15 significant digits, giving more than 12 digits or an exponent, and fitsAmountType
    // rejects either.
    if (std::fabs(cents) < 1e15)
        return centsChars(static_cast<long long>(cents), buffer);
    const auto result = std::to_chars(buffer, buffer + kAmountChars, cents / 100, std::chars_format::general, 15);
    return int(result.ptr - buffer);
}

QByteArray amountText(double value)
{
    char buffer[kAmountChars];
    return QByteArray(buffer, amountChars(value, buffer));
}

bool fitsAmountType(const QByteArray &text)
{
    return fitsAmountType(text.constData(), text.size());
}

// A leading minus and one point are allowed, and the minus counts as no digit; any other character
// fails, including a second point. Example: "-12.5" has 3 digits and 1 decimal and fits; "0.075"
// has 3 decimals and does not; empty text has no digit and does not.
bool fitsAmountType(const char *text, qsizetype length)
{
    int digits = 0;
    int fraction = -1;   // digits after the point; -1 before it
    for (qsizetype i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '-' && i == 0)
            continue;
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        ++digits;
        if (fraction >= 0)
            ++fraction;
    }
    return digits > 0 && digits <= 12 && fraction <= 2;
}

QByteArray dateText(const QDate &date, char separator)
{
    return ::dateText(date, QLatin1Char(separator)).toLatin1();
}

QByteArray schemaDate(const QDate &date)
{
    return dateText(date, '-');
}

QByteArray escaped(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (std::none_of(utf8.cbegin(), utf8.cend(), [](char c) { return c == '&' || c == '<' || c == '>'; }))
        return utf8;
    // & is replaced first, so the & of the entities added afterwards is not escaped again.
    if (utf8.contains('&'))
        utf8.replace("&", "&amp;");
    if (utf8.contains('<'))
        utf8.replace("<", "&lt;");
    if (utf8.contains('>'))
        utf8.replace(">", "&gt;");
    return utf8;
}

bool Selection::contains(const QString &number, const QString &dateText) const
{
    // Both ends are compared as texts: with ByNumber, a range from "A10" to "A20" also takes
    // "A100".
    const QString &key = mode == Mode::ByDate ? dateText : number;
    return key >= from && key <= to;
}

LineAmounts lineAmounts(double quantity, double unitPrice, double rate, double exchangeFactor)
{
    money::Figures figures = money::lineFigures(quantity, unitPrice, rate);
    // A factor of exactly 1 leaves the figures as computed. The unit price is converted on its
    // own, rounded to the fillér.
    if (exchangeFactor != 1)
        figures = money::inForints(figures, exchangeFactor);
    return {figures.net, money::cents(unitPrice * exchangeFactor), figures.vat, figures.gross};
}

double exchangeFactor(double arfolyam)
{
    // A stored rate of 0 is taken as no rate, so the amounts stay as they are rather than becoming
    // zero.
    return arfolyam == 0 || arfolyam == 1 ? 1 : arfolyam;
}

void InvoiceSums::add(double rate, const LineAmounts &line)
{
    // The groups stay sorted by rate. A rate not yet present, matched by exact equality, gets a
    // new group at its sorted place.
    auto group = std::lower_bound(m_groups.begin(), m_groups.end(), rate,
                                  [](const RateGroup &g, double r) { return g.rate < r; });
    if (group == m_groups.end() || group->rate != rate)
        group = m_groups.insert(group, RateGroup{rate});
    // Each running sum is rounded to cents after every line, so a group's figures stay whole
    // cents.
    group->net = money::cents(group->net + line.net);
    group->vat = money::cents(group->vat + line.vat);
    group->gross = money::cents(group->gross + line.gross);
}

namespace {

double totalOf(const std::vector<RateGroup> &groups, double RateGroup::*part)
{
    double sum = 0;
    for (const RateGroup &group : groups)
        sum += group.*part;
    // The totals add the already rounded groups and round once more, so each total equals the sum
    // of its group figures to the cent.
    return money::cents(sum);
}

} // namespace

double InvoiceSums::netTotal() const
{
    return totalOf(m_groups, &RateGroup::net);
}

double InvoiceSums::vatTotal() const
{
    return totalOf(m_groups, &RateGroup::vat);
}

double InvoiceSums::grossTotal() const
{
    return totalOf(m_groups, &RateGroup::gross);
}

} // namespace navexport
