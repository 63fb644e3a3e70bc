#pragma once

#include "masters/ListWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

class DbMemo;

// The customer list "Ügyfelek táblázata": the register of the customers and the customer
// picker of the invoice windows. It lives for the whole run; its table, filter, order and
// current customer are kept between showings. A caller that shows it as a picker may preset
// `betuk` (the list then opens on the first customer whose code begins with it), reads the
// chosen customer from `Table1`, treats "xxx" in `betuk` as cancelled, and empties `betuk`.
class Tfugyfelek : public ListWindow {
    Q_OBJECT
public:
    explicit Tfugyfelek(AppContext &context, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;            // "Keresés "
    QLabel *Label2 = nullptr;            // "Szűkités szóra"
    QLineEdit *mszuro = nullptr;         // filter word
    QComboBox *msturomezonev = nullptr;  // field the filter word is searched in
    QGroupBox *Rendezettseg = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Sorszám": code order
    QRadioButton *RadioButton2 = nullptr; // "Név": name order
    DbMemo *DBMemo1 = nullptr;           // INFORMACIO of the current customer
    QPushButton *BitBtn1 = nullptr;      // "Új"
    QPushButton *BitBtn3 = nullptr;      // "Javítja"
    QPushButton *BitBtn4 = nullptr;      // "Töröl"
    QPushButton *BitBtn5 = nullptr;      // "Nyomtatás"
    QPushButton *button2 = nullptr;      // "Kilépés": close, the current customer is the choice
    QPushButton *button3 = nullptr;      // "Mégse": cancelled pick

    // Picker mode of the invoice windows: while picking, button2 reads "Kiválaszt" and the
    // cancel button is shown; afterwards button2 reads "Bezárás" and the cancel button hides.
    void beginPick();
    void endPick();

    // The commands, as their buttons, menu entries and keys run them (errors propagate).
    void newCustomer();
    void changeCustomer();
    void deleteCustomer();
    void printList();
    void applyFilter();          // Enter in the filter word box
    void setNameOrder(bool byName);
    QString orderField() const { return m_orderField; }

protected:
    void typeAhead() override;
    void activated() override;
    void showPickerButtons(bool shown) override { shown ? beginPick() : endPick(); }
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void restoreOrder();
    // Shows the editor on the pending record, then saves it or, after "Mégsem", drops it.
    void runCustomerEditor();

    QString m_orderField = QStringLiteral("KOD");
};
