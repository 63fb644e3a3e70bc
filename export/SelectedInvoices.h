#pragma once

#include "export/ExportRules.h"
#include "invoicing/IssuedInvoice.h"

#include <functional>

class Database;

// The issued invoices one audit export run writes: those of one type its selection takes,
// read through the issued-invoice reader the printing and the online data share.
namespace navexport {

class SelectedInvoices {
public:
    // Throws UserError when a table of the type is missing.
    SelectedInvoices(Database &db, const InvoiceType &type, const QString &seriesMark, const Selection &selection);

    int count() const { return m_count; }
    const issued::Header &first() const { return m_first; }
    const issued::Header &last() const { return m_last; }

    // Every selected invoice in stored order, with the number its storno's original is
    // exported with (empty for an invoice that reverses none).
    void forEach(const std::function<void(const issued::Invoice &, const QString &originalNumber)> &visit);

private:
    bool selected(const issued::Header &header) const;

    issued::Reader m_reader;
    Selection m_selection;
    int m_count = 0;
    issued::Header m_first, m_last;
};

} // namespace navexport
