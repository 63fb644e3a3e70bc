#pragma once

#include "invoicing/register/InvoiceRegister.h"

// The register of the foreign-currency invoices, `eladasok_deviza`: "Devizás számlák
// növekvő sorrendben". The domestic register on mszkifej_deviza / mktet_deviza, with a
// sequence of its own and "/DEV" long numbers; a new invoice starts in euros at rate 1 on
// the owner's foreign bank account, a storno takes over the reversed invoice's currency,
// rate and bank account; the header shows the totals in forints too.
class Teladasok_deviza : public InvoiceRegister {
    Q_OBJECT
public:
    Teladasok_deviza(AppContext &context, InvoiceEditorFactory editorFactory, QWidget *parent = nullptr);

    static RegisterLook foreignCurrencyLook();

protected:
    void fillNewHeader(Dataset &header) override;
    QStringList stornoCarriedFields() const override;
    void addHeaderCalculations(SqlTable &header) override;
};
