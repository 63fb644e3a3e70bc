#pragma once

#include "app/SmallWindows.h"
#include "app/Tadat.h"
#include "masters/customers/Tfugyfelek.h"
#include "masters/items/Tfforaktar.h"
#include "masters/lookups/Titjsztj.h"
#include "masters/lookups/Tvarosok.h"

#include <memory>

struct AppContext;
class Dialogs;
class Tfomenu;

inline const QString kApplicationTitle = QStringLiteral("Gevrinta számla V 4.1.0");

// The windows and modules that live for the whole run, created at start in this order:
// the item list, the data module, the customer list, the code lists, the progress window.
struct LongLivedWindows {
    std::unique_ptr<Tfforaktar> fforaktar;
    std::unique_ptr<Tadat> adat;
    std::unique_ptr<Tfugyfelek> fugyfelek;
    std::unique_ptr<Titjsztj> itjsztj;
    std::unique_ptr<Tvarosok> varosok;
    std::unique_ptr<Tdolgozom> dolgozom;
};

// mainWindow is the parent of the lists and the progress window.
LongLivedWindows createLongLivedWindows(AppContext &context, QWidget *mainWindow);

// Opens the data of the main window at start. While another program holds the database
// the user is offered to try again; any other failure is told. False: the program ends.
bool openDataAtStart(Tfomenu &fomenu, Dialogs &dialogs);
