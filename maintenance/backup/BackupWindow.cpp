/*
 * Shared base for the backup and restore windows. It sets the background colour, adds a caption
 * with its text box, and adds a status line. runScript() shows a busy text, disables the window
 * and sets a wait cursor around backupscript::run(). While a script runs, reject() ignores
 * attempts to close.
 */
#include "maintenance/backup/BackupWindow.h"

#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

BackupWindow::BackupWindow(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    // With an empty colour set, the window keeps its default palette.
    if (!context.colours.isEmpty()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, context.colours.first());
        setPalette(palette);
        setAutoFillBackground(true);
    }
}

QLineEdit *BackupWindow::addBox(QBoxLayout *layout, const QString &caption, const QString &objectName,
                                const QString &text)
{
    auto *label = new QLabel(caption, this);
    auto *box = named(new QLineEdit(text, this), objectName);
    // The buddy makes the caption's shortcut move the focus to the box.
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    return box;
}

void BackupWindow::addStatusLine(QBoxLayout *layout)
{
    m_status = named(new QLabel(this), QStringLiteral("allapot"));
    m_status->setAlignment(Qt::AlignCenter);
    // Stretch factor 1 gives the status line the spare height.
    layout->addWidget(m_status, 1);
}

backupscript::Outcome BackupWindow::runScript(const QString &script, const QString &name, const QString &busyText)
{
    // The flag is set before the run, so a close request that arrives during the nested event loop
    // is ignored by reject().
    m_running = true;
    // The status line is optional; without addStatusLine() only the window and cursor show the
    // run.
    if (m_status)
        m_status->setText(busyText);
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const backupscript::Outcome outcome = backupscript::run(m_context.workDir, script, name);
    QApplication::restoreOverrideCursor();
    if (m_status)
        m_status->clear();
    setEnabled(true);
    m_running = false;
    return outcome;
}

void BackupWindow::report(const backupscript::Outcome &outcome, const QString &doneText, const QString &failedText)
{
    // On failure the message is the heading, a line break, then the script's own text.
    m_context.dialogs.message(this, outcome.succeeded ? doneText : failedText + QLatin1Char('\n') + outcome.errorText);
}

void BackupWindow::reject()
{
    if (!m_running)
        QDialog::reject();
}
