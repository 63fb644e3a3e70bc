/*
 * Shows the progress dialog as a busy bar whose cancel button sets a lasting m_cancelled flag and
 * emits cancelRequested. wait() runs a local event loop that ends on its timer or on that signal.
 * A cancel therefore ends the wait under way, and every later wait returns false at once.
 */
#include "export/online/OnlineProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace online {

OnlineProgress::OnlineProgress(QWidget *parent) : m_dialog(std::make_unique<QProgressDialog>(parent))
{
    m_dialog->setWindowTitle(QStringLiteral("NAV online számla"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setRange(0, 0);   // no known length: a busy bar
    m_dialog->setCancelButtonText(QStringLiteral("Mégse"));
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(420);
    m_dialog->setMinimumDuration(0);
    connect(m_dialog.get(), &QProgressDialog::canceled, this, &OnlineProgress::cancel);
    m_dialog->show();
}

OnlineProgress::~OnlineProgress()
{
    // Cuts the canceled connection first, so nothing the dialog emits while its unique_ptr
    // destroys it reaches cancel() on a half-destroyed object.
    m_dialog->disconnect(this);
}

void OnlineProgress::setStep(const QString &text)
{
    m_dialog->setLabelText(text);
}

QString OnlineProgress::step() const
{
    return m_dialog->labelText();
}

void OnlineProgress::cancel()
{
    // A second cancel neither appends the note again nor emits again.
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_dialog->setLabelText(m_dialog->labelText() + QStringLiteral("\nA várakozás leáll…"));
    emit cancelRequested();
}

bool OnlineProgress::wait(int milliseconds)
{
    if (m_cancelled)
        return false;
    QEventLoop loop;
    // A negative time becomes 0, so the loop quits on its first pass.
    QTimer::singleShot(std::max(0, milliseconds), &loop, &QEventLoop::quit);
    connect(this, &OnlineProgress::cancelRequested, &loop, &QEventLoop::quit);
    loop.exec();   // the window is modal: only its own button takes input
    // The loop may have ended through cancelRequested rather than the timer.
    return !m_cancelled;
}

} // namespace online
