#pragma once

#include "data/SqlTable.h"

#include <QDate>

struct InvoiceKind;

// What a register's filter bar or a list of invoices asks for; an empty part asks nothing.
struct InvoiceFilter {
    QString number;          // a part of the invoice number
    QString customer;        // a part of the customer's name, by the lists' narrowing rule
    QDate issuedFrom;        // the day of issue, from and to (either may be open)
    QDate issuedTo;
    bool unpaidOnly = false; // no payment date, as the unpaid list has it

    bool isEmpty() const;
};

// An invoice header table narrowed by a filter in SQL: SQLite selects the rows, only those
// a grid shows or a list prints are read.
class FilteredHeaderTable : public SqlTable {
    Q_OBJECT
public:
    FilteredHeaderTable(Database &db, const InvoiceKind &kind, QObject *parent = nullptr);

    const InvoiceFilter &filter() const { return m_filter; }
    // Reads the rows anew under the filter. The current invoice stays current where it still
    // shows; otherwise the last one shown becomes current.
    void setFilter(const InvoiceFilter &filter);

protected:
    std::vector<qint64> selectKeys(const Selection &selection) override;

private:
    QString filterSql(QVariantList &params) const;

    const InvoiceKind &m_kind;
    InvoiceFilter m_filter;
};
