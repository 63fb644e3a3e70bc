#pragma once

#include <QDir>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class Dataset;
class Dialogs;
class Printer;
class QWidget;

// A printed document made from a template file of the working directory and the data
// a window hands over.
//
// A template is HTML with Mustache tags, laid out on A4 pages. Each bound data set is
// known to it by its name: a data set bound with its current row gives an object
// ({{Table1.TULAJDONOS}}, or {{#Table1}}...{{/Table1}}); the master data set gives a
// list of its rows in the data set's current order and filter ({{#frDBDataSet2}} ...
// {{/frDBDataSet2}}), its row count as {{frDBDataSet2_db}} and the sums of its number
// fields as {{frDBDataSet2_osszeg.MINDOSSZESEN}}. Values arrive formatted and escaped
// for HTML when written with double braces:
//   - dates and date-times as "yyyy.mm.dd";
//   - numbers with the display format of the field (none: as many decimals as needed),
//     and also as F_2 ("#,##0.00"), F_0 ("#,##0"), F_van (true when not zero) and
//     F_betuvel (the figure as F_2 prints it, written out in Hungarian words);
//   - flags as true/false for sections ({{#KELLLOGO}}...{{/KELLLOGO}});
//   - empty text counts as false, so {{#SOR7}}...{{/SOR7}} prints only a non-empty slot.
// Inside a row of the master list, {{_sor}} is the running row number. Variables added by
// the window are known by their names, a list of maps as a list of rows
// ({{#sorok}}{{nev}}{{/sorok}}); {{ma}} is today's date.
// Page options are read from meta tags of the template:
//   <meta name="orientation" content="landscape">   (default portrait)
//   <meta name="margin" content="12">               (page margin in millimetres, default 12)
// Images are read from the working directory (<img src="logo.jpg">); a missing picture
// leaves its place empty. Every page gets the footer "Oldal: n/m".
//
// Failures (missing, unreadable or broken template, a data error while preparing, no
// printer) are told in a Hungarian message through Dialogs and make the operation
// return false; a failed load leaves the report without a template, so that nothing
// half-made can be previewed or printed afterwards.
class Report {
public:
    enum PreviewButton {
        Zoom = 0x01,
        Load = 0x02,
        Save = 0x04,
        Print = 0x08,
        Find = 0x10,
        Help = 0x20,
        Exit = 0x40,
    };
    Q_DECLARE_FLAGS(PreviewButtons, PreviewButton)
    // The invoices' preview: zoom, print, exit.
    static constexpr PreviewButtons InvoicePreviewButtons{Zoom | Print | Exit};
    // The lists' preview: zoom, load, save, print, find, help, exit.
    static constexpr PreviewButtons FullPreviewButtons{Zoom | Load | Save | Print | Find | Help | Exit};

    enum class Modality { Modal, NonModal };
    // CurrentRow: the dataset's current row. AllRows: the one list of the report, streamed
    // page by page. ShortList: a short list beside it (a few rows, such as the unpaid
    // invoices of each foreign currency), read whole when the report is prepared.
    enum class Binding { CurrentRow, AllRows, ShortList };

    // Templates are looked for in `workDir`; prints go through `printer`.
    Report(Dialogs &dialogs, Printer &printer, const QString &workDir = QDir::currentPath());
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // The window over which messages are shown.
    void setParentWidget(QWidget *parent);
    // The name of the printed document (an invoice's long number): the print job's name and
    // the proposed PDF file name ("pdf/2016-00001_BSZ.pdf" in the working directory).
    void setDocumentName(const QString &name);

    // Loads a template by file name, relative to the working directory; it replaces any
    // earlier template. A missing or broken template is reported (file name, and the
    // line of a syntax error) and leaves the report without a template.
    bool loadFromFile(const QString &fileName);
    bool isLoaded() const;
    QString fileName() const;

    // The master data set: its rows are walked in its current order and filter. The
    // data set is not moved visibly: its controls are disabled during the walk and its
    // current row stays the same.
    void setMasterDataset(const QString &name, Dataset *dataset);
    // A further data set, read at its current row (or walked like the master).
    void addDataset(const QString &name, Dataset *dataset, Binding binding = Binding::CurrentRow);
    void clearDatasets();

    // A variable known to the template by name (a value of none makes it known but empty).
    void addVariable(const QString &name, const QVariant &value = {});
    void clearVariables();

    // Fills the template from the data at this moment and lays out the first pages; the
    // master's rows are read, filled, laid out and painted a window at a time, so that no
    // report holds all its rows or pages. A closed data set is opened first.
    bool prepare();
    bool isPrepared() const;
    int pageCount() const;      // every page made, with progress, when not yet done
    QString plainText() const;  // the prepared text as one document, for checks
    // Master rows laid out at a time (400); fewer give the first page sooner.
    void setRowsPerStep(int rows);
    // The object owning the bound data sets: a non-modal preview takes it over, since it
    // reads their rows while the user looks, and deletes it when it closes.
    void setDataOwner(QObject *owner);

    // The prepared pages (prepared now if they are not), all pages, one copy, to the
    // current printer, without a print dialog. False when nothing was printed.
    bool print();
    // The prepared pages (prepared now if they are not) into a PDF file.
    bool exportPdf(const QString &path);
    // Shows the prepared pages (prepared now if they are not) in the preview window.
    // The modal preview goes through Dialogs::showModal and returns when it is closed;
    // the non-modal one stays open on its own and keeps what it shows.
    bool showPreview(PreviewButtons buttons, Modality modality, QWidget *parent = nullptr);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Report::PreviewButtons)

// Copies the default templates ("szamla.lrf", ...) into the working directory where they
// are missing; an existing file is never overwritten. Returns the names copied.
QStringList installDefaultTemplates(const QString &workDir);
// The file names of the default templates.
QStringList defaultTemplateNames();
