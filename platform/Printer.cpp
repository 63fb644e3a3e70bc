/*
 * Keeps the session's printer choice, which is an installed printer by name, the system default or
 * the PDF choice, and prints through it. print checks the choice and asks for a PDF file when
 * needed. It then sets up a QPrinter with the given page layout and lets the caller's render draw.
 * Files are written through writeThroughTemporary, so only a finished file appears under the
 * target name. Failures are shown as messages and return false.
 */
#include "platform/Printer.h"

#include "platform/Dialogs.h"
#include "platform/TemporaryOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <filesystem>

QStringList Printer::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString Printer::currentName() const
{
    // The PDF choice wins over any stored name. With no stored name, the system default printer is
    // used, which may be empty.
    if (m_toPdf)
        return kPdfName;
    if (!m_current.isEmpty())
        return m_current;
    return QPrinterInfo::defaultPrinterName();
}

int Printer::currentIndex() const
{
    // For example, with three installed printers the PDF choice has index 3, right after indices 0
    // to 2.
    if (m_toPdf)
        return int(printerNames().size()); // listed after the installed printers
    const QString name = currentName();
    // The index is also -1 when the named printer is no longer installed, since indexOf then finds
    // nothing.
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
        // Choosing to print to a file in the dialog switches to the PDF choice. A cancelled dialog
        // leaves the earlier choice unchanged.
        if (printer.outputFormat() == QPrinter::PdfFormat)
            setCurrentPdf();
        else if (!printer.printerName().isEmpty())
            setCurrent(printer.printerName());
    }
    return printerLine();
}

bool Printer::canPrint() const
{
    // A fixed output file or the PDF choice needs no installed printer.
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
    // A name without the extension gets ".pdf", so "szamla" becomes "szamla.pdf". Case is ignored,
    // so "A.PDF" stays as it is.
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
    const auto printTo = [&](const QString &file) {
        QPrinter printer(QPrinter::HighResolution);
        if (file.isEmpty()) {
            printer.setPrinterName(currentName());
        } else {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
        }
        printer.setDocName(jobName);
        printer.setCreator(QStringLiteral("Általános számlázó program"));
        printer.setCopyCount(1);
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFullPage(false);
        printer.setPageLayout(layout);
        // Success needs render to return true and the printer not to be in error. For a file, the
        // result must also be non-empty.
        return render(printer) && printer.printerState() != QPrinter::Error
            && (file.isEmpty() || QFileInfo(file).size() > 0);
    };
    // A PDF goes through a temporary file: a stopped or failed printout leaves no half file.
    const bool done = outputFile.isEmpty() ? printTo(QString()) : writeThroughTemporary(outputFile, printTo);
    if (!done) {
        const QString where = outputFile.isEmpty() ? QStringLiteral("a(z) „%1” nyomtatóra").arg(currentName())
                                                   : QStringLiteral("a(z) „%1” fájlba").arg(outputFile);
        dialogs.message(parent, QStringLiteral("A nyomtatás %1 nem sikerült.").arg(where));
        return false;
    }
    return true;
}

bool writeThroughTemporary(const QString &path, const std::function<bool(const QString &temporary)> &write)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return false;
    // The temporary file lies beside the target, so the rename stays on one file system. For
    // "a.pdf" its name is ".a.pdf.XXXXXX.part", with the X's filled in by QTemporaryFile.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!temporary.open())
        return false;
    temporary.close(); // the writer opens it by name; the object removes it unless renamed
    if (!write(temporary.fileName()))
        return false;
    std::error_code error;
    // On any failure before the rename succeeds, the QTemporaryFile object removes the partial
    // file when it goes out of scope, leaving the target untouched.
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdString()),
                            std::filesystem::path(target.absoluteFilePath().toStdString()), error);
    if (error)
        return false;
    temporary.setAutoRemove(false);
    return true;
}
