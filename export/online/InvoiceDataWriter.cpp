/*
 * Holds the rules that turn stored values into the authority's codes and number forms, and
 * DocumentWriter, which writes one InvoiceData document from InvoiceFacts with QXmlStreamWriter
 * into a byte array. The writer emits its sections in schema order: number and date, reference,
 * supplier, customer, detail, lines, summary. It does not stop at the first bad value. It records
 * the problem, with a hint on where to fix it, and still writes the element, so the structure
 * stays complete. Only at the end does write() throw one UserError listing every problem, so the
 * user sees all faults at once.
 */
#include "export/online/InvoiceDataWriter.h"

#include "data/UserError.h"
#include "invoicing/InvoiceRules.h"
#include "data/Countries.h"
#include "invoicing/Money.h"
#include "invoicing/VatCase.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <cmath>
#include <functional>
#include <map>

namespace online {

// ------------------------------------------------------------------ rules

namespace {

// Blanks, hyphens and dots people type inside tax numbers.
QString withoutSeparators(const QString &text)
{
    // Drops whitespace, '-' and '.', so "12345678-1-23" becomes "12345678123".
    QString compact;
    for (const QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('-') && c != QLatin1Char('.'))
            compact += c;
    return compact;
}

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Empty text counts as not all digits, so an empty tax number never passes as numeric.
    return !text.isEmpty();
}

// The member state an EU VAT number's prefix stands for: EL is Greece (GR is no prefix), XI
// Northern Ireland, reported as GB; empty for HU and for any other text.
QString communityCountry(const QString &prefix)
{
    // Examples: "EL" gives "GR", "XI" gives "GB", "DE" gives "DE" when countries::isEuMember
    // accepts it, and "GR" or "HU" give empty.
    if (prefix == QLatin1String("XI"))
        return QStringLiteral("GB");
    if (prefix == QLatin1String("GR") || prefix == QLatin1String("HU"))
        return {};
    const QString country = prefix == QLatin1String("EL") ? QStringLiteral("GR") : prefix;
    return countries::isEuMember(country) ? country : QString();
}

} // namespace

// Accepts 8 digits, or 11 digits whose ninth is a VAT code from 1 to 5, after separators are
// removed. "12345678-2-42" gives taxpayer 12345678, VAT code 2 and county 42. "HU12345678" is
// stripped to its 8 digits. "HU" followed by 11 digits is 13 characters long, so it is not
// stripped and fails the digit test.
std::optional<HungarianTaxNumber> hungarianTaxNumber(const QString &text)
{
    QString digits = withoutSeparators(text).toUpper();
    if (digits.startsWith(QLatin1String("HU")) && digits.size() == 10)
        digits = digits.mid(2);
    if (!allDigits(digits))
        return std::nullopt;
    if (digits.size() == 8)
        return HungarianTaxNumber{digits, {}, {}};
    // Any length other than 8 or 11 gets a null QChar, which fails the range test and gives
    // nullopt.
    const QChar vatCode = digits.size() == 11 ? digits.at(8) : QChar();
    if (vatCode < QLatin1Char('1') || vatCode > QLatin1Char('5'))
        return std::nullopt;
    return HungarianTaxNumber{digits.left(8), QString(vatCode), digits.mid(9)};
}

// The order of the tests decides the kind. Empty text is a private person. A valid Hungarian
// number is domestic. Other all-digit text such as "1234567" is invalid. An EU-prefixed form is a
// community buyer in compact form. Anything else is third-state with the text as typed. "HU1234"
// therefore ends up third-state, because "HU" yields no community country.
BuyerStatus buyerStatus(const QString &taxNumber)
{
    using Kind = BuyerStatus::Kind;
    const QString hu = QStringLiteral("HU");
    const QString typed = taxNumber.simplified();
    if (typed.isEmpty())
        return {Kind::PrivatePerson, {}, {}, hu};
    if (const auto domestic = hungarianTaxNumber(typed))
        return {Kind::Domestic, *domestic, {}, hu};
    const QString compact = withoutSeparators(typed).toUpper();
    if (allDigits(compact))
        return {Kind::Invalid, {}, typed, hu};
    // Two letters, then 2 to 13 letters or digits, such as "DE123456789". The whole compact text
    // must match.
    static const QRegularExpression communityForm(QStringLiteral("^[A-Z]{2}[0-9A-Z]{2,13}$"));
    const QString country = communityCountry(compact.left(2));
    if (!country.isEmpty() && communityForm.match(compact).hasMatch())
        return {Kind::Community, {}, compact, country};
    return {Kind::ThirdState, {}, typed, hu};
}

