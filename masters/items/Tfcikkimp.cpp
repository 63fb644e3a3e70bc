/*
 * Builds the item editor as a frameless dialog whose controls are bound to the list's Table1, and
 * drives it from the keyboard. Enter moves along a fixed chain of controls. On the TEAOR button,
 * the bar code field and the two buttons it runs their commands instead. Leaving the name or the
 * VAT field checks that it is filled, deferred until the focus settles. The VAT-case box is not
 * bound: showVatCase fills it from afa_eset when the record changes or the dialog is shown, and
 * storeVatCase writes a choice back. m_checking is raised while a check or a cancel is under way,
 * so the focus changes these cause start no further check.
 */
#include "masters/items/Tfcikkimp.h"
#include "platform/ComponentName.h"

#include "platform/AppContext.h"
#include "data/UserError.h"
#include "masters/ListWindow.h"
#include "platform/DbControls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Field names of the item table; afa_eset may be absent from it, which showVatCase and
// storeVatCase both test.
const QString kVat = QStringLiteral("AFA");
const QString kName = QStringLiteral("NEV");
const QString kBarCode = QStringLiteral("VONALKOD");
const QString kTeaor = QStringLiteral("ITJSZTJ");
const QString kVatCase = QStringLiteral("afa_eset");

} // namespace

// ------------------------------------------------------------------ Tfcikkimp

