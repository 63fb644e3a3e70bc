#pragma once

#include "platform/report/Report.h"

#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Dataset;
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

    std::unique_ptr<ReportDocument> document;
    QImage layoutDevice{1, 1, QImage::Format_RGB32}; // fixes the layout's resolution at 96 dpi

    // Reads and checks a template; reports a failure and returns nothing.
    std::optional<ReportTemplate> readTemplate(const QString &fileName, QWidget *messageParent);
    bool prepare(QWidget *messageParent);
    bool ensurePrepared(QWidget *messageParent);
    QPageLayout pageLayout() const;
    double pageHeight() const;  // of one page's text, in layout units
    // Paints every prepared page on the printer.
    bool renderPages(QPrinter &printer) const;
    bool print(QWidget *messageParent);
    bool exportPdf(const QString &path, QWidget *messageParent);
    // The file a PDF of this document is proposed under: the document's name made safe
    // for a file name, in the folder "pdf" of the working directory.
    QString pdfProposal() const;
    void message(QWidget *messageParent, const QString &text) const;
};
