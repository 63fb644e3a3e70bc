#pragma once

#include <QByteArray>
#include <QString>

class Database;
struct SystemSettings;

// The invoice data of the tax authority's online invoice reporting (InvoiceData 3.0) of one
// stored invoice, read from the database.
namespace online {

enum class InvoiceSource { Domestic, Foreign };   // mszkifej/mktet or the _deviza tables

struct InvoiceRef {
    InvoiceSource source = InvoiceSource::Domestic;
    QString number;   // the invoice number KOD as stored
};

struct InvoiceDataDocument {
    QString number;           // invoiceNumber: the long invoice number
    QString operation;        // "CREATE"; "STORNO" for a storno; "MODIFY" for the storno of a storno
    QString originalNumber;   // invoiceNumber of the invoice a storno refers to, else empty
    QByteArray xml;           // InvoiceData 3.0, UTF-8
    InvoiceRef original;      // for a storno: the stored invoice originalNumber names
};

// Builds the document from the stored header and lines, the settings row and the customer
// master. Throws UserError with a Hungarian message naming the invoice and what to fix when
// the stored data cannot make a valid document.
InvoiceDataDocument buildInvoiceData(Database &db, const SystemSettings &settings, const InvoiceRef &ref);

} // namespace online
