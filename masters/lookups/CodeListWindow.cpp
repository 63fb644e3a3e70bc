/*
 * A code-and-name register window built from a CodeListLayout. The constructor opens Table1 and
 * builds the grid, the search box, the order buttons, the command buttons, the edit panel and the
 * memo. It then keeps the post/cancel navigator in step with the table's editing state. Typing in
 * `betuk` runs typeAhead, which looks up by code and then by name and afterwards restores the
 * order chosen with the radio buttons. Listing binds Table1 and a lazily opened "system" table to
 * a report template. Return in the code box is intercepted by the event filter.
 */
#include "masters/lookups/CodeListWindow.h"
#include "platform/ComponentName.h"
#include "data/ControlsOff.h"

#include "platform/AppContext.h"
#include "masters/TypeAhead.h"
#include "platform/DbControls.h"
#include "platform/report/Report.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCode = QStringLiteral("KOD");
const QString kName = QStringLiteral("NEV");

// An edit box wide enough for `characters` characters of the field.
void fitWidth(QLineEdit *edit, int characters)
{
    // The width of a '0' stands for one character. The text part is capped at 110 pixels, and 14
    // is added for the frame. At 8 pixels per character, 5 characters give 40+14=54; 20 characters
    // give 160, capped to 110, +14=124.
    const int perCharacter = edit->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    edit->setFixedWidth(std::min(perCharacter * characters, 110) + 14);
}

} // namespace

CodeListWindow::CodeListWindow(AppContext &context, const CodeListLayout &layout, QWidget *parent)
    : ListWindow(context, layout.table, parent), m_layout(layout)
{
    setWindowTitle(layout.caption);
    // The question is kept in the member as well as returned by the static method.
    m_deleteQuestion = deleteQuestion();

    // The table is opened in its stored order; the first order button click or search
    // orders it. The search box starts empty.
    run([this] { Table1.open(); });
    // The search box starts empty, whatever it held.
    betuk->clear();

    buildLayout(layout);
    // The navigator buttons follow every state change of the table. The direct call below sets
    // them once for the freshly opened table, whose state has not changed yet.
    connect(&Table1, &Dataset::stateChanged, this, &CodeListWindow::updateNavigator);
    updateNavigator();

    resize(layout.size);
    // Only a centred layout is moved. Otherwise the window keeps the position the system gives it.
    if (layout.centred) {
        if (QScreen *desktop = screen())
            move(desktop->availableGeometry().center() - rect().center());
    }
    nameWindow(this, layout.objectName);
}

CodeListWindow::~CodeListWindow()
{
    // Nothing is stored unless a row is being added or changed.
    if (!Table1.isEditing())
        return;
    // Destructors are noexcept by default, so an exception escaping from post would end the
    // program. Any failure is swallowed instead.
    try {
        Table1.post();
    } catch (...) {
        // The window goes at the end of the run: nothing is left to tell.
    }
}

QString CodeListWindow::deleteQuestion()
{
    return QStringLiteral(" Valóban akarja törölni az adatsort ?");
}

