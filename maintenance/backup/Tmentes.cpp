/*
 * Backup window. It makes the backup folder and proposes a name from the given time; the button
 * runs the backup script with the edited name. Running, disabling and reporting come from
 * BackupWindow.
 */
#include "maintenance/backup/Tmentes.h"

#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QDir>
#include <QVBoxLayout>

Tmentes::Tmentes(AppContext &context, QWidget *parent, const QDateTime &now) : BackupWindow(context, parent)
{
    named(this, QStringLiteral("mentes"));
    setWindowTitle(QStringLiteral("Adatmentés készítése háttértárolóra"));
    setFixedSize(448, 182);
    QDir(context.workDir).mkdir(backupscript::kBackupDirectory); // an existing directory or a failure is no matter here

    auto *layout = new QVBoxLayout(this);
    edcelnev = addBox(layout, QStringLiteral("A mentett adatok helye:"), QStringLiteral("edcelnev"),
                      QStringLiteral("./") + backupscript::kBackupDirectory);
    edcelnev->setReadOnly(true);
    mentesnev = addBox(layout, QStringLiteral("Mentési azonosító"), QStringLiteral("mentesnev"),
                       backupscript::proposedName(now));
    addStatusLine(layout);
    auto *buttons = new QHBoxLayout;
    bt_mentes = named(new QPushButton(QStringLiteral("Mentés indítása ->"), this), QStringLiteral("bt_mentes"));
    button1 = named(new QPushButton(QStringLiteral("Kilépés"), this), QStringLiteral("button1"));
    buttons->addWidget(bt_mentes);
    buttons->addStretch(1);
    buttons->addWidget(button1);
    layout->addLayout(buttons);
    // As the default button, it lets Enter in the name box start the backup.
    bt_mentes->setDefault(true);

    connect(bt_mentes, &QPushButton::clicked, this, [this] { runCommand(m_context.dialogs, this, [this] { startBackup(); }); });
    connect(button1, &QPushButton::clicked, this, &QDialog::reject);
    mentesnev->setFocus();
}

void Tmentes::startBackup()
{
    // The name is passed exactly as typed, as one argument, even when it has spaces or is empty.
    const backupscript::Outcome outcome = runScript(backupscript::kBackupScript, mentesnev->text(),
                                                    QStringLiteral("Az adatmentés folyamatban, kérem várjon..."));
    report(outcome, QStringLiteral("Az adatmentés befejeződött."), QStringLiteral("Az adatmentés nem sikerült."));
}
