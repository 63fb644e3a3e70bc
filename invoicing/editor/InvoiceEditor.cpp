/*
 * A modal window for editing one invoice held in an InvoiceSession: its header dataset and its
 * work list of lines. The constructor builds four panels (owner and customer, header fields, the
 * line grid, buttons and totals) and a popup menu whose commands carry the keyboard shortcuts. Key
 * presses are steered through eventFilter: Enter in the grid walks the columns through gridEnter,
 * Enter in the bar-code box runs scanBarcode, and Enter in a header box moves along m_headerChain.
 * Every action runs through run(), and totals go from the work list into the header and back to
 * the bottom boxes. "Kész", "Mégsem" and the close box all end in done(), which posts the lines
 * and drops those without a quantity.
 */
#include "invoicing/editor/InvoiceEditor.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBinding.h"
#include "masters/EditingMode.h"

#include "data/Format.h"
#include "data/SqlTable.h"
#include "masters/customers/AddressCheck.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"
#include "platform/WindowCommands.h"
#include "platform/dbf/DbfTable.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace {

// Number format of the three total boxes at the bottom, e.g. 12345.5 shown with a thousands
// separator and two decimals.
const QString kAmountFormat = QStringLiteral("#,##0.00");

} // namespace

using namespace invoiceeditor;

namespace {

// The owner's labels are bold and selectable by mouse but never take keyboard focus.
QLabel *boldLabel(const QString &name, QWidget *parent)
{
    auto *label = named(new QLabel(parent), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Neither auto-default nor default, so Enter in a box never presses one of these buttons;
// keyPressEvent swallows Enter for the same reason.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

// buildWindow must run before the owner's data is set, because it creates the L_ labels that
// receive it.
InvoiceEditor::InvoiceEditor(AppContext &context, InvoiceSession &session, const Layout &layout, QWidget *parent)
    : QDialog(parent), m_context(context), m_session(session), m_layout(layout)
{
    setWindowTitle(layout.caption);
    setModal(true);
    buildWindow();

    // The owner's data, from the settings row.
    L_nev->setText(context.settings.TULAJDONOS);
    L_cim->setText(context.settings.CIM);
    L_irszam->setText(context.settings.IRSZAM);
    L_adoszam->setText(context.settings.ADOSZAM);
    nameWindow(this, layout.objectName);
}

InvoiceEditor::~InvoiceEditor() = default;

// ------------------------------------------------------------------ layout

void InvoiceEditor::buildWindow()
{
    // The grid gets stretch factor 1, so it alone takes any extra height when the window grows.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(buildTopPanel());
    layout->addWidget(buildHeaderPanel());
    layout->addWidget(buildGrid(), 1);
    layout->addWidget(buildBottomPanel());

    // The popup menu holds the window's commands; their shortcuts work whether or not the menu is
    // open, and contextMenuEvent shows the same menu. Escape is taken here first, so reject() sees
    // it only when no shortcut did.
    PopupMenu1 = new QMenu(this);
    named(PopupMenu1, QStringLiteral("PopupMenu1"));
    addCommand(QStringLiteral("Vevő kiválasztása"), {QKeySequence(Qt::ALT | Qt::Key_V)}, [this] { chooseCustomer(); });
    addCommand(m_layout.valueMenuCaption, {QKeySequence(Qt::ALT | Qt::Key_M)}, [this] { computeTotals(); });
    addCommand(QStringLiteral("Bevitel/módosítás megszakítása"), {QKeySequence(Qt::Key_Escape)},
               [this] { cancelEditing(); });
    addCommand(QStringLiteral("Bizonylat szerkesztésének befejezése"),
               {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)},
               [this] { finishEditing(); });

    // Called once the bottom boxes exist, so the header's stored totals are shown from the start.
    refreshTotals();
    resize(1010, 700);
}

QWidget *InvoiceEditor::buildTopPanel()
{
    Panel1 = new QFrame(this);
    named(Panel1, QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    // The owner, on the left.
    L_nev = boldLabel(QStringLiteral("L_nev"), Panel1);
    L_cim = boldLabel(QStringLiteral("L_cim"), Panel1);
    L_irszam = boldLabel(QStringLiteral("L_irszam"), Panel1);
    L_adoszam = boldLabel(QStringLiteral("L_adoszam"), Panel1);
    auto *owner = new QVBoxLayout;
    owner->setSpacing(2);
    owner->addWidget(L_nev);
    auto *town = new QHBoxLayout;
    town->addWidget(L_irszam);
    town->addWidget(L_cim, 1);
    owner->addLayout(town);
    owner->addWidget(L_adoszam);
    owner->addStretch();
    grid->addLayout(owner, 0, 0, 3, 1);

    // The customer of the invoice.
    Dataset &header = m_session.header;
    BitBtn3 = button(QStringLiteral("BitBtn3"), QStringLiteral("Vásárló ->"), Panel1);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { chooseCustomer(); });
    // Customer boxes show header fields but are not typed into. Width follows the field's length
    // capped at 40 average characters, e.g. AVNEV1 with 50 gets 40 widths plus 12 pixels.
    auto readOnly = [&](const QString &field, int characters) {
        auto *box = new DbEdit(&header, field, Panel1);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window)); // shown, not typed into
        box->setPalette(palette);
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * std::min(characters, 40) + 12);
        return box;
    };
    DbEdit *avkod = readOnly(QStringLiteral("AVKOD"), 7);
    DbEdit *avnev = readOnly(QStringLiteral("AVNEV1"), 50);
    DbEdit *avirszam = readOnly(QStringLiteral("AVIRSZAM"), 6);
    DbEdit *avvaros = readOnly(QStringLiteral("AVVAROS"), 30);
    DbEdit *avcim = readOnly(QStringLiteral("AVCIM"), 25);
    // Code and postcode keep their computed width; the name, town and street columns take the
    // remaining space by stretch 3 and 2.
    avkod->setMaximumWidth(avkod->minimumWidth());
    avirszam->setMaximumWidth(avirszam->minimumWidth());
    avkod->setAccessibleName(QStringLiteral("Vevő kódja"));
    avnev->setAccessibleName(QStringLiteral("Vevő neve"));
    avirszam->setAccessibleName(QStringLiteral("Vevő irányítószáma"));
    avvaros->setAccessibleName(QStringLiteral("Vevő települése"));
    avcim->setAccessibleName(QStringLiteral("Vevő címe"));
    auto *customer = new QGridLayout;
    customer->setHorizontalSpacing(6);
    customer->addWidget(BitBtn3, 0, 0);
    customer->addWidget(avkod, 0, 1);
    customer->addWidget(avnev, 0, 2, 1, 2);
    customer->addWidget(avirszam, 1, 1);
    customer->addWidget(avvaros, 1, 2);
    customer->addWidget(avcim, 1, 3);
    customer->setColumnStretch(2, 3);
    customer->setColumnStretch(3, 2);
    grid->addLayout(customer, 0, 1, 2, 1);

    // Bar-code entry.
    ed_vonalkod = new QLineEdit(Panel1);
    named(ed_vonalkod, QStringLiteral("ed_vonalkod"));
    // The filter catches Enter here so it runs scanBarcode instead of reaching the dialog.
    ed_vonalkod->installEventFilter(this);
    auto *barcode = new QHBoxLayout;
    barcode->addWidget(labelFor(QStringLiteral("Keresés vonalkód alapján"), ed_vonalkod, Panel1));
    barcode->addWidget(ed_vonalkod, 1);
    grid->addLayout(barcode, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 5);
    return Panel1;
}

