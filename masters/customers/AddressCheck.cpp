/*
 * Shows the address warning when any of the four address fields is blank, either for a given
 * dataset or for the customer list's current row.
 */
#include "masters/customers/AddressCheck.h"

#include "platform/AppContext.h"
#include "data/Dataset.h"
#include "masters/ListWindow.h"

bool nav_cim_ell(Dialogs &dialogs, QWidget *parent, const Dataset &customer, customers::Wording wording)
{
    auto field = [&customer](const char *name) {
        const QString fieldName = QString::fromLatin1(name);
        // A field the table lacks reads as empty, so the address then counts as incomplete.
        return customer.fieldIndex(fieldName) >= 0 ? customer.text(fieldName) : QString();
    };
    if (!customers::addressIncomplete(field("IRSZAM"), field("VAROS"), field("CIM"), field("r_cimnev")))
        return false;
    dialogs.message(parent, customers::addressWarning(wording));
    return true;
}

bool nav_cim_ell(AppContext &context, QWidget *parent)
{
    // Without a customer list there is nothing to check and no warning.
    if (!context.fugyfelek)
        return false;
    return nav_cim_ell(context.dialogs, parent, context.fugyfelek->rows());
}
