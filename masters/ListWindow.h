#pragma once

#include "masters/EditingMode.h"
#include "data/DatasetModel.h"
#include "data/SqlTable.h"
#include "platform/ListPicker.h"

#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <functional>

struct AppContext;

// Common ground of the list windows that also serve as pickers (items, customers,
// settlements, TEAOR codes): a read-only grid on the window's own table, the search box
// `betuk`, a popup menu whose entries mirror the buttons, and the picker protocol:
// Enter in the grid closes with the highlighted row as the choice, Esc writes "xxx" into
// `betuk` and closes, every other key typed in the grid goes to the type-ahead search.
// Other windows use a list through ListPicker only.
class ListWindow : public QDialog, public ListPicker {
    Q_OBJECT
public:
    ListWindow(AppContext &context, const QString &table, QWidget *parent = nullptr);

    SqlTable Table1;
    DatasetModel *model = nullptr;
    QTableView *DBGrid1 = nullptr;
    QLineEdit *betuk = nullptr;
    QMenu *popup = nullptr;
    QString uzemmod;   // editmode::kInsert, kModify, or kCancelled after the editor was cancelled

    // Picker protocol: close keeping the current row, or cancel with "xxx".
    void choose();
    void cancelPick();
    bool cancelled() const { return betuk->text() == editmode::kCancelled; }

    // Feeds one typed character to the type-ahead search, as a key in the grid does.
    void typeKey(const QString &character);

    bool pick(const Pick &pick) override;
    void showList() override;
    Dataset &rows() override { return Table1; }

protected:
    // The window's own type-ahead rules; `betuk` already holds the new text.
    virtual void typeAhead() = 0;
    // Every showing of the window: position on a preset text where the window does that.
    virtual void activated() {}
    // The window's choose and cancel buttons for a pick, shown or put back after it.
    virtual void showPickerButtons(bool shown) { Q_UNUSED(shown); }

    // A button and its popup-menu twin with a shortcut; errors of the command are shown.
    QPushButton *addCommand(const QString &objectName, const QString &caption, const QString &menuCaption,
                            const QKeySequence &shortcut, std::function<void()> command);
    void setColumns(const QVector<DatasetModel::Column> &columns);
    // Runs a command with errors shown as messages.
    void run(const std::function<void()> &command);
    // Asks the deletion question and deletes the current row on Yes.
    void deleteCurrent(const QString &question);
    // Shows the editor of the current row (Table1 in insert or edit state), then stores the
    // row, or drops it when `uzemmod` says the editor was cancelled. A row that cannot be
    // stored is dropped as well, so the list never stays in editing state; the error goes
    // on to the caller.
    void runEditor(QDialog &editor);

    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc and the window's close box: cancelled pick
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppContext &m_context;
    QString m_deleteQuestion;
};
