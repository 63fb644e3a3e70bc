/*
 * Creates the windows that live for the whole run and records non-owning pointers to them in the
 * shared context. It also opens the main window's data at start, turning a busy database into a
 * retry offer and any other user-facing failure into a closing message.
 */
#include "app/Startup.h"

#include "app/Tfomenu.h"
#include "invoicing/VatCase.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"

LongLivedWindows createLongLivedWindows(AppContext &context, QWidget *mainWindow)
{
    LongLivedWindows windows;
    // The VAT choices are put into the context before any window is constructed with that context.
    context.vatCaseChoices = vatcase::pickList();
    windows.fforaktar = std::make_unique<Tfforaktar>(context, mainWindow);
    // The context keeps only raw pointers, while the returned struct owns the objects. The struct
    // must therefore outlive every use of context.fforaktar and the other list pointers.
    context.fforaktar = windows.fforaktar.get();
    windows.adat = std::make_unique<Tadat>(context.db);
    windows.fugyfelek = std::make_unique<Tfugyfelek>(context, mainWindow);
    context.fugyfelek = windows.fugyfelek.get();
    windows.itjsztj = std::make_unique<Titjsztj>(context, mainWindow);
    context.itjsztj = windows.itjsztj.get();
    windows.varosok = std::make_unique<Tvarosok>(context, mainWindow);
    context.varosok = windows.varosok.get();
    windows.dolgozom = std::make_unique<Tdolgozom>(mainWindow);
    return windows;
}

bool openDataAtStart(Tfomenu &fomenu, Dialogs &dialogs)
{
    // Repeats until openData succeeds, the user declines a retry, or a UserError ends the run.
    // Exceptions of any other type propagate to the caller.
    for (;;) {
        try {
            fomenu.openData();
            return true;
        } catch (const DbInUse &error) {
            if (!dialogs.confirm(nullptr, error.message() + QStringLiteral("\n\nMegpróbálja újra most?")))
                return false;
        } catch (const UserError &error) {
            dialogs.message(nullptr, error.message() + QStringLiteral("\n\nA program leáll."));
            return false;
        }
    }
}
