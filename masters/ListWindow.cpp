/*
 * Implements the shared list window that also serves as a picker: a read-only grid over the
 * window's own table, the search box betuk, and a popup menu whose entries are created together
 * with the buttons. Key presses in the grid pass through eventFilter. Enter accepts, Esc ends in
 * cancelPick, Delete asks the window's deletion question, and printable keys grow betuk and call
 * the subclass's typeAhead. pick() and showList() run the window modally and clear betuk
 * afterwards. Commands run through run(), which shows their errors as messages.
 */
#include "masters/ListWindow.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBinding.h"

#include "platform/AppContext.h"
#include "platform/ComponentName.h"
#include "platform/WindowCommands.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>

ListWindow::ListWindow(AppContext &context, const QString &table, QWidget *parent)
    : QDialog(parent), Table1(context.db, table), m_context(context)
{
    Table1.setObjectName(QStringLiteral("Table1"));
    DBGrid1 = new DataGrid(this);
    named(DBGrid1, QStringLiteral("DBGrid1"));
    // The grid never edits in place; rows change only through runEditor and deleteCurrent.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->verticalHeader()->setVisible(false);
    // With this off, Tab leaves the grid instead of stepping through cells; eventFilter also
    // counts Tab as navigation so it is never typed.
    DBGrid1->setTabKeyNavigation(false);
    // Routes the grid's keys and context-menu requests through eventFilter below.
    DBGrid1->installEventFilter(this);
    DBGrid1->setContextMenuPolicy(Qt::DefaultContextMenu);

    betuk = new QLineEdit(this);
    named(betuk, QStringLiteral("betuk"));

    popup = new QMenu(this);
    named(popup, QStringLiteral("PopupMenu1"));
}

void ListWindow::setColumns(const QVector<DatasetModel::Column> &columns)
{
    // The model reads Table1 through the given columns, and attachView shows it in the grid.
    model = new DatasetModel(&Table1, columns, this);
    attachView(DBGrid1, model);
}

void ListWindow::run(const std::function<void()> &command)
{
    runCommand(m_context.dialogs, this, command);
}

QPushButton *ListWindow::addCommand(const QString &objectName, const QString &caption, const QString &menuCaption,
                                    const QKeySequence &shortcut, std::function<void()> command)
{
    // Enter, Esc and Delete belong to the grid and the boxes; the menu only names them.
    const bool windowKey = shortcut != QKeySequence(Qt::Key_Return) && shortcut != QKeySequence(Qt::Key_Escape)
                           && shortcut != QKeySequence(Qt::Key_Delete);
    // Enter, Esc and Delete only get their key written after a tab in the menu caption, e.g. a
    // Return shortcut with "Választ" becomes the caption, a tab and the key's native name; a
    // window key like F2 keeps the bare caption because it is registered as a real shortcut.
    const QString entry = windowKey || shortcut.isEmpty() || menuCaption.isEmpty()
                              ? menuCaption
                              : menuCaption + QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
    // Only window keys become shortcuts, so Enter, Esc and Delete still reach the grid's filter.
    return addButtonCommand(this, popup, objectName, caption, entry,
                            windowKey && !shortcut.isEmpty() ? QList<QKeySequence>{shortcut} : QList<QKeySequence>{},
                            [this, command] { run(command); });
}

void ListWindow::choose()
{
    accept();
}

void ListWindow::cancelPick()
{
    // The mark is written before closing so that cancelled() can read it after showModal returns.
    betuk->setText(editmode::kCancelled);
    // The base reject is called directly, because this class's reject calls cancelPick and would
    // recurse.
    QDialog::reject();
}

bool ListWindow::pick(const Pick &pick)
{
    betuk->setText(pick.search);
    if (pick.pickerButtons)
        showPickerButtons(true);
    // Runs whether showModal returns or throws, so the picker buttons are put back and the search
    // text is cleared either way.
    const auto after = qScopeGuard([&] {
        if (pick.pickerButtons)
            showPickerButtons(false);
        betuk->clear();
    });
    m_context.dialogs.showModal(this);
    // The return value is read before the guard clears betuk, so the "xxx" mark is still visible
    // here.
    return !cancelled();
}

void ListWindow::showList()
{
    const auto after = qScopeGuard([this] { betuk->clear(); });
    m_context.dialogs.showModal(this);
}

void ListWindow::reject()
{
    cancelPick();
}

void ListWindow::typeKey(const QString &character)
{
    // Example: betuk "AB" and key "C" give "ABC", which typeAhead then searches.
    betuk->setText(betuk->text() + character);
    run([this] { typeAhead(); });
}

void ListWindow::runEditor(QDialog &editor)
{
    // If showModal or post throws, the table leaves editing state before the error goes on;
    // dismissed only after success.
    auto undoOnError = qScopeGuard([this] {
        if (Table1.isEditing())
            Table1.cancel();
    });
    m_context.dialogs.showModal(&editor);
    if (uzemmod == editmode::kCancelled)
        Table1.cancel();
    else
        Table1.post();
    undoOnError.dismiss();
}

void ListWindow::deleteCurrent(const QString &question)
{
    if (m_context.dialogs.confirm(this, question))
        Table1.remove();
}

void ListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Called after the base showEvent so the window is already visible; errors of activated are
    // shown as messages.
    run([this] { activated(); });
    // The grid gets the focus so that typed keys reach eventFilter.
    DBGrid1->setFocus();
}

bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(); // the highlighted row stays the choice: the grid does not move
            return true;
        case Qt::Key_Escape:
            cancelPick();
            return true;
        case Qt::Key_Delete:
            // With no deletion question set, Delete is swallowed and nothing happens.
            if (!m_deleteQuestion.isEmpty())
                run([this] { deleteCurrent(m_deleteQuestion); });
            return true;
        default:
            break;
        }
        // These keys go on to the grid to move the current row.
        const bool navigation = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
                                || key->key() == Qt::Key_PageDown || key->key() == Qt::Key_Home
                                || key->key() == Qt::Key_End || key->key() == Qt::Key_Left
                                || key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab;
        // Keys with Ctrl or Alt, and keys with no text, are not typed, so e.g. Ctrl+C still
        // reaches the grid.
        if (!navigation && !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            typeKey(key->text());
            return true;
        }
    }
    if (watched == DBGrid1 && event->type() == QEvent::ContextMenu) {
        // Returning true keeps the grid's own context-menu handling from also running.
        popup->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