Tfcikkimp::Tfcikkimp(AppContext &context, ListWindow &list, QWidget *parent)
    : QDialog(parent), m_context(context), m_list(list), m_table(list.Table1)
{
    setWindowTitle(QStringLiteral("Anyagok - tevékenységek adatainak karbantartása"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(727, 356);

    EditKOD = new DbEdit(&m_table, QStringLiteral("KOD"), this);
    named(EditKOD, QStringLiteral("EditKOD"));
    EditNEV = new DbEdit(&m_table, kName, this);
    named(EditNEV, QStringLiteral("EditNEV"));
    EditNEV->setEntryLimit(50);
    DBCafa = new DbComboBox(&m_table, kVat,
                            {QStringLiteral("27"), QStringLiteral("25"), QStringLiteral("20"), QStringLiteral("18"),
                             QStringLiteral("15"), QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("0")},
                            this);
    DBCafa->setEntryLimit(2);
    named(DBCafa, QStringLiteral("DBCafa"));
    DBCafaeset = new QComboBox(this);
    named(DBCafaeset, QStringLiteral("DBCafaeset"));
    // The choices come from the context; index 0 is what showVatCase shows when there is no case.
    DBCafaeset->addItems(context.vatCaseChoices);
    DBCafaeset->setToolTip(QStringLiteral("Áfa nélküli (0 %-os) értékesítésnél az ÁFA eset: a számla ezt írja ki, "
                                          "és ezt jelenti a NAV-nak. Vevőtől függő esetet (Közösségen belüli, "
                                          "export) a számla tételénél is meg lehet adni."));
    // QComboBox::activated fires only on a choice by the user, so showVatCase's own
    // setCurrentIndex writes nothing back.
    connect(DBCafaeset, &QComboBox::activated, this, [this] { run([this] { storeVatCase(); }); });
    // Keeps the box in step when the list's table moves to another record.
    connect(&m_table, &Dataset::currentChanged, this, [this] { showVatCase(); });
    edmegyseg = new DbEdit(&m_table, QStringLiteral("MEGYSEG"), this);
    named(edmegyseg, QStringLiteral("edmegyseg"));
    Bbtitj = new QPushButton(QStringLiteral(">"), this);
    named(Bbtitj, QStringLiteral("Bbtitj"));
    Bbtitj->setAccessibleName(QStringLiteral("TEAOR szám választása"));
    Bbtitj->setAutoDefault(false);
    Bbtitj->setFixedWidth(32);
    Edititjsztj = new DbEdit(&m_table, kTeaor, this);
    named(Edititjsztj, QStringLiteral("Edititjsztj"));
    Editeladar = new DbEdit(&m_table, QStringLiteral("ELADAR"), this);
    named(Editeladar, QStringLiteral("Editeladar"));
    Editeladar->setAlignment(Qt::AlignRight);
    // Allows an optional minus, digits mixed with spaces, and one decimal point or comma. Example:
    // "-1 250,5" can be typed, "12a" cannot.
    Editeladar->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9 ]*([.,][0-9]*)?$")), Editeladar));
    cvonalkod = new DbEdit(&m_table, kBarCode, this);
    named(cvonalkod, QStringLiteral("cvonalkod"));
    cvonalkod->setEntryLimit(13);
    DBMemo1 = new DbMemo(&m_table, QStringLiteral("INFORMACIO"), this);
    named(DBMemo1, QStringLiteral("DBMemo1"));
    // Tab leaves the memo instead of being typed into it.
    DBMemo1->setTabChangesFocus(true);
    btenter = new QPushButton(QStringLiteral("Kész"), this);
    named(btenter, QStringLiteral("btenter"));
    btenter->setAutoDefault(false);
    btmegszakitas = new QPushButton(QStringLiteral("Mégsem"), this);
    named(btmegszakitas, QStringLiteral("btmegszakitas"));
    btmegszakitas->setAutoDefault(false);

    // No title bar: the caption heads the frame.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("keret"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    // The heading repeats the window title set above, since the dialog has no title bar.
    auto *heading = new QLabel(windowTitle(), frame);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Puts a label in column 0 and the control in column 1. The label's buddy is the control,
    // unless a buddy inside a holder widget is named.
    auto addRow = [&](const QString &label, QWidget *control, QWidget *buddy = nullptr) {
        grid->addWidget(addLabel(label, buddy ? buddy : control), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    // Wraps a control at a fixed width in a row that stretches, so the grid's stretching column
    // does not widen the control.
    auto fixed = [](QWidget *control, int width) {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        control->setFixedWidth(width);
        line->addWidget(control);
        line->addStretch(1);
        return holder;
    };
    addRow(QStringLiteral("Cikkszám"), fixed(EditKOD, 80), EditKOD);
    addRow(QStringLiteral("Anyag, tevékenység megnevezése"), EditNEV);
    {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        DBCafa->setFixedWidth(70);
        edmegyseg->setFixedWidth(80);
        line->addWidget(DBCafa);
        line->addSpacing(24);
        line->addWidget(addLabel(QStringLiteral("M.egység"), edmegyseg));
        line->addWidget(edmegyseg);
        line->addStretch(1);
        addRow(QStringLiteral("ÁFA %"), holder, DBCafa);
    }
    addRow(QStringLiteral("ÁFA eset ( áfa nélküli értékesítésnél )"), fixed(DBCafaeset, 330), DBCafaeset);
    {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        Edititjsztj->setFixedWidth(150);
        line->addWidget(Bbtitj);
        line->addWidget(Edititjsztj);
        line->addStretch(1);
        addRow(QStringLiteral("Termékazonositó ( TEAOR )"), holder, Edititjsztj);
    }
    addRow(QStringLiteral("Nettó eladási egységár ( Ft)"), fixed(Editeladar, 150), Editeladar);
    addRow(QStringLiteral("Termék eredeti vonalkód ( max 15 jegy ) "), fixed(cvonalkod, 150), cvonalkod);
    // The memo row is the only stretching row, so spare height goes to the memo and its label
    // stays at the top.
    grid->addWidget(addLabel(QStringLiteral("A tételhez rendelt szabadon kitölthető informácó "), DBMemo1), row, 0,
                    Qt::AlignTop);
    grid->addWidget(DBMemo1, row, 1);
    grid->setRowStretch(row, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btenter->setMinimumWidth(110);
    btmegszakitas->setMinimumWidth(110);
    buttons->addWidget(btenter);
    buttons->addWidget(btmegszakitas);

    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(heading);
    inner->addSpacing(4);
    inner->addLayout(grid, 1);
    inner->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // Tab follows this chain, and each control in it also gets eventFilter's Enter and focus-out
    // handling.
    QWidget *walk[] = {EditKOD, EditNEV, DBCafa, edmegyseg, Bbtitj, Edititjsztj, Editeladar, cvonalkod, DBMemo1,
                       btenter, btmegszakitas};
    for (size_t i = 0; i + 1 < std::size(walk); ++i)
        setTabOrder(walk[i], walk[i + 1]);
    for (QWidget *control : walk)
        control->installEventFilter(this);
    // Puts the VAT-case box between the unit field and the TEAOR button in Tab order. It is not in
    // the chain above, so eventFilter does not handle Enter on it, and Enter on the unit field
    // jumps past it.
    setTabOrder(edmegyseg, DBCafaeset);
    setTabOrder(DBCafaeset, Bbtitj);
    // Shows the case of the record that is current at construction; showEvent and currentChanged
    // refresh it later.
    showVatCase();

    connect(btenter, &QPushButton::clicked, this, [this] { run([this] { finish(); }); });
    connect(btmegszakitas, &QPushButton::clicked, this, [this] { cancelEdit(); });
    connect(Bbtitj, &QPushButton::clicked, this, [this] { run([this] { pickTeaor(); }); });
    nameWindow(this, QStringLiteral("fcikkimp"));
}

void Tfcikkimp::showVatCase()
{
    // There is no code when the table is closed, lacks an afa_eset field, or has no rows.
    const QString code =
        m_table.isOpen() && m_table.fieldIndex(kVatCase) >= 0 && !m_table.isEmpty()
            ? m_table.value(kVatCase).toString().trimmed()
            : QString();
    int shown = 0; // none
    // A choice matches when its text before the first space equals the code. The last matching
    // choice wins; with no code or no match, index 0 is shown.
    for (int i = 0; i < DBCafaeset->count(); ++i)
        if (!code.isEmpty() && DBCafaeset->itemText(i).section(QLatin1Char(' '), 0, 0) == code)
            shown = i;
    DBCafaeset->setCurrentIndex(shown);
}

void Tfcikkimp::storeVatCase()
{
    // Without an afa_eset field the choice is not stored.
    if (m_table.fieldIndex(kVatCase) < 0)
        return;
    const QString code = DBCafaeset->currentText().section(QLatin1Char(' '), 0, 0).trimmed();
    // A choice puts the record into edit state if the list has not done so already.
    if (!m_table.isEditing())
        m_table.edit();
    // A choice with nothing before its first space stores null rather than an empty string.
    m_table.setValue(kVatCase, code.isEmpty() ? QVariant() : QVariant(code));
}

QLabel *Tfcikkimp::addLabel(const QString &text, QWidget *buddy)
{
    return labelFor(text, buddy, this);
}

QString Tfcikkimp::vatMissingMessage()
{
    return QStringLiteral("Az ÁFA kitöltése kötelező. [0,5,18,27] ");
}

QString Tfcikkimp::nameMissingMessage()
{
    return QStringLiteral("A megnevezés kitöltése kötelező.  ");
}

QString Tfcikkimp::cleanBarCode(const QString &code)
{
    QString cleaned = code;
    // Example: "599ö123" becomes "5990123"; all other characters are kept.
    cleaned.replace(QStringLiteral("ö"), QStringLiteral("0"));
    return cleaned;
}

void Tfcikkimp::run(const std::function<void()> &command)
{
    runCommand(m_context.dialogs, this, command);
}

void Tfcikkimp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    showVatCase();
    // Centred on the available area of the dialog's screen each time the dialog is shown.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    EditKOD->setFocus();
}

// ------------------------------------------------------------------ checks

bool Tfcikkimp::checkVat()
{
    // A field holding only blanks counts as missing.
    if (!DBCafa->currentText().trimmed().isEmpty())
        return true;
    // Raised while the message is up and the focus is put back, so the focus-outs this causes do
    // not run the check again.
    m_checking = true;
    m_context.dialogs.message(this, vatMissingMessage());
    DBCafa->setFocus();
    m_checking = false;
    return false;
}

bool Tfcikkimp::checkName()
{
    if (!EditNEV->text().trimmed().isEmpty())
        return true;
    m_checking = true;
    m_context.dialogs.message(this, nameMissingMessage());
    EditNEV->setFocus();
    m_checking = false;
    return false;
}

// ------------------------------------------------------------------ commands

void Tfcikkimp::finish()
{
    // The two mandatory fields also when they were never entered.
    if (!checkName() || !checkVat())
        return;
    m_table.checkValues(); // a price that is not a number keeps the editor open
    // Reached only when the name and VAT checks pass and checkValues returns. The record is left
    // in insert or edit state for the list to handle.
    accept();
}

void Tfcikkimp::cancelEdit()
{
    m_checking = true; // leaving a field by cancelling checks nothing
    m_list.uzemmod = editmode::kCancelled;
    // QDialog::reject is called directly because the override would route back here.
    QDialog::reject();
    // Lowered only after the dialog has closed, so focus-outs caused by closing are ignored as
    // well.
    m_checking = false;
}

void Tfcikkimp::reject()
{
    cancelEdit();
}

void Tfcikkimp::pickTeaor()
{
    ListPicker *codes = m_context.itjsztj;
    // Without a TEAOR picker in the context, the command stops with a UserError before changing
    // anything.
    if (!codes)
        throw UserError(QStringLiteral("A TEAOR számok táblázata nem érhető el."));
    // The picker opens on the code typed so far. The field is set only when a pick was made and
    // the picker has rows.
    if (codes->pick({Edititjsztj->text()}) && !codes->rows().isEmpty()) {
        if (!m_table.isEditing())
            m_table.edit();
        // The picked row's KOD goes into ITJSZTJ.
        m_table.setValue(kTeaor, codes->rows().text(QStringLiteral("KOD")));
    }
    // The focus moves on to the price even when nothing was picked.
    Editeladar->setFocus();
}

void Tfcikkimp::cleanBarCodeField()
{
    const QString cleaned = cleanBarCode(cvonalkod->text());
    // Written only when cleaning changed something, so an unchanged bar code does not put the
    // record into edit state.
    if (cleaned != m_table.text(kBarCode)) {
        if (!m_table.isEditing())
            m_table.edit();
        m_table.setValue(kBarCode, cleaned);
    }
    DBMemo1->setFocus();
}

void Tfcikkimp::enterPressed(QWidget *control)
{
    // Enter follows the Tab order, except that from the unit field it skips the VAT-case box. On
    // the TEAOR button, the bar code and "Kész" it runs their commands; on "Mégsem" it cancels.
    if (control == EditKOD)
        EditNEV->setFocus();
    else if (control == EditNEV)
        DBCafa->setFocus();
    else if (control == DBCafa)
        edmegyseg->setFocus();
    else if (control == edmegyseg)
        Bbtitj->setFocus();
    else if (control == Bbtitj)
        run([this] { pickTeaor(); });
    else if (control == Edititjsztj)
        Editeladar->setFocus();
    else if (control == Editeladar)
        cvonalkod->setFocus();
    else if (control == cvonalkod)
        run([this] { cleanBarCodeField(); });
    else if (control == DBMemo1)
        btenter->setFocus();
    else if (control == btenter)
        run([this] { finish(); });
    else if (control == btmegszakitas)
        cancelEdit();
}

bool Tfcikkimp::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (control && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter with Ctrl or Alt is passed on to the control; otherwise eventFilter consumes it
        // here.
        if (enter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            enterPressed(control);
            return true;
        }
    }
    if ((watched == EditNEV || watched == DBCafa) && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A switch to another window or to a popup, such as the rate box's own drop-down list,
        // does not count as leaving the field.
        const bool leftWithinWindow = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // Moving to "Mégsem" checks nothing, so a missing field does not block cancelling.
        if (leftWithinWindow && !m_checking && isVisible() && QApplication::focusWidget() != btmegszakitas) {
            // Checked once the focus has settled, so that the message does not interrupt the move.
            QPointer<QWidget> field = control;
            // The QPointer becomes null if the field is destroyed before the zero-delay timer
            // fires.
            QTimer::singleShot(0, this, [this, field] {
                // Not when the window has closed, a check is under way, the focus is back in
                // the field already, or the user is cancelling.
                QWidget *now = QApplication::focusWidget();
                if (!field || !isVisible() || m_checking || now == field || now == btmegszakitas)
                    return;
                if (field == EditNEV)
                    checkName();
                else
                    checkVat();
            });
        }
    }
    // Every other event, and every key other than Enter, goes on to QDialog.
    return QDialog::eventFilter(watched, event);
}