QWidget *InvoiceEditor::buildHeaderPanel()
{
    Dataset &header = m_session.header;
    Panel4 = new QFrame(this);
    named(Panel4, QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(Panel4);
    outer->setContentsMargins(8, 4, 8, 6);
    outer->setSpacing(4);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    outer->addLayout(grid);

    Dbe_rendmod = named(new DbEdit(&header, QStringLiteral("RENDMOD"), Panel4), QStringLiteral("Dbe_rendmod"));
    // The length limit of RENDMOD comes from the layout, so each invoice kind can set its own.
    Dbe_rendmod->setEntryLimit(m_layout.rendmodLength);

    DBcfizmod = named(new DbComboBox(&header, QStringLiteral("FIZMOD"),
                                     {QStringLiteral("Átutalás"), QStringLiteral("Készpénz"),
                                      QStringLiteral("Bankkártya")},
                                     Panel4),
                      QStringLiteral("DBcfizmod"));
    DBcfizmod->setEntryLimit(10);
    // Key presses of an editable combo go to its inner line edit, so the filter sits there;
    // eventFilter maps the inner edit back to DBcfizmod to find it in the header chain.
    DBcfizmod->lineEdit()->installEventFilter(this);

    auto dateBox = [&](const QString &field, const QString &objectName) {
        auto *box = named(new DbDateEdit(&header, field, Panel4), objectName);
        // Wide enough for a date in the yyyy.mm.dd form plus room for the frame.
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("8888.88.88")) + 24);
        // Typed dates are committed to the header when editing ends, inside run so a failure is
        // reported rather than thrown out of the slot.
        connect(box, &QLineEdit::editingFinished, this, [this, box] { commitDate(box); });
        connect(box, &DbDateEdit::invalidDate, this, [this](const QString &text) {
            m_context.dialogs.message(
                this, QStringLiteral("A(z) „%1” nem érvényes dátum. A dátum formája: éééé.hh.nn, például 2016.04.29.")
                          .arg(text));
        });
        return box;
    };
    dbe_teljdat = dateBox(QStringLiteral("TELJ_DAT"), QStringLiteral("dbe_teljdat"));
    dbe_szamlakelte = dateBox(QStringLiteral("DATUM"), QStringLiteral("dbe_szamlakelte"));
    dbe_fizhat = dateBox(QStringLiteral("FIZ_HAT"), QStringLiteral("dbe_fizhat"));
    BitBtn4 = button(QStringLiteral("BitBtn4"), QStringLiteral("<"), Panel4);
    BitBtn5 = button(QStringLiteral("BitBtn5"), QStringLiteral("<"), Panel4);
    BitBtn6 = button(QStringLiteral("BitBtn6"), QStringLiteral("<"), Panel4);
    // Calendar buttons take no focus, so Tab and the Enter chain skip them.
    for (QPushButton *b : {BitBtn4, BitBtn5, BitBtn6}) {
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("<")) + 22);
        b->setFocusPolicy(Qt::NoFocus);
    }
    BitBtn4->setAccessibleName(QStringLiteral("Teljesítés dátuma naptárból"));
    BitBtn5->setAccessibleName(QStringLiteral("Számla kelte naptárból"));
    BitBtn6->setAccessibleName(QStringLiteral("Fizetési határidő naptárból"));
    connect(BitBtn4, &QPushButton::clicked, this, [this] { pickDate(dbe_teljdat); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { pickDate(dbe_szamlakelte); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { pickDate(dbe_fizhat); });

    int column = 0;
    // Each header box gets its label above it; a box with a calendar button uses two columns and
    // its label spans both. Traced: RENDMOD column 0, FIZMOD 1, TELJ_DAT 2 with its button in 3,
    // DATUM 4 and 5, FIZ_HAT 6 and 7, and the empty column 8 gets stretch 3.
    auto place = [&](const QString &caption, QWidget *box, QPushButton *calendar, int stretch) {
        grid->addWidget(labelFor(caption, box, Panel4), 0, column, 1, calendar ? 2 : 1);
        grid->addWidget(box, 1, column);
        grid->setColumnStretch(column, stretch);
        if (calendar)
            grid->addWidget(calendar, 1, ++column);
        ++column;
    };
    place(QStringLiteral("Eredet bizonylat"), Dbe_rendmod, nullptr, 2);
    place(QStringLiteral("Fizetés módja"), DBcfizmod, nullptr, 2);
    place(QStringLiteral("Teljesítés dátuma"), dbe_teljdat, BitBtn4, 1);
    place(QStringLiteral("Számla kelte"), dbe_szamlakelte, BitBtn5, 1);
    place(QStringLiteral("Fizetési határidő"), dbe_fizhat, BitBtn6, 1);
    grid->setColumnStretch(column, 3);

    // A second header row, filled by addHeaderButton and addHeaderBox with extra boxes of
    // particular invoice kinds.
    m_extraHeader = new QGridLayout;
    m_extraHeader->setHorizontalSpacing(8);
    m_extraHeader->setVerticalSpacing(2);
    outer->addLayout(m_extraHeader);

    // The chain's order is the order Enter walks in; Enter in the last box moves into the grid.
    // DBcfizmod is left out of the filter loop below because its inner line edit was already
    // filtered.
    m_headerChain = {Dbe_rendmod, DBcfizmod, dbe_teljdat, dbe_szamlakelte, dbe_fizhat};
    for (QWidget *box : {static_cast<QWidget *>(Dbe_rendmod), static_cast<QWidget *>(dbe_teljdat),
                         static_cast<QWidget *>(dbe_szamlakelte), static_cast<QWidget *>(dbe_fizhat)})
        box->installEventFilter(this);

    // Any change of the header refreshes the three total boxes.
    followDataset(&header, this, &InvoiceEditor::refreshTotals);
    return Panel4;
}

QWidget *InvoiceEditor::buildGrid()
{
    DBGrid1 = new DataGrid(this);
    named(DBGrid1, QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Számla tételei"));
    // Edits made through the model run their commands through run(), so errors in a cell reach the
    // user the same way as other commands.
    m_model = new WorkListModel(&m_session.workList, lineColumns(m_layout.itemColumnTitle, m_layout.teaorColumnTitle),
                                [this](const std::function<void()> &command) { return run(command); }, this);
    attachView(DBGrid1, m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
    // With tab navigation off, Tab leaves the grid instead of stepping through its cells.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAlternatingRowColors(true);
    // Filtered so walk keys in the grid go to gridEnter.
    DBGrid1->installEventFilter(this);

    // The delegate gets gridEnter as its callback, and commitGridEdit later asks it to commit an
    // open editor.
    m_delegate = new LineDelegate(m_layout.ratePickList, [this] { gridEnter(); }, this);
    DBGrid1->setItemDelegate(m_delegate);

    // A missing previous or current index is passed as column -1.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                onGridColumnChanged(previous.isValid() ? previous.column() : -1,
                                    current.isValid() ? current.column() : -1);
            });
    // A click on the item column opens the item picker at once.
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            gridClicked(index.column());
    });
    return DBGrid1;
}