void CodeListWindow::buildLayout(const CodeListLayout &layout)
{
    setColumns({{kCode, layout.codeTitle, {}, layout.codeColumnWidth},
                {kName, layout.nameTitle, {}, layout.nameColumnWidth}});
    // The name column takes up the width left over after the code column.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAccessibleName(layout.caption);

    // Search box and order buttons.
    auto *searchLabel = named(new QLabel(QStringLiteral("Keresés "), this), QStringLiteral("Label1"));
    searchLabel->setBuddy(betuk);
    betuk->setAccessibleName(QStringLiteral("Keresés"));
    betuk->setMaximumWidth(150);
    auto *orderLabel = named(new QLabel(QStringLiteral("Rendezettség"), this), QStringLiteral("Label2"));
    RadioButton1 = named(new QRadioButton(QStringLiteral("Sorszám"), this), QStringLiteral("RadioButton1"));
    RadioButton2 = named(new QRadioButton(QStringLiteral("Név"), this), QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    RadioButton1->setFocusPolicy(Qt::TabFocus);
    RadioButton2->setFocusPolicy(Qt::TabFocus);
    // Each radio click reorders the table through orderBy, inside run.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { run([this] { orderBy(ByCode); }); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { run([this] { orderBy(ByName); }); });

    auto *top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(betuk, 1);
    top->addSpacing(16);
    top->addWidget(orderLabel);
    top->addWidget(RadioButton1);
    top->addWidget(RadioButton2);
    top->addStretch();

    // Commands.
    BitBtn1 = addCommand(QStringLiteral("BitBtn1"), QStringLiteral("Új"), QStringLiteral("Új"), {},
                         [this] { newRecord(); });
    BitBtn3 = addCommand(QStringLiteral("BitBtn3"), layout.changeCaption, layout.changeCaption, {},
                         [this] { changeRecord(); });
    BitBtn4 = addCommand(QStringLiteral("BitBtn4"), QStringLiteral("Töröl"), QStringLiteral("Töröl"),
                         QKeySequence(Qt::Key_Delete), [this] { deleteRecord(); });
    // The "Listáz" button exists only when the layout asks for the list report. Otherwise button22
    // stays null, and the loop below skips it, so no gap is left.
    if (layout.listReport) {
        button22 = addCommand(QStringLiteral("button22"), QStringLiteral("Listáz"), QStringLiteral("Listáz"), {},
                              [this] { listRecords(); });
    }
    // Return is bound to button1, which runs choose().
    button1 = addCommand(QStringLiteral("button1"), QStringLiteral("Kilépés"), QStringLiteral("Kilépés"),
                         QKeySequence(Qt::Key_Return), [this] { choose(); });
    // The cancel button starts hidden.
    button2 = addCommand(QStringLiteral("button2"), QStringLiteral("Mégse"), QString(), {}, [this] { cancelPick(); });
    button2->hide();

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {BitBtn1, BitBtn3, BitBtn4, button22}) {
        if (button) {
            button->setMinimumWidth(96);
            buttons->addWidget(button);
        }
    }
    buttons->addStretch();
    button1->setMinimumWidth(96);
    buttons->addWidget(button1);
    buttons->addWidget(button2);

    auto *middle = new QHBoxLayout;
    middle->addWidget(DBGrid1, 1);
    middle->addLayout(buttons);

    // Edit panel of the current row with its navigator.
    DBE_kod = named(new DbEdit(&Table1, kCode, this), QStringLiteral("DBE_kod"));
    DBE_nev = named(new DbEdit(&Table1, kName, this), QStringLiteral("DBE_nev"));
    // The code box is sized from the KOD field's declared size. If the table did not open, or the
    // size is not positive, 8 characters are used.
    const int codeSize = Table1.isOpen() ? Table1.field(Table1.requireField(kCode)).size : 0;
    fitWidth(DBE_kod, codeSize > 0 ? codeSize : 8);
    // The filter on the code box handles Return; see eventFilter.
    DBE_kod->installEventFilter(this);
    auto *codeLabel = named(new QLabel(layout.codeTitle, this), QStringLiteral("Label3"));
    codeLabel->setBuddy(DBE_kod);
    auto *nameLabel = named(new QLabel(layout.nameTitle, this), QStringLiteral("Label4"));
    nameLabel->setBuddy(DBE_nev);

    DBNavigator1 = named(new QWidget(this), QStringLiteral("DBNavigator1"));
    DBNavigator1->setAccessibleName(QStringLiteral("Rögzítés vagy elvetés"));
    auto *navigator = new QHBoxLayout(DBNavigator1);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(2);
    nbPost = named(new QToolButton(DBNavigator1), QStringLiteral("nbPost"));
    nbPost->setText(QStringLiteral("✔"));
    nbPost->setToolTip(QStringLiteral("Rögzítés"));
    nbPost->setAccessibleName(QStringLiteral("Rögzítés"));
    nbCancel = named(new QToolButton(DBNavigator1), QStringLiteral("nbCancel"));
    nbCancel->setText(QStringLiteral("✖"));
    nbCancel->setToolTip(QStringLiteral("Elvetés"));
    nbCancel->setAccessibleName(QStringLiteral("Elvetés"));
    for (QToolButton *button : {nbPost, nbCancel}) {
        button->setMinimumSize(30, 26);
        navigator->addWidget(button);
    }
    // Posting runs inside run, and focus goes back to the grid whether the post succeeded or not.
    // The cancel button below works the same way.
    connect(nbPost, &QToolButton::clicked, this, [this] {
        run([this] { Table1.post(); });
        DBGrid1->setFocus();
    });
    connect(nbCancel, &QToolButton::clicked, this, [this] {
        run([this] { Table1.cancel(); });
        DBGrid1->setFocus();
    });

    auto *panel = new QHBoxLayout;
    panel->addWidget(codeLabel);
    panel->addWidget(DBE_kod);
    panel->addSpacing(8);
    panel->addWidget(nameLabel);
    panel->addWidget(DBE_nev, 1);
    panel->addSpacing(8);
    panel->addWidget(DBNavigator1);

    // The memo edits the INFORMACIO field of the current row. Tab leaves the memo instead of
    // inserting a tab character.
    DBMemo1 = named(new DbMemo(&Table1, QStringLiteral("INFORMACIO"), this), QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("Információ"));
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setFixedHeight(64);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(6);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(panel);
    main->addWidget(DBMemo1);

    // The tab order runs search, grid, code, name, memo.
    setTabOrder(betuk, DBGrid1);
    setTabOrder(DBGrid1, DBE_kod);
    setTabOrder(DBE_kod, DBE_nev);
    setTabOrder(DBE_nev, DBMemo1);
}

