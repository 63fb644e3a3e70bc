/*
 * Makes widgets findable by tests and screen readers: object names are copied into accessible
 * descriptions, and each label is tied to its field, which takes the label's text as its
 * accessible name.
 */
#include "platform/ComponentName.h"

void nameComponent(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    widget->setAccessibleDescription(name);
}

QLabel *labelFor(const QString &text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    // A trailing colon is dropped, so the label "Név:" gives the field the accessible name "Név";
    // the label itself keeps its colon.
    QString name = text.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    field->setAccessibleName(name.trimmed());
    return label;
}

void nameWindow(QWidget *window, const QString &name)
{
    nameComponent(window, name);
    for (QWidget *child : window->findChildren<QWidget *>()) {
        const QString childName = child->objectName();
        // Parts Qt builds inside its own widgets carry names of their own.
        if (!childName.isEmpty() && !childName.startsWith(QLatin1String("qt_")))
            child->setAccessibleDescription(childName);
    }
}
