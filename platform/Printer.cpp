#include "platform/Printer.h"

#include "platform/Dialogs.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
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

QString Printer::choose(Dialogs &dialogs, QWidget *parent)
{
    QPrinter printer;
    if (!currentName().isEmpty())
        printer.setPrinterName(currentName());
    if (dialogs.choosePrinter(parent, printer) && !printer.printerName().isEmpty())
        setCurrent(printer.printerName());
    return printerLine();
}

bool Printer::canPrint() const
{
    if (!m_outputFile.isEmpty())
        return true;
    const QString name = currentName();
    return !name.isEmpty() && printerNames().contains(name);
}

bool Printer::print(Dialogs &dialogs, QWidget *parent, const QString &jobName, const QPageLayout &layout,
                    const std::function<bool(QPrinter &)> &render) const
{
    if (!canPrint()) {
        dialogs.message(parent, currentName().isEmpty()
                ? QStringLiteral("Nincs beállított nyomtató, a nyomtatás nem történt meg.\n"
                                 "Telepítsen egy nyomtatót, majd válassza ki a „Nyomtató ->” gombbal.")
                : QStringLiteral("A(z) „%1” nyomtató nem érhető el, a nyomtatás nem történt meg.\n"
                                 "Válasszon másik nyomtatót a „Nyomtató ->” gombbal.").arg(currentName()));
        return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    if (m_outputFile.isEmpty()) {
        printer.setPrinterName(currentName());
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFile);
    }
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Általános számlázó program"));
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFullPage(false);
    printer.setPageLayout(layout);

    const bool done = render(printer);
    const QString where = m_outputFile.isEmpty() ? QStringLiteral("a(z) „%1” nyomtatóra").arg(currentName())
                                                 : QStringLiteral("a(z) „%1” fájlba").arg(m_outputFile);
    if (!done || printer.printerState() == QPrinter::Error) {
        dialogs.message(parent, QStringLiteral("A nyomtatás %1 nem sikerült.").arg(where));
        return false;
    }
    if (!m_outputFile.isEmpty() && QFileInfo(m_outputFile).size() == 0) {
        dialogs.message(parent, QStringLiteral("A nyomtatás %1 nem sikerült.").arg(where));
        return false;
    }
    return true;
}
