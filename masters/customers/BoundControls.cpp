/*
 * Provides LimitedEdit, a bound edit box whose maximum length is recomputed from the column width
 * and its own limit on every change of its dataset.
 */
#include "masters/customers/BoundControls.h"

#include "data/Dataset.h"

#include <QLineEdit>

#include <algorithm>

namespace {

template <typename Receiver, typename Slot>
void onDatasetChange(Dataset *dataset, Receiver *receiver, Slot slot)
{
    QObject::connect(dataset, &Dataset::currentChanged, receiver, slot);
    QObject::connect(dataset, &Dataset::rowsReset, receiver, slot);
    QObject::connect(dataset, &Dataset::stateChanged, receiver, slot);
    // fieldChanged carries an int, which this wrapper drops before calling the slot.
    QObject::connect(dataset, &Dataset::fieldChanged, receiver, [receiver, slot](int) { (receiver->*slot)(); });
}

} // namespace

LimitedEdit::LimitedEdit(Dataset *dataset, const QString &field, int limit, QWidget *parent)
    : DbEdit(dataset, field, parent), m_dataset(dataset), m_field(field), m_limit(limit)
{
    // Connected after the edit's own refresh, so the limit is applied to the refreshed text.
    onDatasetChange(dataset, this, &LimitedEdit::applyLimit);
    applyLimit();
}

void LimitedEdit::applyLimit()
{
    // 32767 is the QLineEdit default, kept when the column's width is unknown.
    int columnLimit = 32767;
    if (m_dataset && m_dataset->isOpen()) {
        const int index = m_dataset->fieldIndex(m_field);
        if (index >= 0 && m_dataset->field(index).kind == FieldKind::Text && m_dataset->field(index).size > 0)
            columnLimit = m_dataset->field(index).size;
    }
    // Example: limit 40 and column 30 give 30; limit 0 gives the column's 30.
    const int wanted = m_limit > 0 ? std::min(m_limit, columnLimit) : columnLimit;
    // A stored text longer than the limit raises it, e.g. 35 characters against 30 gives 35,
    // because QLineEdit cuts text that exceeds its maximum length.
    setMaxLength(std::max(wanted, int(text().size())));
}
