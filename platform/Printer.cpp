#include "platform/Printer.h"

#include <QPrinterInfo>

QStringList Printer::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString Printer::currentName() const
{
    if (!m_current.isEmpty())
        return m_current;
    return QPrinterInfo::defaultPrinterName();
}

int Printer::currentIndex() const
{
    const QString name = currentName();
    return name.isEmpty() ? -1 : int(printerNames().indexOf(name));
}

void Printer::setCurrent(const QString &name)
{
    m_current = name;
}

QString Printer::printerLine() const
{
    return QStringLiteral("       %1 %2").arg(currentIndex()).arg(currentName());
}
