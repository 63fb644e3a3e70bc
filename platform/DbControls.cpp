#include "platform/DbControls.h"

#include "data/Dataset.h"

#include <algorithm>

namespace {

template <typename Control>
void followDataset(Control *control, Dataset *dataset)
{
    QObject::connect(dataset, &Dataset::currentChanged, control, &Control::refresh);
    QObject::connect(dataset, &Dataset::rowsReset, control, &Control::refresh);
    QObject::connect(dataset, &Dataset::stateChanged, control, &Control::refresh);
    QObject::connect(dataset, &Dataset::fieldChanged, control, [control](int) { control->refresh(); });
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

void FieldBinding::write(const QVariant &value)
{
    if (!hasField())
        return;
    m_writing = true;
    try {
        if (!m_dataset->isEditing())
            m_dataset->edit();
        m_dataset->setValue(m_field, value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

DbEdit::DbEdit(Dataset *dataset, const QString &field, QWidget *parent)
    : QLineEdit(parent), m_binding(this, dataset, field)
{
    followDataset(this, dataset);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { m_binding.write(text); });
    refresh();
}

void DbEdit::refresh()
{
    if (m_binding.writing())
        return;
    if (!m_binding.hasField()) {
        clear();
        return;
    }
    Dataset *dataset = m_binding.dataset();
    const FieldDef &def = dataset->field(dataset->fieldIndex(m_binding.fieldName()));
    setMaxLength(def.kind == FieldKind::Text && def.size > 0 ? def.size : 32767);
    const QString text = dataset->text(m_binding.fieldName());
    if (text != this->text())
        setText(text);
}

DbCheckBox::DbCheckBox(const QString &caption, Dataset *dataset, const QString &field, QWidget *parent)
    : QCheckBox(caption, parent), m_binding(this, dataset, field)
{
    followDataset(this, dataset);
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { m_binding.write(checked); });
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
    followDataset(this, dataset);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_binding.write(toPlainText());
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
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    followDataset(this, dataset);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) { m_binding.write(text); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            m_binding.write(itemText(index));
    });
    refresh();
}

void DbComboBox::refresh()
{
    if (m_binding.writing())
        return;
    m_loading = true;
    if (!m_binding.hasField()) {
        setEditText(QString());
    } else {
        Dataset *dataset = m_binding.dataset();
        const FieldDef &def = dataset->field(dataset->fieldIndex(m_binding.fieldName()));
        const QString text = dataset->text(m_binding.fieldName());
        lineEdit()->setMaxLength(std::max(def.kind == FieldKind::Text && def.size > 0 ? def.size : 32767,
                                          int(text.size())));
        if (text != currentText())
            setEditText(text);
    }
    m_loading = false;
}
