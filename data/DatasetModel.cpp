/*
 * Adapts a Dataset to a Qt table model so a grid can show chosen fields under the column titles.
 * Each column names a field. fieldOf turns that name into the dataset's field index on first use
 * and keeps the result until the dataset's state changes. The dataset's signals become model
 * resets or per-row dataChanged notices. data() answers text and alignment, formatting numbers
 * with the column's display format. setData() moves the dataset to the edited row, records the
 * column title as the field's caption, then edits and sets the value.
 */
#include "data/DatasetModel.h"

#include "data/FieldCaption.h"

#include "data/Format.h"

DatasetModel::DatasetModel(Dataset *dataset, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns))
{
    // The fields are known again once the dataset is opened.
    connect(dataset, &Dataset::stateChanged, this, [this] { m_fieldOfColumn.clear(); });
    // Any change to the set of rows resets the whole model, since the row count and every cell may
    // differ.
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Repaints only the new current row's cells. A negative current row, meaning none, is skipped.
    connect(dataset, &Dataset::currentChanged, this, [this] {
        const int row = m_dataset->currentRow();
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int DatasetModel::fieldOf(int column) const
{
    // Returns -1 while the dataset is gone or closed, or when the column is out of range. data()
    // and setData() then do nothing.
    if (!m_dataset || !m_dataset->isOpen() || column < 0 || column >= m_columns.size())
        return -1;
    // Fills the cache with one entry per column, in column order, so at(column) is the matching
    // field index.
    if (m_fieldOfColumn.isEmpty()) {
        for (const Column &c : m_columns)
            m_fieldOfColumn.append(m_dataset->fieldIndex(c.field));
    }
    return m_fieldOfColumn.at(column);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->rowCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // a grid asks every cell for many roles; only the text and its alignment are answered
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Lets the dataset fetch the visible rows from this one in a single read instead of one
        // read per cell.
        if (m_rowsShownFrom) // the rows down to the grid's last visible one, in one go
            m_dataset->readAhead(index.row(), m_rowsShownFrom(index.row()));
        const QVariant value = m_dataset->valueAt(index.row(), field);
        const QString &format = m_columns.at(index.column()).displayFormat;
        const FieldKind kind = m_dataset->field(field).kind;
        // The column's format applies only to non-null numbers, e.g. an Integer 1234 under
        // "#,##0.00" becomes 1234 grouped with two decimals. Other values use the dataset's own
        // display text.
        if (!format.isEmpty() && !value.isNull() && (kind == FieldKind::Float || kind == FieldKind::Integer))
            return formatNumber(value.toDouble(), format);
        return m_dataset->displayText(value, field);
    }
    if (role == Qt::TextAlignmentRole) {
        const FieldKind kind = m_dataset->field(field).kind;
        // Numeric fields are right-aligned. Other kinds return an empty value, leaving the view's
        // default alignment.
        if (kind == FieldKind::Float || kind == FieldKind::Integer)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = fieldOf(index.column());
    if (field < 0 || role != Qt::EditRole)
        return false;
    // The dataset edits its current row, so it must be moved first or the value would land on
    // another row.
    if (m_dataset->currentRow() != index.row())
        m_dataset->moveTo(index.row());
    // A blank title leaves any earlier caption in place. Otherwise messages about this field's
    // value name the column title.
    if (const QString &title = m_columns.at(index.column()).title; !title.trimmed().isEmpty())
        fieldcaption::set(*m_dataset, m_dataset->field(field).name, title);
    m_dataset->edit();
    m_dataset->setValue(field, value);
    emit dataChanged(index, index);
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // value() yields a default Column (not editable) for an out-of-range column, so no bounds
    // check is needed.
    if (index.isValid() && m_columns.value(index.column()).editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}
