#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

// The commands of a window, each reachable by a button, an entry of the window's popup
// menu and a shortcut. The shortcuts belong to the window: it sees the keys before its
// controls do.

// An entry of the popup menu running the command; its shortcuts work anywhere in the window.
QAction *addMenuCommand(QWidget *window, QMenu *menu, const QString &caption, const QList<QKeySequence> &shortcuts,
                        const std::function<void()> &command);

// A push button running the command, with its twin entry in the popup menu (none without a
// menu caption). The entry goes with the button when the button is deleted.
QPushButton *addButtonCommand(QWidget *window, QMenu *menu, const QString &objectName, const QString &caption,
                              const QString &menuCaption, const QList<QKeySequence> &shortcuts,
                              const std::function<void()> &command);
