/*
 * Builds the line grid's columns, the model that shows the work list with display-only columns
 * over it, and the delegate that edits its cells. The model's setData runs its whole body through
 * the CommandRunner, so a UserError raised for text that is no number is shown as a message and
 * the cell stays as it was. The delegate remembers the last editor it created. On Enter or Tab it
 * commits that editor through the view, which calls setModelData and so the model's setData, and
 * then calls the walk callback its owner supplies.
 */
#include "invoicing/editor/LineGrid.h"

#include "data/UserError.h"
#include "data/Format.h"
#include "invoicing/VatCase.h"

#include <QColor>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace invoiceeditor {

namespace {

// One format for the unit-price column, the net-value column and the value computed in data().
const QString kPriceFormat = QStringLiteral("0.00");

} // namespace

// Return and the keypad Enter both count; with Alt or Ctrl held the key is not Enter here, so
// those combinations stay free for the window's shortcuts.
bool isEnterKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

bool isWalkKey(const QKeyEvent *key)
{
    // Tab counts only with no modifier at all, while Enter keeps isEnterKey's rule, so Shift+Enter
    // still walks.
    return isEnterKey(key) || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier);
}

QVector<DatasetModel::Column> lineColumns(const QString &itemTitle, const QString &teaorTitle)
{
    // The order must match LineColumn, because data(), setData() and the delegate switch on those
    // numbers; the last value is false exactly for the four columns that data() answers without
    // the stored field (ColSsz, ColZeroMark, ColMarker, ColValue).
    return {
        {QStringLiteral("ssz"), QStringLiteral("Ssz"), {}, 40, false},
        {QStringLiteral("CIKKSZAM"), itemTitle, {}, 70, true},
        {QStringLiteral("NEV"), QStringLiteral("Megnevezése"), {}, 270, true},
        {QStringLiteral("AFA"), QStringLiteral("AFA"), {}, 50, true},
        {QStringLiteral("AFA0"), QStringLiteral("0 é."), {}, 40, false},
        {QStringLiteral("itjugrato"), QStringLiteral(">"), {}, 22, false},
        {QStringLiteral("ITJ"), teaorTitle, {}, 90, true},
        {QStringLiteral("KESZLET"), QStringLiteral("Eladott.me."), {}, 80, true},
        {QStringLiteral("MEGYSEG"), QStringLiteral("M.e."), {}, 50, true},
        {QStringLiteral("EGYSEGAR"), QStringLiteral("Eladási ár"), kPriceFormat, 100, true},
        {QStringLiteral("szertek"), QStringLiteral("Nettó értéke"), kPriceFormat, 110, false},
        {QStringLiteral("AFAESET"), QStringLiteral("ÁFA eset"), {}, 200, true},
    };
}

// ------------------------------------------------------------------ WorkListModel

WorkListModel::WorkListModel(Dataset *workList, QVector<Column> columns, CommandRunner run, QObject *parent)
    : DatasetModel(workList, std::move(columns), parent), m_run(std::move(run))
{
}

QVariant WorkListModel::data(const QModelIndex &index, int role) const
{
    // With no dataset, or a closed one, every cell is empty and no row is read.
    if (!index.isValid() || !dataset() || !dataset()->isOpen())
        return {};
    switch (index.column()) {
    case ColSsz:
        // The row's place in the work file, counted from 0; the register fills the
        // file anew for every invoice, so the place is the row's position.
        if (role == Qt::DisplayRole)
            return index.row();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ColZeroMark:
        // The zero mark column shows nothing in any role.
        return {};
    case ColMarker:
        if (role == Qt::DisplayRole)
            return QStringLiteral(">");
        if (role == Qt::BackgroundRole)
            return QColor(Qt::lightGray);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    case ColValue:
        if (role == Qt::DisplayRole) {
            const Dataset *d = dataset();
            const QVariant quantity = d->valueAt(index.row(), d->fieldIndex(QStringLiteral("KESZLET")));
            const QVariant price = d->valueAt(index.row(), d->fieldIndex(QStringLiteral("EGYSEGAR")));
            // A null field reads as 0 below, so a row with only one of the two filled still shows
            // a value; quantity 3 and price 12.5 show 37.50.
            if (quantity.isNull() && price.isNull())
                return QString(); // a row not used yet
            return formatNumber(price.toDouble() * quantity.toDouble(), kPriceFormat);
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ColCase:
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) {
            // The stored value is a case code; it is shown, edited and tooltipped as its pick
            // text, and an empty or unknown code shows as the text of Case::None.
            const QVariant stored = DatasetModel::data(index, Qt::EditRole);
            return vatcase::pickText(vatcase::fromCode(stored.toString()).value_or(vatcase::Case::None));
        }
        return DatasetModel::data(index, role);
    default:
        return DatasetModel::data(index, role);
    }
}

