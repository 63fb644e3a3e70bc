#pragma once

#include "platform/AppContext.h"
#include "app/Tfomenu.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <memory>

// A working directory, scripted dialogs and an application context on them.
struct AppFixture {
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};

    // Creates the main window and runs its start-up steps on the data.
    std::unique_ptr<Tfomenu> startMainWindow()
    {
        auto window = std::make_unique<Tfomenu>(context);
        window->openData();
        return window;
    }
};
