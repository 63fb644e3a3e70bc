#pragma once

#include "invoicing/CurrencyRules.h"
#include "invoicing/editor/InvoiceEditor.h"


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
    bool itemPickerButtons(bool byClick) const override { return byClick; }
    void gridClicked(int column) override;

private:
    // What a change of currency or rate did to the lines' prices.
    enum class Conversion { None, Converted, Kept };

    void checkTypedRate();
    void proposeRate(double rate);
    // With the setting on, a change of the currency or the delivery date fetches the rate.
    void fetchRateOnChange(int field);
    // When the currency or rate differs from what the lines' prices are given in (the
    // header as stored when the window opened, or as last settled), asks whether every
    // priced line is to be converted at the old rate to the new one. On either answer the
    // prices count as given in the present currency and rate; `onDone` words the "No" as
    // keeping the window open. Nothing changes while a foreign currency has no rate.
    Conversion settlePriceBasis(bool onDone);
    currencyrules::PriceBasis headerBasis() const;
    bool hasPricedLine() const;

    // The currency and rate the work list's prices are given in.
    mutable currencyrules::PriceBasis m_priceBasis;
    bool m_settling = false;
    bool m_rateFetchQueued = false;
};

// The editor factory of the foreign-currency register (matches InvoiceEditorFactory).
std::unique_ptr<QDialog> makeForeignCurrencyInvoiceEditor(AppContext &context, InvoiceSession &session,
                                                          QWidget *parent);
