#pragma once

#include "maintenance/backup/BackupWindow.h"

#include <QLineEdit>
#include <QPushButton>

// The restore window: the user picks a backup, "betoltes.sh" replaces the database with it
// while the program's connection is closed.
class Tfvisszatoltes : public BackupWindow {
    Q_OBJECT
public:
    explicit Tfvisszatoltes(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *edmenteskonyvtar;
    QLineEdit *mentesnev;
    QPushButton *BitBtn1;
    QPushButton *bt_mentes;
    QPushButton *button1;

    void searchBackup();
    void startRestore();

    // True once a restore has replaced the database: what the long-lived windows hold is
    // then out of date.
    bool dataReplaced() const { return m_replaced; }

private:
    QString m_lastChosen; // the file dialog's file name, kept when it is cancelled
    bool m_replaced = false;
};
