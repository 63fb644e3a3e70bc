#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

// Gives a component its name, as object name and as accessible description (the
// accessibility bus does not carry object names), so that tests and screen readers find it.
void nameComponent(QWidget *widget, const QString &name);

template <typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    nameComponent(widget, name);
    return widget;
}

// A label for an input field: the field is its buddy and carries the label's text as its
// accessible name, so that screen readers and tests find the field by its label wherever
// the two stand in the layout (a drop-down would otherwise be named by its current text).
QLabel *labelFor(const QString &text, QWidget *field, QWidget *parent);

// Names a window and gives each of its named children its name as accessible description,
// also those that were only given an object name. Called once per window, when it is built;
// a component added later is named with named().
void nameWindow(QWidget *window, const QString &name);
