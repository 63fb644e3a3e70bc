/*
 * Selects the issued invoices of one type whose number or issue date the selection contains, going
 * through the reader's headers twice: the constructor counts them and keeps the first and last,
 * and forEach reads each selected invoice in full for writing.
 */
#include "export/SelectedInvoices.h"

#include "data/Field.h"

namespace navexport {

SelectedInvoices::SelectedInvoices(Database &db, const InvoiceType &type, const QString &seriesMark,
                                   const Selection &selection)
    : m_reader(db, {type.headerTable, type.lineTable, type.code, seriesMark}), m_selection(selection)
{
    m_reader.forEachHeader([this](const issued::Header &header) {
        if (!selected(header))
            return;
        // The first match fills m_first; every match overwrites m_last, so after the pass m_last
        // is the last selected invoice in stored order.
        if (m_count++ == 0)
            m_first = header;
        m_last = header;
    });
}

bool SelectedInvoices::selected(const issued::Header &header) const
{
    // The stored issue date is parsed and rendered again with a dot separator before the selection
    // compares it.
    return m_selection.contains(header.number, QString::fromLatin1(dateText(storage::dateFromText(header.issueDate), '.')));
}

void SelectedInvoices::forEach(const std::function<void(const issued::Invoice &, const QString &)> &visit)
{
    m_reader.forEachHeader([&](const issued::Header &header) {
        if (selected(header))
            visit(m_reader.invoice(header), m_reader.originalNumber(header));
    });
}

} // namespace navexport
