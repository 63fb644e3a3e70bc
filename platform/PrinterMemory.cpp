/*
 * Saves the printer choice to an INI file in the working directory and reads it back at start.
 * remember() writes a PDF flag and a printer name; restore() turns them back into the Printer's
 * current choice, falling back to the desktop's default when the named printer is no longer
 * installed.
 */
#include "platform/PrinterMemory.h"

#include "platform/Printer.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace printermemory {

namespace {

const QString kNameKey = QStringLiteral("nyomtato/nev");
const QString kPdfKey = QStringLiteral("nyomtato/pdf");

QString memoryPath(const QString &workDir)
{
    return QDir(workDir).filePath(kPrinterMemoryFile);
}

} // namespace

void remember(const Printer &printer, const QString &workDir)
{
    QSettings memory(memoryPath(workDir), QSettings::IniFormat);
    memory.setValue(kPdfKey, printer.isPdf());
    // Under the PDF choice the name is stored empty, so the PDF flag alone decides on restore.
    memory.setValue(kNameKey, printer.isPdf() ? QString() : printer.currentName());
    memory.sync();
}

QString restore(Printer &printer, const QString &workDir)
{
    // Without the file the printer is left as it is and nothing is reported.
    if (!QFileInfo::exists(memoryPath(workDir)))
        return {};
    const QSettings memory(memoryPath(workDir), QSettings::IniFormat);
    if (memory.value(kPdfKey).toBool()) {
        printer.setCurrentPdf();
        return {};
    }
    const QString name = memory.value(kNameKey).toString();
    // An empty remembered name means the desktop's default and is always taken; a non-empty one
    // missing from printerNames() falls back to the default and is returned so the caller can say
    // so.
    if (!name.isEmpty() && !Printer::printerNames().contains(name)) {
        printer.setCurrent({});
        return name;
    }
    printer.setCurrent(name);
    return {};
}

} // namespace printermemory
