/*
 * A dialog over the invoices of one kind, with commands to create, modify, storno, pay, print,
 * preview, e-mail and report them. Table1 holds the headers and Table2 their lines, linked on KOD
 * as master and detail. Each command runs through run and first settles a remark or payment date
 * still being edited. New, modify and storno commands fill the work list tmktetwork and open the
 * editor the factory makes. The editor shares the kind, Table1, the work list and the mode uzemmod
 * through m_session. finishEditing then saves the header and work list together and shows the
 * stored state again if saving fails. Print and e-mail report the invoice after its first
 * successful print when the context has a reporting function.
 */
#include "invoicing/register/InvoiceRegister.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBinding.h"
#include "invoicing/OnlineState.h"
#include "platform/ComponentName.h"
#include "platform/WindowCommands.h"
#include "data/ControlsOff.h"
#include "masters/EditingMode.h"

#include "platform/AppContext.h"
#include "data/Format.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/register/HeaderValues.h"
#include "invoicing/register/InvoiceMail.h"
#include "invoicing/register/InvoicePrint.h"
#include "invoicing/register/WorkList.h"
#include "invoicing/Money.h"

#include <QScopeGuard>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {


// The grids are read-only and select one whole row. With the default context menu policy, a right
// click the grid leaves unhandled reaches the dialog's contextMenuEvent, which opens PopupMenu1.
void setupGrid(QTableView *grid, const QString &accessibleName)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setAccessibleName(accessibleName);
    grid->setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Runs an action whenever the watched widget gets the focus.
