#pragma once

#include "data/DatasetModel.h"

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QKeyEvent;

// The line grid of the invoice editors: the work list shown with the columns computed for
// display, and the cell editors that save each typed cell at once.
namespace invoiceeditor {

// Columns of the line grid.
enum LineColumn {
    ColSsz = 0,
    ColItem = 1,
    ColName = 2,
    ColRate = 3,
    ColZeroMark = 4,
    ColMarker = 5,
    ColTeaor = 6,
    ColQuantity = 7,
    ColUnit = 8,
    ColPrice = 9,
    ColValue = 10,
    ColCase = 11, // the VAT case of a line without VAT
};

// Enter (without Alt or Ctrl) and, for walking through the grid, Tab.
bool isEnterKey(const QKeyEvent *key);
bool isWalkKey(const QKeyEvent *key);

// The grid's columns; the item and TEAOR column titles differ between the editors.
QVector<DatasetModel::Column> lineColumns(const QString &itemTitle, const QString &teaorTitle);

// Runs a command, showing its error as a message; false when it failed.
using CommandRunner = std::function<bool(const std::function<void()> &)>;

// The work list in the line grid: stored fields through the dataset model, and the
// columns computed for display (row number, the TEAOR marker, the line's net value).
class WorkListModel : public DatasetModel {
public:
    WorkListModel(Dataset *workList, QVector<Column> columns, CommandRunner run, QObject *parent);

    QVariant data(const QModelIndex &index, int role) const override;
    // A typed cell is saved into the work file at once; a number column refuses text that
    // is no number with a message.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    CommandRunner m_run;
};

// Cell editors of the line grid: the pick lists of the AFA and VAT-case columns, and Enter or Tab that
// close the editor with its value saved and walk on as in the grid itself.
class LineDelegate : public QStyledItemDelegate {
public:
    LineDelegate(QStringList pickList, std::function<void()> walk, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Saves and closes the open cell editor, if any.
    void commitOpenEditor();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_pickList;
    std::function<void()> m_walk;
    mutable QPointer<QWidget> m_editor;
};

} // namespace invoiceeditor