QWidget *InvoiceEditor::buildBottomPanel()
{
    Panel3 = new QFrame(this);
    named(Panel3, QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);

    BitBtn1 = button(QStringLiteral("BitBtn1"), QStringLiteral("Kész"), Panel3);
    BitBtn2 = button(QStringLiteral("BitBtn2"), QStringLiteral("Mégsem"), Panel3);
    // The value button computes totals, like the menu command with Alt+M.
    BBTmennyi = button(QStringLiteral("BBTmennyi"), m_layout.valueCaption, Panel3);
    for (QPushButton *b : {BitBtn1, BitBtn2, BBTmennyi})
        b->setMinimumWidth(90);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { finishEditing(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { cancelEditing(); });
    connect(BBTmennyi, &QPushButton::clicked, this, [this] { computeTotals(); });
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addWidget(BBTmennyi);
    row->addStretch(1);

    auto amount = [&](const QString &objectName, const QString &caption, bool large) {
        auto *box = new QLineEdit(Panel3);
        named(box, objectName);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setAlignment(Qt::AlignRight);
        if (large) {
            QFont font = box->font();
            font.setPointSizeF(font.pointSizeF() * 1.4);
            font.setBold(true);
            box->setFont(font);
        }
        // Wide enough for a nine-digit negative amount with its decimals.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-888 888 888,88")) + 16);
        row->addWidget(labelFor(caption, box, Panel3));
        row->addWidget(box);
        return box;
    };
    szamlftBox = amount(QStringLiteral("SZAMLFT"), QStringLiteral("ÁFA alap"), false);
    afaBox = amount(QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA"), false);
    osszesenBox = amount(QStringLiteral("MINDOSSZESEN"), QStringLiteral("Összesen"), true);
    return Panel3;
}

void InvoiceEditor::addCommand(const QString &menuCaption, const QList<QKeySequence> &shortcuts,
                               const std::function<void()> &command)
{
    addMenuCommand(this, PopupMenu1, menuCaption, shortcuts, command);
}

void InvoiceEditor::addHeaderButton(QWidget *button, QWidget *note)
{
    // Each button takes the next column of the extra row, its note above it.
    const int column = m_extraHeader->columnCount();
    note->setParent(Panel4);
    button->setParent(Panel4);
    m_extraHeader->addWidget(note, 0, column);
    m_extraHeader->addWidget(button, 1, column);
}

void InvoiceEditor::addHeaderBox(const QString &label, QWidget *box)
{
    // An empty QGridLayout still reports one column, so an empty row is detected by its missing
    // top-left item and the first box goes to column 0 rather than 1.
    const int column = m_extraHeader->columnCount() == 1 && !m_extraHeader->itemAtPosition(0, 0)
                           ? 0
                           : m_extraHeader->columnCount();
    box->setParent(Panel4);
    m_extraHeader->addWidget(labelFor(label, box, Panel4), 0, column);
    m_extraHeader->addWidget(box, 1, column);
    // The box joins the Enter chain after the built-in boxes, in the order the boxes are added.
    m_headerChain.append(box);
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    box->installEventFilter(this);
}

// ------------------------------------------------------------------ header values

bool InvoiceEditor::run(const std::function<void()> &command)
{
    // Returns runCommand's result; the callers take false to mean the command failed and the user
    // was already told.
    return runCommand(m_context.dialogs, this, command);
}

void InvoiceEditor::setHeaderValue(const QString &field, const QVariant &value)
{
    invoiceeditor::setHeaderValue(m_session.header, field, value);
}

QString InvoiceEditor::headerText(const QString &field) const
{
    const Dataset &header = m_session.header;
    // A closed header or an unknown field gives an empty text instead of an error.
    if (!header.isOpen() || header.fieldIndex(field) < 0)
        return {};
    return header.value(field).toString();
}

QString InvoiceEditor::invoiceNumber() const
{
    return headerText(QStringLiteral("KOD"));
}

void InvoiceEditor::commitDate(DbDateEdit *box)
{
    run([box] { box->commit(); });
}

void InvoiceEditor::refreshTotals()
{
    // The header can change before the bottom panel is built, since followDataset is set up
    // earlier; the total box is created last of the three, so once it exists all three do.
    if (!osszesenBox)
        return; // still being built
    const Dataset &header = m_session.header;
    auto show = [&](QLineEdit *box, const char *field) {
        const QString name = QString::fromLatin1(field);
        // A null field shows an empty box rather than 0,00.
        const QVariant value = header.isOpen() && header.fieldIndex(name) >= 0 ? header.value(name) : QVariant();
        box->setText(value.isNull() ? QString() : formatNumber(value.toDouble(), kAmountFormat));
    };
    show(szamlftBox, "SZAMLFT");
    show(afaBox, "AFA_ERTEK");
    show(osszesenBox, "MINDOSSZESEN");
}

// ------------------------------------------------------------------ grid

int InvoiceEditor::selectedColumn() const
{
    return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : -1;
}

void InvoiceEditor::setSelectedColumn(int column)
{
    // A current row of -1 counts as the first row; with no rows nothing is selected.
    const int row = std::max(0, m_session.workList.currentRow());
    if (m_model->rowCount() == 0)
        return;
    DBGrid1->selectionModel()->setCurrentIndex(m_model->index(row, column),
                                               QItemSelectionModel::ClearAndSelect);
}

void InvoiceEditor::commitGridEdit()
{
    // The open cell editor's text must reach the row buffer before post, or the last typed value
    // would be lost from the save and the totals.
    m_delegate->commitOpenEditor();
    m_session.workList.post();
}

void InvoiceEditor::onGridColumnChanged(int previous, int current)
{
    // Leaving the price column brings the totals up to date.
    if (previous == ColPrice && current != ColPrice && !m_inTotals)
        computeTotals();
}

void InvoiceEditor::gridClicked(int column)
{
    if (column == ColItem)
        pickItem(true);
}

void InvoiceEditor::gridEnter()
{
    // Nothing to walk in an empty list.
    if (m_session.workList.isEmpty())
        return;
    run([this] {
        commitGridEdit();
        Dataset &work = m_session.workList;
        int column = selectedColumn();
        // Enter walks the line. Price goes to the next row (the last row stays) and on to the item
        // column; quantity goes to price; the zero mark selects the marker column and opens the
        // TEAOR list; the item column opens the item picker; ColSsz goes to the item column; other
        // columns before ColValue move one to the right.
        if (column == ColPrice) {
            if (work.currentRow() < work.rowCount() - 1)
                work.next();
            setSelectedColumn(ColSsz);
            // With a bar-code reader the focus goes back to the bar-code box for the next item.
            if (m_context.settings.barcodeReader)
                ed_vonalkod->setFocus();
            column = ColSsz;
        } else if (column == ColQuantity) {
            setSelectedColumn(ColPrice);
            return;
        } else if (column == ColZeroMark) {
            setSelectedColumn(ColMarker);
            pickTeaor();
            return;
        } else if (column == ColItem) {
            pickItem(false);
            return;
        } else if (column >= 0 && column != ColSsz && column < ColValue) {
            // Elsewhere Enter moves one cell to the right, as typing into a grid does.
            setSelectedColumn(column + 1);
            return;
        }
        if (column == ColSsz)
            setSelectedColumn(ColItem);
    });
}

// ------------------------------------------------------------------ lines

void InvoiceEditor::putItemIntoLine(const ItemRecord &item)
{
    Dataset &work = m_session.workList;
    // The price of the new line comes from itemPrice, which here gives the item's sale price. The
    // line's VAT case is proposed from the item, the buyer in the header and the seller's
    // exemption setting.
    const double price = itemPrice(item.eladar, work.number(QStringLiteral("EGYSEGAR")));
    fillLine(work, item, invoiceNumber(), price,
             proposedLineCase(item, m_session.header, m_context.settings.alanyiMentes));
}

double InvoiceEditor::itemPrice(double salePrice, double currentPrice) const
{
    Q_UNUSED(currentPrice);
    return salePrice;
}

void InvoiceEditor::pickItem(bool byClick)
{
    // Without the item list no line can be filled, so the user is told and nothing runs.
    ListPicker *items = m_context.fforaktar;
    if (!items) {
        m_context.dialogs.message(this, QStringLiteral("A cikkek listája nem érhető el."));
        return;
    }
    run([&] {
        commitGridEdit();
        setSelectedColumn(ColName);
        // However the picker ends, chosen, cancelled or failed, the selection lands on the
        // quantity column afterwards.
        const auto after = qScopeGuard([&] { setSelectedColumn(ColQuantity); });
        // The line's current item code opens the picker on that item.
        const QString code = m_session.workList.value(QStringLiteral("CIKKSZAM")).toString().trimmed();
        if (items->pick({code, itemPickerButtons(byClick)}))
            putItemIntoLine(itemFrom(items->rows()));
    });
}

void InvoiceEditor::pickTeaor()
{
    ListPicker *codes = m_context.itjsztj;
    if (!codes) {
        m_context.dialogs.message(this, QStringLiteral("A TEAOR számok listája nem érhető el."));
        return;
    }
    run([&] {
        Dataset &work = m_session.workList;
        // The row is put into edit state first so the chosen code can be written, and posted even
        // when the picker is cancelled.
        work.edit();
        if (codes->pick({work.value(QStringLiteral("ITJ")).toString().trimmed()}))
            work.setValue(QStringLiteral("ITJ"), codes->rows().value(QStringLiteral("KOD")));
        work.post();
    });
}

void InvoiceEditor::scanBarcode()
{
    // The box shows the normalised text, so a scan typed in another keyboard layout is visible as
    // searched.
    const QString text = barcodeText(ed_vonalkod->text());
    ed_vonalkod->setText(text);
    if (text.isEmpty())
        return; // Enter in an empty box looks for nothing
    run([&] {
        const std::optional<ItemRecord> item = findItemByBarcode(m_context.db, text);
        if (!item) {
            // An unknown code is reported and cleared so the next scan starts from an empty box.
            m_context.dialogs.message(this, QStringLiteral("Ismeretlen vonalkód."));
            ed_vonalkod->clear();
            return;
        }
        commitGridEdit();
        Dataset &work = m_session.workList;
        const int code = work.requireField(QStringLiteral("CIKKSZAM"));
        // The item goes into the first row with no item code; rows that already hold an item are
        // never overwritten.
        int freeRow = -1;
        for (int row = 0; row < work.rowCount() && freeRow < 0; ++row) {
            if (work.valueAt(row, code).toString().trimmed().isEmpty())
                freeRow = row;
        }
        if (freeRow < 0)
            return; // every row holds an item: the text stays in the box
        work.moveTo(freeRow);
        putItemIntoLine(*item);
        ed_vonalkod->clear();
        // After a scan the quantity cell is selected and the grid focused, ready for the quantity.
        setSelectedColumn(ColQuantity);
        DBGrid1->setFocus();
    });
}

void InvoiceEditor::pickDate(DbDateEdit *dateBox)
{
    run([&] {
        const QString field = dateBox->fieldName();
        // The picker opens on the field's current date. The header is written only for a
        // different, valid date, and the box is refreshed from the header, dropping any half-typed
        // text.
        const QDate current = m_session.header.date(field);
        const std::optional<QDate> picked = m_context.dialogs.pickDate(this, current);
        dateBox->setModified(false);
        if (picked && picked->isValid() && *picked != current)
            setHeaderValue(field, *picked);
        dateBox->refresh();
    });
    // Focus moves on along the dates whatever the picker returned: completion date to invoice
    // date, invoice date to due date, due date into the grid.
    if (dateBox == dbe_teljdat) {
        dbe_szamlakelte->setFocus();
    } else if (dateBox == dbe_szamlakelte) {
        dbe_fizhat->setFocus();
    } else {
        DBGrid1->setFocus();
    }
}

// ------------------------------------------------------------------ totals

bool InvoiceEditor::cashRounding() const
{
    // Cash rounding applies only when the setting is on and the payment method starts with "K",
    // e.g. "Készpénz" rounds while "Átutalás" and "Bankkártya" do not.
    return m_context.settings.cashRounding && headerText(QStringLiteral("FIZMOD")).startsWith(QLatin1Char('K'));
}

bool InvoiceEditor::computeTotals()
{
    // A pass already running counts as success, so a nested call neither repeats it nor fails its
    // caller.
    if (m_inTotals)
        return true;
    m_inTotals = true;
    const bool ok = run([this] {
        commitGridEdit();
        // Open edits are committed first, so the totals cover what the user last typed.
        const invoicerules::Totals totals = totalsPass(m_session.workList, invoiceNumber(), cashRounding());
        writeTotals(m_session.header, totals);
    });
    m_inTotals = false;
    return ok;
}

// ------------------------------------------------------------------ customer

void InvoiceEditor::checkAddress()
{
    // Checks the address of the customer list's current customer, so the list must already be
    // positioned on the right one.
    nav_cim_ell(m_context, this); // the customer list's current customer
}

void InvoiceEditor::chooseCustomer()
{
    ListPicker *customers = m_context.fugyfelek;
    if (!customers) {
        m_context.dialogs.message(this, QStringLiteral("A vevők listája nem érhető el."));
        return;
    }
    run([&] {
        // The search text prepared by activate is used for the first choice only; std::exchange
        // empties it, so later choices start without it.
        const bool chosen = customers->pick({std::exchange(m_customerSearch, {}), true});
        // Focus goes to the source-document box after the picker, whether or not a customer was
        // taken.
        const auto focus = qScopeGuard([this] { Dbe_rendmod->setFocus(); });
        Dataset &customer = customers->rows();
        // A cancelled picker or an empty customer list leaves the header as it was.
        if (!chosen || !customer.isOpen() || customer.isEmpty())
            return;
        checkAddress();
        // The invoice date is checked against today's date, so a new invoice gets today when its
        // date is empty or before 2000.
        takeCustomer(m_session.header, customer, QDate::currentDate());
    });
}

bool InvoiceEditor::positionCustomerOnCode(const QString &code)
{
    ListPicker *customers = m_context.fugyfelek;
    // No list, a blank code or a closed list means no position; the code is trimmed because header
    // codes may carry padding.
    if (!customers || code.trimmed().isEmpty() || !customers->rows().isOpen())
        return false;
    return customers->rows().locate(QStringLiteral("KOD"), code.trimmed(), true, false);
}

// ------------------------------------------------------------------ done, cancel, close

void InvoiceEditor::finishEditing()
{
    // Blocks a second finish while accept() is running, e.g. from the shortcut.
    if (m_finishing)
        return;
    bool ok = run([this] {
        // The dates and the grid are committed first, so the checks and the totals see what is on
        // the screen.
        commitDate(dbe_teljdat);
        commitDate(dbe_szamlakelte);
        commitDate(dbe_fizhat);
        commitGridEdit();
    });
    // Order matters: the checks, then fresh totals, then the customer address; a failure at any
    // step keeps the window open.
    if (!ok || !checkBeforeDone() || !computeTotals())
        return; // the error was shown; the invoice is not handed back with stale totals
    ok = run([this] {
        // Only the invoice's own customer (the code in AVKOD) is looked at: the list's
        // current row may be any customer when none was chosen in this window.
        if (positionCustomerOnCode(headerText(QStringLiteral("AVKOD")))) {
            checkAddress();
            copyCustomerAddress(m_session.header, m_context.fugyfelek->rows());
        }
    });
    if (!ok)
        return;
    m_finishing = true;
    // accept() goes through done(), which drops the lines without a quantity before the register
    // sees them.
    accept(); // the mode stays as it was: the register saves
    m_finishing = false;
}

namespace {

// Everything the editor may change: the header's edit buffer and every line's values.
QVector<QVariant> editedContent(const Dataset &header, const Dataset &workList)
{
    // Header fields come first, then each row field by field; the row in edit state contributes
    // its buffer, so unsaved typing counts as a change.
    QVector<QVariant> content;
    for (int field = 0; field < header.fieldCount(); ++field)
        content << header.value(field);
    if (!workList.isOpen())
        return content;
    for (int row = 0; row < workList.rowCount(); ++row) {
        const bool buffered = row == workList.currentRow() && workList.isEditing();
        for (int field = 0; field < workList.fieldCount(); ++field)
            content << (buffered ? workList.value(field) : workList.valueAt(row, field));
    }
    return content;
}

} // namespace

bool InvoiceEditor::hasChanges() const
{
    // Before activate takes its snapshot there is nothing to compare, so nothing counts as
    // changed.
    return m_openedContent && *m_openedContent != editedContent(m_session.header, m_session.workList);
}

void InvoiceEditor::cancelEditing()
{
    m_delegate->commitOpenEditor();
    // The question is asked only when something differs from the snapshot; a no keeps the window
    // open.
    if (hasChanges() && !m_context.dialogs.confirm(this, QStringLiteral("Elveti a számla módosításait?")))
        return;
    // The cancelled mode tells the register not to save, and tells closeEvent to skip its checks.
    m_session.uzemmod = editmode::kCancelled;
    done(QDialog::Rejected);
}

void InvoiceEditor::reject()
{
    // Esc reaches here only when no shortcut took it; the close box comes through
    // closeEvent. Esc cancels, the close box keeps the mode.
    if (m_closeBox) {
        QDialog::reject();
        return;
    }
    cancelEditing();
}

void InvoiceEditor::closeEvent(QCloseEvent *event)
{
    m_closeBox = true;
    // Unless the invoice was cancelled, the close box runs the same checks and totals as "Kész";
    // if either fails the close is refused.
    if (m_session.uzemmod != editmode::kCancelled) {
        // The register saves the invoice after the close box as after "Kész": its totals
        // must belong to the lines it stores, and the checks of "Kész" hold for it too.
        m_delegate->commitOpenEditor();
        if (!checkBeforeDone() || !computeTotals()) {
            event->ignore(); // the error was shown; the window stays open
            m_closeBox = false;
            return;
        }
    }
    // m_closeBox must still be true here, as the base class's close handling comes back through
    // reject().
    QDialog::closeEvent(event);
    m_closeBox = false;
}

void InvoiceEditor::done(int result)
{
    // However the window closes, rows without a quantity never reach the register.
    run([this] {
        m_delegate->commitOpenEditor();
        Dataset &work = m_session.workList;
        if (work.isOpen()) {
            work.post();
            removeZeroQuantityRows(work);
        }
    });
    QDialog::done(result);
}

// ------------------------------------------------------------------ events

void InvoiceEditor::activate()
{
    // Except for a new invoice, the customer list is positioned on the invoice's customer code so
    // its address can be checked later.
    run([this] {
        ListPicker *customers = m_context.fugyfelek;
        const QString avkod = headerText(QStringLiteral("AVKOD"));
        if (customers) {
            if (m_session.uzemmod != editmode::kInsert && customers->rows().isOpen())
                customers->rows().locate(QStringLiteral("KOD"), avkod.trimmed(), true, true);
            // The picker's search is preset with AVKOD when modifying, or when SZAMLFT is
            // negative; e.g. an insert with SZAMLFT 0 starts with an empty search.
            const bool preset = m_session.uzemmod == editmode::kModify
                                || m_session.header.number(QStringLiteral("SZAMLFT")) < 0;
            m_customerSearch = preset ? avkod : QString();
        }
        if (m_session.workList.isOpen() && !m_session.workList.isEmpty())
            m_session.workList.first();
        if (m_context.settings.barcodeReader) {
            ed_vonalkod->setFocus();
        } else {
            setSelectedColumn(ColItem);
            DBGrid1->setFocus();
        }
    });
    // Totals are computed before the snapshot, so recomputing them on opening does not count as a
    // change the user must confirm to drop.
    computeTotals();
    m_openedContent = editedContent(m_session.header, m_session.workList);
}

void InvoiceEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs only at the first show, as showEvent fires again when a hidden window is shown.
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

void InvoiceEditor::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Esc cancels; Esc with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelEditing();
        return;
    }
    // Enter never presses a button of this window by itself.
    if (isEnterKey(event))
        return;
    QDialog::keyPressEvent(event);
}

