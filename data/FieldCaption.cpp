/*
 * Keeps a display caption per field as a dynamic property on the dataset. The property name uses
 * the lowercased field name, so lookups ignore case. set() drops a trailing colon, e.g. "Név:"
 * becomes "Név". of() falls back to the field name when no caption is set.
 */
#include "data/FieldCaption.h"

#include "data/Dataset.h"

namespace fieldcaption {

namespace {

QByteArray propertyName(const QString &field)
{
    return "fieldCaption." + field.toLower().toUtf8();
}

} // namespace

void set(Dataset &dataset, const QString &field, const QString &caption)
{
    QString shown = caption.trimmed();
    if (shown.endsWith(QLatin1Char(':')))
        shown.chop(1);
    dataset.setProperty(propertyName(field).constData(), shown.trimmed());
}

QString of(const Dataset &dataset, const QString &field)
{
    const QString caption = dataset.property(propertyName(field).constData()).toString();
    return caption.isEmpty() ? field : caption;
}

} // namespace fieldcaption