class FocusInWatch : public QObject {
public:
    // The filter is a child of the watched widget, so it is destroyed with it.
    FocusInWatch(QWidget *watched, std::function<void()> action) : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_action();
        // Returning false lets the focus event still reach the widget itself.
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

InvoiceRegister::InvoiceRegister(AppContext &context, const InvoiceKind &kind, RegisterLook look,
                                 InvoiceEditorFactory editorFactory, QWidget *parent)
    : QDialog(parent), Table1(context.db, kind), Table2(context.db, kind.lineTable), m_context(context),
      m_kind(kind), m_look(std::move(look)), m_editorFactory(std::move(editorFactory)),
      m_session{kind, Table1, tmktetwork, uzemmod}
{
    Table1.setObjectName(QStringLiteral("Table1"));
    Table2.setObjectName(QStringLiteral("Table2"));
    // Table2 shows only the lines whose KOD equals the KOD of Table1's current row.
    Table2.setMaster(&Table1, QStringLiteral("KOD"), QStringLiteral("KOD"));

    // Header gross is net plus VAT; for example, SZAMLFT 1000 and AFA_ERTEK 270 give 1270.
    Table1.addCalculatedField({QStringLiteral("brutto_ertek"), FieldKind::Float}, [](const Dataset &d) {
        return d.number(QStringLiteral("SZAMLFT")) + d.number(QStringLiteral("AFA_ERTEK"));
    });
    headervalues::addDerivedFields(Table1, kind);
    // Where the invoice stands in the authority's online invoice system.
    Table1.addCalculatedField({QStringLiteral("nav_allapot"), FieldKind::Text, 20},
                              [&db = context.db, table = kind.headerTable](const Dataset &d) {
        // The status is looked up per row by the header table and the invoice's KOD. db is
        // captured by reference, so the database must outlive Table1.
        return QVariant(onlinestate::statusWord(onlinestate::statusOf(db, {table, d.text(QStringLiteral("KOD"))})));
    });
    // Added here rather than by the caller's look, so every register gets the status column, 72
    // wide, as its last header column.
    m_look.headerColumns.push_back({QStringLiteral("nav_allapot"), QStringLiteral("NAV"), {}, 72});
    // The figures of a line as the printed invoice shows them (money::lineFigures).
    const auto lineFigures = [](const Dataset &d) {
        // A single helper serves net, gross and VAT, so the grid shows each line exactly as the
        // printed invoice computes it.
        return money::lineFigures(d.number(QStringLiteral("KESZLET")), d.number(QStringLiteral("EGYSEGAR")),
                                  d.number(QStringLiteral("AFA")));
    };
    Table2.addCalculatedField({QStringLiteral("ertek"), FieldKind::Float},
                              [lineFigures](const Dataset &d) { return lineFigures(d).net; });
    Table2.addCalculatedField({QStringLiteral("brutto_ertek"), FieldKind::Float},
                              [lineFigures](const Dataset &d) { return lineFigures(d).gross; });
    // The VAT of a line, which stored lines do not carry: the printed invoice shows it per line.
    Table2.addCalculatedField({QStringLiteral("AFAERTEK"), FieldKind::Float},
                              [lineFigures](const Dataset &d) { return lineFigures(d).vat; });
    Table2.addCalculatedField({QStringLiteral("egysegar_szoveg"), FieldKind::Text, 24}, [](const Dataset &d) {
        return QVariant(money::priceText(d.number(QStringLiteral("EGYSEGAR"))));
    });
    // Only kinds whose lines do not store the rate text get cafa. A null rate shows as empty text,
    // not as a zero rate.
    if (!kind.lineRateTextStored) {
        Table2.addCalculatedField({QStringLiteral("cafa"), FieldKind::Text, 3}, [](const Dataset &d) {
            const QVariant rate = d.value(QStringLiteral("AFA"));
            return QVariant(rate.isNull() ? QString() : invoicerules::rateText(rate.toDouble()));
        });
    }
    // Only the widgets are built here; the tables are opened later in openTables.
    buildWindow();
}

InvoiceRegister::~InvoiceRegister()
{
    // The work list may still be open if the dialog is destroyed during a command.
    tmktetwork.close();
}

// ------------------------------------------------------------------ window

QPushButton *InvoiceRegister::addCommand(const QString &objectName, const QString &caption, const QString &menuCaption,
                                         const QKeySequence &shortcut, void (InvoiceRegister::*command)())
{
    // Adds a button and a menu entry with the shortcut. The member functions it calls wrap
    // themselves in run, so no run is added here.
    QPushButton *button = addButtonCommand(this, PopupMenu1, objectName, caption, menuCaption, {shortcut},
                                           [this, command] { (this->*command)(); });
    button->setMinimumHeight(34);
    return button;
}

QToolButton *InvoiceRegister::navigatorButton(const QString &objectName, const QString &text, const QString &tip,
                                              const std::function<void()> &command)
{
    auto *button = new QToolButton(DBNavigator1);
    named(button, objectName);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setMinimumWidth(34);
    // Navigator commands are wrapped in run here, because their lambdas are not already
    // run-wrapped commands.
    connect(button, &QToolButton::clicked, this, [this, command] { run(command); });
    return button;
}

void InvoiceRegister::buildWindow()
{
    named(this, QString());
    setWindowTitle(m_look.caption);
    resize(994, 550);
    PopupMenu1 = new QMenu(this);
    named(PopupMenu1, QStringLiteral("PopupMenu1"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    auto *left = new QSplitter(Qt::Vertical, this);
    outer->addWidget(left, 1);

    auto *headers = new QWidget(left);
    auto *headersLayout = new QVBoxLayout(headers);
    headersLayout->setContentsMargins(0, 0, 0, 0);
    // The filter bar settles a pending edit through settleHeader.
    filterBar = named(new RegisterFilterBar(Table1, [this] { settleHeader(); }, headers), QStringLiteral("filterBar"));
    PageControl1 = new QTabWidget(headers);
    named(PageControl1, QStringLiteral("PageControl1"));
    headersLayout->addWidget(filterBar);
    headersLayout->addWidget(PageControl1, 1);

    auto *invoices = new QWidget;
    named(invoices, QStringLiteral("TabSheet1"));
    auto *invoicesLayout = new QVBoxLayout(invoices);
    invoicesLayout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new DataGrid(invoices);
    named(DBGrid1, QStringLiteral("DBGrid1"));
    setupGrid(DBGrid1, QStringLiteral("Számlák"));
    invoicesLayout->addWidget(DBGrid1, 1);
    auto *remarkRow = new QHBoxLayout;
    auto *remarkLabel = new QLabel(QStringLiteral("Megjegyzés:"), invoices);
    // The remark box edits MEGJEGYZES of the current header row directly.
    DBMemo1 = new DbMemo(&Table1, QStringLiteral("MEGJEGYZES"), invoices);
    named(DBMemo1, QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("Megjegyzés"));
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setMaximumHeight(64);
    remarkLabel->setBuddy(DBMemo1);
    DBNavigator1 = new QWidget(invoices);
    named(DBNavigator1, QStringLiteral("DBNavigator1"));
    auto *navigator = new QHBoxLayout(DBNavigator1);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(2);
    navigator->addWidget(navigatorButton(QStringLiteral("nbEdit"), QStringLiteral("▲"), QStringLiteral("Szerkesztés"),
                                         [this] {
                                             // Refuses when there is no invoice, then opens the
                                             // header for editing and moves the focus to the
                                             // remark.
                                             requireInvoice();
                                             Table1.edit();
                                             DBMemo1->setFocus();
                                         }));
    navigator->addWidget(navigatorButton(QStringLiteral("nbPost"), QStringLiteral("✔"), QStringLiteral("Mentés"),
                                         [this] { postHeader(); }));
    navigator->addWidget(navigatorButton(QStringLiteral("nbCancel"), QStringLiteral("✘"), QStringLiteral("Mégsem"),
                                         [this] { Table1.cancel(); }));
    navigator->addWidget(navigatorButton(QStringLiteral("nbRefresh"), QStringLiteral("↻"), QStringLiteral("Frissítés"),
                                         [this] {
                                             // Any unsaved edit is discarded before the rows are
                                             // reread.
                                             Table1.cancel();
                                             Table1.refresh();
                                         }));
    remarkRow->addWidget(remarkLabel, 0, Qt::AlignTop);
    remarkRow->addWidget(DBMemo1, 1);
    remarkRow->addWidget(DBNavigator1, 0, Qt::AlignTop);
    invoicesLayout->addLayout(remarkRow);
    PageControl1->addTab(invoices, QStringLiteral("Számlák"));

    auto *finance = new QWidget;
    named(finance, QStringLiteral("TabSheet2"));
    auto *financeLayout = new QVBoxLayout(finance);
    financeLayout->setContentsMargins(4, 4, 4, 4);
    DBGrid2 = new DataGrid(finance);
    named(DBGrid2, QStringLiteral("DBGrid2"));
    setupGrid(DBGrid2, QStringLiteral("Pénzügy"));
    financeLayout->addWidget(DBGrid2);
    PageControl1->addTab(finance, QStringLiteral("Pénzügy"));

    DBGrid3 = new DataGrid(left);
    named(DBGrid3, QStringLiteral("DBGrid3"));
    setupGrid(DBGrid3, QStringLiteral("Számla tételei"));
    left->addWidget(headers);
    left->addWidget(DBGrid3);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    outer->addLayout(buttons);
    BitBtn1 = addCommand(QStringLiteral("BitBtn1"), QStringLiteral("Új számla"), QStringLiteral("Új számla"),
                         QKeySequence(Qt::Key_Insert), &InvoiceRegister::newInvoice);
    BitBtn2 = addCommand(QStringLiteral("BitBtn2"), QStringLiteral("Javítja"), QStringLiteral("Módosítás"),
                         QKeySequence(Qt::ALT | Qt::Key_M), &InvoiceRegister::modifyInvoice);
    BitBtn3 = addCommand(QStringLiteral("BitBtn3"), QStringLiteral("Stornózás"), QStringLiteral("Sztornó,javító számla"),
                         QKeySequence(Qt::Key_Delete), &InvoiceRegister::stornoInvoice);
    PopupMenu1->addSeparator();
    BitBtn6 = addCommand(QStringLiteral("BitBtn6"), m_look.previewCaption, QStringLiteral("Számla előlnézete"),
                         QKeySequence(Qt::ALT | Qt::Key_E), &InvoiceRegister::previewInvoice);
    BitBtn5 = addCommand(QStringLiteral("BitBtn5"), QStringLiteral("Számláz"), QStringLiteral("Számla nyomtatása"),
                         QKeySequence(Qt::CTRL | Qt::Key_P), &InvoiceRegister::printInvoice);
    BitBtn8 = addCommand(QStringLiteral("BitBtn8"), QStringLiteral("Beküldés a NAV-nak"),
                         QStringLiteral("Beküldés a NAV-nak"), QKeySequence(), &InvoiceRegister::reportInvoice);
    // Only where the program has the reporting built in.
    BitBtn8->setVisible(bool(m_context.reportInvoice));
    PopupMenu1->actions().constLast()->setVisible(bool(m_context.reportInvoice));
    BitBtn9 = addCommand(QStringLiteral("BitBtn9"), QStringLiteral("E-mail"), QStringLiteral("Számla küldése e-mailben"),
                         QKeySequence(), &InvoiceRegister::mailInvoice);
    PopupMenu1->addSeparator();
    // Both Return keys exit. exit already wraps its settling in run, so it is called directly.
    BitBtn7 = addButtonCommand(this, PopupMenu1, QStringLiteral("BitBtn7"), QStringLiteral("Kilépés"),
                               QStringLiteral("Kilépés"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                               [this] { exit(); });
    BitBtn7->setMinimumHeight(34);

    Panel1 = new QGroupBox(QStringLiteral("Fizetve ?"), this);
    named(Panel1, QStringLiteral("Panel1"));
    auto *paid = new QVBoxLayout(Panel1);
    DBE_teljesitve = new DbEdit(&Table1, m_look.paymentBoxField, Panel1);
    named(DBE_teljesitve, QStringLiteral("DBE_teljesitve"));
    DBE_teljesitve->setAccessibleName(QStringLiteral("Fizetve ?"));
    DBE_teljesitve->setMaxLength(m_look.paymentBoxLength);
    DBE_teljesitve->setAlignment(Qt::AlignCenter);
    // What the box showed before typing, to tell a change from none.
    new FocusInWatch(DBE_teljesitve, [this] {
        if (!m_paymentEdited)
            m_paymentShown = DBE_teljesitve->text();
    });
    // textEdited fires for the user's typing only, not for text the binding sets, so a row change
    // is not taken as a payment entry.
    connect(DBE_teljesitve, &QLineEdit::textEdited, this, [this] { m_paymentEdited = true; });
    // editingFinished comes on Return or when the focus leaves; only a typed change is applied
    // then.
    connect(DBE_teljesitve, &QLineEdit::editingFinished, this, [this] {
        if (m_paymentEdited)
            paymentTyped();
    });
    BitBtn4 = new QPushButton(QStringLiteral("Beérkezett"), Panel1);
    named(BitBtn4, QStringLiteral("BitBtn4"));
    // Turned off so the button does not become the dialog's default and catch Return from the
    // payment box.
    BitBtn4->setAutoDefault(false);
    connect(BitBtn4, &QPushButton::clicked, this, &InvoiceRegister::paymentReceived);
    paid->addWidget(DBE_teljesitve);
    paid->addWidget(BitBtn4);

    for (QPushButton *button : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(button);
    buttons->addSpacing(8);
    buttons->addWidget(Panel1);
    buttons->addSpacing(8);
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn6);
    buttons->addWidget(BitBtn8);
    buttons->addWidget(BitBtn9);
    // BitBtn9 is not in the list below, so it gets its width here.
    BitBtn9->setFixedWidth(150);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn7);
    for (QWidget *w : {static_cast<QWidget *>(BitBtn1), static_cast<QWidget *>(BitBtn2),
                       static_cast<QWidget *>(BitBtn3), static_cast<QWidget *>(Panel1),
                       static_cast<QWidget *>(BitBtn5), static_cast<QWidget *>(BitBtn6),
                       static_cast<QWidget *>(BitBtn8), static_cast<QWidget *>(BitBtn7)})
        w->setFixedWidth(150);

    // DBGrid1 and DBGrid2 both show Table1, each with its own columns; DBGrid3 shows the lines.
    auto *headerModel = new DatasetModel(&Table1, m_look.headerColumns, this);
    attachView(DBGrid1, headerModel);
    // The customer's name takes the room the other columns leave.
    for (int column = 0; column < m_look.headerColumns.size(); ++column)
        if (m_look.headerColumns.at(column).field == QLatin1String("AVNEV1"))
            DBGrid1->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    auto *financeModel = new DatasetModel(&Table1, m_look.financeColumns, this);
    attachView(DBGrid2, financeModel);
    auto *lineModel = new DatasetModel(&Table2, m_look.lineColumns, this);
    attachView(DBGrid3, lineModel);

    // The window is centred on the primary screen when there is one.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void InvoiceRegister::openTables()
{
    // The hook runs before opening, so calculated fields a derived register adds exist once the
    // table is open.
    addHeaderCalculations(Table1);
    Table1.open();
    Table2.open();
    // Display formats of the amounts, also as the report writes them.
    for (const char *field : {"MINDOSSZESEN", "AFA_ERTEK", "SZAMLFT"})
        Table1.setDisplayFormat(QLatin1String(field), QStringLiteral("#,##0.00"));
    for (const char *field : {"EGYSEGAR", "BESZAR", "AFAERTEK", "ertek", "brutto_ertek"})
        Table2.setDisplayFormat(QLatin1String(field), QStringLiteral("#,##0.00"));
    // The register starts on the last header row.
    Table1.last();
}

void InvoiceRegister::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the window is shown or activated again, the invoice grid has the focus.
    focusGrid();
}

void InvoiceRegister::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusGrid();
}

void InvoiceRegister::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
}

void InvoiceRegister::focusGrid()
{
    // The invoices tab is made current first, so the grid that gets the focus is visible.
    if (PageControl1->currentIndex() != 0)
        PageControl1->setCurrentIndex(0);
    DBGrid1->setFocus();
}

void InvoiceRegister::exit()
{
    // A remark or payment date still being typed is saved first.
    run([this] { settleHeader(); });
    accept();
}

void InvoiceRegister::run(const std::function<void()> &command)
{
    runCommand(m_context.dialogs, this, command);
}

// ------------------------------------------------------------------ hooks

void InvoiceRegister::fillNewHeader(Dataset &) {}

QStringList InvoiceRegister::stornoCarriedFields() const
{
    // The original's buyer code, payment mode, name, address, postcode, town and tax number carry
    // over to its storno.
    QStringList fields = {QStringLiteral("AVKOD"),  QStringLiteral("FIZMOD"),   QStringLiteral("AVNEV1"),
                          QStringLiteral("AVNEV2"), QStringLiteral("AVCIM"),    QStringLiteral("AVIRSZAM"),
                          QStringLiteral("AVVAROS"), QStringLiteral("AVADOSZAM")};
    // The buyer's country as the original was issued with.
    if (Table1.fieldIndex(QStringLiteral("r_orszagkod")) >= 0)
        fields << QStringLiteral("r_orszagkod");
    return fields;
}

void InvoiceRegister::addHeaderCalculations(SqlTable &) {}

// ------------------------------------------------------------------ helpers

void InvoiceRegister::openWorkList()
{
    // worklist::open returns true when the work list had to be remade; the user is told so.
    if (worklist::open(tmktetwork, m_context.workDir))
        m_context.dialogs.message(this, worklist::kRemadeText);
}

void InvoiceRegister::requireInvoice() const
{
    // A closed table and an empty one both count as no invoice.
    if (!Table1.isOpen() || Table1.isEmpty())
        throw UserError(QStringLiteral("Nincs kiválasztott számla."));
}

void InvoiceRegister::postHeader()
{
    // Does nothing unless the header is being edited. If writeDerived or post throws, the guard
    // cancels the edit.
    if (!Table1.isEditing())
        return;
    auto undoOnError = qScopeGuard([&] { Table1.cancel(); });
    headervalues::writeDerived(Table1, m_kind);
    Table1.post();
    undoOnError.dismiss();
}

void InvoiceRegister::settleHeader()
{
    if (m_paymentEdited)
        paymentTyped();
    postHeader();
}

QString InvoiceRegister::nextInvoiceNumber(bool storno) const
{
    // Takes the last inserted row by rowid, not the highest KOD.
    Statement last = m_context.db.prepare(
        QStringLiteral("SELECT KOD FROM %1 ORDER BY rowid DESC LIMIT 1").arg(quoteIdentifier(m_kind.headerTable)));
    const bool empty = !last.step();
    // An empty table and a null KOD both give an empty number, but empty lets nextInvoiceNumber
    // tell them apart.
    const QString lastNumber = empty || last.isNull(0) ? QString() : last.columnText(0);
    const QString number =
        invoicerules::nextInvoiceNumber(lastNumber, empty, m_context.settings.AKTEV,
                                        m_kind.numberingSpecialCases(storno));
    // A longer number would be cut to the column's width and repeat an earlier invoice's number.
    const int width = Table1.isOpen() ? Table1.field(Table1.requireField(QStringLiteral("KOD"))).size : 10;
    if (width > 0 && number.size() > width)
        throw UserError(QStringLiteral("A következő számlaszám (%1) hosszabb %2 karakternél, nem tárolható. "
                                     "Nem került mentésre semmi.")
                          .arg(number)
                          .arg(width));
    return number;
}

void InvoiceRegister::showEditor()
{
    if (!m_editorFactory)
        throw UserError(QStringLiteral("A számla szerkesztőablaka nem érhető el."));
    // The editor gets the shared session. The unique_ptr deletes it once the modal run returns.
    std::unique_ptr<QDialog> editor = m_editorFactory(m_context, m_session, this);
    if (!editor)
        throw UserError(QStringLiteral("A számla szerkesztőablaka nem érhető el."));
    m_context.dialogs.showModal(editor.get());
}

void InvoiceRegister::reopenHeader(Dataset::Bookmark position)
{
    // Pending changes are dropped and the table is reread. The row returns to the bookmark, or to
    // the last row when the position is -1 or no longer found.
    Table1.cancel();
    Table1.close();
    Table1.open();
    if (position < 0 || !Table1.gotoBookmark(position))
        Table1.last();
    if (Table2.isOpen())
        Table2.refresh();
}

void InvoiceRegister::saveInvoice(bool modify, Dataset::Bookmark position)
{
    // Set only when Table1.post itself threw, which adds a separate message for a modification.
    bool headerFailed = false;
    QString error;
    try {
        // The header post and the line write done by tetelki share one transaction, committed only
        // when both succeeded.
        Transaction transaction(m_context.db);
        headervalues::writeDerived(Table1, m_kind);
        try {
            Table1.post();
        } catch (...) {
            headerFailed = true;
            throw;
        }
        worklist::tetelki(m_context.db, m_kind, Table1, tmktetwork);
        transaction.commit();
    } catch (const UserError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The work list is closed whether the save succeeded or not.
    tmktetwork.close();
    if (error.isEmpty()) {
        // After a save, the lines are reread so the grid shows the stored lines.
        Table2.refresh();
        return;
    }
    // Nothing of the invoice reached the file: show the stored state again.
    try {
        // Reopening can fail too; its message is added to the save error.
        reopenHeader(position);
    } catch (const UserError &e) {
        error += QLatin1Char('\n') + e.message();
    }
    if (headerFailed && modify)
        m_context.dialogs.message(this, QStringLiteral("table1.post hiba."));
    m_context.dialogs.message(this, QStringLiteral("A számla mentése nem sikerült, sem a számla fejléce, sem a "
                                                   "tételei nem kerültek mentésre.\n%1")
                                        .arg(error));
}

void InvoiceRegister::finishEditing(bool modify, Dataset::Bookmark position)
{
    // The editor was cancelled, so the header edit is dropped and nothing is saved.
    if (uzemmod == editmode::kCancelled) {
        Table1.cancel();
        tmktetwork.close();
        return;
    }
    if (!Table1.isEditing())
        Table1.edit();
    headervalues::applyCashRule(Table1, m_kind);
    // On a modification with a payment mode starting with "K", the long number is rebuilt from
    // KOD.
    if (modify && Table1.value(QStringLiteral("FIZMOD")).toString().startsWith(QLatin1Char('K')))
        Table1.setValue(QStringLiteral("kod_hosszu"),
                        invoicerules::longInvoiceNumber(Table1.value(QStringLiteral("KOD")).toString(),
                                                        m_kind.seriesTag, m_context.settings.BDENEV));
    saveInvoice(modify, position);
}

// ------------------------------------------------------------------ operations

void InvoiceRegister::setNewHeaderValues(const QString &number)
{
    // A new invoice dates its issue, payment deadline and delivery all today.
    const QDate today = QDate::currentDate();
    Table1.setValue(QStringLiteral("KOD"), number);
    Table1.setValue(QStringLiteral("EGYEDIVEVO"), 1);
    Table1.setValue(QStringLiteral("DATUM"), today);
    Table1.setValue(QStringLiteral("FIZ_HAT"), today);
    Table1.setValue(QStringLiteral("TELJ_DAT"), today);
    Table1.setValue(QStringLiteral("kod_hosszu"),
                    invoicerules::longInvoiceNumber(number, m_kind.seriesTag, m_context.settings.BDENEV));
}

void InvoiceRegister::editNewHeader(const std::function<void()> &prepare)
{
    // The filter is cleared so the new invoice is among the rows shown.
    filterBar->clear(); // the new invoice is to be seen among all
    // If preparing or the editor throws, the new row and the work list are dropped. After the
    // editor returns normally, finishEditing handles both cancel and save; position -1 makes a
    // failed save return to the last row.
    auto undoOnError = qScopeGuard([this] {
        Table1.cancel(); // nothing of the new invoice is kept
        tmktetwork.close();
    });
    prepare();
    showEditor();
    undoOnError.dismiss();
    finishEditing(false, -1);
}

void InvoiceRegister::newInvoice()
{
    run([this] {
        settleHeader();
        // The mode is set before the editor opens, because the editor and finishEditing read it
        // through the session.
        uzemmod = editmode::kInsert;
        // The number is taken before the row is appended and outside the guard, so a refused
        // number leaves nothing to undo.
        const QString number = nextInvoiceNumber();
        editNewHeader([this, number] {
            Table1.append();
            setNewHeaderValues(number);
            // New invoices default to cash; the fillNewHeader hook may then change any field.
            Table1.setValue(QStringLiteral("FIZMOD"), QStringLiteral("Készpénz"));
            fillNewHeader(Table1);
            openWorkList();
            worklist::tetelbeolv(Table1, Table2, tmktetwork, m_look.workListAvkodFromHeader);
        });
    });
    focusGrid();
}

void InvoiceRegister::modifyInvoice()
{
    run([this] {
        settleHeader();
        requireInvoice();
        // What the authority holds is changed by a storno only.
        if (onlinestate::sentOrWaiting(m_context.db, {m_kind.headerTable, Table1.text(QStringLiteral("KOD"))})) {
            m_context.dialogs.message(this, QStringLiteral("A számla már a NAV-nál van (vagy a beküldése folyamatban "
                                                           "van), ezért nem módosítható. A javításához állítson ki "
                                                           "sztornó számlát („Stornózás”), majd új számlát."));
            return;
        }
        // A closed invoice, one that has been printed, cannot be modified either.
        if (Table1.value(QStringLiteral("LEZARVA")).toString() == QLatin1String("L")) {
            m_context.dialogs.message(this, QStringLiteral("A számla lezárva, nem módosítható."));
            return;
        }
        const ControlsOff suspended(Table1);
        // Kept so a failed save can return to this invoice.
        const Dataset::Bookmark position = Table1.bookmark();
        uzemmod = editmode::kModify;
        Table1.edit();
        // If the work list or editor throws, the edit and the work list are dropped; finishEditing
        // takes over once the editor returns.
        auto undoOnError = qScopeGuard([this] {
            Table1.cancel();
            tmktetwork.close();
        });
        openWorkList();
        worklist::tetelbeolv(Table1, Table2, tmktetwork, m_look.workListAvkodFromHeader);
        showEditor();
        undoOnError.dismiss();
        finishEditing(true, position);
    });
    focusGrid();
}

void InvoiceRegister::stornoInvoice()
{
    run([this] {
        settleHeader();
        requireInvoice();
        uzemmod = editmode::kInsertStorno;
        // All carried values are read while Table1 is still on the original, before append moves
        // it to the new row.
        const QStringList carried = stornoCarriedFields();
        QVariantList remembered;
        for (const QString &field : carried)
            remembered << Table1.value(field);
        const QString reversed = Table1.value(QStringLiteral("KOD")).toString();
        // The storno cancels the original's supply: it carries the original's delivery date.
        const QVariant delivery = Table1.value(QStringLiteral("TELJ_DAT"));
        editNewHeader([&] {
            openWorkList();
            worklist::tetelbeolv(Table1, Table2, tmktetwork, m_look.workListAvkodFromHeader);
            // The storno's lines are the original's with each quantity negated, for example 3
            // becoming -3.
            worklist::negateQuantities(tmktetwork);
            // The work list is filled from the original's lines before the number is taken and the
            // row appended, because the fill needs the original as the current header.
            const QString number = nextInvoiceNumber(true);
            Table1.append();
            setNewHeaderValues(number);
            for (int i = 0; i < carried.size(); ++i)
                Table1.setValue(carried.at(i), remembered.at(i));
            // STORNO keeps the original's KOD; printing uses it to look up the original's long
            // number.
            Table1.setValue(QStringLiteral("STORNO"), reversed);
            Table1.setValue(QStringLiteral("TELJ_DAT"), delivery);
        });
    });
    focusGrid();
}

void InvoiceRegister::paymentReceived()
{
    run([this] {
        settleHeader();
        requireInvoice();
        const QDate today = QDate::currentDate();
        // Closing the calendar without choosing records the date it was opened on.
        const QDate date = m_context.dialogs.pickDate(this, today).value_or(today);
        Table1.edit();
        headervalues::recordPayment(Table1, m_kind, date);
        postHeader();
    });
}

void InvoiceRegister::paymentTyped()
{
    // The flag is cleared before the command runs, so the same typing is not applied again even if
    // the command fails.
    m_paymentEdited = false;
    run([this] {
        requireInvoice();
        const QString typed = DBE_teljesitve->text().trimmed();
        // paymentEntry classifies the typed text against the text shown before typing.
        const headervalues::PaymentEntry entry = headervalues::paymentEntry(typed, m_paymentShown);
        Table1.edit();
        // A date, or an entry classified as a clearing, is recorded as a payment from the parsed
        // text.
        if (entry == headervalues::PaymentEntry::Date || entry == headervalues::PaymentEntry::Clear) {
            headervalues::recordPayment(Table1, m_kind, parseDate(typed));
        } else {
            // The box may be bound to a stored field: the typed text is taken back.
            Table1.setValue(m_look.paymentBoxField, m_paymentShown);
        }
        postHeader();
        if (entry == headervalues::PaymentEntry::NotADate)
            m_context.dialogs.message(this, QStringLiteral("A(z) „%1” nem dátum, a fizetés nem változott.\nA dátum "
                                                           "formája: éééé.hh.nn, például 2016.04.29. A fizetés "
                                                           "törléséhez a mezőt üresen kell hagyni.")
                                                .arg(typed));
    });
    // The box is reread from the table afterwards, whatever the command did.
    DBE_teljesitve->refresh();
}

void InvoiceRegister::printInvoice()
{
    run([this] {
        settleHeader();
        requireInvoice();
        // Read before printing, since a successful print raises POTL_FT.
        const bool firstPrint = Table1.number(QStringLiteral("POTL_FT")) == 0;
        InvoicePrint print(m_context, m_kind, Table1, Table2, this);
        print.setPreviewButtons(m_look.previewButtons);
        // Reported only after the first successful print, and only when a reporting function
        // exists.
        if (print.print() && firstPrint && m_context.reportInvoice)
            sendCurrentInvoice(true);
    });
}

void InvoiceRegister::mailInvoice()
{
    run([this] {
        settleHeader();
        requireInvoice();
        const bool firstPrint = Table1.number(QStringLiteral("POTL_FT")) == 0;
        // mailInvoice returns true once the PDF is printed, even if the mail program did not
        // start, so the invoice is reported then too.
        if (invoicemail::mailInvoice(m_context, m_kind, Table1, Table2, this) && firstPrint && m_context.reportInvoice)
            sendCurrentInvoice(true);
    });
}

void InvoiceRegister::reportInvoice()
{
    run([this] {
        settleHeader();
        requireInvoice();
        // Without a reporting function the command does nothing.
        if (m_context.reportInvoice)
            sendCurrentInvoice(false);
    });
}

void InvoiceRegister::sendCurrentInvoice(bool printed)
{
    // The refresh recomputes the status column and may move the row, so the position is restored
    // afterwards.
    const Dataset::Bookmark position = Table1.bookmark();
    m_context.reportInvoice(m_kind.headerTable, Table1.text(QStringLiteral("KOD")), printed);
    Table1.refresh();   // the status column
    Table1.gotoBookmark(position);
}

void InvoiceRegister::previewInvoice()
{
    run([this] {
        settleHeader();
        requireInvoice();
        InvoicePrint print(m_context, m_kind, Table1, Table2, this);
        print.setPreviewButtons(m_look.previewButtons);
        // The preview's result is not used; the invoice stays unchanged either way.
        print.preview();
    });
}
