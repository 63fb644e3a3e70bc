#pragma once

#include <QHash>
#include <QString>

class Dataset;

// Totals of a list's foreign-currency invoices, currency by currency, never added across
// currencies. The list walks the invoices ordered by currency; the last invoice of each
// currency carries the totals of its currency in calculated fields:
// csoport_vege (true on that invoice), csoport_db, csoport_netto, csoport_afa, csoport_brutto.
class CurrencyGroups {
public:
    // Adds the calculated fields; before the dataset opens.
    void addFields(Dataset &headers);
    // Sums the rows of the open dataset and reads them anew, so that the fields show the sums.
    void sum(Dataset &headers);

private:
    struct Totals {
        int count = 0;
        double net = 0;
        double vat = 0;
        double gross = 0;
        QString lastNumber;
    };
    const Totals *totalsOfLast(const Dataset &row) const;

    QHash<QString, Totals> m_totals; // by currency code
};