// A valid two-letter stored code wins, except for a community buyer stored as HU or blank.
// Example: for "ATU12345678", stored "HU" gives "AT", stored "DE" stays "DE", and blank gives
// "AT".
QString buyerCountryCode(const BuyerStatus &status, const QString &storedCountry)
{
    const QString stored = storedCountry.trimmed().toUpper();
    static const QRegularExpression countryForm(QStringLiteral("^[A-Z]{2}$"));
    const bool given = countryForm.match(stored).hasMatch();
    // A buyer with an EU VAT number whose country was left at HU is in the number's country.
    if (status.kind == BuyerStatus::Kind::Community && (!given || stored == QLatin1String("HU")))
        return status.countryCode;
    return given ? stored : status.countryCode;
}

// The card test comes before the 'K' test because a text such as "Kártya" also starts with K.
// Empty mode gives empty, and the writer then leaves paymentMethod out.
QString paymentMethod(const QString &paymentMode)
{
    const QString mode = paymentMode.trimmed();
    if (mode.isEmpty())
        return {};
    if (mode.contains(QStringLiteral("kártya"), Qt::CaseInsensitive))
        return QStringLiteral("CARD");
    if (mode.startsWith(QLatin1Char('K')))   // "Készpénz", as the program tells cash
        return QStringLiteral("CASH");
    if (invoicerules::isTransfer(mode))
        return QStringLiteral("TRANSFER");
    return QStringLiteral("OTHER");
}

