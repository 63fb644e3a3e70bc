#include "app/Startup.h"

#include "app/AppContext.h"

LongLivedWindows createLongLivedWindows(AppContext &context)
{
    LongLivedWindows windows;
    windows.adat = std::make_unique<Tadat>(context.db);
    context.adat = windows.adat.get();
    windows.dolgozom = std::make_unique<Tdolgozom>();
    context.dolgozom = windows.dolgozom.get();
    return windows;
}
