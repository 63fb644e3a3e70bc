/*
 * Builds the item list "Cikktörzs" over cikktorzs, with a computed gross-price column, and runs
 * its commands. The code box above the grid searches by type-ahead, and Enter in it moves to the
 * grid. The word box narrows the rows by the field chosen beside it. New and change put Table1
 * into insert or edit state, set uzemmod and open Tfcikkimp on it; a new code comes from
 * itemcodes::allocate over every stored code. In selection mode the exit button reads
 * "Kiválasztás" and the cancel button is shown.
 */
#include "masters/items/Tfforaktar.h"
#include "data/ControlsOff.h"
#include "masters/EditingMode.h"
#include "platform/ComponentName.h"

#include "platform/AppContext.h"
#include "data/UserError.h"
#include "masters/TypeAhead.h"
#include "masters/items/ItemCodes.h"
#include "masters/items/Tfcikkimp.h"
#include "platform/DbControls.h"
#include "platform/report/Report.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kCode = QStringLiteral("KOD");
const QString kName = QStringLiteral("NEV");
const QString kVat = QStringLiteral("AFA");
const QString kPrice = QStringLiteral("ELADAR");
const QString kGross = QStringLiteral("brutto_egysegar1");
// "### ### ##0.00": groups of three with the locale's group separator, two decimals.
const QString kPriceFormat = QStringLiteral("#,##0.00");

// Gross unit price: (VAT rate + 100) × (net price / 100); 0 for a VAT rate that is not a
// whole number; empty while the VAT rate or the net price is empty.
QVariant grossPrice(const Dataset &row)
{
    const QString vat = row.value(kVat).toString().trimmed();
    if (vat.isEmpty() || row.isNull(kPrice))
        return {};
    bool ok = false;
    const int rate = vat.toInt(&ok);
    if (!ok)
        return 0.0;
    // Example: rate "27" and a net price of 1000 give 127 × 10 = 1270.
    return (rate + 100) * (row.number(kPrice) / 100.0);
}

// Gives a control the focus when the command ends, also when it fails.
class FocusOnReturn {
public:
    explicit FocusOnReturn(QWidget *control) : m_control(control) {}
    ~FocusOnReturn() { m_control->setFocus(); }

private:
    QWidget *m_control;
};

} // namespace

