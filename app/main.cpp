#include "platform/AppContext.h"
#include "app/SmallWindows.h"
#include "app/Startup.h"
#include "app/Tfomenu.h"
#include "platform/WindowPlacement.h"
#include "export/online/OnlineReporting.h"
#include "platform/QtTranslation.h"
#include "platform/SecretStore.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    installQtHungarian(application);

    QtDialogs dialogs;
    AppContext context(QDir::currentPath(), dialogs);
    KeyringSecretStore keyring;
    context.secrets = &keyring;
    online::installReporting(context);
    Tfomenu fomenu(context);
    if (!openDataAtStart(fomenu, dialogs))
        return 1;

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
