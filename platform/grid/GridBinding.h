#pragma once

#include "data/DatasetModel.h"

#include <QObject>
#include <QPointer>

class QModelIndex;
class QTableView;

// Binds a grid to the model of a dataset: the model's columns and widths, whole rows
// selected one at a time, the grid's current row and the dataset's kept in step in both
// directions, and the rows on screen read from the storage in one go.
class GridBinding : public QObject {
    Q_OBJECT
public:
    // Made by attachView; lives as long as the view.
    GridBinding(QTableView *view, DatasetModel *model);

private:
    void followDataset();
    void followView(const QModelIndex &current);
    int rowsShownFrom(int row) const;

    QTableView *m_view;
    QPointer<DatasetModel> m_model;
    bool m_syncing = false;
};

// Shows the model in the view and keeps the two in step (see GridBinding).
void attachView(QTableView *view, DatasetModel *model);
