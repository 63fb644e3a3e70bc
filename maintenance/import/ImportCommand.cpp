/*
 * Runs one conversion entry from start to end through TableImport: building it opens the sources,
 * the user confirms its question, run converts, and refreshLists then reloads the open lists bound
 * to each replaced table. ProgressShownUntilEnd finishes the progress in its destructor, so the
 * progress is closed both on success and on a thrown UserError.
 */
#include "maintenance/import/ImportCommand.h"

#include "data/Dataset.h"
#include "platform/AppContext.h"

namespace earlier {

namespace {

// Hides the progress however the conversion ends.
struct ProgressShownUntilEnd {
    ImportProgress *progress;
    ~ProgressShownUntilEnd()
    {
        if (progress)
            progress->finish();
    }
};

void refreshLists(AppContext &context, const ImportEntry &entry)
{
    for (const TableMapping &table : entry.tables) {
        ListPicker *list = nullptr;
        // Only these three target tables have a long-lived list; for any other table list stays
        // null and the table is skipped.
        if (table.targetTable == QLatin1String("ugyfelek"))
            list = context.fugyfelek;
        else if (table.targetTable == QLatin1String("cikktorzs"))
            list = context.fforaktar;
        else if (table.targetTable == QLatin1String("varosok"))
            list = context.varosok;
        if (list && list->rows().isOpen())
            list->rows().refresh();
    }
}

} // namespace

bool runImport(AppContext &context, QWidget *parent, const ImportEntry &entry, ImportProgress *progress)
{
    std::unique_ptr<TableImport> import;
    try {
        import = std::make_unique<TableImport>(context.db, context.workDir, entry);
    } catch (const UserError &error) {
        context.dialogs.message(parent, QStringLiteral("Az átvétel nem indítható, az adatbázis nem változott.\n")
                                            + error.message());
        return false;
    }
    if (!context.dialogs.confirm(parent, import->question()))
        return false;
    try {
        // Declared inside the try, so the progress is finished before the catch shows its message.
        ProgressShownUntilEnd shown{progress};
        import->run(progress);
    } catch (const UserError &error) {
        context.dialogs.message(parent, QStringLiteral("Az átvétel megszakadt, az adatbázis nem változott.\n")
                                            + error.message());
        return false;
    }
    refreshLists(context, entry);
    context.dialogs.message(parent, entry.finalMessage);
    return true;
}

} // namespace earlier