bool WorkListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    bool changed = false;
    // changed is captured by reference and stays false when the body throws, so a refused value
    // reports no change.
    m_run([&] {
        const int field = dataset()->fieldIndex(columns().value(index.column()).field);
        const QString typed = value.toString().trimmed();
        // Only non-empty text going into a Float field is checked; empty text goes on to the base
        // setData unchecked.
        if (field >= 0 && dataset()->field(field).kind == FieldKind::Float && !typed.isEmpty()) {
            bool ok = false;
            parseNumber(typed, &ok);
            if (!ok)
                throw UserError(QStringLiteral("A(z) „%1” nem szám. A(z) „%2” oszlopba számot kell írni, "
                                             "például 12,5.")
                                  .arg(typed, columns().value(index.column()).title));
        }
        // The pick text from the case combo is turned back into a code before it is stored.
        if (index.column() == ColCase && role == Qt::EditRole) {
            // A line with a case is sold without VAT: its rate becomes 0.
            const vatcase::Case chosen = vatcase::fromPickText(typed);
            changed = DatasetModel::setData(index, vatcase::code(chosen), role);
            if (changed && chosen != vatcase::Case::None) {
                dataset()->setValue(QStringLiteral("AFA"), 0.0);
                // The rate was written past the model, so the view is told to repaint that cell.
                emit dataChanged(index.siblingAtColumn(ColRate), index.siblingAtColumn(ColRate));
            }
        } else {
            changed = DatasetModel::setData(index, value, role);
        }
        // Each accepted cell is posted at once; a refused or unchanged value posts nothing.
        if (changed)
            dataset()->post();
    });
    return changed;
}

// ------------------------------------------------------------------ LineDelegate

LineDelegate::LineDelegate(QStringList pickList, std::function<void()> walk, QObject *parent)
    : QStyledItemDelegate(parent), m_pickList(std::move(pickList)), m_walk(std::move(walk))
{
}

QWidget *LineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QWidget *editor = nullptr;
    // The rate combo is editable so a rate outside the list can be typed, and NoInsert keeps typed
    // rates out of the list.
    if (index.column() == ColRate) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_pickList);
        // The filter on the combo's text part routes its Enter and Tab to eventFilter, which the
        // combo would otherwise handle itself.
        combo->lineEdit()->installEventFilter(const_cast<LineDelegate *>(this));
        editor = combo;
    } else if (index.column() == ColCase) {
        // The case combo is not editable: only the pick-list entries can be chosen.
        auto *combo = new QComboBox(parent);
        combo->addItems(vatcase::pickList());
        editor = combo;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // m_editor is a QPointer, so it becomes null when the view deletes the editor.
    m_editor = editor;
    return editor;
}

void LineDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The model gives the case column as pick text, so setCurrentText finds the matching
        // entry.
        combo->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void LineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The text goes to the model unparsed; setData checks numbers and maps case texts.
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void LineDelegate::commitOpenEditor()
{
    QWidget *editor = m_editor;
    // Cleared before emitting, so a call made while this editor is closing finds nothing to commit
    // a second time.
    m_editor = nullptr;
    if (editor && editor->isVisible()) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool LineDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The key is consumed (true) so the view does not move or commit again after the walk callback
    // has already moved on.
    if (event->type() == QEvent::KeyPress && isWalkKey(static_cast<QKeyEvent *>(event)) && m_editor) {
        commitOpenEditor();
        if (m_walk)
            m_walk();
        return true;
    }
    // Keys other than Enter and Tab from the rate combo's text part are left to it.
    if (watched != m_editor)
        return false; // the text part of the pick list: only Enter and Tab matter
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace invoiceeditor
