#pragma once

#include "maintenance/import/TableImport.h"

struct AppContext;
class QWidget;

namespace earlier {

// Runs one entry of the "Konverzió" menu in the program's working directory: opens the
// sources, asks before the data is replaced, converts in one transaction, refreshes the
// long-lived lists whose table was replaced and shows the entry's final message. An
// error is shown as a message and leaves the database as it was. True when converted.
bool runImport(AppContext &context, QWidget *parent, const ImportEntry &entry, ImportProgress *progress);

} // namespace earlier
