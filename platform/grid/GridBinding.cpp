/*
 * Keeps a table view and a DatasetModel's dataset on the same row in both directions: a new
 * current row in the view becomes dataset->moveTo, and a dataset move or model reset becomes a
 * selected, scrolled-to current index in the view. m_syncing is raised around each side's change,
 * so the signal that change echoes back is ignored. The model also asks the binding, through a
 * callback, how many rows the view shows from a given row.
 */
#include "platform/grid/GridBinding.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

void attachView(QTableView *view, DatasetModel *model)
{
    // The binding is parented to the view, which owns and deletes it; no pointer to it is kept
    // here.
    new GridBinding(view, model);
}

GridBinding::GridBinding(QTableView *view, DatasetModel *model) : QObject(view), m_view(view), m_model(model)
{
    // row height first: set afterwards it resizes every row of a long list one by one
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    const QVector<DatasetModel::Column> &columns = model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0)
            view->setColumnWidth(i, columns.at(i).width);
    }
    // The QPointer lets the callback outlive the binding: once the binding is gone, it answers one
    // row.
    model->setRowsShown([binding = QPointer<GridBinding>(this)](int row) {
        return binding ? binding->rowsShownFrom(row) : 1;
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GridBinding::followView);
    connect(model, &QAbstractItemModel::modelReset, this, &GridBinding::followDataset);
    connect(model->dataset(), &Dataset::currentChanged, this, &GridBinding::followDataset);
    followDataset();
}

void GridBinding::followView(const QModelIndex &current)
{
    Dataset *dataset = m_model ? m_model->dataset() : nullptr;
    if (m_syncing || !current.isValid() || !dataset || !dataset->isOpen())
        return;
    if (current.row() != dataset->currentRow()) {
        m_syncing = true;
        dataset->moveTo(current.row());
        m_syncing = false;
    }
}

void GridBinding::followDataset()
{
    Dataset *dataset = m_model ? m_model->dataset() : nullptr;
    // Skips when the view has since been given another model.
    if (m_syncing || !dataset || !dataset->isOpen() || m_view->model() != m_model)
        return;
    const int row = dataset->currentRow();
    if (row < 0)
        return;
    QItemSelectionModel *selection = m_view->selectionModel();
    // Keeps the column the user was on, or column 0 when there is no current index.
    const int column = std::max(0, m_view->currentIndex().column());
    if (selection->currentIndex().row() == row)
        return;
    m_syncing = true;
    const QModelIndex target = m_model->index(row, column);
    selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
    m_syncing = false;
}

// The rows the grid shows from this one down to its last visible row (at least one).
int GridBinding::rowsShownFrom(int row) const
{
    // rowAt is -1 when the viewport's last pixel lies below the rows, and then the model's last
    // row counts. E.g. rows 10 to 29 visible, asked from row 25: 29 - 25 + 1 = 5.
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    return std::max(1, last - row + 1);
}
