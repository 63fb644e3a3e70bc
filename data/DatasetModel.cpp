#include "data/DatasetModel.h"

#include "data/FieldCaption.h"

#include "data/Format.h"
#include "data/TextCellDelegate.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

DatasetModel::DatasetModel(Dataset *dataset, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns))
{
    // The fields are known again once the dataset is opened.
    connect(dataset, &Dataset::stateChanged, this, [this] { m_fieldOfColumn.clear(); });
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
        syncViewToDataset();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataset, &Dataset::currentChanged, this, [this] {
        const int row = m_dataset->currentRow();
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        syncViewToDataset();
    });
}

int DatasetModel::fieldOf(int column) const
{
    if (!m_dataset || !m_dataset->isOpen() || column < 0 || column >= m_columns.size())
        return -1;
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
        if (m_view) // the rows down to the grid's last visible one, in one go
            m_dataset->readAhead(index.row(), rowsShownFrom(index.row()));
        const QVariant value = m_dataset->valueAt(index.row(), field);
        const QString &format = m_columns.at(index.column()).displayFormat;
        const FieldKind kind = m_dataset->field(field).kind;
        if (!format.isEmpty() && !value.isNull() && (kind == FieldKind::Float || kind == FieldKind::Integer))
            return formatNumber(value.toDouble(), format);
        return m_dataset->displayText(value, field);
    }
    if (role == Qt::TextAlignmentRole) {
        const FieldKind kind = m_dataset->field(field).kind;
        if (kind == FieldKind::Float || kind == FieldKind::Integer)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

// The rows the attached grid shows from this one down to its last visible row (at least one).
int DatasetModel::rowsShownFrom(int row) const
{
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    if (last < 0)
        last = rowCount() - 1;
    return std::max(1, last - row + 1);
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = fieldOf(index.column());
    if (field < 0 || role != Qt::EditRole)
        return false;
    if (m_dataset->currentRow() != index.row())
        m_dataset->moveTo(index.row());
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
    if (index.isValid() && m_columns.value(index.column()).editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

void DatasetModel::attachView(QTableView *view)
{
    m_view = view;
    // row height first: set afterwards it resizes every row of a long list one by one
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // Latin text needs no shaping (kerning and ligatures only): a grid repaints many cells at once
    QFont plain = view->font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    view->setFont(plain);
    view->setModel(this);
    view->setItemDelegate(new TextCellDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).width > 0)
            view->setColumnWidth(i, m_columns.at(i).width);
    }
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid() || !m_dataset || !m_dataset->isOpen())
                    return;
                if (current.row() != m_dataset->currentRow()) {
                    m_syncing = true;
                    m_dataset->moveTo(current.row());
                    m_syncing = false;
                }
            });
    syncViewToDataset();
}

void DatasetModel::syncViewToDataset()
{
    if (!m_view || m_syncing || !m_dataset || !m_dataset->isOpen())
        return;
    const int row = m_dataset->currentRow();
    if (row < 0)
        return;
    QItemSelectionModel *selection = m_view->selectionModel();
    const int column = std::max(0, m_view->currentIndex().column());
    if (selection->currentIndex().row() == row)
        return;
    m_syncing = true;
    const QModelIndex target = index(row, column);
    selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
    m_syncing = false;
}
