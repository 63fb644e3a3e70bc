#pragma once

#include "invoicing/InvoiceKind.h"

#include <QDate>

class Dataset;

// Values of an invoice header that the register keeps: derived values stored with every
// save, and the payment marks.
namespace headervalues {

// Adds the derived values as calculated fields of the header table (call before it opens):
// every row read, and the row being edited, shows them by the formulas whatever was stored,
// in the grids and in the printed invoice alike. They shadow the stored columns of the same
// names, which writeDerived() fills.
void addDerivedFields(Dataset &header, const InvoiceKind &kind);

// Writes afa0 … afa27, ossz0 … ossz27, the paid mark and (domestic) kerekites into the
// header's edit buffer, from its bases, totals, payment date and payment method. Called
// before every save of a header.
void writeDerived(Dataset &header, const InvoiceKind &kind);

// The cash rule after an editor was accepted: a payment method beginning with "K" makes
// the invoice paid on its invoice date (TELJESITVE and the payment date text).
void applyCashRule(Dataset &header, const InvoiceKind &kind);

// Records a payment date: TELJESITVE and the payment date text "yyyy.mm.dd". An invalid
// date records 1900.01.01 with an empty text: the invoice counts as unpaid.
void recordPayment(Dataset &header, const InvoiceKind &kind, const QDate &date);

// What leaving the box "Fizetve ?" records, from the text typed and the text the box
// showed before: an empty box clears the payment, a date records it; text that is neither
// changes nothing (a mistyped date must not turn a paid invoice into an unpaid one).
enum class PaymentEntry { Unchanged, Clear, Date, NotADate };
PaymentEntry paymentEntry(const QString &typed, const QString &shown);

} // namespace headervalues
