#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's built-in pictures, drawn rather than shipped as files.
namespace pictures {

QPixmap splash(const QSize &size);
QPixmap logo(const QSize &size);
// A round badge with a symbol, used beside the main window's buttons.
QIcon badge(const QString &symbol, const QColor &colour);

} // namespace pictures
