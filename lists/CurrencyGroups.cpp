/*
 * Groups the listed foreign-currency invoices by currency. sum clears m_totals and walks every row
 * of the open dataset, adding net, VAT and gross to the trimmed DEVIZAKOD's entry and recording
 * that currency's latest KOD. The calculated fields made by addFields read a row through
 * totalsOfLast, which returns the totals only when the row's KOD equals that recorded number;
 * every other row gets false or null. addFields must come before the dataset opens, and sum after
 * it.
 */
#include "lists/CurrencyGroups.h"

#include "data/Dataset.h"

void CurrencyGroups::addFields(Dataset &headers)
{
    headers.addCalculatedField({QStringLiteral("csoport_vege"), FieldKind::Boolean},
                               [this](const Dataset &row) { return QVariant(totalsOfLast(row) != nullptr); });
    headers.addCalculatedField({QStringLiteral("csoport_db"), FieldKind::Integer}, [this](const Dataset &row) {
        const Totals *totals = totalsOfLast(row);
        return totals ? QVariant(qint64(totals->count)) : QVariant();
    });
    // This builds one row reader for each Totals member, so the three amount fields share one
    // lookup path.
    const auto amount = [this](double Totals::*member) {
        return [this, member](const Dataset &row) {
            const Totals *totals = totalsOfLast(row);
            return totals ? QVariant(totals->*member) : QVariant();
        };
    };
    headers.addCalculatedField({QStringLiteral("csoport_netto"), FieldKind::Float}, amount(&Totals::net));
    headers.addCalculatedField({QStringLiteral("csoport_afa"), FieldKind::Float}, amount(&Totals::vat));
    headers.addCalculatedField({QStringLiteral("csoport_brutto"), FieldKind::Float}, amount(&Totals::gross));
}

void CurrencyGroups::sum(Dataset &headers)
{
    m_totals.clear();
    const int currency = headers.requireField(QStringLiteral("DEVIZAKOD"));
    const int number = headers.requireField(QStringLiteral("KOD"));
    const int net = headers.requireField(QStringLiteral("SZAMLFT"));
    const int vat = headers.requireField(QStringLiteral("AFA_ERTEK"));
    const int gross = headers.requireField(QStringLiteral("MINDOSSZESEN"));
    for (int row = 0; row < headers.rowCount(); ++row) {
        // Trimming lets "EUR " and "EUR" share one group, and operator[] starts an unseen currency
        // at zero.
        Totals &totals = m_totals[headers.valueAt(row, currency).toString().trimmed()];
        ++totals.count;
        totals.net += headers.valueAt(row, net).toDouble();
        totals.vat += headers.valueAt(row, vat).toDouble();
        totals.gross += headers.valueAt(row, gross).toDouble();
        // The number is overwritten on each row, so it ends as the currency's last row in dataset
        // order. With rows not ordered by currency, the totals still cover all rows of that
        // currency but appear only on that last row.
        totals.lastNumber = headers.valueAt(row, number).toString();
    }
    headers.refresh(); // the calculated fields are read again, with the sums
}

const CurrencyGroups::Totals *CurrencyGroups::totalsOfLast(const Dataset &row) const
{
    const auto it = m_totals.constFind(row.text(QStringLiteral("DEVIZAKOD")).trimmed());
    // KOD is compared exactly; an earlier row with the same number in the same currency would also
    // show the totals.
    if (it == m_totals.constEnd() || it->lastNumber != row.value(QStringLiteral("KOD")).toString())
        return nullptr;
    return &*it;
}
