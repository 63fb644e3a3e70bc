/*
 * Installs the context's invoice-report callback. Each call grabs the active window, then inside
 * runCommand skips a print-triggered send unless sendOnFirstPrint is set, sends the header table
 * and number through an OnlineReporter, and shows the outcome text unless a print-triggered send
 * ended Done.
 */
#include "export/online/OnlineReporting.h"

#include "export/online/OnlineReporter.h"
#include "export/online/OnlineSettings.h"
#include "platform/AppContext.h"

#include <QApplication>

namespace online {

void installReporting(AppContext &context)
{
    // The lambda holds the context by reference, so the AppContext must outlive every later
    // reportInvoice call.
    context.reportInvoice = [&context](const QString &headerTable, const QString &number, bool printed) {
        QWidget *window = QApplication::activeWindow();
        runCommand(context.dialogs, window, [&] {
            if (printed && !loadSettings(context.db).sendOnFirstPrint)
                return;
            OnlineReporter reporter(context);
            const OnlineReporter::Outcome outcome = reporter.send({headerTable, number});
            if (!printed || outcome.status != onlinestate::Status::Done)
                context.dialogs.message(window, outcome.text);
        });
    };
}

} // namespace online
