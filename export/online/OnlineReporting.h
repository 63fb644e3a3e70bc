#pragma once

struct AppContext;

namespace online {

// Lets the registers send invoices to the authority: sets the context's reportInvoice. A
// send asked for by a first print happens only where the settings say so, and tells the
// user only when the invoice did not get through.
void installReporting(AppContext &context);

} // namespace online
