/*
 * Binds one command to a popup-menu action whose shortcuts work anywhere in the window, and, for
 * buttons, to a push button as well; both run the same copied std::function.
 */
#include "platform/WindowCommands.h"

#include "platform/ComponentName.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

QAction *addMenuCommand(QWidget *window, QMenu *menu, const QString &caption, const QList<QKeySequence> &shortcuts,
                        const std::function<void()> &command)
{
    QAction *action = menu->addAction(caption);
    action->setShortcuts(shortcuts);
    // Window context and adding the action to the window make the keys work while the menu is
    // closed.
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    // The lambda holds its own copy of the command, and the window as context ends the connection
    // when the window is destroyed.
    QObject::connect(action, &QAction::triggered, window, [command] { command(); });
    return action;
}

QPushButton *addButtonCommand(QWidget *window, QMenu *menu, const QString &objectName, const QString &caption,
                              const QString &menuCaption, const QList<QKeySequence> &shortcuts,
                              const std::function<void()> &command)
{
    auto *button = named(new QPushButton(caption, window), objectName);
    // Not auto-default, so a focused button does not become the default that Enter presses.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, window, [command] { command(); });
    if (!menuCaption.isEmpty()) {
        QAction *action = addMenuCommand(window, menu, menuCaption, shortcuts, command);
        // The menu entry and its shortcuts go away once the button is destroyed.
        QObject::connect(button, &QObject::destroyed, action, &QObject::deleteLater);
    }
    return button;
}
