#pragma once

#include "maintenance/backup/BackupScript.h"

#include <QDialog>

class QBoxLayout;
class QLabel;
class QLineEdit;

struct AppContext;

// Common ground of the backup and the restore window: the first colour of the colour set
// as background, and a script run during which the window takes no input and cannot be
// closed.
class BackupWindow : public QDialog {
    Q_OBJECT
protected:
    BackupWindow(AppContext &context, QWidget *parent);

    // A text box with its caption above it, added to the layout.
    QLineEdit *addBox(QBoxLayout *layout, const QString &caption, const QString &objectName, const QString &text);

    // The line that tells, while a script runs, what is being done.
    void addStatusLine(QBoxLayout *layout);
    backupscript::Outcome runScript(const QString &script, const QString &name, const QString &busyText);
    // The end message on success, else the failure heading with the script's own message.
    void report(const backupscript::Outcome &outcome, const QString &doneText, const QString &failedText);

    void reject() override;

    AppContext &m_context;

private:
    bool m_running = false;
    QLabel *m_status = nullptr;
};