Tfforaktar::Tfforaktar(AppContext &context, QWidget *parent) : ListWindow(context, QStringLiteral("cikktorzs"), parent)
{
    setWindowTitle(QStringLiteral("Cikktörzs"));
    resize(1000, 550);

    // The gross price is computed for each row by grossPrice, not read from the table.
    Table1.addCalculatedField(FieldDef{kGross, FieldKind::Float, 0, 2, true, kPriceFormat}, grossPrice);
    Table1.open();
    Table1.prepareOrder({kCode}); // the list takes code order at its first key

    // Each column is given as field, heading, display format and width; both price columns use the
    // grouped two-decimal format.
    setColumns({{kCode, QStringLiteral("Sorsz."), {}, 70},
                {kName, QStringLiteral("Megnevezés"), {}, 390},
                {QStringLiteral("MEGYSEG"), QStringLiteral("M.e."), {}, 60},
                {kVat, QStringLiteral("AFA"), {}, 50},
                {kPrice, QStringLiteral("Nettó eladási ár ( Ft)"), kPriceFormat, 170},
                {kGross, QStringLiteral("Bruttó eladási ár (Ft)"), kPriceFormat, 170}});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAccessibleName(QStringLiteral("Cikkek"));

    // Search and narrowing above the grid.
    lbetuk = new QLabel(QStringLiteral("Keresés "), this);
    lbetuk->setBuddy(betuk);
    betuk->setMaximumWidth(160);
    // The search box starts empty, so activated locates nothing until a caller presets it.
    betuk->clear();
    mszuro = new QLineEdit(this);
    mszuro->setObjectName(QStringLiteral("mszuro"));
    mszuro->setAccessibleName(QStringLiteral("Szűkítés szótöredékre"));
    msturomezonev = new QComboBox(this);
    msturomezonev->setObjectName(QStringLiteral("msturomezonev"));
    msturomezonev->setAccessibleName(QStringLiteral("Szűkítés mezője"));
    // The box is editable but inserts nothing: a typed field name stays out of the list and is
    // passed to narrowing::fieldFor as typed.
    msturomezonev->setEditable(true);
    msturomezonev->setInsertPolicy(QComboBox::NoInsert);
    msturomezonev->addItems({QStringLiteral("Megnevezés"), QStringLiteral("Sorszám"), QStringLiteral("Információ")});
    msturomezonev->setCurrentIndex(0);
    msturomezonev->setMinimumContentsLength(12);
    auto *lszuro = new QLabel(QStringLiteral("Szűkítés szótöredékre ( mit,miben )"), this);
    lszuro->setBuddy(mszuro);

    auto *top = new QHBoxLayout;
    top->addWidget(lbetuk);
    top->addWidget(betuk);
    top->addSpacing(24);
    top->addWidget(lszuro);
    top->addWidget(mszuro, 1);
    top->addWidget(msturomezonev);

    // The item's free text under the grid; a change is stored when the list moves on.
    DBMemo1 = new DbMemo(&Table1, QStringLiteral("INFORMACIO"), this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("A tételhez rendelt információ"));
    DBMemo1->setMaximumHeight(78);
    DBMemo1->setTabChangesFocus(true);

    BitBtn1 = addCommand(QStringLiteral("BitBtn1"), QStringLiteral("Új"), QStringLiteral("Új tétel "),
                         QKeySequence(Qt::Key_Insert), [this] { newItem(); });
    button2 = addCommand(QStringLiteral("button2"), QStringLiteral("Javít"), QStringLiteral("Javítás"),
                         QKeySequence(Qt::ALT | Qt::Key_M), [this] { changeItem(); });
    BitBtn4 = addCommand(QStringLiteral("BitBtn4"), QStringLiteral("Töröl"), QStringLiteral("Törlés"),
                         QKeySequence(Qt::Key_Delete), [this] { deleteItem(); });
    BitBtn3 = addCommand(QStringLiteral("BitBtn3"), QStringLiteral("Nyomtatás"), QStringLiteral("Listázás nyomtatóra"),
                         QKeySequence(Qt::ALT | Qt::Key_P), [this] { printList(); });
    // Enter as a shortcut chooses the current row, and Esc cancels a pick.
    button1 = addCommand(QStringLiteral("button1"), QStringLiteral("Kilépés"), QStringLiteral("Kilépés érvényes adattal"),
                         QKeySequence(Qt::Key_Return), [this] { choose(); });
    button3 = addCommand(QStringLiteral("button3"), QStringLiteral("Mégse"),
                         QStringLiteral("Kilépés érvénytelen adattal"), QKeySequence(Qt::Key_Escape),
                         [this] { cancelPick(); });
    for (QPushButton *button : {BitBtn1, button2, BitBtn4, BitBtn3, button1, button3})
        button->setMinimumWidth(96);
    BitBtn1->setToolTip(QStringLiteral("Insert"));
    button2->setToolTip(QStringLiteral("Alt+M"));
    BitBtn4->setToolTip(QStringLiteral("Delete"));
    BitBtn3->setToolTip(QStringLiteral("Alt+P"));
    button1->setToolTip(QStringLiteral("Enter"));
    button3->setToolTip(QStringLiteral("Esc"));
    // Hidden outside selection mode; setSelectionMode shows it.
    button3->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(button2);
    buttons->addWidget(BitBtn4);
    buttons->addSpacing(16);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(button1);
    buttons->addWidget(button3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(DBMemo1);
    layout->addLayout(buttons);

    m_deleteQuestion = deleteQuestion();
    // Enter in these two boxes is handled by eventFilter.
    betuk->installEventFilter(this);
    mszuro->installEventFilter(this);
    setTabOrder(DBGrid1, DBMemo1);
    nameWindow(this, QStringLiteral("fforaktar"));
}

Tfforaktar::~Tfforaktar() = default;

QString Tfforaktar::deleteQuestion()
{
    return QStringLiteral(" Valoban akarja törölni az adatsort ?");
}

void Tfforaktar::setSelectionMode(bool on)
{
    m_selectionMode = on;
    button1->setText(on ? QStringLiteral("Kiválasztás") : QStringLiteral("Kilépés"));
    button3->setVisible(on);
}

// ------------------------------------------------------------------ search and narrowing

void Tfforaktar::typeAhead()
{
    // The grid is told once, at the end, not at every change of order on the way.
    const ControlsOff quiet(Table1);
    // Remembered so that a search that finds nothing leaves the list where it was.
    const Dataset::Bookmark before = Table1.bookmark();
    const auto match = typeahead::search(Table1, betuk->text(), kCode, kName, 5, 10);
    // Code order is restored whatever the search found.
    Table1.setOrder({kCode});
    if (match == typeahead::Match::None) {
        // The next key starts a new search; a row located in another letter case is not kept.
        betuk->clear();
        Table1.gotoBookmark(before);
    }
}

void Tfforaktar::searchFromBox()
{
    // The grid takes the focus even when the box is empty.
    DBGrid1->setFocus();
    if (!betuk->text().isEmpty())
        typeAhead();
}

void Tfforaktar::activated()
{
    // A code preset in betuk by a caller is located in the list; after a cancelled pick nothing is
    // located.
    if (!betuk->text().isEmpty() && !cancelled())
        Table1.locate(kCode, betuk->text());
}

void Tfforaktar::applyNarrowing()
{
    const QString word = mszuro->text();
    // An empty word lifts the narrowing; the chosen field is left as it is.
    if (word.isEmpty()) {
        Table1.setFiltered(false);
        return;
    }
    try {
        // Selected by the storage: only the rows the grid shows are read.
        Table1.setNarrowing(narrowing::fieldFor(msturomezonev->currentText(), kName), word);
        Table1.setFiltered(true);
    } catch (const UserError &error) {
        // A list that could not be narrowed must not pass for a narrowed one (a printed
        // list would claim it): the narrowing is dropped and the user is told.
        try {
            Table1.setFiltered(false);
        } catch (const UserError &) {
            // Off all the same; the rows are read whole at the next re-read.
        }
        // The narrowing is cleared as well as switched off.
        Table1.setNarrowing(QString(), QString());
        throw UserError(QStringLiteral("A lista nem szűkíthető (%1). A lista szűkítés nélkül látszik.")
                          .arg(error.message()));
    }
    // The list starts at its first row, but only after a successful narrowing.
    Table1.first();
}

// ------------------------------------------------------------------ commands

void Tfforaktar::runItemEditor()
{
    // The editor is bound to Table1 through this list and edits the row as it stands.
    Tfcikkimp editor(m_context, *this, this);
    runEditor(editor);
}

void Tfforaktar::newItem()
{
    // Set first, because the editor's "Mégsem" overwrites it with the cancelled mark.
    uzemmod = editmode::kInsert;
    // Keeps the grid quiet while the greatest code is sought. On the early returns below, the grid
    // is switched back on when this goes out of scope.
    ControlsOff suspended(Table1);
    const FocusOnReturn focusGrid(DBGrid1);

    // Narrowing is lifted so that last() in code order reaches the greatest code of the whole
    // table.
    Table1.setFiltered(false);
    Table1.setOrder({kCode});
    Table1.last();
    std::optional<QString> lastCode;
    // With an empty table no last code is passed, and allocate starts at series "0".
    if (!Table1.isEmpty())
        lastCode = Table1.value(kCode).toString();
    // Codes are read from the database, so stored codes outside the list's rows also count as
    // taken.
    const itemcodes::CodeIndex codes(itemcodes::storedCodes(m_context.db));
    const auto allocation =
        itemcodes::allocate(lastCode, [&codes](const QString &candidate) { return codes.taken(candidate); });
    // Each message is shown before the outcome is acted on, for example the upper-limit notice
    // followed by the no-free-code message.
    for (const QString &message : allocation.messages)
        m_context.dialogs.message(this, message);
    // When no code is free, the pick is cancelled as well as the insert.
    if (allocation.outcome == itemcodes::Allocation::Outcome::Exhausted) {
        suspended.release();
        cancelPick();
        return;
    }
    // NotANumber returns with nothing appended; its message was shown above.
    if (!allocation.ok())
        return;

    // The grid is told again before the new row is appended and edited.
    suspended.release();
    Table1.last();
    Table1.append();
    Table1.setValue(kCode, allocation.code);
    Table1.setValue(kVat, QStringLiteral("27"));
    // The placeholder name is not blank, so the editor's name check passes unless the user clears
    // the name.
    Table1.setValue(kName, QStringLiteral("ures"));
    runItemEditor();
}

void Tfforaktar::changeItem()
{
    uzemmod = editmode::kModify;
    const FocusOnReturn focusGrid(DBGrid1);
    // Table1 enters edit state before the editor opens on the current record.
    Table1.edit();
    runItemEditor();
}

void Tfforaktar::deleteItem()
{
    deleteCurrent(m_deleteQuestion);
}

bool Tfforaktar::setUpReport(Report &report)
{
    report.setParentWidget(this);
    report.addVariable(QStringLiteral("soka"));
    // Without the report file there is nothing to print, and printList returns without a message.
    if (!report.loadFromFile(QStringLiteral("raklistakod.lrf")))
        return false;
    // The item list as Table1 stands supplies the report's rows.
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &Table1);
    return true;
}

void Tfforaktar::printList()
{
    // A pending edit, such as a memo change, is stored first so the report reads it.
    if (Table1.isEditing())
        Table1.post();
    // The owner's data for the list's heading.
    SqlTable owner(m_context.db, QStringLiteral("system"));
    owner.open();
    Report report(m_context.dialogs, m_context.printer, m_context.workDir);
    if (!setUpReport(report))
        return;
    // The owner's data is named "Table1" inside the report, while the item list is "frDBDataSet1".
    report.addDataset(QStringLiteral("Table1"), &owner);
    report.showPreview(Report::FullPreviewButtons, Report::Modality::Modal, this);
}

// ------------------------------------------------------------------ keys and lifetime

bool Tfforaktar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == betuk || watched == mszuro) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Return and Enter are taken, each run as a command; other keys go on to ListWindow.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == betuk)
                run([this] { searchFromBox(); });
            else
                run([this] { applyNarrowing(); });
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

void Tfforaktar::hideEvent(QHideEvent *event)
{
    // A note typed into the memo is stored when the window closes, not only on moving.
    if (Table1.isEditing())
        run([this] { Table1.post(); });
    ListWindow::hideEvent(event);
}
