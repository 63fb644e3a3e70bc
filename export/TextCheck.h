#pragma once

#include <QString>
#include <QStringView>

namespace navexport {

// What keeps a stored text from going into the export file as it is, in Hungarian: bytes
// that were no UTF-8 (read as the replacement character U+FFFD, which would change the text
// silently) or a control character an XML file cannot carry. Empty when the text is sound.
//
//     if (const QString fault = textFault(value); !fault.isEmpty())
//         problem(subject, label + QLatin1Char(' ') + fault);
QString textFault(QStringView text);

} // namespace navexport
