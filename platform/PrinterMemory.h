#pragma once

#include <QString>

class Printer;

// The printer choice (the PDF choice included) is kept per working directory, in the file
// kPrinterMemoryFile there, and taken up again at the next start.
namespace printermemory {

inline const QString kPrinterMemoryFile = QStringLiteral("nyomtato.ini");

void remember(const Printer &printer, const QString &workDir);

// Makes the remembered choice the current one. Returns the name of a remembered printer
// that no longer exists (the desktop's default is used then), empty otherwise.
QString restore(Printer &printer, const QString &workDir);

} // namespace printermemory
