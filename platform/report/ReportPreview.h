#pragma once

#include "platform/report/Report.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;

// The preview window of a report: the prepared pages and the buttons the caller asked
// for (zoom, load, save, print, find, help, exit).
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(std::shared_ptr<Report::State> state, Report::PreviewButtons buttons, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    int pageCount() const;
    int currentPage() const;

    // The commands of the buttons, also for tests.
    void zoomIn();
    void zoomOut();
    void fitPage();
    void fitWidth();
    void loadTemplate();
    void savePdf();
    void printReport();
    bool findText(const QString &text); // goes to the next page holding the text
    void showHelp();

private:
    void updateTitle();

    std::shared_ptr<Report::State> m_state;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    QLineEdit *m_findText = nullptr;
    QLabel *m_status = nullptr;
    int m_findFrom = 0;
    QString m_lastFind;
};
