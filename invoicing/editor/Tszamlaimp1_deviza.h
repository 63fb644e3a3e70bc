#pragma once

#include "invoicing/CurrencyRules.h"
#include "invoicing/editor/InvoiceEditor.h"

#include <QHash>

class DbComboBox;
class DbEdit;
class QLabel;
class QPushButton;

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
    QPushButton *bt_mnbarfolyam = nullptr; // "MNB árfolyam"
    QLabel *lb_mnbarfolyam = nullptr;      // the day of the fetched rate's publication

    // "MNB árfolyam": the central bank's rate for the invoice's currency valid on its
    // delivery date, proposed in "Árfolyam" as a typed rate would be. A rate that cannot be
    // fetched is told, and the rate stays as it was.
    void fetchCentralBankRate();

protected:
    double itemPrice(double salePrice, double currentPrice) const override;
    bool cashRounding() const override { return false; }
    bool checkBeforeDone() override;
    void beforeItemList(bool byClick) override;
    void afterItemList(bool byClick) override;
    void gridClicked(int column) override;

private:
    void checkTypedRate();
    void proposeRate(double rate);
    // With the setting on, a change of the currency or the delivery date fetches the rate.
    void fetchRateOnChange(int field);
    // Lines whose price was converted at a rate the invoice no longer has: converted
    // again at the present rate on Yes; false (the editor stays open) on No.
    bool settleStaleConversions();
    void showItemListPickerButtons(bool shown);

    // The prices converted from items, by work-list row, while the window is open.
    mutable QHash<int, currencyrules::Conversion> m_conversions;
    bool m_rateFetchQueued = false;
};

// The editor factory of the foreign-currency register (matches InvoiceEditorFactory).
std::unique_ptr<QDialog> makeForeignCurrencyInvoiceEditor(AppContext &context, InvoiceSession &session,
                                                          QWidget *parent);
