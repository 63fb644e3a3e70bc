/*
 * Restore window. Its boxes show the backup folder and the chosen backup; a search button fills
 * the name from a file dialog. startRestore() closes the database connection and runs the restore
 * script with the name as typed. It then reopens the working database and reports the outcome.
 * m_replaced remembers whether any restore in this window succeeded.
 */
#include "maintenance/backup/Tfvisszatoltes.h"

#include "data/DatabaseFile.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

Tfvisszatoltes::Tfvisszatoltes(AppContext &context, QWidget *parent) : BackupWindow(context, parent)
{
    named(this, QStringLiteral("fvisszatoltes"));
    setWindowTitle(QStringLiteral("Adatmentések visszatöltése"));
    // The size is fixed first, so that centring uses the final frame on the primary screen's free
    // area.
    setFixedSize(820, 193);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    auto *layout = new QVBoxLayout(this);
    edmenteskonyvtar = addBox(layout, QStringLiteral("A mentett adatok helye:"), QStringLiteral("edmenteskonyvtar"),
                              context.workDir + QLatin1Char('/') + backupscript::kBackupDirectory);
    edmenteskonyvtar->setReadOnly(true);
    auto *nameRow = new QHBoxLayout;
    mentesnev = addBox(layout, QStringLiteral("A mentés neve"), QStringLiteral("mentesnev"), QStringLiteral("mentesnev"));
    // addBox() adds the box under its caption. The box is moved into a row beside the search
    // button, and the caption stays above that row.
    layout->removeWidget(mentesnev);
    BitBtn1 = named(new QPushButton(QStringLiteral("Mentés keresése"), this), QStringLiteral("BitBtn1"));
    nameRow->addWidget(mentesnev, 1);
    nameRow->addWidget(BitBtn1);
    layout->addLayout(nameRow);
    addStatusLine(layout);
    auto *buttons = new QHBoxLayout;
    bt_mentes = named(new QPushButton(QStringLiteral("-> Betöltés indítása"), this), QStringLiteral("bt_mentes"));
    button1 = named(new QPushButton(QStringLiteral("Kilépés"), this), QStringLiteral("button1"));
    buttons->addWidget(bt_mentes);
    buttons->addStretch(1);
    buttons->addWidget(button1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { runCommand(m_context.dialogs, this, [this] { searchBackup(); }); });
    connect(bt_mentes, &QPushButton::clicked, this, [this] { runCommand(m_context.dialogs, this, [this] { startRestore(); }); });
    connect(button1, &QPushButton::clicked, this, &QDialog::reject);
    BitBtn1->setFocus();
}

void Tfvisszatoltes::searchBackup()
{
    const QString chosen = m_context.dialogs.openFile(this, QStringLiteral("Mentés keresése"), edmenteskonyvtar->text(),
                                                      QStringLiteral("Adatmentések (*.tar.zst *.tar.gz *.db);;Minden fájl (*)"));
    // A cancelled dialog returns an empty name. The previous choice is then written back, which
    // overwrites anything typed by hand since.
    if (!chosen.isEmpty())
        m_lastChosen = chosen;
    mentesnev->setText(m_lastChosen);
}

void Tfvisszatoltes::startRestore()
{
    // The script replaces the file under the connection; it is closed meanwhile and opened
    // again on whatever file is there afterwards (the old one when the script refused).
    m_context.db.close();
    const backupscript::Outcome outcome = runScript(backupscript::kRestoreScript, mentesnev->text(),
                                                       QStringLiteral("Az adatok betöltése folyamatban, kérem várjon..."));
    // Once true, this stays true, even if a later restore in the same window fails.
    m_replaced = m_replaced || outcome.succeeded;
    // The database is reopened whatever the outcome, so the program always has a connection
    // afterwards.
    databasefile::openWorkingDatabase(m_context.db, m_context.workDir);
    report(outcome, QStringLiteral("Az adatok betöltése befejeződött."),
           QStringLiteral("Az adatok betöltése nem sikerült."));
}
