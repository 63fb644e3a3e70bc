#pragma once

#include "invoicing/CurrencyRules.h"
#include "invoicing/editor/InvoiceEditor.h"

#include <QHash>

class DbComboBox;
class DbEdit;

// The foreign-currency invoice editor "Devizás számla tételeit megjelenítő ablak": the
// domestic editor with the invoice's language, rate, currency and bank account in a second
// header row, item prices divided by the rate, no cash rounding, and the checks of the
// rate against the currency when the invoice is done.
class Tszamlaimp1_deviza : public InvoiceEditor {
    Q_OBJECT
public:
    Tszamlaimp1_deviza(AppContext &context, InvoiceSession &session, QWidget *parent = nullptr);

    static Layout foreignCurrencyLayout();

    DbComboBox *ed_nyelv = nullptr;
    DbEdit *ed_arfolyam = nullptr;
    DbComboBox *ed_devizakod = nullptr;
    DbComboBox *ed_bank = nullptr;

protected:
    double itemPrice(double salePrice, double currentPrice) const override;
    bool cashRounding() const override { return false; }
    bool checkBeforeDone() override;
    bool itemPickerButtons(bool byClick) const override { return byClick; }
    void gridClicked(int column) override;

private:
    void checkTypedRate();
    // Lines whose price was converted at a rate the invoice no longer has: converted
    // again at the present rate on Yes; false (the editor stays open) on No.
    bool settleStaleConversions();

    // The prices converted from items, by work-list row, while the window is open.
    mutable QHash<int, currencyrules::Conversion> m_conversions;
};

// The editor factory of the foreign-currency register (matches InvoiceEditorFactory).
std::unique_ptr<QDialog> makeForeignCurrencyInvoiceEditor(AppContext &context, InvoiceSession &session,
                                                          QWidget *parent);
