#pragma once

#include "maintenance/backup/BackupWindow.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

// The backup window: proposes a name for a new backup and starts "mentes.sh" with it.
class Tmentes : public BackupWindow {
    Q_OBJECT
public:
    // `now` gives the proposed name; the backup directory is made when missing.
    explicit Tmentes(AppContext &context, QWidget *parent = nullptr,
                     const QDateTime &now = QDateTime::currentDateTime());

    QLineEdit *edcelnev;
    QLineEdit *mentesnev;
    QPushButton *bt_mentes;
    QPushButton *button1;

    void startBackup();
};
