#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace online {

// The modal window shown while the program talks to the authority: it names the step and
// keeps the user from starting another command meanwhile. Its "Mégse" stops the waiting,
// never the bookkeeping: a send it interrupts stays "válaszra vár" and is looked up later.
class OnlineProgress : public QObject {
    Q_OBJECT
public:
    explicit OnlineProgress(QWidget *parent = nullptr);
    ~OnlineProgress() override;

    void setStep(const QString &text);
    QString step() const;
    // As the "Mégse" button: every wait in progress ends, and every later call ends at once.
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // Waits the given time, the window answering meanwhile; false when cancelled.
    bool wait(int milliseconds);

signals:
    void cancelRequested();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

} // namespace online
