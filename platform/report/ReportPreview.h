#pragma once

#include "platform/report/Report.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class ReportPageView;

// The preview window of a report: the pages and the buttons the caller asked for (zoom,
// load, save, print, find, help, exit). The first pages show at once; the rest are made
// while the user looks, with their count growing in the status line, and can be stopped.
// Pages are painted when they come into sight, so a list of any length takes no more
// memory than the few pages shown.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(std::shared_ptr<Report::State> state, Report::PreviewButtons buttons, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QWidget *pageView() const;
    int pageCount() const;   // made so far
    int currentPage() const; // 1-based
    bool isMakingPages() const;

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
    void stopMakingPages();

private:
    void updateTitle();
    void updateStatus();
    void makeMorePages();
    void pagesChanged();

    std::shared_ptr<Report::State> m_state;
    ReportPageView *m_view = nullptr;
    QLineEdit *m_findText = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_stop = nullptr;
    QTimer *m_maker = nullptr;
    int m_findFrom = 0;
    QString m_lastFind;
    QString m_note; // the last find's or stop's word in the status line
};
