/*
 * Shows the customer table in a grid with the current customer's note below, and drives its
 * editing. The search box feeds type-ahead, the narrowing box and its field combo filter the rows
 * on Enter, and the radio buttons pick code or name order, which restoreOrder applies again after
 * anything that changes it. Új and Javítja put Table1's current record into insert or edit state,
 * set uzemmod and run Tbevelaimp modally over it; closing the window posts an unfinished note
 * edit.
 */
#include "masters/customers/Tfugyfelek.h"
#include "platform/ComponentName.h"
#include "masters/EditingMode.h"

#include "platform/AppContext.h"
#include "masters/TypeAhead.h"
#include "masters/customers/CustomerRules.h"
#include "masters/customers/Tbevelaimp.h"
#include "platform/DbControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kCode = QStringLiteral("KOD");
const QString kName = QStringLiteral("NEV1");

} // namespace

Tfugyfelek::Tfugyfelek(AppContext &context, QWidget *parent) : ListWindow(context, QStringLiteral("ugyfelek"), parent)
{
    setWindowTitle(QStringLiteral("Ügyfelek táblázata"));

    // The order is set before open, so the rows load in code order.
    Table1.setOrder({kCode});
    Table1.open();
    setColumns({{kCode, QStringLiteral("Sorszáma"), {}, 70},
                {kName, QStringLiteral("Megnevezése"), {}, 280},
                {QStringLiteral("IRSZAM"), QStringLiteral("Irsz."), {}, 50},
                {QStringLiteral("VAROS"), QStringLiteral("Település"), {}, 140},
                {QStringLiteral("CIM"), QStringLiteral("Cím"), {}, 0}});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAccessibleName(QStringLiteral("Ügyfelek"));

    // The memo is bound to the same table, so it shows and edits the note of the current row.
    DBMemo1 = named(new DbMemo(&Table1, QStringLiteral("INFORMACIO"), this), QStringLiteral("DBMemo1"));

    Label1 = named(new QLabel(QStringLiteral("Keresés "), this), QStringLiteral("Label1"));
    Label1->setBuddy(betuk);
    Label2 = named(new QLabel(QStringLiteral("Szűkités szóra"), this), QStringLiteral("Label2"));
    mszuro = named(new QLineEdit(this), QStringLiteral("mszuro"));
    Label2->setBuddy(mszuro);
    msturomezonev = named(new QComboBox(this), QStringLiteral("msturomezonev"));
    msturomezonev->setEditable(true);
    msturomezonev->setInsertPolicy(QComboBox::NoInsert);
    msturomezonev->addItems({QStringLiteral("Megnevezés"), QStringLiteral("Sorszám"), QStringLiteral("Információ")});
    msturomezonev->setCurrentIndex(0);
    msturomezonev->setAccessibleName(QStringLiteral("Szűkítés mezője"));
    // Enter in the narrowing box is caught by eventFilter and applies the narrowing.
    mszuro->installEventFilter(this);

    Rendezettseg = named(new QGroupBox(QStringLiteral("Rendezettség"), this), QStringLiteral("Rendezettseg"));
    RadioButton1 = named(new QRadioButton(QStringLiteral("Sorszám"), Rendezettseg), QStringLiteral("RadioButton1"));
    RadioButton2 = named(new QRadioButton(QStringLiteral("Név"), Rendezettseg), QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    // A click goes to setNameOrder, which also re-checks both radio buttons.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { run([this] { setNameOrder(false); }); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { run([this] { setNameOrder(true); }); });

    BitBtn1 = addCommand(QStringLiteral("BitBtn1"), QStringLiteral("Új"), QStringLiteral("Új tétel "),
                         QKeySequence(Qt::Key_Insert), [this] { newCustomer(); });
    BitBtn3 = addCommand(QStringLiteral("BitBtn3"), QStringLiteral("Javítja"), QStringLiteral("Javítás"),
                         QKeySequence(Qt::ALT | Qt::Key_M), [this] { changeCustomer(); });
    BitBtn4 = addCommand(QStringLiteral("BitBtn4"), QStringLiteral("Töröl"), QStringLiteral("Törlés"),
                         QKeySequence(Qt::Key_Delete), [this] { deleteCustomer(); });
    BitBtn5 = addCommand(QStringLiteral("BitBtn5"), QStringLiteral("Nyomtatás"), QStringLiteral("Listázás nyomtatóra"),
                         QKeySequence(Qt::ALT | Qt::Key_P), [this] { printList(); });
    button2 = addCommand(QStringLiteral("button2"), QStringLiteral("Kilépés"),
                         QStringLiteral("Kilépés érvényes adattal"), QKeySequence(Qt::Key_Return), [this] { choose(); });
    button3 = addCommand(QStringLiteral("button3"), QStringLiteral("Mégse"),
                         QStringLiteral("Kilépés érvénytelen adattal"), QKeySequence(Qt::Key_Escape),
                         [this] { cancelPick(); });
    m_deleteQuestion = QStringLiteral(" Valóban akarja törölni az adatsort ?");

    buildLayout();
    betuk->clear();
    nameWindow(this, QStringLiteral("fugyfelek"));
}

void Tfugyfelek::buildLayout()
{
    auto *memoLabel = named(new QLabel(QStringLiteral("Ügyfélhez rendelt információ"), this), QStringLiteral("Label3"));
    memoLabel->setBuddy(DBMemo1);
    DBMemo1->setFixedHeight(84);

    auto *left = new QVBoxLayout;
    left->addWidget(DBGrid1, 1);
    left->addWidget(memoLabel);
    left->addWidget(DBMemo1);

    auto *order = new QVBoxLayout(Rendezettseg);
    order->addWidget(RadioButton1);
    order->addWidget(RadioButton2);

    auto *right = new QVBoxLayout;
    right->addWidget(Label1);
    right->addWidget(betuk);
    right->addSpacing(8);
    right->addWidget(Label2);
    right->addWidget(mszuro);
    right->addWidget(msturomezonev);
    right->addSpacing(8);
    right->addWidget(Rendezettseg);
    right->addSpacing(8);
    for (QPushButton *button : {BitBtn1, BitBtn3, BitBtn4, BitBtn5})
        right->addWidget(button);
    right->addStretch(1);
    right->addWidget(button2);
    right->addWidget(button3);

    auto *panel = new QWidget(this);
    panel->setLayout(right);
    panel->setFixedWidth(190);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(panel);
    resize(900, 560);
    setMinimumSize(700, 440);
}

void Tfugyfelek::beginPick()
{
    // While picking, the first exit button reads Kiválaszt and Mégse is shown; endPick turns it
    // back to Bezárás and hides Mégse.
    button2->setText(QStringLiteral("Kiválaszt"));
    button3->setVisible(true);
}

void Tfugyfelek::endPick()
{
    button2->setText(QStringLiteral("Bezárás"));
    button3->setVisible(false);
}

void Tfugyfelek::applyFilter()
{
    if (mszuro->text().isEmpty()) {
        // An empty narrowing text only switches the filter off and leaves the cursor where it was.
        Table1.setFiltered(false);
    } else {
        try {
            // Selected by the storage: only the rows the grid shows are read.
            Table1.setNarrowing(narrowing::fieldFor(msturomezonev->currentText(), kName), mszuro->text());
            Table1.setFiltered(true);
        } catch (const std::exception &) {
            // A failed re-read leaves the rows read so far; the list stays usable.
        }
        // After narrowing, the cursor goes to the first row shown.
        Table1.first();
    }
    DBGrid1->setFocus();
}

void Tfugyfelek::setNameOrder(bool byName)
{
    m_orderField = byName ? kName : kCode;
    // Both radios are set here, so a call from code leaves the buttons matching the order.
    RadioButton1->setChecked(!byName);
    RadioButton2->setChecked(byName);
    restoreOrder();
}

void Tfugyfelek::restoreOrder()
{
    Table1.setOrder({m_orderField});
}

void Tfugyfelek::typeAhead()
{
    const auto match = typeahead::search(Table1, betuk->text(), kCode, kName, 5, 10);
    // When the typed text matches no customer, the search box is emptied.
    if (match == typeahead::Match::None)
        betuk->clear();
    // The chosen order is applied again after every search.
    restoreOrder();
}

void Tfugyfelek::activated()
{
    // A typed text is looked up as a customer code.
    if (!betuk->text().isEmpty())
        Table1.locate(kCode, betuk->text());
}

void Tfugyfelek::newCustomer()
{
    // Codes are read from the whole table: a filter must not hide the highest code.
    const customers::CodeProposal proposal = customers::nextCode(customers::storedCodes(Table1.database()));
    // Example: with stored codes "00001" to "00041" nextCode gives "00042"; when no code can be
    // given, its problem is shown and no row is appended.
    if (!proposal.ok()) {
        m_context.dialogs.message(this, proposal.problem);
        return;
    }
    // Code order is set before moving to the last row and appending; runCustomerEditor restores
    // the chosen order once the editor closes.
    Table1.setOrder({kCode});
    Table1.last();
    Table1.append();
    Table1.setValue(kCode, proposal.code);
    uzemmod = editmode::kInsert;
    runCustomerEditor();
}

void Tfugyfelek::changeCustomer()
{
    // The current row goes into edit state before the editor binds its boxes to it.
    Table1.edit();
    uzemmod = editmode::kModify;
    runCustomerEditor();
}

void Tfugyfelek::runCustomerEditor()
{
    {
        // Declared before the editor, the guard is destroyed after it, so the order is restored
        // once the editor is gone, also when runEditor throws.
        const auto restore = qScopeGuard([this] { restoreOrder(); });
        Tbevelaimp editor(m_context, this);
        runEditor(editor);
    }
    // The block ends first, so the grid gets the focus only after the editor has been destroyed.
    DBGrid1->setFocus();
}

void Tfugyfelek::deleteCustomer()
{
    // On an empty table nothing is asked.
    if (!Table1.isEmpty())
        deleteCurrent(m_deleteQuestion);
}

void Tfugyfelek::printList()
{
    m_context.dialogs.message(this, QStringLiteral("Fejlesztés alatt."));
}

void Tfugyfelek::done(int result)
{
    // A note typed into the memo under the list is stored before the list closes.
    run([this] {
        // Only a record still in edit state is posted; ListWindow::done runs afterwards.
        if (Table1.isEditing())
            Table1.post();
    });
    ListWindow::done(result);
}

bool Tfugyfelek::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mszuro && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and keypad Enter apply the narrowing; returning true keeps the key from reaching
        // the window's own handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            run([this] { applyFilter(); });
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}
