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
class LimitedEdit;
class ListWindow;
class QLineEdit;

// The customer editor "Vevő ügyfél adatainak karbantartása". It owns no record: its boxes
// are bound to the customer list's table, whose current record the list has put into insert
// or edit state; the list saves it when the editor closes, or drops it when "Mégsem" set the
// list's `uzemmod` to "xxx". The list is the parent window, else context.fugyfelek.
class Tbevelaimp : public QDialog {
    Q_OBJECT
public:
    explicit Tbevelaimp(AppContext &context, QWidget *parent = nullptr);

    LimitedEdit *EditKOD = nullptr;
    LimitedEdit *EditNEV1 = nullptr;
    LimitedEdit *EditNEV2 = nullptr;
    LimitedEdit *EditIRSZAM = nullptr;
    LimitedEdit *EditVAROS = nullptr;
    LimitedEdit *Editr_kerulet = nullptr;
    LimitedEdit *Editr_cimnev = nullptr;
    LimitedEdit *Editr_jelleg = nullptr;
    LimitedEdit *Editr_hazszam = nullptr;
    LimitedEdit *Editr_epulet = nullptr;
    LimitedEdit *Editr_lepcsohaz = nullptr;
    LimitedEdit *Editr_szint = nullptr;
    LimitedEdit *Editr_ajto = nullptr;
    DbEdit *EditCIM = nullptr;             // read-only: built by the join button
    LimitedEdit *EditTELEFON = nullptr;
    LimitedEdit *EditTELEFAX = nullptr;
    LimitedEdit *EditADOSZAM = nullptr;
    DbComboBox *ComboFIZMOD = nullptr;
    LimitedEdit *EditBANK = nullptr;
    LimitedEdit *EditATUT_HAT = nullptr;
    LimitedEdit *EditKEDVEZMENY = nullptr;
    DbMemo *MemoINFORMACIO = nullptr;
    QPushButton *bvaros = nullptr;         // ">": settlement picker
    QPushButton *bcimegyesit = nullptr;    // "Címelemek egyesítése egy sorba"
    QPushButton *BitBtn1 = nullptr;        // "Rendben"
    QPushButton *BitBtn2 = nullptr;        // "Mégsem"

    // The label of a box, by the box's component name ("EditNEV1" → "Név").
    QLabel *labelOf(const QWidget *box) const;

    void pickSettlement();   // ">": postal code and settlement from the settlement list
    void joinAddress();      // "Címelemek egyesítése egy sorba"
    void confirmEdit();      // "Rendben"
    void cancelEdit();       // "Mégsem"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    LimitedEdit *addEdit(const QString &field, int limit, const QString &caption);
    void buildLayout();
    void run(const std::function<void()> &command);
    Dataset &customer() const;

    AppContext &m_context;
    ListWindow *m_list = nullptr;
    QHash<const QWidget *, QLabel *> m_labels;
    QHash<QObject *, QWidget *> m_enterChain; // where Enter moves the focus
};
