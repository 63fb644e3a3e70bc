#pragma once

#include <QString>

struct InvoiceExtras;
struct InvoiceKind;
struct SystemSettings;
class Dataset;

// The payment QR code's text for the current invoice of a header table: only forint
// invoices paid by transfer get one, and only when the settings hold the bank's BIC; every
// other invoice gets an empty text, which leaves the template's code out.
namespace paymentcode {

inline const QString kVariable = QStringLiteral("fizetesi_qr");

bool isTransfer(const QString &paymentMethod);

QString forInvoice(const Dataset &header, const InvoiceKind &kind, const SystemSettings &settings,
                   const InvoiceExtras &extras);

} // namespace paymentcode
