#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

class QTableView;

// Shows a dataset in a grid: chosen fields with titles and display formats. The grid's
// current row and the dataset's current row are kept the same in both directions.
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
    // Binds a grid to this model and keeps its current row and the dataset's in step.
    void attachView(QTableView *view);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int fieldOf(int column) const;
    int rowsShownFrom(int row) const;
    void syncViewToDataset();

    QPointer<Dataset> m_dataset;
    QVector<Column> m_columns;
    mutable QVector<int> m_fieldOfColumn; // the dataset's field of each column, while open
    QPointer<QTableView> m_view;
    bool m_syncing = false;
};