// Trimmed, lower-cased, with one trailing dot removed, so "Db." finds "db" and gives PIECE. An
// unknown unit gives an empty string, and the writer then reports it as OWN.
QString unitOfMeasure(const QString &unit)
{
    static const QHash<QString, QString> units = {
        {QStringLiteral("db"), QStringLiteral("PIECE")},       {QStringLiteral("darab"), QStringLiteral("PIECE")},
        {QStringLiteral("kg"), QStringLiteral("KILOGRAM")},    {QStringLiteral("t"), QStringLiteral("TON")},
        {QStringLiteral("tonna"), QStringLiteral("TON")},      {QStringLiteral("kwh"), QStringLiteral("KWH")},
        {QStringLiteral("nap"), QStringLiteral("DAY")},        {QStringLiteral("óra"), QStringLiteral("HOUR")},
        {QStringLiteral("perc"), QStringLiteral("MINUTE")},    {QStringLiteral("hó"), QStringLiteral("MONTH")},
        {QStringLiteral("hónap"), QStringLiteral("MONTH")},    {QStringLiteral("l"), QStringLiteral("LITER")},
        {QStringLiteral("liter"), QStringLiteral("LITER")},    {QStringLiteral("km"), QStringLiteral("KILOMETER")},
        {QStringLiteral("m3"), QStringLiteral("CUBIC_METER")}, {QStringLiteral("m³"), QStringLiteral("CUBIC_METER")},
        {QStringLiteral("m"), QStringLiteral("METER")},        {QStringLiteral("fm"), QStringLiteral("LINEAR_METER")},
        {QStringLiteral("karton"), QStringLiteral("CARTON")},  {QStringLiteral("csomag"), QStringLiteral("PACK")},
    };
    QString key = unit.trimmed().toLower();
    if (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    return units.value(key);
}

double roundedAmount(double value)
{
    return money::cents(value);
}

QByteArray amountText(double value)
{
    const double rounded = roundedAmount(value);
    // The rounded == 0 test turns -0.0 into 0.0, so "-0.00" is never written. The value always has
    // two decimals: 12.5 gives "12.50".
    return QByteArray::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

// Trailing zeros are trimmed only after a point. With 4 decimals, 0.27 gives "0.27" and 5 gives
// "5". A tiny negative such as -0.00001 becomes "-0" and then "0". Text without a point, such as
// "100" at 0 decimals, keeps its zeros.
QByteArray decimalText(double value, int decimals)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text == "-0" ? QByteArray("0") : text;
}

// ------------------------------------------------------------------ the document

namespace {

// Digits of a decimal text, without its sign and point.
int digitCount(const QByteArray &text)
{
    // Counts only the digits: "-1234.56" gives 6. The schema's total-digit limits are checked
    // against this.
    int digits = 0;
    for (const char c : text)
        digits += c >= '0' && c <= '9';
    return digits;
}

// A text as the schema's "not blank" types take it: one line, no control characters.
QString oneLine(const QString &text)
{
    // Control characters become spaces, then simplified() collapses runs and trims, so "a\tb\n"
    // gives "a b".
    QString line = text;
    for (QChar &c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return line.simplified();
}

// Each hint joins the final message at most once, however many problems refer to it.
const QString kSellerHint =
    QStringLiteral("Az eladó adatai a „Special” menü „program működésének beállítása” pontjában javíthatók.");
const QString kBuyerHint = QStringLiteral("A vevő adatai az ügyféltörzsben javíthatók.");

class DocumentWriter {
public:
    // m_out is declared before m_xml, so the byte array exists when the stream writer is bound to
    // it.
    explicit DocumentWriter(const InvoiceFacts &facts) : m_facts(facts), m_xml(&m_out) {}

    // Writes the whole document, then throws if any problem was recorded. One writer is meant for
    // one call.
    QByteArray write()
    {
        // Auto-formatting indents the output and puts each element on its own line.
        m_xml.setAutoFormatting(true);
        m_xml.writeStartDocument();
        m_xml.writeNamespace(kBaseNamespace, QStringLiteral("base"));
        m_xml.writeDefaultNamespace(kDataNamespace);
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("InvoiceData"));
        text("invoiceNumber", m_facts.number, 50, QStringLiteral("a számlaszám"));
        date("invoiceIssueDate", m_facts.issueDate, QStringLiteral("a számla kelte"), true);
        element("completenessIndicator", "false");
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("invoiceMain"));
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("invoice"));
        reference();
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("invoiceHead"));
        supplier();
        customer();
        detail();
        // Only invoiceHead is closed here. writeEndDocument closes the open invoiceSummary,
        // invoice, invoiceMain and InvoiceData elements.
        m_xml.writeEndElement();   // invoiceHead
        lines();
        summary();
        m_xml.writeEndDocument();
        if (!m_problems.isEmpty())
            throw UserError(message());
        return m_out;
    }

