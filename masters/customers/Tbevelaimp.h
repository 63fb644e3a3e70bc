#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <QHash>

#include <functional>

struct AppContext;
class Dataset;
class DbComboBox;
class DbEdit;
class DbMemo;
class DbEdit;
class ListWindow;
class QLineEdit;
class TaxNumberHint;

// The customer editor "Vevő ügyfél adatainak karbantartása". It owns no record: its boxes
// are bound to the customer list's table, whose current record the list has put into insert
// or edit state; the list saves it when the editor closes, or drops it when "Mégsem" set the
// list's `uzemmod` to "xxx". The list is the parent window, else context.fugyfelek.
class Tbevelaimp : public QDialog {
    Q_OBJECT
public:
    explicit Tbevelaimp(AppContext &context, QWidget *parent = nullptr);

    DbEdit *EditKOD = nullptr;
    DbEdit *EditNEV1 = nullptr;
    DbEdit *EditNEV2 = nullptr;
    DbEdit *EditIRSZAM = nullptr;
    DbEdit *EditVAROS = nullptr;
    DbEdit *Editr_kerulet = nullptr;
    DbEdit *Editr_cimnev = nullptr;
    DbEdit *Editr_jelleg = nullptr;
    DbEdit *Editr_hazszam = nullptr;
    DbEdit *Editr_epulet = nullptr;
    DbEdit *Editr_lepcsohaz = nullptr;
    DbEdit *Editr_szint = nullptr;
    DbEdit *Editr_ajto = nullptr;
    DbEdit *EditCIM = nullptr;             // read-only: built by the join button
    DbEdit *EditTELEFON = nullptr;
    DbEdit *EditTELEFAX = nullptr;
    DbEdit *EditADOSZAM = nullptr;
    DbEdit *Editemail = nullptr;           // the address invoices are e-mailed to
    DbEdit *Editorszagkod = nullptr;       // country code, proposed from an EU tax number
    DbComboBox *ComboFIZMOD = nullptr;
    DbEdit *EditBANK = nullptr;
    DbEdit *EditATUT_HAT = nullptr;
    DbEdit *EditKEDVEZMENY = nullptr;
    DbMemo *MemoINFORMACIO = nullptr;
    QPushButton *bvaros = nullptr;         // ">": settlement picker
    QPushButton *bcimegyesit = nullptr;    // "Címelemek egyesítése egy sorba"
    QPushButton *BitBtn1 = nullptr;        // "Rendben"
    QPushButton *BitBtn2 = nullptr;        // "Mégsem"
    TaxNumberHint *adoszamHint = nullptr;  // the tax number's check, shown as it is typed

    // The label of a box, by the box's component name ("EditNEV1" → "Név").
    QLabel *labelOf(const QWidget *box) const;

    void pickSettlement();   // ">": postal code and settlement from the settlement list
    void joinAddress();      // "Címelemek egyesítése egy sorba"
    void confirmEdit();      // "Rendben"
    void proposeCountry();   // the country from the tax number's EU prefix; HU when none
    void cancelEdit();       // "Mégsem"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    DbEdit *addEdit(const QString &field, int limit, const QString &caption);
    void buildLayout();
    void run(const std::function<void()> &command);
    Dataset &customer() const;

    AppContext &m_context;
    ListWindow *m_list = nullptr;
    QHash<const QWidget *, QLabel *> m_labels;
    QHash<QObject *, QWidget *> m_enterChain; // where Enter moves the focus
};
