#pragma once

#include "invoicing/editor/InvoiceEditor.h"

// The domestic invoice editor "Belföldi számla karbantartása": forint prices straight
// from the item master, cash rounding of cash invoices when the settings ask for it.
class Tszamlaimp1 : public InvoiceEditor {
    Q_OBJECT
public:
    Tszamlaimp1(AppContext &context, InvoiceSession &session, QWidget *parent = nullptr);

    static Layout domesticLayout();
};

// The editor factory of the domestic register (matches InvoiceEditorFactory).
std::unique_ptr<QDialog> makeDomesticInvoiceEditor(AppContext &context, InvoiceSession &session, QWidget *parent);