private:
    // ---- parts

    void reference()
    {
        // A CREATE has no reference, so the element is left out entirely.
        if (!m_facts.reference)
            return;
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("invoiceReference"));
        text("originalInvoiceNumber", m_facts.reference->originalNumber, 50, QStringLiteral("a stornózott számla száma"));
        element("modifyWithoutMaster", "false");
        element("modificationIndex", QByteArray::number(m_facts.reference->modificationIndex));
        m_xml.writeEndElement();
    }

    // An unusable tax number still writes the element, with an empty HungarianTaxNumber, so the
    // sections that follow keep their places. The recorded problem keeps the document from being
    // returned.
    void supplier()
    {
        const PartyData &seller = m_facts.seller;
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("supplierInfo"));
        const std::optional<HungarianTaxNumber> taxNumber = hungarianTaxNumber(seller.taxNumber);
        if (!taxNumber)
            problem(seller.taxNumber.trimmed().isEmpty()
                        ? QStringLiteral("hiányzik az eladó adószáma")
                        : QStringLiteral("az eladó adószáma („%1”) nem magyar adószám (12345678-1-23 alakú)")
                              .arg(seller.taxNumber),
                    kSellerHint);
        this->taxNumber("supplierTaxNumber", taxNumber.value_or(HungarianTaxNumber{}));
        partyName("supplierName", seller.name, QStringLiteral("az eladó"), kSellerHint);
        address("supplierAddress", seller.address, QStringLiteral("HU"), QStringLiteral("az eladó"), kSellerHint);
        const QString account = bankAccount(m_facts.sellerBankAccount);
        if (!account.isEmpty())
            text("supplierBankAccountNumber", account, 34, {});
        m_xml.writeEndElement();
    }

    void customer()
    {
        const PartyData &buyer = m_facts.buyer;
        const BuyerStatus status = buyerStatus(buyer.taxNumber);
        // Checked before customerInfo is written: a domestic reverse-charge line needs a buyer
        // with a valid Hungarian tax number.
        if (status.kind != BuyerStatus::Kind::Domestic && hasLineOf(vatcase::Case::DomesticReverseCharge))
            problem(QStringLiteral("belföldi fordított adózású tételt csak magyar adószámú vevő kaphat"), kBuyerHint);
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("customerInfo"));
        switch (status.kind) {
        // Returns before the name and address, which are written only for the other kinds.
        case BuyerStatus::Kind::PrivatePerson:
            // The authority takes neither the name nor the address of a private person.
            element("customerVatStatus", "PRIVATE_PERSON");
            m_xml.writeEndElement();
            return;
        case BuyerStatus::Kind::Domestic:
            element("customerVatStatus", "DOMESTIC");
            m_xml.writeStartElement(kDataNamespace, QStringLiteral("customerVatData"));
            taxNumber("customerTaxNumber", status.domestic);
            m_xml.writeEndElement();
            break;
        case BuyerStatus::Kind::Community:
        case BuyerStatus::Kind::ThirdState:
            element("customerVatStatus", "OTHER");
            m_xml.writeStartElement(kDataNamespace, QStringLiteral("customerVatData"));
            if (status.kind == BuyerStatus::Kind::Community)
                text("communityVatNumber", status.foreignId, 15, {});
            else
                text("thirdStateTaxId", status.foreignId, 50, QStringLiteral("a vevő adóazonosítója"));
            m_xml.writeEndElement();
            break;
        // An invalid number is written as DOMESTIC without customerVatData. The recorded problem
        // means this incomplete element never reaches a caller.
        case BuyerStatus::Kind::Invalid:
            problem(QStringLiteral("a vevő adószáma („%1”) nem 8 vagy 11 jegyű magyar adószám").arg(buyer.taxNumber),
                    kBuyerHint);
            element("customerVatStatus", "DOMESTIC");
            break;
        }
        partyName("customerName", buyer.name, QStringLiteral("a vevő"), kBuyerHint);
        address("customerAddress", buyer.address, buyerCountryCode(status, m_facts.buyerCountry),
                QStringLiteral("a vevő"), kBuyerHint);
        m_xml.writeEndElement();
    }

    void detail()
    {
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("invoiceDetail"));
        element("invoiceCategory", "NORMAL");
        date("invoiceDeliveryDate", m_facts.deliveryDate, QStringLiteral("a teljesítés dátuma"), true);
        if (m_facts.smallBusiness)
            element("smallBusinessIndicator", "true");
        // The code must be exactly three letters after trimming and upper-casing. The original
        // text is quoted in the message.
        const QString currency = m_facts.currency.trimmed().toUpper();
        static const QRegularExpression currencyForm(QStringLiteral("^[A-Z]{3}$"));
        if (!currencyForm.match(currency).hasMatch())
            problem(QStringLiteral("a pénznem („%1”) nem háromjegyű devizakód (például EUR)").arg(m_facts.currency));
        element("currencyCode", currency.toUtf8());
        const QByteArray rate = decimalText(m_facts.exchangeRate, 6);
        // `!(rate > 0)` also catches NaN. A rate that prints as "0" at six decimals, such as
        // 0.0000001, fails too, as does one with more than 14 digits.
        if (!(m_facts.exchangeRate > 0) || digitCount(rate) > 14 || rate == "0")
            problem(QStringLiteral("az árfolyam („%1”) nem pozitív szám").arg(QString::fromLatin1(rate)));
        element("exchangeRate", rate);
        const QString method = paymentMethod(m_facts.paymentMode);
        if (!method.isEmpty())
            element("paymentMethod", method.toLatin1());
        // The payment date is optional: an invalid date leaves the element out without a problem.
        date("paymentDate", m_facts.paymentDate, QStringLiteral("a fizetési határidő"), false);
        element("invoiceAppearance", "PAPER");
        m_xml.writeEndElement();
    }

    // Without lines, a problem is recorded and invoiceLines is left out. The summary then has no
    // rows.
    void lines()
    {
        if (m_facts.lines.isEmpty()) {
            problem(QStringLiteral("a számlának nincs tétele"));
            return;
        }
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("invoiceLines"));
        element("mergedItemIndicator", "false");
        int number = 0;
        for (const LineData &line : m_facts.lines)
            this->line(++number, line);
        m_xml.writeEndElement();
    }

    void line(int number, const LineData &line)
    {
        const double rate = m_facts.exchangeRate;
        const QString name = oneLine(line.description);
        const QString unit = oneLine(line.unit);
        // The label names the line by number and description in every problem this line raises.
        const QString label = QStringLiteral("a(z) %1. tétel („%2”)").arg(number).arg(name);
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("line"));
        element("lineNumber", QByteArray::number(number));
        if (m_facts.reference) {
            m_xml.writeStartElement(kDataNamespace, QStringLiteral("lineModificationReference"));
            element("lineNumberReference", QByteArray::number(m_facts.reference->firstLineReference + number - 1));
            element("lineOperation", "CREATE");
            m_xml.writeEndElement();
        }
        // The indicator is true only when a unit is given, and only then are unitOfMeasure and,
        // for an unknown unit, unitOfMeasureOwn written.
        element("lineExpressionIndicator", unit.isEmpty() ? "false" : "true");
        if (name.isEmpty())
            problem(QStringLiteral("a(z) %1. tételnek nincs megnevezése").arg(number));
        text("lineDescription", name, 512, label + QStringLiteral(" megnevezése"));
        quantity("quantity", line.quantity, label);
        if (!unit.isEmpty()) {
            const QString known = unitOfMeasure(unit);
            element("unitOfMeasure", known.isEmpty() ? "OWN" : known.toLatin1());
            if (known.isEmpty())
                text("unitOfMeasureOwn", unit, 50, label + QStringLiteral(" mennyiségi egysége"));
        }
        quantity("unitPrice", line.unitPrice, label);
        // The forint unit price is the unit price times the rate, checked against the same digit
        // limit as quantities.
        quantity("unitPriceHUF", line.unitPrice * rate, label);

        // Currency figures come from money::lineFigures. The forint figures are converted from
        // them, not recomputed from the forint unit price.
        const money::Figures amounts = money::lineFigures(line.quantity, line.unitPrice, line.vatRate);
        const money::Figures huf = money::inForints(amounts, rate);
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("lineAmountsNormal"));
        amountPair("lineNetAmountData", "lineNetAmount", amounts.net, huf.net);
        // The effective VAT case, derived from the stored case and the rate, decides which rate
        // element is written.
        vatRate("lineVatRate", line.vatRate, vatcase::effectiveCase(line.vatCase, line.vatRate), label);
        amountPair("lineVatData", "lineVatAmount", amounts.vat, huf.vat);
        amountPair("lineGrossAmountData", "lineGrossAmountNormal", amounts.gross, huf.gross);
        m_xml.writeEndElement();
        if (m_facts.intermediatedService)
            element("intermediatedService", "true");
        m_xml.writeEndElement();
    }

    // True when any line's effective VAT case is the wanted one.
    bool hasLineOf(vatcase::Case wanted) const
    {
        for (const LineData &line : m_facts.lines)
            if (vatcase::effectiveCase(line.vatCase, line.vatRate) == wanted)
                return true;
        return false;
    }

    // Per VAT rate, and for lines without VAT per VAT case, in the invoice's currency and in
    // forints, the sums of the lines' figures as the printed summary adds them; the totals
    // add up the rows.
    void summary()
    {
        // Cases are visited in the order vatcase::cases() gives them. Within a case, the
        // std::greater map lists rates from highest to lowest. Lines group by exact double rate.
        // Forint sums add the per-line converted figures, as the lines show them, rather than
        // converting each sum.
        money::Figures total, totalHuf;
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("invoiceSummary"));
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("summaryNormal"));
        for (const vatcase::CaseInfo &group : vatcase::cases()) {
            std::map<double, std::pair<money::Figures, money::Figures>, std::greater<>> byRate;
            for (const LineData &line : m_facts.lines) {
                if (vatcase::effectiveCase(line.vatCase, line.vatRate) != group.vatCase)
                    continue;
                const money::Figures amounts = money::lineFigures(line.quantity, line.unitPrice, line.vatRate);
                auto &[inCurrency, inForints] = byRate[line.vatRate];
                inCurrency += amounts;
                inForints += money::inForints(amounts, m_facts.exchangeRate);
            }
            for (const auto &[rate, figures] : byRate) {
                const auto &[row, huf] = figures;
                m_xml.writeStartElement(kDataNamespace, QStringLiteral("summaryByVatRate"));
                // The empty label skips the allowed-rate test here, since every bad line rate is
                // already reported from its line.
                vatRate("vatRate", rate, group.vatCase, {});
                amountPair("vatRateNetData", "vatRateNetAmount", row.net, huf.net);
                amountPair("vatRateVatData", "vatRateVatAmount", row.vat, huf.vat);
                amountPair("vatRateGrossData", "vatRateGrossAmount", row.gross, huf.gross);
                m_xml.writeEndElement();
                total += row;
                totalHuf += huf;
            }
        }
        amount("invoiceNetAmount", total.net);
        amount("invoiceNetAmountHUF", totalHuf.net);
        amount("invoiceVatAmount", total.vat);
        amount("invoiceVatAmountHUF", totalHuf.vat);
        m_xml.writeEndElement();   // summaryNormal
        // A cash invoice rounded to 5 forints is payable, and printed, with its rounded total.
        const double gross = m_facts.cashRounded ? money::cashRounded(total.gross) : total.gross;
        const double grossHuf = m_facts.cashRounded ? money::cents(gross * m_facts.exchangeRate) : totalHuf.gross;
        m_xml.writeStartElement(kDataNamespace, QStringLiteral("summaryGrossData"));
        amount("invoiceGrossAmount", gross);
        amount("invoiceGrossAmountHUF", grossHuf);
        m_xml.writeEndElement();
        m_xml.writeEndElement();   // invoiceSummary
    }

    // ---- pieces

    void taxNumber(const char *name, const HungarianTaxNumber &number)
    {
        // VAT code and county code are written together, and only when a VAT code exists. An
        // 8-digit number writes the taxpayer ID alone.
        m_xml.writeStartElement(kDataNamespace, QLatin1String(name));
        m_xml.writeTextElement(kBaseNamespace, QStringLiteral("taxpayerId"), number.taxpayerId);
        if (!number.vatCode.isEmpty()) {
            m_xml.writeTextElement(kBaseNamespace, QStringLiteral("vatCode"), number.vatCode);
            m_xml.writeTextElement(kBaseNamespace, QStringLiteral("countyCode"), number.countyCode);
        }
        m_xml.writeEndElement();
    }

    void partyName(const char *elementName, const QString &name, const QString &who, const QString &hint)
    {
        const QString value = oneLine(name);
        if (value.isEmpty())
            problem(QStringLiteral("hiányzik %1 neve").arg(who), hint);
        text(elementName, value, 512, who + QStringLiteral(" neve"));
    }

    // The detailed form when the street's name and kind are kept, else the one-line form.
    void address(const char *wrapper, const StoredAddress &a, const QString &countryCode, const QString &who,
                 const QString &hint)
    {
        // The pattern accepts 3 to 10 characters, starting and ending with a letter or digit, with
        // spaces and hyphens allowed inside: "1051" matches, "12" does not.
        static const QRegularExpression postalForm(QStringLiteral("^[A-Z0-9][A-Z0-9\\s\\-]{1,8}[A-Z0-9]$"));
        const QString postalCode = oneLine(a.postalCode).toUpper();
        const QString city = oneLine(a.city);
        const QString street = oneLine(a.street), kind = oneLine(a.streetKind);
        // The detailed form needs both the street name and its kind. Otherwise the one-line form
        // is used. Its line falls back to street, kind and house number joined when no stored line
        // exists.
        const bool detailed = !street.isEmpty() && !kind.isEmpty();
        QString line = oneLine(a.line);
        if (line.isEmpty() && !street.isEmpty())
            line = oneLine(QStringList{street, kind, a.houseNumber}.join(QLatin1Char(' ')));
        if (!postalForm.match(postalCode).hasMatch())
            problem(postalCode.isEmpty() ? QStringLiteral("hiányzik %1 irányítószáma").arg(who)
                                         : QStringLiteral("%1 irányítószáma („%2”) nem irányítószám").arg(who, postalCode),
                    hint);
        if (city.isEmpty())
            problem(QStringLiteral("hiányzik %1 települése").arg(who), hint);
        if (!detailed && line.isEmpty())
            problem(QStringLiteral("hiányzik %1 címe (közterület, házszám)").arg(who), hint);

        m_xml.writeStartElement(kDataNamespace, QLatin1String(wrapper));
        m_xml.writeStartElement(kBaseNamespace, detailed ? QStringLiteral("detailedAddress") : QStringLiteral("simpleAddress"));
        m_xml.writeTextElement(kBaseNamespace, QStringLiteral("countryCode"), countryCode);
        m_xml.writeTextElement(kBaseNamespace, QStringLiteral("postalCode"), postalCode);
        baseText("city", city, 255, who);
        if (detailed) {
            baseText("streetName", street, 255, who);
            baseText("publicPlaceCategory", kind, 50, who);
            // The optional parts are written in this order, each only when it is not blank after
            // oneLine.
            const std::pair<const char *, QString> parts[] = {{"number", a.houseNumber}, {"building", a.building},
                                                              {"staircase", a.staircase}, {"floor", a.floor},
                                                              {"door", a.door}};
            for (const auto &[name, value] : parts)
                if (!oneLine(value).isEmpty())
                    baseText(name, oneLine(value), 50, who);
        } else {
            baseText("additionalAddressDetail", line, 255, who);
        }
        m_xml.writeEndElement();
        m_xml.writeEndElement();
    }

    // The account number within the stored bank text ("OTP 11773016-11111111"), when it has one.
    static QString bankAccount(const QString &bankText)
    {
        static const QRegularExpression account(
            QStringLiteral("\\b([0-9]{8}-[0-9]{8}(?:-[0-9]{8})?|[A-Z]{2}[0-9]{2}[0-9A-Za-z]{11,30})\\b"));
        return account.match(bankText).captured(1);
    }

    // The rate, or for a line without VAT the element its case is marked with.
    void vatRate(const char *wrapper, double percent, vatcase::Case vatCase, const QString &label)
    {
        // Exempt and out-of-scope cases write the case code and reason from vatcase::info. Reverse
        // charge writes only its flag. Any other case writes the rate as a fraction: 27 gives
        // "0.27". Matching against the allowed rates is an exact double comparison, applied only
        // when a label is given.
        m_xml.writeStartElement(kDataNamespace, QLatin1String(wrapper));
        const vatcase::CaseInfo &info = vatcase::info(vatCase);
        if (info.element == vatcase::Element::Exemption || info.element == vatcase::Element::OutOfScope) {
            m_xml.writeStartElement(kDataNamespace, info.element == vatcase::Element::Exemption
                                                        ? QStringLiteral("vatExemption")
                                                        : QStringLiteral("vatOutOfScope"));
            m_xml.writeTextElement(kDataNamespace, QStringLiteral("case"), info.authorityCase);
            m_xml.writeTextElement(kDataNamespace, QStringLiteral("reason"), info.reason);
            m_xml.writeEndElement();
        } else if (info.element == vatcase::Element::DomesticReverseCharge) {
            element("vatDomesticReverseCharge", "true");
        } else {
            static const double allowed[] = {5, 7, 12, 18, 20, 25, 27};
            if (!label.isEmpty() && std::find(std::begin(allowed), std::end(allowed), percent) == std::end(allowed))
                problem(QStringLiteral("%1 ÁFA-kulcsa (%2 %) nem érvényes kulcs (0, 5, 7, 12, 18, 20, 25 vagy 27 %)")
                            .arg(label, QString::fromLatin1(decimalText(percent, 4))));
            element("vatPercentage", decimalText(percent / 100, 4));
        }
        m_xml.writeEndElement();
    }

    void amountPair(const char *wrapper, const char *name, double inCurrency, double inForints)
    {
        m_xml.writeStartElement(kDataNamespace, QLatin1String(wrapper));
        amount(name, inCurrency);
        // The forint element's name is the currency element's name plus "HUF", so "lineNetAmount"
        // pairs with "lineNetAmountHUF".
        amount((QByteArray(name) + "HUF").constData(), inForints);
        m_xml.writeEndElement();
    }

    void amount(const char *name, double value)
    {
        const QByteArray text = amountText(value);
        // The 18-digit limit counts the two decimals, so the integer part may have at most 16
        // digits.
        if (digitCount(text) > 18)
            problem(QStringLiteral("egy összeg (%1) túl nagy").arg(QString::fromLatin1(text)));
        element(name, text);
    }

    void quantity(const char *name, double value, const QString &label)
    {
        // Quantities and prices keep up to 10 decimals, with trailing zeros trimmed. Infinite or
        // NaN values are flagged as well.
        const QByteArray text = decimalText(value, 10);
        if (!std::isfinite(value) || digitCount(text) > 22)
            problem(QStringLiteral("%1 mennyisége vagy egységára (%2) túl nagy").arg(label, QString::fromLatin1(text)));
        element(name, text);
    }

    void date(const char *name, const QDate &value, const QString &label, bool required)
    {
        if (!value.isValid()) {
            if (required)
                problem(QStringLiteral("hiányzik %1").arg(label));
            return;
        }
        // Valid dates before 2010-01-01 or after year 9999 are flagged but still written.
        if (value < QDate(2010, 1, 1) || value.year() > 9999)
            problem(QStringLiteral("%1 (%2) nem lehet 2010 előtti").arg(label, value.toString(QStringLiteral("yyyy.MM.dd"))));
        element(name, value.toString(Qt::ISODate).toLatin1());
    }

    void text(const char *name, const QString &value, int maxLength, const QString &label)
    {
        const QString line = oneLine(value);
        // The length check runs only with a label. Unlabelled texts, such as the bank account and
        // the community VAT number, are written without it.
        if (!label.isEmpty() && line.size() > maxLength)
            problem(QStringLiteral("%1 hosszabb %2 karakternél").arg(label).arg(maxLength));
        m_xml.writeTextElement(kDataNamespace, QLatin1String(name), line);
    }

    void baseText(const char *name, const QString &value, int maxLength, const QString &who)
    {
        // Callers pass values already passed through oneLine, so only the length is checked here.
        if (value.size() > maxLength)
            problem(QStringLiteral("%1 címének egy része („%2”) hosszabb %3 karakternél").arg(who, value).arg(maxLength));
        m_xml.writeTextElement(kBaseNamespace, QLatin1String(name), value);
    }

    void element(const char *name, const QByteArray &value)
    {
        // Element values are codes and numbers in Latin-1, widened to QString for the stream
        // writer.
        m_xml.writeTextElement(kDataNamespace, QLatin1String(name), QString::fromLatin1(value));
    }

    void problem(const QString &issue, const QString &hint = {})
    {
        // Identical problems are kept once, so one fault reported from several places appears only
        // once in the message.
        if (!m_problems.contains(issue))
            m_problems << issue;
        if (!hint.isEmpty() && !m_hints.contains(hint))
            m_hints << hint;
    }

    QString message() const
    {
        // The problems are joined with "; " into one sentence, followed by each distinct hint.
        QString text = QStringLiteral("A(z) %1 számla adataiból nem készíthető az adóhatóságnak beküldhető adat: %2.")
                           .arg(m_facts.number, m_problems.join(QStringLiteral("; ")));
        for (const QString &hint : m_hints)
            text += QLatin1Char(' ') + hint;
        return text;
    }

    const InvoiceFacts &m_facts;
    QByteArray m_out;
    QXmlStreamWriter m_xml;
    QStringList m_problems;
    QStringList m_hints;
};

} // namespace

// Each call uses a fresh writer, so no problems or output carry over between invoices.
QByteArray writeInvoiceData(const InvoiceFacts &facts)
{
    return DocumentWriter(facts).write();
}

} // namespace online
