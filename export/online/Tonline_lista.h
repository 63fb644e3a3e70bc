#pragma once

#include "invoicing/OnlineState.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
struct AppContext;

namespace online {
class OnlineReporter;
}

// "NAV online számla beküldések": every invoice of the reporting period that the authority's
// chosen system (test or production) has not yet done, with its state; sends the chosen
// invoice, asks after all sent ones, and records an invoice reported elsewhere.
class Tonline_lista : public QDialog {
    Q_OBJECT
public:
    explicit Tonline_lista(AppContext &context, QWidget *parent = nullptr);
    ~Tonline_lista() override;

    QLabel *lb_idoszak;
    QTableWidget *grid;
    QPlainTextEdit *mm_lepesek;
    QPushButton *BitBtnKuldes;
    QPushButton *BitBtnFrissites;
    QPushButton *BitBtnMashol;
    QPushButton *BitBtnKilepes;

    // The reporter the commands use; tests shorten its polling.
    online::OnlineReporter &reporter() { return *m_reporter; }
    const QVector<onlinestate::Pending> &pending() const { return m_pending; }

    void reload();
    void sendCurrent();   // "Beküldés"
    void refreshAll();    // "Frissítés": asks after every invoice sent and not yet ended
    void markElsewhere(); // "Máshol bejelentve…": the chosen invoice reached the authority elsewhere

private:
    void buildWindow();
    void showSteps();
    void selectInvoice(const onlinestate::InvoiceId &invoice);
    const onlinestate::Pending *current() const;

    AppContext &m_context;
    std::unique_ptr<online::OnlineReporter> m_reporter;
    onlinestate::System m_system = onlinestate::System::Test;
    QVector<onlinestate::Pending> m_pending;
};
