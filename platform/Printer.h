#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class QPageLayout;
class QPrinter;
class QWidget;

// The printers of the desktop and the current one, by index and name. Every printout of
// the program goes through print(), to the current printer, or to a PDF file when an
// output file is set (print to file; the tests print this way). Beside the installed
// printers the user may choose a PDF file as printer: every printout then asks for the
// file it is written to.
class Printer {
public:
    // The printer line's name of the PDF choice.
    static inline const QString kPdfName = QStringLiteral("PDF fájl");

    static QStringList printerNames();
    // Index of the current printer in printerNames(), -1 when there is none.
    int currentIndex() const;
    QString currentName() const;
    void setCurrent(const QString &name);
    // Printouts go to PDF files whose names the user confirms (the PDF choice).
    void setCurrentPdf();
    bool isPdf() const { return m_toPdf; }

    // The main window's printer line: seven blanks, the index, a blank, the name.
    QString printerLine() const;

    // The printer-selection dialog ("Nyomtató ->"): the chosen printer becomes the
    // current one when the dialog is confirmed. Returns the printer line afterwards,
    // whether or not the dialog was confirmed.
    QString choose(Dialogs &dialogs, QWidget *parent);

    // Printouts go to this PDF file instead of a printer; empty: to the current printer.
    void setOutputFile(const QString &path) { m_outputFile = path; }
    const QString &outputFile() const { return m_outputFile; }

    // True when a printout has somewhere to go: an output file or an installed printer.
    bool canPrint() const;

    // Prints one copy of every page, without a print dialog. `render` paints the pages on
    // the printer it is given (already set to `layout`) and returns false when it failed.
    // Without any printer, or when the printer cannot be opened, a Hungarian message is
    // shown and false is returned: the caller counts nothing as printed. With the PDF
    // choice the file dialog proposes `pdfProposal` (its folder is made when missing);
    // a cancelled file dialog prints nothing.
    bool print(Dialogs &dialogs, QWidget *parent, const QString &jobName, const QPageLayout &layout,
               const std::function<bool(QPrinter &)> &render, const QString &pdfProposal = {}) const;

private:
    QString m_current;    // empty: the desktop's default printer
    bool m_toPdf = false; // the PDF choice
    QString m_outputFile; // set: print into this PDF file
};
