/*
 * Builds the customer editor as a grid of data-bound boxes over the customer list's Table1, each
 * with a label kept in m_labels. Enter moves through the boxes by m_enterChain, caught in
 * eventFilter, while Tab follows the order set in buildLayout. The buttons and the tax-number box
 * run their commands through run, so the settlement picker, the address join and the country
 * proposal all write to the current record that the list put into insert or edit state. Saving
 * passes the record's value check, the tax-number question and the address check before accept;
 * Mégsem only marks the list as cancelled.
 */
#include "masters/customers/Tbevelaimp.h"
#include "platform/ComponentName.h"

#include "data/Countries.h"

#include "platform/AppContext.h"
#include "masters/ListWindow.h"
#include "masters/customers/AddressCheck.h"
#include "masters/customers/CustomerRules.h"
#include "masters/customers/TaxNumberHint.h"
#include "platform/DbControls.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

Tbevelaimp::Tbevelaimp(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    // m_list must be found before any box is made, because customer() dereferences it for every
    // DbEdit bound below.
    m_list = qobject_cast<ListWindow *>(parent);
    if (!m_list)
        m_list = dynamic_cast<ListWindow *>(context.fugyfelek);
    if (!m_list)
        throw UserError(QStringLiteral("Az ügyfelek táblázata nem érhető el."));

    setWindowTitle(QStringLiteral("Vevő ügyfél adatainak karbantartása"));

    // addEdit names each box "Edit" plus its field, so this one is EditKOD and its label later
    // becomes "Label_EditKOD".
    EditKOD = addEdit(QStringLiteral("KOD"), 0, QStringLiteral("Sorszám"));
    EditNEV1 = addEdit(QStringLiteral("NEV1"), 80, QStringLiteral("Név"));
    EditNEV2 = addEdit(QStringLiteral("NEV2"), 80, QStringLiteral("Név folytatása"));
    EditIRSZAM = addEdit(QStringLiteral("IRSZAM"), 4, QStringLiteral("Irányitószám"));
    EditVAROS = addEdit(QStringLiteral("VAROS"), 20, QStringLiteral("Település"));
    Editr_kerulet = addEdit(QStringLiteral("r_kerulet"), 20, QStringLiteral("Kerület"));
    Editr_cimnev = addEdit(QStringLiteral("r_cimnev"), 20, QStringLiteral("Cim megnevezése "));
    Editr_jelleg = addEdit(QStringLiteral("r_jelleg"), 20, QStringLiteral("Jellege"));
    Editr_hazszam = addEdit(QStringLiteral("r_hazszam"), 20, QStringLiteral("Házszám"));
    Editr_epulet = addEdit(QStringLiteral("r_epulet"), 20, QStringLiteral("Épület"));
    Editr_lepcsohaz = addEdit(QStringLiteral("r_lepcsohaz"), 20, QStringLiteral("Lépcsőház"));
    Editr_szint = addEdit(QStringLiteral("r_szint"), 20, QStringLiteral("Emelet"));
    Editr_ajto = addEdit(QStringLiteral("r_ajto"), 20, QStringLiteral("Ajtó"));

    // EditCIM is built without addEdit, so it gets no entry limit; it is read-only and only the
    // join button fills its field.
    EditCIM = named(new DbEdit(&customer(), QStringLiteral("CIM"), this), QStringLiteral("EditCIM"));
    EditCIM->setReadOnly(true);
    m_labels.insert(EditCIM, labelFor(QStringLiteral("Cím ( egy sorban egyesítve )"), EditCIM, this));

    EditTELEFON = addEdit(QStringLiteral("TELEFON"), 15, QStringLiteral("Telefon"));
    EditTELEFAX = addEdit(QStringLiteral("TELEFAX"), 15, QStringLiteral("Telefax"));
    EditADOSZAM = addEdit(QStringLiteral("ADOSZAM"), 20, QStringLiteral("Adószám"));
    Editorszagkod = addEdit(QStringLiteral("orszagkod"), 2, QStringLiteral("Országkód"));
    Editorszagkod->setToolTip(QStringLiteral("Az ügyfél országának kétbetűs kódja (HU, AT, DE, CH ...). Közösségi "
                                             "adószámnál a program az adószám elejéből javasolja."));
    // Leaving the tax-number box proposes a country code from it; proposeCountry writes only when
    // the proposal differs from the stored code.
    connect(EditADOSZAM, &QLineEdit::editingFinished, this, [this] { run([this] { proposeCountry(); }); });

    ComboFIZMOD = named(new DbComboBox(&customer(), QStringLiteral("FIZMOD"),
                                       {QStringLiteral("Készpénz"), QStringLiteral("Átutalás"),
                                        QStringLiteral("Csekk"), QStringLiteral("Bankkártya")},
                                       this),
                        QStringLiteral("ComboFIZMOD"));
    m_labels.insert(ComboFIZMOD, labelFor(QStringLiteral("Fizetés módja"), ComboFIZMOD, this));

    EditBANK = addEdit(QStringLiteral("BANK"), 50, QStringLiteral("Bank"));
    EditATUT_HAT = addEdit(QStringLiteral("ATUT_HAT"), 0, QStringLiteral("Átut. nap sz."));
    // A number of days: only digits reach the whole-number column.
    EditATUT_HAT->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), EditATUT_HAT));
    EditKEDVEZMENY = addEdit(QStringLiteral("KEDVEZMENY"), 2, QStringLiteral("Kedv.%."));
    Editemail = addEdit(QStringLiteral("email"), 40, QStringLiteral("E-mail"));
    // The hint is made after addEdit has named EditADOSZAM, so its own name becomes
    // "hint_EditADOSZAM"; taxnumber::check accepts both Hungarian and EU numbers.
    adoszamHint = new TaxNumberHint(EditADOSZAM, &taxnumber::check, this);

    MemoINFORMACIO = named(new DbMemo(&customer(), QStringLiteral("INFORMACIO"), this),
                           QStringLiteral("MemoINFORMACIO"));
    m_labels.insert(MemoINFORMACIO, labelFor(QStringLiteral("Megjegyzés"), MemoINFORMACIO, this));

    bvaros = named(new QPushButton(QStringLiteral(">"), this), QStringLiteral("bvaros"));
    bvaros->setAccessibleName(QStringLiteral("Település választása"));
    bvaros->setToolTip(QStringLiteral("Irányítószám és település választása a települések táblázatából"));
    bcimegyesit = named(new QPushButton(QStringLiteral("Címelemek egyesítése egy sorba"), this),
                        QStringLiteral("bcimegyesit"));
    BitBtn1 = named(new QPushButton(QStringLiteral("Rendben"), this), QStringLiteral("BitBtn1"));
    BitBtn2 = named(new QPushButton(QStringLiteral("Mégsem"), this), QStringLiteral("BitBtn2"));
    for (QPushButton *button : {bvaros, bcimegyesit, BitBtn1, BitBtn2}) {
        // Auto-default is off so Enter in a box never presses a button by itself; the event filter
        // decides what Enter does on each button.
        button->setAutoDefault(false);
        button->installEventFilter(this);
    }
    connect(bvaros, &QPushButton::clicked, this, [this] { run([this] { pickSettlement(); }); });
    connect(bcimegyesit, &QPushButton::clicked, this, [this] { run([this] { joinAddress(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { run([this] { confirmEdit(); }); });
    // Mégsem is the one button that does not go through run.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { cancelEdit(); });

    // Runs once every labelled box exists and is named, so each label is named "Label_" plus its
    // box's name.
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it) {
        it.value()->setObjectName(QStringLiteral("Label_") + it.key()->objectName());
    }

    // Each pair says where Enter moves the focus from the first widget. For example, Enter in
    // EditNEV2 goes to bvaros, Enter on bvaros opens the settlement picker, and pickSettlement
    // then puts the focus on Editr_cimnev.
    const QList<QPair<QWidget *, QWidget *>> chain = {
        {EditKOD, EditNEV1},           {EditNEV1, EditNEV2},         {EditNEV2, bvaros},
        {EditIRSZAM, EditVAROS},       {EditVAROS, Editr_cimnev},    {Editr_cimnev, Editr_kerulet},
        {Editr_kerulet, Editr_szint},  {Editr_jelleg, Editr_ajto},   {Editr_hazszam, Editr_ajto},
        {Editr_epulet, Editr_ajto},    {Editr_lepcsohaz, Editr_ajto}, {Editr_szint, Editr_ajto},
        {Editr_ajto, EditTELEFON},     {EditTELEFON, EditTELEFAX},   {EditTELEFAX, EditADOSZAM},
        {EditADOSZAM, Editorszagkod},  {Editorszagkod, ComboFIZMOD}, {ComboFIZMOD, EditBANK},      {EditBANK, EditATUT_HAT},
        {EditATUT_HAT, EditKEDVEZMENY}, {EditKEDVEZMENY, MemoINFORMACIO}, {MemoINFORMACIO, BitBtn1},
    };
    // Each chain source gets this dialog as its event filter, as Enter is rerouted only for
    // watched widgets.
    for (const auto &[from, to] : chain) {
        m_enterChain.insert(from, to);
        from->installEventFilter(this);
    }
    m_enterChain.insert(Editemail, MemoINFORMACIO); // reached by Tab or a click; the chain keeps its walk
    Editemail->installEventFilter(this);

    buildLayout();
    nameWindow(this, QStringLiteral("bevelaimp"));
}

// The current record of the list's table; every bound box and command of the editor reads and
// writes it.
Dataset &Tbevelaimp::customer() const
{
    return m_list->Table1;
}

// The box is named and labelled before it is returned, so the label naming loop and labelOf can
// find it.
DbEdit *Tbevelaimp::addEdit(const QString &field, int limit, const QString &caption)
{
    auto *edit = new DbEdit(&customer(), field, this);
    edit->setEntryLimit(limit);
    named(edit, QStringLiteral("Edit") + field);
    m_labels.insert(edit, labelFor(caption, edit, this));
    return edit;
}

// Null for a widget without an entry in m_labels, such as a button.
QLabel *Tbevelaimp::labelOf(const QWidget *box) const
{
    return m_labels.value(box);
}

void Tbevelaimp::buildLayout()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // put places the label right-aligned in column c and the box from column c+1, so a row holds
    // up to three label and box pairs in columns 0 to 5.
    auto put = [&](QWidget *box, int row, int column, int span = 1) {
        grid->addWidget(labelOf(box), row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    auto line = [this] {
        auto *frame = new QFrame(this);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    };

    put(EditKOD, 0, 0);
    put(EditNEV1, 1, 0, 5);
    put(EditNEV2, 2, 0, 5);
    grid->addWidget(line(), 3, 0, 1, 6);

    // The postal code and the ">" button share one cell, so the label is added by hand instead of
    // through put.
    auto *postal = new QHBoxLayout;
    postal->setContentsMargins(0, 0, 0, 0);
    postal->addWidget(EditIRSZAM);
    postal->addWidget(bvaros);
    postal->addStretch(1);
    grid->addWidget(labelOf(EditIRSZAM), 4, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(postal, 4, 1);
    put(EditVAROS, 4, 2, 3);
    put(Editr_kerulet, 5, 0);
    put(Editr_cimnev, 5, 2);
    put(Editr_jelleg, 5, 4);
    put(Editr_hazszam, 6, 0);
    put(Editr_epulet, 6, 2);
    put(Editr_lepcsohaz, 6, 4);
    put(Editr_szint, 7, 0);
    put(Editr_ajto, 7, 2);
    grid->addWidget(bcimegyesit, 7, 4, 1, 2);
    put(EditCIM, 8, 0, 5);
    grid->addWidget(line(), 9, 0, 1, 6);

    put(EditTELEFON, 10, 0);
    put(EditTELEFAX, 10, 2);
    put(EditADOSZAM, 10, 4);
    put(ComboFIZMOD, 11, 0);
    put(EditBANK, 11, 2, 3);
    put(EditATUT_HAT, 12, 0);
    put(EditKEDVEZMENY, 12, 2);
    put(Editemail, 12, 4);
    put(Editorszagkod, 13, 0);
    grid->addWidget(labelOf(MemoINFORMACIO), 14, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(MemoINFORMACIO, 14, 1, 1, 5);
    // Only the box columns stretch; label columns keep their natural width.
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    // The memo's row takes the spare height.
    grid->setRowStretch(14, 1);

    EditKOD->setMaximumWidth(90);
    EditIRSZAM->setMaximumWidth(60);
    bvaros->setFixedWidth(32);
    bcimegyesit->setMinimumWidth(bcimegyesit->sizeHint().width() + 16);
    EditKEDVEZMENY->setMaximumWidth(50);
    EditATUT_HAT->setMaximumWidth(70);
    MemoINFORMACIO->setMinimumHeight(70);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(adoszamHint, 1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid, 1);
    main->addSpacing(6);
    main->addLayout(buttons);
    resize(840, 540);

    const QList<QWidget *> tabOrder = {EditKOD,       EditNEV1,       EditNEV2,        EditIRSZAM,   bvaros,
                                       EditVAROS,     Editr_kerulet,  Editr_cimnev,    Editr_jelleg, Editr_hazszam,
                                       Editr_epulet,  Editr_lepcsohaz, Editr_szint,    Editr_ajto,   bcimegyesit,
                                       EditCIM,       EditTELEFON,    EditTELEFAX,     EditADOSZAM,  ComboFIZMOD,
                                       EditBANK,      EditATUT_HAT,   EditKEDVEZMENY,  MemoINFORMACIO, BitBtn1,
                                       BitBtn2};
    // setTabOrder places the second widget right after the first, so this walk fixes the Tab
    // order; the calls below then splice Editemail in after EditKEDVEZMENY and Editorszagkod in
    // after EditADOSZAM.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    setTabOrder(EditKEDVEZMENY, Editemail);
    setTabOrder(Editemail, MemoINFORMACIO);
    setTabOrder(EditADOSZAM, Editorszagkod);
    setTabOrder(Editorszagkod, ComboFIZMOD);
    Editorszagkod->setMaximumWidth(50);
}

void Tbevelaimp::proposeCountry()
{
    Dataset &record = customer();
    const QString field = QStringLiteral("orszagkod");
    // Nothing is written outside insert or edit state, or when the table has no orszagkod field.
    if (!record.isEditing() || record.fieldIndex(field) < 0)
        return;
    const QString current = record.value(field).toString();
    const QString proposed = countries::proposedCountry(record.value(QStringLiteral("ADOSZAM")).toString(), current);
    // An unchanged proposal writes nothing, so merely showing the editor does not touch the
    // record's country.
    if (proposed == current)
        return;
    record.setValue(field, proposed);
    // The box is refreshed explicitly after the value is written to the record.
    Editorszagkod->refresh();
}

void Tbevelaimp::run(const std::function<void()> &command)
{
    runCommand(m_context.dialogs, this, command);
}

void Tbevelaimp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so a record opened with an EU tax number gets its proposed country at
    // once.
    run([this] { proposeCountry(); });
    EditKOD->setFocus();
}

void Tbevelaimp::pickSettlement()
{
    ListPicker *settlements = m_context.varosok;
    if (!settlements) {
        m_context.dialogs.message(this, QStringLiteral("A települések táblázata nem érhető el."));
        return;
    }
    // Only a confirmed pick with a current row copies its KOD and NEV into IRSZAM and VAROS; the
    // table is put into edit state first when needed.
    if (settlements->pick({}) && !settlements->rows().isEmpty()) {
        const QString postalCode = settlements->rows().text(QStringLiteral("KOD"));
        const QString name = settlements->rows().text(QStringLiteral("NEV"));
        Dataset &table = customer();
        if (!table.isEditing())
            table.edit();
        table.setValue(QStringLiteral("IRSZAM"), postalCode);
        table.setValue(QStringLiteral("VAROS"), name);
    }
    // The focus moves to the street name whether or not a settlement was picked.
    Editr_cimnev->setFocus();
}

void Tbevelaimp::joinAddress()
{
    Dataset &table = customer();
    customers::AddressParts parts;
    // The parts come from the record's fields through table.text, not from the boxes' text.
    parts.kerulet = table.text(QStringLiteral("r_kerulet"));
    parts.cimnev = table.text(QStringLiteral("r_cimnev"));
    parts.jelleg = table.text(QStringLiteral("r_jelleg"));
    parts.hazszam = table.text(QStringLiteral("r_hazszam"));
    parts.epulet = table.text(QStringLiteral("r_epulet"));
    parts.lepcsohaz = table.text(QStringLiteral("r_lepcsohaz"));
    parts.szint = table.text(QStringLiteral("r_szint"));
    parts.ajto = table.text(QStringLiteral("r_ajto"));
    if (!table.isEditing())
        table.edit();
    // CIM is overwritten with the joined line whatever it held before.
    table.setValue(QStringLiteral("CIM"), customers::joinAddress(parts));
}

void Tbevelaimp::confirmEdit()
{
    customer().checkValues(); // a number field holding other text keeps the editor open
    // A refused tax-number question returns with the editor still open and the record still in its
    // edit state.
    if (!confirmTaxNumbers(m_context.dialogs, this, {adoszamHint}))
        return;
    // Wording::Editor selects the editor's variant of the warning's second line.
    nav_cim_ell(m_context.dialogs, this, customer(), customers::Wording::Editor);
    accept();
}

void Tbevelaimp::cancelEdit()
{
    // The mode is set before reject, as the list reads uzemmod after the editor closes to decide
    // whether to drop the record.
    m_list->uzemmod = editmode::kCancelled;
    QDialog::reject();
}

void Tbevelaimp::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the editor: only "Rendben", "Mégsem" or the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tbevelaimp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter counts as Enter; with Shift, Ctrl or Alt held the key goes to the default
        // handling.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (enter) {
            if (watched == bvaros) {
                bvaros->click(); // the settlement picker, as a click opens it
                return true;
            }
            // QHash::value gives null for a widget outside the chain, which then falls through to
            // the button case.
            if (QWidget *next = m_enterChain.value(watched)) {
                next->setFocus();
                return true;
            }
            // Enter on Rendben, Mégsem or the join button clicks it.
            if (auto *button = qobject_cast<QPushButton *>(watched)) {
                button->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
