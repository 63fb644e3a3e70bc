#include "invoicing/register/HeaderValues.h"

#include "data/Dataset.h"
#include "data/Format.h"
#include "invoicing/InvoiceRules.h"

namespace headervalues {

void writeDerived(Dataset &header, const InvoiceKind &kind)
{
    const auto n = [&header](const char *field) { return header.number(QLatin1String(field)); };
    const invoicerules::DerivedHeader d = invoicerules::deriveHeader(
        n("SZAMLFT"), n("AFA_ERTEK"), n("MINDOSSZESEN"), n("ALAP0"), n("ALAP5"), n("ALAP18"), n("ALAP27"));
    header.setValue(QStringLiteral("afa0"), d.afa0);
    header.setValue(QStringLiteral("afa5"), d.afa5);
    header.setValue(QStringLiteral("afa18"), d.afa18);
    header.setValue(QStringLiteral("afa27"), d.afa27);
    header.setValue(QStringLiteral("ossz0"), d.ossz0);
    header.setValue(QStringLiteral("ossz5"), d.ossz5);
    header.setValue(QStringLiteral("ossz18"), d.ossz18);
    header.setValue(QStringLiteral("ossz27"), d.ossz27);
    if (kind.roundingDifference)
        header.setValue(QStringLiteral("kerekites"), d.kerekites);
    header.setValue(kind.paidMarkField, invoicerules::paidMark(header.date(QStringLiteral("TELJESITVE")),
                                                               header.value(QStringLiteral("FIZMOD")).toString()));
}

void applyCashRule(Dataset &header, const InvoiceKind &kind)
{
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
        header.setValue(QStringLiteral("TELJESITVE"), QDate(1900, 1, 1));
        header.setValue(kind.paidTextField, QString());
    }
}

} // namespace headervalues
