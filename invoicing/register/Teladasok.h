#pragma once

#include "invoicing/register/InvoiceRegister.h"

// The register of the domestic invoices, `eladasok`: "Kiállított belföldi számlák növekvő
// sorrendben". The main window creates it, shows it modally and destroys it:
//
//     Teladasok eladasok(context, editorFactory, this);
//     eladasok.openTables();            // positioned on the last invoice
//     context.dialogs.showModal(&eladasok);
class Teladasok : public InvoiceRegister {
    Q_OBJECT
public:
    Teladasok(AppContext &context, InvoiceEditorFactory editorFactory, QWidget *parent = nullptr);

    // The look of the domestic register; the foreign-currency register starts from it.
    static RegisterLook domesticLook();
};
