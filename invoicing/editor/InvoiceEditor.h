#pragma once

#include "invoicing/InvoiceSession.h"
#include "invoicing/editor/EditorRules.h"
#include "invoicing/editor/LineGrid.h"
#include "platform/DbControls.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class Dataset;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

// The invoice editor: one invoice of a register is filled in here, its customer, payment
// method, source document and dates in the header, and its lines in the work list.
//
// The editor owns nothing it edits. The header is the register's current row, kept in
// insert or edit state by the register, which alone saves or cancels it afterwards; the
// lines are the rows of the open work list, each change saved into the work file at
// once. `uzemmod` tells the register the outcome: "Kész" and the close box leave it as
// it was (accepted), "Mégsem" and Esc set "xxx" (cancelled).
//
// The domestic window (Tszamlaimp1) and the foreign-currency one are this class with a
// few overridden hooks: the price an item brings into a line, cash rounding, extra header
// boxes and the check "Kész" makes first.
class InvoiceEditor : public QDialog {
    Q_OBJECT
public:
    // What differs between the editors' windows.
    struct Layout {
        QString objectName;
        QString caption;
        QString itemColumnTitle;      // grid column 1
        QString teaorColumnTitle;     // grid column 6
        QString valueCaption;         // BBTmennyi
        QString valueMenuCaption;     // its context-menu twin
        int rendmodLength = 10;       // "Eredet bizonylat"
        QStringList ratePickList;     // the AFA column's pick list
    };

    // Columns of the line grid.
    using enum invoiceeditor::LineColumn;

    InvoiceEditor(AppContext &context, InvoiceSession &session, const Layout &layout, QWidget *parent = nullptr);
    ~InvoiceEditor() override;

    // ---- components (objectName and accessible description carry the same names)
    QFrame *Panel1 = nullptr;
    QLabel *L_nev = nullptr;
    QLabel *L_cim = nullptr;
    QLabel *L_irszam = nullptr;
    QLabel *L_adoszam = nullptr;
    QPushButton *BitBtn3 = nullptr;   // "Vásárló ->"
    QLineEdit *ed_vonalkod = nullptr;
    QFrame *Panel4 = nullptr;
    DbEdit *Dbe_rendmod = nullptr;
    DbComboBox *DBcfizmod = nullptr;
    DbDateEdit *dbe_teljdat = nullptr;
    DbDateEdit *dbe_szamlakelte = nullptr;
    DbDateEdit *dbe_fizhat = nullptr;
    QPushButton *BitBtn4 = nullptr;   // "<" completion date
    QPushButton *BitBtn5 = nullptr;   // "<" invoice date
    QPushButton *BitBtn6 = nullptr;   // "<" due date
    QTableView *DBGrid1 = nullptr;
    QFrame *Panel3 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // "Kész"
    QPushButton *BitBtn2 = nullptr;   // "Mégsem"
    QPushButton *BBTmennyi = nullptr; // "Értéke"
    QLineEdit *szamlftBox = nullptr;  // "ÁFA alap"
    QLineEdit *afaBox = nullptr;      // "ÁFA"
    QLineEdit *osszesenBox = nullptr; // "Összesen"
    QMenu *PopupMenu1 = nullptr;

    // ---- commands (errors are shown as messages; the window stays usable)
    void chooseCustomer();   // "Vásárló ->", Alt+V
    bool computeTotals();    // "Értéke", Alt+M, and wherever a totals pass runs; false on error
    void finishEditing();    // "Kész", Alt+Enter
    // "Mégsem", Esc: with lines or header values changed since the window opened, only
    // after the user agreed to lose them.
    void cancelEditing();
    bool hasChanges() const;
    void pickItem(bool byClick = false); // the item list into the current line
    void pickTeaor();        // the TEAOR list into the current line
    void scanBarcode();      // Enter in the bar-code box
    void pickDate(DbDateEdit *dateBox);
    void gridEnter();        // Enter or Tab in the line grid

    // The grid's selected column.
    int selectedColumn() const;
    void setSelectedColumn(int column);

    AppContext &context() const { return m_context; }
    InvoiceSession &session() const { return m_session; }

protected:
    // ---- hooks of the foreign-currency editor
    // Unit price of a line when an item is put into it.
    virtual double itemPrice(double salePrice, double currentPrice) const;
    // Whether the gross total is cash-rounded.
    virtual bool cashRounding() const;
    // Runs first on "Kész" and on the close box; false keeps the window open.
    virtual bool checkBeforeDone() { return true; }
    // Whether the item list shows its picker buttons; `byClick` when picked with the mouse.
    virtual bool itemPickerButtons(bool byClick) const { Q_UNUSED(byClick); return false; }
    // A click in a grid cell; picks an item in column 1.
    virtual void gridClicked(int column);

    // A labelled header box on the second row of the header panel; it follows the
    // earlier boxes in the Enter chain (before the grid).
    void addHeaderBox(const QString &label, QWidget *box);
    // A button after the header boxes of the second row, outside their Enter chain, with a
    // note above it.
    void addHeaderButton(QWidget *button, QWidget *note);
    // Runs a command, showing its error as a message; false when it failed.
    bool run(const std::function<void()> &command);
    // Writes a header field, putting the header into edit state when it is not.
    void setHeaderValue(const QString &field, const QVariant &value);
    QString headerText(const QString &field) const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void done(int result) override;
    void reject() override;

private:
    void buildWindow();
    QWidget *buildTopPanel();
    QWidget *buildHeaderPanel();
    QWidget *buildGrid();
    QWidget *buildBottomPanel();
    void addCommand(const QString &menuCaption, const QList<QKeySequence> &shortcuts,
                    const std::function<void()> &command);
    void activate();
    void refreshTotals();
    void headerEnter(QWidget *from);
    void commitDate(DbDateEdit *box);
    void commitGridEdit();
    void onGridColumnChanged(int previous, int current);
    void putItemIntoLine(const invoiceeditor::ItemRecord &item);
    void checkAddress();
    bool positionCustomerOnCode(const QString &code);
    QString invoiceNumber() const;

    AppContext &m_context;
    InvoiceSession &m_session;
    Layout m_layout;
    invoiceeditor::WorkListModel *m_model = nullptr;
    invoiceeditor::LineDelegate *m_delegate = nullptr;
    QGridLayout *m_extraHeader = nullptr;
    QList<QWidget *> m_headerChain;
    bool m_activated = false;
    bool m_closeBox = false;
    bool m_inTotals = false;
    bool m_finishing = false;
    QString m_customerSearch; // preset at activation for the next pick of a customer
    std::optional<QVector<QVariant>> m_openedContent; // what the window opened with
};
