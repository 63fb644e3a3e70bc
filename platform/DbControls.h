#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "data/Dataset.h"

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

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
    bool m_writing = false;
};

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    DbEdit(Dataset *dataset, const QString &field, QWidget *parent = nullptr);
    void refresh();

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
// written into the dataset's edit buffer.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    DbComboBox(Dataset *dataset, const QString &field, const QStringList &items = {}, QWidget *parent = nullptr);
    void refresh();

private:
    FieldBinding m_binding;
    bool m_loading = false;
};
