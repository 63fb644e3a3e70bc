#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

// Shows a dataset in a grid: chosen fields with titles and display formats. The grid's
// binding (platform/grid) keeps the grid's current row and the dataset's the same.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        QString displayFormat = {};   // overrides the field's own format when set
        int width = 0;                // pixels, 0 for the default
        bool editable = false;
    };

    DatasetModel(Dataset *dataset, QVector<Column> columns, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    const QVector<Column> &columns() const { return m_columns; }
    // How many rows a view shows from a row down (at least one): reading a cell then reads
    // the rows on screen in one go. Unset, each cell reads as the dataset reads ahead.
    void setRowsShown(std::function<int(int row)> rowsShownFrom) { m_rowsShownFrom = std::move(rowsShownFrom); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int fieldOf(int column) const;

    QPointer<Dataset> m_dataset;
    QVector<Column> m_columns;
    mutable QVector<int> m_fieldOfColumn; // the dataset's field of each column, while open
    std::function<int(int)> m_rowsShownFrom;
};