void InvoiceEditor::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->exec(event->globalPos());
}

void InvoiceEditor::headerEnter(QWidget *from)
{
    // A date box is committed before focus leaves it, so a typed date is never skipped by Enter.
    if (auto *box = qobject_cast<DbDateEdit *>(from))
        commitDate(box);
    const qsizetype at = m_headerChain.indexOf(from);
    // The next box in the chain gets focus; from the last one, or from a box not in the chain,
    // focus goes to the grid's item column.
    if (at >= 0 && at + 1 < m_headerChain.size()) {
        m_headerChain.at(at + 1)->setFocus();
        return;
    }
    setSelectedColumn(ColItem);
    DBGrid1->setFocus();
}

bool InvoiceEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // In the grid, the keys isWalkKey accepts run gridEnter and go no further; other keys keep
        // their usual behaviour.
        if (watched == DBGrid1) {
            if (isWalkKey(key)) {
                gridEnter();
                return true;
            }
            return QDialog::eventFilter(watched, event);
        }
        if (watched == ed_vonalkod) {
            if (isEnterKey(key)) {
                scanBarcode();
                return true;
            }
            return QDialog::eventFilter(watched, event);
        }
        if (isEnterKey(key)) {
            QWidget *from = qobject_cast<QWidget *>(watched);
            // A drop-down's inner line edit is replaced by the drop-down itself, which is the
            // widget held in the chain.
            if (from && !m_headerChain.contains(from) && from->parentWidget()
                && m_headerChain.contains(from->parentWidget()))
                from = from->parentWidget(); // the text part of a drop-down
            if (from && m_headerChain.contains(from)) {
                headerEnter(from);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