void CodeListWindow::updateNavigator()
{
    const bool editing = Table1.isEditing();
    // Both navigator buttons are usable only while a row is being added or changed.
    nbPost->setEnabled(editing);
    nbCancel->setEnabled(editing);
}

void CodeListWindow::newRecord()
{
    Table1.append();
    // A new row is appended, and the cursor starts in its code box. changeRecord below does the
    // same for the current row.
    DBE_kod->setFocus();
}

void CodeListWindow::changeRecord()
{
    Table1.edit();
    DBE_kod->setFocus();
}

void CodeListWindow::deleteRecord()
{
    deleteCurrent(deleteQuestion());
}

void CodeListWindow::orderBy(Order order)
{
    // The radio button is set here too, so a call from code leaves the buttons showing the actual
    // order.
    m_order = order;
    (order == ByName ? RadioButton2 : RadioButton1)->setChecked(true);
    Table1.setOrder({order == ByName ? kName : kCode});
}

bool CodeListWindow::prepareList(Report &report)
{
    // Any row still being typed is posted first. If the post throws, the exception leaves this
    // method and no report is loaded.
    Table1.post(); // a row still being typed is listed as stored
    // A template that does not load gives false, and listRecords then shows no preview.
    if (!report.loadFromFile(QStringLiteral("vtszlista.lrf")))
        return false;
    // Within the template, the window's list is "frDBDataSet1". The name "Table1" is given to the
    // owner table below, not to this window's Table1.
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &Table1);
    // The "system" table is opened on the first listing and kept for the window's lifetime. Later
    // listings refresh it, so changes made in between reach the report.
    if (!m_owner) {
        m_owner = std::make_unique<SqlTable>(m_context.db, QStringLiteral("system"));
        m_owner->open();
    } else {
        m_owner->refresh();
    }
    report.addDataset(QStringLiteral("Table1"), m_owner.get());
    return true;
}

void CodeListWindow::listRecords()
{
    Report report(m_context.dialogs, m_context.printer, m_context.workDir);
    report.setParentWidget(this);
    if (prepareList(report))
        report.showPreview(Report::FullPreviewButtons, Report::Modality::Modal, this);
    // Focus returns to the grid whether or not a preview was shown.
    DBGrid1->setFocus();
}

void CodeListWindow::typeAhead()
{
    // ControlsOff is held for the whole search and restored when this scope ends.
    const ControlsOff controlsOff(Table1);
    const auto match = typeahead::search(Table1, betuk->text(), kCode, kName, 5, 10);
    // With no match, the box is cleared and the "nincs" sound plays, so the next keystroke starts
    // a new search.
    if (match == typeahead::Match::None) {
        betuk->clear();
        m_context.playSound(QStringLiteral("nincs"));
    }
    // The chosen order comes back; the found row stays the current one.
    Table1.setOrder({m_order == ByName ? kName : kCode});
}

bool CodeListWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the code box are intercepted. Every other event goes to ListWindow.
    if (watched == DBE_kod && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are consumed here and go no further. With enterInCodeMovesToName they
        // move focus to the name box; without it they do nothing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_layout.enterInCodeMovesToName)
                DBE_nev->setFocus();
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}
