#pragma once

class QCoreApplication;

// Loads Qt's own Hungarian texts: the standard buttons and the print, file, colour and
// message dialogs Qt builds. The program's own texts are Hungarian already. Returns false
// (and the dialogs stay in English) when the translation is not installed.
bool installQtHungarian(QCoreApplication &application);
