/*
 * Keeps an invoice header's derived amounts and payment marks consistent.
 * invoicerules::deriveHeader computes the VAT and gross amounts from the header's net total, VAT,
 * grand total and the four bases. addDerivedFields registers them as calculated fields that
 * recompute from the row, while writeDerived copies the same values into the stored columns those
 * fields shadow. Both are driven by the kAmounts table, so the two sets of names stay in step. The
 * remaining functions set TELJESITVE and the kind's payment text for cash invoices, for payments
 * typed in, or for a cleared payment.
 */
#include "invoicing/register/HeaderValues.h"

#include "data/Dataset.h"
#include "data/Format.h"
#include "invoicing/InvoiceRules.h"

namespace headervalues {

namespace {

invoicerules::DerivedHeader derive(const Dataset &header)
{
    const auto n = [&header](const char *field) { return header.number(QLatin1String(field)); };
    return invoicerules::deriveHeader(n("SZAMLFT"), n("AFA_ERTEK"), n("MINDOSSZESEN"), n("ALAP0"), n("ALAP5"),
                                      n("ALAP18"), n("ALAP27"));
}

QString paidMark(const Dataset &header)
{
    return invoicerules::paidMark(header.date(QStringLiteral("TELJESITVE")),
                                  header.value(QStringLiteral("FIZMOD")).toString());
}

using Part = double invoicerules::DerivedHeader::*;
struct Derived {
    const char *field;
    Part part;
};
const Derived kAmounts[] = {
    {"afa0", &invoicerules::DerivedHeader::afa0},     {"afa5", &invoicerules::DerivedHeader::afa5},
    {"afa18", &invoicerules::DerivedHeader::afa18},   {"afa27", &invoicerules::DerivedHeader::afa27},
    {"ossz0", &invoicerules::DerivedHeader::ossz0},   {"ossz5", &invoicerules::DerivedHeader::ossz5},
    {"ossz18", &invoicerules::DerivedHeader::ossz18}, {"ossz27", &invoicerules::DerivedHeader::ossz27},
};

// The stored column of a name, not the calculated field shadowing it; -1 when absent.
int storedField(const Dataset &header, const QString &name)
{
    // Calculated fields are skipped because addDerivedFields adds them under the same names as the
    // stored columns; the name match ignores case.
    for (int i = 0; i < header.fieldCount(); ++i) {
        const FieldDef &def = header.field(i);
        if (!def.calculated && def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void setStored(Dataset &header, const QString &name, const QVariant &value)
{
    const int field = storedField(header, name);
    // A kind whose table lacks one of the stored columns fails the save with a message instead of
    // silently skipping the value.
    if (field < 0)
        throw UserError(QStringLiteral("Ismeretlen mező: „%1”.").arg(name));
    header.setValue(field, value);
}

} // namespace

void addDerivedFields(Dataset &header, const InvoiceKind &kind)
{
    for (const Derived &d : kAmounts) {
        const Part part = d.part;
        // part is captured by value. Each calculated field runs derive on the whole row again, so
        // the eight amounts are computed once per field read.
        header.addCalculatedField({QLatin1String(d.field), FieldKind::Float},
                                  [part](const Dataset &h) { return derive(h).*part; });
    }
    if (kind.roundingDifference)
        header.addCalculatedField({QStringLiteral("kerekites"), FieldKind::Float},
                                  [](const Dataset &h) { return derive(h).kerekites; });
    // 40 characters: the payment box "Fizetve ?" takes a typed date of that length at most.
    header.addCalculatedField({kind.paidMarkField, FieldKind::Text, 40},
                              [](const Dataset &h) { return paidMark(h); });
}

void writeDerived(Dataset &header, const InvoiceKind &kind)
{
    // derive runs once here, and every stored amount comes from that single result.
    const invoicerules::DerivedHeader d = derive(header);
    for (const Derived &amount : kAmounts)
        setStored(header, QLatin1String(amount.field), d.*amount.part);
    if (kind.roundingDifference)
        setStored(header, QStringLiteral("kerekites"), d.kerekites);
    setStored(header, kind.paidMarkField, paidMark(header));
}

void applyCashRule(Dataset &header, const InvoiceKind &kind)
{
    // The prefix test is case-sensitive; any other payment method leaves the header untouched.
    if (!header.value(QStringLiteral("FIZMOD")).toString().startsWith(QLatin1Char('K')))
        return;
    const QDate date = header.date(QStringLiteral("DATUM"));
    header.setValue(QStringLiteral("TELJESITVE"), date);
    header.setValue(kind.paidTextField, formatDate(date));
}

void recordPayment(Dataset &header, const InvoiceKind &kind, const QDate &date)
{
    if (date.isValid()) {
        header.setValue(QStringLiteral("TELJESITVE"), date);
        header.setValue(kind.paidTextField, formatDate(date));
    } else {
        // 1900.01.01 in TELJESITVE stands for unpaid, alongside an empty payment text.
        header.setValue(QStringLiteral("TELJESITVE"), QDate(1900, 1, 1));
        header.setValue(kind.paidTextField, QString());
    }
}

PaymentEntry paymentEntry(const QString &typed, const QString &shown)
{
    const QString text = typed.trimmed();
    // The unchanged test comes first, so a box that was empty and is left empty gives Unchanged,
    // not Clear. Retyping the shown text with surrounding spaces also counts as unchanged.
    if (text == shown.trimmed())
        return PaymentEntry::Unchanged;
    if (text.isEmpty())
        return PaymentEntry::Clear;
    return parseDate(text).isValid() ? PaymentEntry::Date : PaymentEntry::NotADate;
}

} // namespace headervalues
