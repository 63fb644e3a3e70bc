/*
 * Turns an invoice header into the text of its payment QR code. The text stays empty unless a BIC
 * is set, the kind uses the domestic header table and the payment method is a transfer.
 */
#include "invoicing/register/PaymentCode.h"

#include "data/Dataset.h"
#include "data/InvoiceExtras.h"
#include "data/SystemSettings.h"
#include "invoicing/InvoiceKind.h"
#include "invoicing/PaymentQr.h"

#include <cmath>

namespace paymentcode {

bool isTransfer(const QString &paymentMethod)
{
    // Case and leading blanks are ignored, so " ÁTUTALÁS" counts as a transfer too.
    return paymentMethod.trimmed().startsWith(QStringLiteral("Átut"), Qt::CaseInsensitive);
}

QString forInvoice(const Dataset &header, const InvoiceKind &kind, const SystemSettings &settings,
                   const InvoiceExtras &extras)
{
    if (extras.bic.isEmpty() || kind.headerTable != InvoiceKind::domestic().headerTable)
        return {};
    if (!isTransfer(header.text(QStringLiteral("FIZMOD"))))
        return {};
    paymentqr::Transfer transfer;
    transfer.bic = extras.bic;
    transfer.beneficiary = settings.TULAJDONOS;
    transfer.bankText = settings.BANK;
    // The total is rounded to whole forints, with halves going away from zero: 1234.5 gives 1235.
    transfer.amountHuf = std::llround(header.number(QStringLiteral("MINDOSSZESEN")));
    transfer.deadline = header.date(QStringLiteral("FIZ_HAT"));
    transfer.validDays = extras.qrValidDays;
    transfer.invoiceNumber = header.text(QStringLiteral("KOD")).trimmed();
    return paymentqr::content(transfer).text;
}

} // namespace paymentcode
