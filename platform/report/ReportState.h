#pragma once

#include "platform/report/Report.h"

#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Dataset;
class QPainter;
class QPrinter;

namespace kainjow::mustache {
template <typename StringType> class basic_mustache;
}

// A text document whose pictures come from the working directory.
class ReportDocument : public QTextDocument {
public:
    explicit ReportDocument(const QString &workDir) : m_workDir(workDir) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_workDir;
};

// A template read and checked, ready to be filled.
struct ReportTemplate {
    QString fileName;
    std::string source;                       // UTF-8
    std::shared_ptr<kainjow::mustache::basic_mustache<std::string>> compiled;
    QStringList names;                        // every name used in a tag; empty with `allNames`
    bool allNames = false;                    // a template that changes its delimiters
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginMm = 12;
};

// What a Report and its preview windows share: the template, the data bindings and the
// prepared document. A non-modal preview keeps it alive after the Report is gone.
struct Report::State {
    Dialogs *dialogs = nullptr;
    Printer *printer = nullptr;
    QString workDir;
    QPointer<QWidget> parent;

    std::optional<ReportTemplate> tmpl;
    struct Bound {
        QString name;
        QPointer<Dataset> dataset;
        Binding binding;
    };
    std::vector<Bound> datasets;
    std::vector<std::pair<QString, QVariant>> variables;
    QString documentName; // empty: the template's name

    int rowsPerStep = 400;             // master rows laid out at a time
    QPointer<QObject> dataOwner;       // handed to a non-modal preview
    bool stopped = false;              // the user stopped the last long work

    // The prepared report: the filled parts of the template and the pages found so far.
    struct Pages;
    std::shared_ptr<Pages> pages;
    QImage layoutDevice{1, 1, QImage::Format_RGB32}; // fixes the layout's resolution at 96 dpi

    // Reads and checks a template; reports a failure and returns nothing.
    std::optional<ReportTemplate> readTemplate(const QString &fileName, QWidget *messageParent);
    // Fills the template's parts and lays out the first pages; the rest is found by
    // findMorePages() (the preview, while it is shown) or findAllPages().
    bool prepare(QWidget *messageParent);
    bool ensurePrepared(QWidget *messageParent);
    bool allPagesFound() const;
    int pagesFound() const;
    int rowsDone() const;     // master rows laid out so far
    int rowCount() const;     // of the master
    // Lays out the next rows; false on a failure (told, and the report is unprepared).
    bool findMorePages(QWidget *messageParent);
    // Every page, with a progress window the user may stop; false when stopped or failed.
    bool findAllPages(QWidget *messageParent);
    // Paints the pages [first, last] on `painter`, whose device is `pageWidthPx` wide per page
    // at `dpi`; calls `nextPage` between pages, and `progress` after each (false: stop).
    bool paintPages(QPainter &painter, double dpi, int first, int last, const std::function<bool()> &nextPage,
                    const std::function<bool(int)> &progress, QWidget *messageParent);
    // The page's picture at `dpi`, white background.
    QImage pageImage(int page, double dpi, QWidget *messageParent);
    // The first page from `fromPage` on (wrapping once) whose text holds `text`, -1 if none.
    int findText(const QString &text, int fromPage, QWidget *messageParent);
    QString plainText(QWidget *messageParent);
    QPageLayout pageLayout() const;
    double pageHeight() const;  // of one page's text, in layout units
    // Paints every page on the printer, with progress; false when stopped or failed.
    bool renderPages(QPrinter &printer, QWidget *messageParent);
    bool print(QWidget *messageParent);
    // Writes the PDF through a temporary file beside it: a stopped or failed export leaves
    // no file behind, and an existing file is replaced only by a complete one.
    bool exportPdf(const QString &path, QWidget *messageParent);
    // The file a PDF of this document is proposed under: the document's name made safe
    // for a file name, in the folder "pdf" of the working directory.
    QString pdfProposal() const;
    void message(QWidget *messageParent, const QString &text) const;
};
