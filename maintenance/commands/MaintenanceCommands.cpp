/*
 * Empties whole tables and rewrites one customer column, each inside one Transaction, and wraps
 * each job in a menu command that asks first, does the work only on Yes and reports at the end.
 * deleteAll is the shared path for both deletions. The fill walks an SqlTable row by row and
 * reports progress before each row. The commands take the database, the dialogs and the long-lived
 * lists from the AppContext they are given.
 */
#include "maintenance/commands/MaintenanceCommands.h"

#include "data/DatabaseFile.h"
#include "data/SqlTable.h"
#include "platform/AppContext.h"

#include <QScopeGuard>

namespace maintenance {

namespace {

// reportedHeaders defaults to empty, so deleteMasters clears no reporting state; every DELETE and
// every forget runs before the single commit.
void deleteAll(Database &db, std::initializer_list<const char *> tables, const QStringList &reportedHeaders = {})
{
    Transaction transaction(db);
    for (const char *table : tables)
        db.exec(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(table)));
    for (const QString &header : reportedHeaders)
        databasefile::forgetReporting(db, header);
    transaction.commit();
}

} // namespace

void deleteDocuments(Database &db)
{
    // The online reporting's state goes with the invoices: a later invoice of a deleted one's
    // number is a new invoice, to be sent.
    deleteAll(db, {"mszkifej", "mktet", "mszkifej_deviza", "mktet_deviza"},
              {QStringLiteral("mszkifej"), QStringLiteral("mszkifej_deviza")});
}

void deleteMasters(Database &db)
{
    deleteAll(db, {"cikktorzs", "ugyfelek"});
}

int fillStreetNames(Database &db, const Progress &progress)
{
    Transaction transaction(db);
    SqlTable ugyfelek(db, QStringLiteral("ugyfelek"));
    ugyfelek.open();
    const int total = ugyfelek.rowCount();
    int done = 0;
    for (ugyfelek.first(); !ugyfelek.eof(); ugyfelek.next()) {
        // Progress is reported before the row is changed, so the first call shows 0 of total; an
        // empty Progress skips the report.
        if (progress)
            progress(done, total, ugyfelek.text(QStringLiteral("NEV1")));
        ugyfelek.edit();
        ugyfelek.setValue(QStringLiteral("r_cimnev"), ugyfelek.text(QStringLiteral("CIM")));
        ugyfelek.post();
        ++done;
    }
    ugyfelek.close();
    transaction.commit();
    return done;
}

void deleteDocumentsCommand(AppContext &context, QWidget *parent)
{
    if (!context.dialogs.confirm(parent, kDeleteDocumentsQuestion))
        return;
    deleteDocuments(context.db);
    context.dialogs.message(parent, kDeletionDone);
}

void deleteMastersCommand(AppContext &context, QWidget *parent)
{
    if (!context.dialogs.confirm(parent, kDeleteMastersQuestion))
        return;
    deleteMasters(context.db);
    // Lists that are null or not open are skipped; open ones are refreshed so they stop showing
    // the deleted rows.
    for (ListPicker *list : {context.fugyfelek, context.fforaktar}) {
        if (list && list->rows().isOpen())
            list->rows().refresh();
    }
    context.dialogs.message(parent, kDeletionDone);
}

void fillStreetNamesCommand(AppContext &context, QWidget *parent, const Progress &progress,
                            const std::function<void()> &finished)
{
    if (!context.dialogs.confirm(parent, kFillStreetNamesQuestion))
        return;
    {
        const auto hideProgress = qScopeGuard([&finished] { // however the loop ends
            if (finished)
                finished();
        });
        fillStreetNames(context.db, progress);
    }
    context.dialogs.message(parent, kFillDone);
}

} // namespace maintenance
