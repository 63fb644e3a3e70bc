/*
 * Binds Qt input controls to one field of a dataset's current row. Each control owns a
 * FieldBinding, which checks that the field exists, computes the text length limit and writes user
 * input into the edit buffer, with a writing flag raised meanwhile. followDataset calls each
 * control's refresh when the dataset moves, reloads, changes state or has a field written. The
 * writing flag, and in the memo and drop-down a loading flag, keep a value being written or loaded
 * from being echoed back.
 */
#include "platform/DbControls.h"

#include "data/Dataset.h"
#include "data/FieldCaption.h"
#include "data/Format.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

// A value the user typed into a bound control: a message about it names the field by the
// control's caption (its accessible name).
void writeTyped(FieldBinding &binding, const QWidget *control, const QVariant &value)
{
    // The control's accessible name, set by labelFor, becomes the field's caption before the
    // write, so that errors raised by writing name the field as the window labels it.
    if (binding.dataset() && !control->accessibleName().isEmpty())
        fieldcaption::set(*binding.dataset(), binding.fieldName(), control->accessibleName());
    binding.write(value);
}

} // namespace

FieldBinding::FieldBinding(QWidget *control, Dataset *dataset, QString field)
    : m_dataset(dataset), m_field(std::move(field))
{
    control->setObjectName(m_field);
    control->setAccessibleDescription(m_field);
}

bool FieldBinding::hasField() const
{
    return m_dataset && m_dataset->isOpen() && m_dataset->fieldIndex(m_field) >= 0;
}

int FieldBinding::maxLength(qsizetype shown) const
{
    // 32767 applies when the field is not text or has no size. For example, a text size of 30 with
    // an entry limit of 10 gives 10, but a stored 40-character value still gives 40.
    int columnLimit = 32767;
    if (hasField()) {
        const FieldDef &def = m_dataset->field(m_dataset->fieldIndex(m_field));
        if (def.kind == FieldKind::Text && def.size > 0)
            columnLimit = def.size;
    }
    const int wanted = m_entryLimit > 0 ? std::min(m_entryLimit, columnLimit) : columnLimit;
    return std::max(wanted, int(shown));
}

void FieldBinding::write(const QVariant &value)
{
    if (!hasField())
        return;
    // The dataset's signals during edit() and setValue() call refresh back on this control, and
    // the flag tells it to leave the text alone. The guard clears the flag even when writing
    // throws.
    m_writing = true;
    const auto written = qScopeGuard([this] { m_writing = false; });
    if (!m_dataset->isEditing())
        m_dataset->edit();
    m_dataset->setValue(m_field, value);
}

DbEdit::DbEdit(Dataset *dataset, const QString &field, QWidget *parent)
    : QLineEdit(parent), m_binding(this, dataset, field)
{
    followDataset(dataset, this, &DbEdit::refresh);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { writeTyped(m_binding, this, text); });
    refresh();
}

void DbEdit::setEntryLimit(int limit)
{
    m_binding.setEntryLimit(limit);
    refresh();
}

void DbEdit::refresh()
{
    if (m_binding.writing()) {
        // While the user types, only the limit follows the current text; the text and cursor are
        // left untouched.
        setMaxLength(m_binding.maxLength(text().size())); // the limit follows what was typed
        return;
    }
    if (!m_binding.hasField()) {
        clear();
        return;
    }
    const QString text = m_binding.dataset()->text(m_binding.fieldName());
    setMaxLength(m_binding.maxLength(text.size()));
    // Only a different text is set, so an unchanged stored value leaves the box as the user has
    // it.
    if (text != this->text())
        setText(text);
}

DbCheckBox::DbCheckBox(const QString &caption, Dataset *dataset, const QString &field, QWidget *parent)
    : QCheckBox(caption, parent), m_binding(this, dataset, field)
{
    followDataset(dataset, this, &DbCheckBox::refresh);
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { writeTyped(m_binding, this, checked); });
    refresh();
}

void DbCheckBox::refresh()
{
    if (!m_binding.writing())
        setChecked(m_binding.hasField() && m_binding.dataset()->flag(m_binding.fieldName()));
}

DbMemo::DbMemo(Dataset *dataset, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent), m_binding(this, dataset, field)
{
    followDataset(dataset, this, &DbMemo::refresh);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // m_loading is raised while refresh loads the stored text, whose textChanged must not be
        // written back.
        if (!m_loading)
            writeTyped(m_binding, this, toPlainText());
    });
    refresh();
}

void DbMemo::refresh()
{
    if (m_binding.writing())
        return;
    const QString text = m_binding.hasField() ? m_binding.dataset()->text(m_binding.fieldName()) : QString();
    if (text == toPlainText())
        return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

DbComboBox::DbComboBox(Dataset *dataset, const QString &field, const QStringList &items, QWidget *parent)
    : QComboBox(parent), m_binding(this, dataset, field)
{
    setEditable(true);
    // Typed texts are not added to the list; they only go into the field.
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    followDataset(dataset, this, &DbComboBox::refresh);
    // Typing, a choice from the list and a choice made by the program are all written.
    connect(this, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!m_loading)
            writeTyped(m_binding, this, text);
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            writeTyped(m_binding, this, itemText(index));
    });
    refresh();
}

void DbComboBox::setEntryLimit(int limit)
{
    m_binding.setEntryLimit(limit);
    refresh();
}

void DbComboBox::refresh()
{
    if (m_binding.writing()) {
        lineEdit()->setMaxLength(m_binding.maxLength(currentText().size()));
        return;
    }
    // The flag covers the whole refresh, because setEditText emits editTextChanged, which would
    // otherwise write the loaded value straight back.
    m_loading = true;
    const QString text = m_binding.hasField() ? m_binding.dataset()->text(m_binding.fieldName()) : QString();
    lineEdit()->setMaxLength(m_binding.maxLength(text.size()));
    if (text != currentText())
        setEditText(text);
    m_loading = false;
}

DbDateEdit::DbDateEdit(Dataset *dataset, const QString &field, QWidget *parent)
    : QLineEdit(parent), m_binding(this, dataset, field)
{
    setMaxLength(12);
    followDataset(dataset, this, &DbDateEdit::refresh);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QDate date = parseDate(text);
        // Partial dates are not written while typing. Only a complete date, or an empty box as a
        // null value, reaches the buffer.
        if (date.isValid() || text.trimmed().isEmpty())
            writeTyped(m_binding, this, date.isValid() ? QVariant(date) : QVariant());
    });
    refresh();
}

QDate DbDateEdit::storedDate() const
{
    return m_binding.hasField() ? m_binding.dataset()->date(m_binding.fieldName()) : QDate();
}

void DbDateEdit::refresh()
{
    // isModified stays true from the first keystroke until commit() clears it, so a refresh during
    // typing does not overwrite the text.
    if (hasFocus() && isModified())
        return; // being typed: it stays until the box is left or Enter is pressed
    const QString text = formatDate(storedDate());
    if (text != this->text())
        setText(text);
}

bool DbDateEdit::commit()
{
    const QString text = this->text().trimmed();
    const QDate date = parseDate(text);
    // Cleared first, so that the refresh below, and later ones, show the stored date again.
    setModified(false);
    if (!text.isEmpty() && !date.isValid()) {
        refresh();
        emit invalidDate(text);
        return false;
    }
    // Only a changed date is written, so leaving an untouched box does not put the dataset into
    // edit state.
    if (storedDate() != date)
        writeTyped(m_binding, this, date.isValid() ? QVariant(date) : QVariant());
    return true;
}
