#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "data/Dataset.h"

// Calls `slot` of `receiver` whenever what a bound control shows may have changed: the
// dataset moved to another row, was read anew, changed state or had a field written.
template <typename Receiver, typename Slot>
void followDataset(Dataset *dataset, Receiver *receiver, Slot slot)
{
    QObject::connect(dataset, &Dataset::currentChanged, receiver, slot);
    QObject::connect(dataset, &Dataset::rowsReset, receiver, slot);
    QObject::connect(dataset, &Dataset::stateChanged, receiver, slot);
    QObject::connect(dataset, &Dataset::fieldChanged, receiver, [receiver, slot](int) { (receiver->*slot)(); });
}

// Controls bound to one field of a dataset's current row. They show the value, and a
// change by the user puts the dataset into edit state and writes the edit buffer.
class FieldBinding {
public:
    FieldBinding(QWidget *control, Dataset *dataset, QString field);
    Dataset *dataset() const { return m_dataset; }
    const QString &fieldName() const { return m_field; }
    bool hasField() const;
    // Writes a value typed by the user into the edit buffer.
    void write(const QVariant &value);
    bool writing() const { return m_writing; }
    // At most `limit` characters can be typed (0: as many as the column holds, never more).
    void setEntryLimit(int limit) { m_entryLimit = limit; }
    // The maximum length of the control's text while it shows `shown` characters: a longer
    // stored value is shown whole and can be shortened, but not lengthened.
    int maxLength(qsizetype shown) const;

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
    int m_entryLimit = 0;
    bool m_writing = false;
};

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    DbEdit(Dataset *dataset, const QString &field, QWidget *parent = nullptr);
    void refresh();
    void setEntryLimit(int limit);

private:
    FieldBinding m_binding;
};

class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DbCheckBox(const QString &caption, Dataset *dataset, const QString &field, QWidget *parent = nullptr);
    void refresh();

private:
    FieldBinding m_binding;
};

class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    DbMemo(Dataset *dataset, const QString &field, QWidget *parent = nullptr);
    void refresh();

private:
    FieldBinding m_binding;
    bool m_loading = false;
};

// An editable drop-down bound to a text field: a choice from the list or a typed text is
// written into the dataset's edit buffer. The list is given here: items added later to an
// empty list would choose the first one and write it.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    DbComboBox(Dataset *dataset, const QString &field, const QStringList &items = {}, QWidget *parent = nullptr);
    void refresh();
    void setEntryLimit(int limit);

private:
    FieldBinding m_binding;
    bool m_loading = false;
};

// A date box bound to a date field, showing "yyyy.mm.dd". A whole date or an empty box is
// written as it is typed; a date being typed is not overwritten by a refresh. The window
// calls commit() when the box is left or Enter is pressed: text that is no date is
// refused, the box shows the stored date again and invalidDate() reports the text.
class DbDateEdit : public QLineEdit {
    Q_OBJECT
public:
    DbDateEdit(Dataset *dataset, const QString &field, QWidget *parent = nullptr);
    const QString &fieldName() const { return m_binding.fieldName(); }
    void refresh();
    // Writes the typed date; false when the text is no date. Throws what writing throws.
    bool commit();

signals:
    void invalidDate(const QString &text);

private:
    QDate storedDate() const;
    FieldBinding m_binding;
};
