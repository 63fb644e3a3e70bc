#include "platform/Printer.h"

#include "platform/Dialogs.h"

#include <QDir>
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
    if (m_toPdf)
        return kPdfName;
    if (!m_current.isEmpty())
        return m_current;
    return QPrinterInfo::defaultPrinterName();
}

int Printer::currentIndex() const
{
    if (m_toPdf)
        return int(printerNames().size()); // listed after the installed printers
    const QString name = currentName();
    return name.isEmpty() ? -1 : int(printerNames().indexOf(name));
}

void Printer::setCurrent(const QString &name)
{
    m_current = name;
    m_toPdf = false;
}

void Printer::setCurrentPdf()
{
    m_current.clear();
    m_toPdf = true;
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
    if (dialogs.choosePrinter(parent, printer)) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            setCurrentPdf();
        else if (!printer.printerName().isEmpty())
            setCurrent(printer.printerName());
    }
    return printerLine();
}

bool Printer::canPrint() const
{
    if (!m_outputFile.isEmpty() || m_toPdf)
        return true;
    const QString name = currentName();
    return !name.isEmpty() && printerNames().contains(name);
}

namespace {

// The file a printout to the PDF choice goes to, confirmed by the user; empty when cancelled.
QString confirmPdfFile(Dialogs &dialogs, QWidget *parent, const QString &proposal)
{
    if (!proposal.isEmpty())
        QDir().mkpath(QFileInfo(proposal).absolutePath());
    QString path = dialogs.saveFile(parent, QStringLiteral("Nyomtatás PDF fájlba"), proposal,
                                    QStringLiteral("PDF fájl (*.pdf)"));
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

} // namespace

bool Printer::print(Dialogs &dialogs, QWidget *parent, const QString &jobName, const QPageLayout &layout,
                    const std::function<bool(QPrinter &)> &render, const QString &pdfProposal) const
{
    if (!canPrint()) {
        dialogs.message(parent, currentName().isEmpty()
                ? QStringLiteral("Nincs beállított nyomtató, a nyomtatás nem történt meg.\n"
                                 "Telepítsen egy nyomtatót, majd válassza ki a „Nyomtató ->” gombbal.")
                : QStringLiteral("A(z) „%1” nyomtató nem érhető el, a nyomtatás nem történt meg.\n"
                                 "Válasszon másik nyomtatót a „Nyomtató ->” gombbal.").arg(currentName()));
        return false;
    }

    QString outputFile = m_outputFile;
    if (outputFile.isEmpty() && m_toPdf) {
        outputFile = confirmPdfFile(dialogs, parent, pdfProposal);
        if (outputFile.isEmpty())
            return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (outputFile.isEmpty()) {
        printer.setPrinterName(currentName());
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
    }
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Általános számlázó program"));
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFullPage(false);
    printer.setPageLayout(layout);

    const bool done = render(printer);
    const QString where = outputFile.isEmpty() ? QStringLiteral("a(z) „%1” nyomtatóra").arg(currentName())
                                               : QStringLiteral("a(z) „%1” fájlba").arg(outputFile);
    if (!done || printer.printerState() == QPrinter::Error) {
        dialogs.message(parent, QStringLiteral("A nyomtatás %1 nem sikerült.").arg(where));
        return false;
    }
    if (!outputFile.isEmpty() && QFileInfo(outputFile).size() == 0) {
        dialogs.message(parent, QStringLiteral("A nyomtatás %1 nem sikerült.").arg(where));
        return false;
    }
    return true;
}
