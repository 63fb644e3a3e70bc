#pragma once

#include "platform/DbControls.h"


// A bound edit box that lets the user type at most `limit` characters, never more than
// the column holds; a longer stored value is shown whole and is not cut by showing it.
class LimitedEdit : public DbEdit {
    Q_OBJECT
public:
    LimitedEdit(Dataset *dataset, const QString &field, int limit, QWidget *parent = nullptr);
    int limit() const { return m_limit; }

private:
    void applyLimit();
    QPointer<Dataset> m_dataset;
    QString m_field;
    int m_limit;
};
