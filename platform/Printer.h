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
// output file is set (print to file; the tests print this way).
class Printer {
public:
    static QStringList printerNames();
    // Index of the current printer in printerNames(), -1 when there is none.
    int currentIndex() const;
    QString currentName() const;
    void setCurrent(const QString &name);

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
    // shown and false is returned: the caller counts nothing as printed.
    bool print(Dialogs &dialogs, QWidget *parent, const QString &jobName, const QPageLayout &layout,
               const std::function<bool(QPrinter &)> &render) const;

private:
    QString m_current;    // empty: the desktop's default printer
    QString m_outputFile; // set: print into this PDF file
};
