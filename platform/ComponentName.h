#pragma once

#include <QString>
#include <QWidget>

// Gives a control its component name, as object name and as accessible description (the
// accessibility bus does not carry object names), so that tests and screen readers find it.
template <typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    widget->setAccessibleDescription(name);
    return widget;
}
