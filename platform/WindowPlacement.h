#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Moves a window to the middle of the desktop's free area.
inline void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}
