/*
 * Starts the program. A database check request is answered before any GUI exists. After that it
 * picks and enters the working folder, builds the context with keyring secret storage and online
 * reporting, and opens the data through the main window. A title window is shown while the
 * long-lived windows are created, and then the event loop runs.
 */
#include "platform/AppContext.h"
#include "data/DatabaseFile.h"
#include "app/SmallWindows.h"
#include "app/Startup.h"
#include "app/Tfomenu.h"
#include "app/WorkFolder.h"
#include "platform/WindowPlacement.h"
#include "export/online/OnlineReporting.h"
#include "platform/QtTranslation.h"
#include "platform/SecretStore.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    // This runs before QApplication is made, so such a run returns its code without starting the
    // GUI.
    if (const std::optional<int> checked = databasefile::runCheckOption(argc, argv))
        return *checked; // a restore asks whether a file would open
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    installQtHungarian(application);

    QtDialogs dialogs;
    const workfolder::Choice folder =
        workfolder::choose(QApplication::arguments(), QDir::currentPath(), QDir::homePath());
    if (!folder.problem.isEmpty()) {
        dialogs.message(nullptr, folder.problem);
        return 1;
    }
    QDir::setCurrent(folder.path); // the backup scripts run in the working directory
    if (folder.created)
        dialogs.message(nullptr, workfolder::createdNotice(folder.path));
    AppContext context(folder.path, dialogs);
    KeyringSecretStore keyring;
    context.secrets = &keyring;
    online::installReporting(context);
    Tfomenu fomenu(context);
    if (!openDataAtStart(fomenu, dialogs))
        return 1;

    // The title window is painted and pending events are processed before the slow creation of the
    // long-lived windows, and it is destroyed afterwards. `windows` is a local of main, so those
    // windows live until exec returns.
    auto cimlap = std::make_unique<Tcimlap>(context.workDir);
    cimlap->show();
    cimlap->repaint();
    QApplication::processEvents();
    const LongLivedWindows windows = createLongLivedWindows(context, &fomenu);
    cimlap.reset();

    centreOnScreen(&fomenu);
    fomenu.show();
    return QApplication::exec();
}
