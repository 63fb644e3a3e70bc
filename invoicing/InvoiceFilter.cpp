#include "invoicing/InvoiceFilter.h"

#include "invoicing/InvoiceKind.h"

#include <algorithm>
#include <unordered_set>

bool InvoiceFilter::isEmpty() const
{
    return number.isEmpty() && customer.isEmpty() && !issuedFrom.isValid() && !issuedTo.isValid() && !unpaidOnly;
}

FilteredHeaderTable::FilteredHeaderTable(Database &db, const InvoiceKind &kind, QObject *parent)
    : SqlTable(db, kind.headerTable, parent), m_kind(kind)
{
}

void FilteredHeaderTable::setFilter(const InvoiceFilter &filter)
{
    m_filter = filter;
    if (!isOpen())
        return;
    const Bookmark current = bookmark();
    refresh();
    if (bookmark() != current)
        last();
}

QString FilteredHeaderTable::filterSql(QVariantList &params) const
{
    QStringList where;
    if (!m_filter.number.isEmpty()) {
        where << QStringLiteral("instr(\"KOD\", ?) > 0");
        params << m_filter.number;
    }
    if (!m_filter.customer.isEmpty()) {
        where << QStringLiteral("ascii_contains(\"AVNEV1\", ?)");
        params << m_filter.customer;
    }
    // Days of issue are stored as "yyyy-mm-dd" with or without a time after them.
    if (m_filter.issuedFrom.isValid()) {
        where << QStringLiteral("\"DATUM\" >= ?");
        params << m_filter.issuedFrom.toString(Qt::ISODate);
    }
    if (m_filter.issuedTo.isValid()) {
        where << QStringLiteral("\"DATUM\" < ?");
        params << m_filter.issuedTo.addDays(1).toString(Qt::ISODate);
    }
    if (m_filter.unpaidOnly) {
        const QString paid = quoteIdentifier(m_kind.paidTextField);
        where << QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(paid);
    }
    return where.join(QStringLiteral(" AND "));
}

std::vector<qint64> FilteredHeaderTable::selectKeys(const Selection &selection)
{
    if (m_filter.isEmpty())
        return SqlTable::selectKeys(selection);
    QVariantList params;
    const QString where = filterSql(params);
    // No ORDER BY: SQLite is free to scan the filter's index (ix_..._szures) instead of the
    // rows; the keys are put in order here.
    Statement stmt = database().prepare(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(quoteIdentifier(tableName()), where));
    stmt.bindAll(params);
    std::vector<qint64> keys;
    while (stmt.step())
        keys.push_back(stmt.columnInt64(0));
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::sort(keys.begin(), keys.end());
    const bool plain = selection.orderFields.isEmpty() && selection.conditions.isEmpty() && !selection.narrowing;
    if (plain)
        return keys; // the register's own order: that of the row identities
    // Another order or selection of the dataset: its rows, those the filter keeps.
    const std::unordered_set<qint64> kept(keys.begin(), keys.end());
    std::vector<qint64> selected = SqlTable::selectKeys(selection);
    std::erase_if(selected, [&](qint64 key) { return !kept.contains(key); });
    return selected;
}
