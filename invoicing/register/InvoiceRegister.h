#pragma once

#include "data/DatasetModel.h"
#include "data/SqlTable.h"
#include "invoicing/InvoiceSession.h"
#include "invoicing/register/RegisterFilter.h"
#include "platform/DbControls.h"
#include "platform/dbf/DbfTable.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

struct AppContext;

// What a register shows: captions, grid columns and the payment box. The domestic and the
// foreign-currency registers differ only in these and in a few hooks.
struct RegisterLook {
    QString caption;
    QString previewCaption;                      // caption of the preview button
    QVector<DatasetModel::Column> headerColumns; // page "Számlák"
    QVector<DatasetModel::Column> financeColumns; // page "Pénzügy"
    QVector<DatasetModel::Column> lineColumns;
    QString paymentBoxField;                     // field shown in the box "Fizetve ?"
    int paymentBoxLength = 40;
    Report::PreviewButtons previewButtons = Report::InvoicePreviewButtons;
    bool workListAvkodFromHeader = false;        // the work list's AVKOD from the header, not the line
};

// An invoice register: the headers of one kind of invoice with the lines of the current
// one; new, modify, storno through the invoice editor; payment marks; print and preview.
// The editor of every operation is made by the factory given to the constructor.
class InvoiceRegister : public QDialog {
    Q_OBJECT
public:
    InvoiceRegister(AppContext &context, const InvoiceKind &kind, RegisterLook look, InvoiceEditorFactory editorFactory,
                    QWidget *parent = nullptr);
    ~InvoiceRegister() override;

    // Opens the two tables and makes the last invoice current. Throws UserError.
    void openTables();

    // The operations, as their buttons run them (errors are shown as messages).
    void newInvoice();
    void modifyInvoice();
    void stornoInvoice();
    void paymentReceived();     // "Beérkezett"
    void paymentTyped();        // leaving the box "Fizetve ?" after typing into it
    void printInvoice();        // "Számláz"
    void previewInvoice();      // "Elölnézet"
    void reportInvoice();       // "Beküldés a NAV-nak"
    void mailInvoice();         // "E-mail"
    void exit();                // "Kilépés"

    // The next invoice number from the last stored header, for a new or a storno invoice
    // (throws UserError when the last number's sequence is not a number).
    QString nextInvoiceNumber(bool storno = false) const;

    const InvoiceKind &kind() const { return m_kind; }

    FilteredHeaderTable Table1; // invoice headers, narrowed by the filter bar
    SqlTable Table2;            // lines of the current header
    DbfTable tmktetwork;        // the editor's work list
    QString uzemmod;            // "INS", "MOD", "INSST"; "xxx" once the editor was cancelled

    RegisterFilterBar *filterBar = nullptr; // above the header grids
    QTabWidget *PageControl1 = nullptr;
    QTableView *DBGrid1 = nullptr;   // headers, page "Számlák"
    QTableView *DBGrid2 = nullptr;   // headers, page "Pénzügy"
    QTableView *DBGrid3 = nullptr;   // lines of the current invoice
    DbMemo *DBMemo1 = nullptr;       // remark of the current invoice
    QWidget *DBNavigator1 = nullptr; // edit, save, cancel, refresh on the current header
    QGroupBox *Panel1 = nullptr;     // "Fizetve ?"
    DbEdit *DBE_teljesitve = nullptr;
    QPushButton *BitBtn1 = nullptr;  // "Új számla"
    QPushButton *BitBtn2 = nullptr;  // "Javítja"
    QPushButton *BitBtn3 = nullptr;  // "Stornózás"
    QPushButton *BitBtn4 = nullptr;  // "Beérkezett"
    QPushButton *BitBtn5 = nullptr;  // "Számláz"
    QPushButton *BitBtn6 = nullptr;  // "Elölnézet"
    QPushButton *BitBtn7 = nullptr;  // "Kilépés"
    QPushButton *BitBtn8 = nullptr;  // "Beküldés a NAV-nak"
    QPushButton *BitBtn9 = nullptr;  // "E-mail": the invoice's PDF to the mail program
    QMenu *PopupMenu1 = nullptr;

protected:
    // Fields a new header gets beyond the common ones (the foreign-currency register's
    // language, currency, rate and bank account).
    virtual void fillNewHeader(Dataset &header);
    // Fields a storno header takes over from the reversed invoice.
    virtual QStringList stornoCarriedFields() const;
    // Calculated fields of the header table beyond brutto_ertek; called before it opens.
    virtual void addHeaderCalculations(SqlTable &header);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    AppContext &m_context;

private:
    void buildWindow();
    QPushButton *addCommand(const QString &objectName, const QString &caption, const QString &menuCaption,
                            const QKeySequence &shortcut, void (InvoiceRegister::*command)());
    void run(const std::function<void()> &command);
    QToolButton *navigatorButton(const QString &objectName, const QString &text, const QString &tip,
                                 const std::function<void()> &command);

    void settleHeader();         // saves a pending remark or payment box edit
    void postHeader();           // derived values, then save; cancels on failure
    void openWorkList(); // tells the user when the work list had to be made anew
    void requireInvoice() const;
    void setNewHeaderValues(const QString &number); // number, dates, long number of a new header
    // Appends and fills a new header (new or storno), runs the editor, then saves or discards.
    void editNewHeader(const std::function<void()> &prepare);
    void showEditor();
    // After the editor closed: discard on "xxx", else the cash rule and saving the invoice.
    void finishEditing(bool modify, Dataset::Bookmark position);
    // Saves the header and its lines in one transaction; on failure nothing is stored,
    // the tables are read anew and the user is told.
    void saveInvoice(bool modify, Dataset::Bookmark position);
    void reopenHeader(Dataset::Bookmark position);
    void focusGrid();
    void sendCurrentInvoice(bool printed);

    const InvoiceKind &m_kind;
    RegisterLook m_look;
    InvoiceEditorFactory m_editorFactory;
    InvoiceSession m_session;
    bool m_paymentEdited = false;
    QString m_paymentShown;      // the payment box's text when it got the focus
};
