// The maintenance commands of the "Special" menu on a database with sample data.
#include "MaintenanceFixture.h"
#include "maintenance/commands/MaintenanceCommands.h"
#include "masters/ListWindow.h"

#include <gtest/gtest.h>

namespace {

// Three disjoint groups of tables. Each deletion empties one group and must keep the other two,
// and kOthers is kept by every deletion.
const QStringList kDocuments = {"mszkifej", "mktet", "mszkifej_deviza", "mktet_deviza"};
const QStringList kMasters = {"cikktorzs", "ugyfelek"};
const QStringList kOthers = {"system", "varosok", "itjsztj", "szinek"};

// One "Special" menu entry: the confirmation text it must ask, the tables it must empty and the
// tables whose row counts must not change.
struct Deletion {
    // UTF-8 text, converted with fromUtf8 before MaintenanceFixture::trigger matches it against
    // each QAction's text.
    const char *entry;
    QString question;
    QStringList emptied;
    QStringList kept;
};

// The kept lists are concatenations of the other groups; for example, deleting documents keeps 2 +
// 4 = 6 tables.
const Deletion kDeletions[] = {
    {"Bizonylatok törlése", maintenance::kDeleteDocumentsQuestion, kDocuments, kMasters + kOthers},
    {"Cikktörzs,ügyféltörzs törlése", maintenance::kDeleteMastersQuestion, kMasters, kDocuments + kOthers},
};

// Row count per table, keyed by std::string so that two snapshots compare with a single EXPECT_EQ
// and any difference prints readably.
std::map<std::string, qint64> counts(MaintenanceFixture &app, const QStringList &tables)
{
    std::map<std::string, qint64> result;
    for (const QString &table : tables)
        result[table.toStdString()] = app.rows(table);
    return result;
}

} // namespace

// The texts are compared character for character, including the leading space, the line breaks,
// the \r in the third text and the spacing before each question mark, because the other tests
// check dialogs.questions against these same constants.
TEST(MaintenanceCommands, ConfirmationTexts)
{
    EXPECT_EQ(maintenance::kDeleteDocumentsQuestion,
              QStringLiteral(" Valóban törli a bizonylatokat ?\nHa ezt a pontot futtatja, véglegesen törlődnek a "
                             "bizonylatai.\n \nCsak akkor válassza a YES gombot, ha eddig csak TESZTADATOKKAL dolgozott."));
    EXPECT_EQ(maintenance::kDeleteMastersQuestion,
              QStringLiteral(" Valóban tőrli a cikk és ügyféltörzset ?\nHa ezt a pontot futtatja, véglegesen törlődnek az "
                             "adatok.\n \nCsak akkor válassza a YES gombot, ha eddig csak TESZTADATOKKAL dolgozott."));
    EXPECT_EQ(maintenance::kFillStreetNamesQuestion,
              QStringLiteral(" Valóban valóban felülírja a A NAV export által megkövetelt\r cimnév adatmezőt a teljes "
                             "cím adatmező tartalmával  ?"));
}

TEST(MaintenanceCommands, DeletionsEmptyTheirTablesAndKeepTheOthers)
{
    // A fresh fixture per deletion, so one case's emptied tables never leak into the next.
    for (const Deletion &d : kDeletions) {
        SCOPED_TRACE(d.entry);
        MaintenanceFixture app;
        // The sample data has no varosok row; without this insert a kept table with 0 rows would
        // pass the kept check even if the command had emptied it.
        app.context.db.exec(QStringLiteral("INSERT INTO varosok (KOD, NEV) VALUES ('6000', 'Kecskemét')"));
        const auto keptBefore = counts(app, d.kept);

        // confirmAnswers is still empty here, so the scripted dialog gives the "no" answer and
        // nothing may be deleted.
        app.trigger(QString::fromUtf8(d.entry)); // answered no
        // Exactly one question, so the command asked once and only with its own text.
        EXPECT_EQ(app.dialogs.questions, QStringList{d.question});
        for (const QString &table : d.emptied)
            EXPECT_GT(app.rows(table), 0) << table.toStdString();

        // A single "yes", consumed by the next trigger's question.
        app.dialogs.confirmAnswers = {true};
        app.trigger(QString::fromUtf8(d.entry));
        for (const QString &table : d.emptied)
            EXPECT_EQ(app.rows(table), 0) << table.toStdString();
        EXPECT_EQ(counts(app, d.kept), keptBefore);
        // Only one message so far, because the run answered "no" showed none.
        EXPECT_EQ(app.dialogs.messages, QStringList{maintenance::kDeletionDone});

        // again, on the now empty tables
        app.dialogs.confirmAnswers = {true};
        // Running again on tables that are already empty must still finish normally; the second
        // kDeletionDone raises the message count to 2.
        app.trigger(QString::fromUtf8(d.entry));
        EXPECT_EQ(app.dialogs.messages.size(), 2);
    }
}

TEST(MaintenanceCommands, ListsAreEmptyAfterTheMastersWithoutRestart)
{
    MaintenanceFixture app;
    // Both list windows built by createLongLivedWindows. The check covers the stored rows (Table1)
    // and the grid's model (DBGrid1), so data and view must both follow.
    ListWindow *lists[] = {app.windows.fforaktar.get(), app.windows.fugyfelek.get()};
    for (ListWindow *list : lists)
        ASSERT_GT(list->Table1.rowCount(), 0);
    app.dialogs.confirmAnswers = {true};
    app.trigger(QStringLiteral("Cikktörzs,ügyféltörzs törlése"));
    for (ListWindow *list : lists) {
        EXPECT_EQ(list->Table1.rowCount(), 0) << list->objectName().toStdString();
        EXPECT_EQ(list->DBGrid1->model()->rowCount(), 0) << list->objectName().toStdString();
    }
}

// An error half-way through a command (here a trigger refusing one row) leaves every
// table as it was: no table is half emptied, no address half filled.
TEST(MaintenanceCommands, ErrorHalfWayChangesNothing)
{
    // Each case pairs a menu entry with an SQLite trigger that aborts one statement, either the
    // delete of one table or the update of customer '00002'.
    const struct {
        const char *entry;
        const char *trigger;
    } cases[] = {
        {"Bizonylatok törlése", "CREATE TRIGGER t BEFORE DELETE ON mszkifej_deviza BEGIN SELECT RAISE(ABORT, 'zárolt'); END"},
        {"Cikktörzs,ügyféltörzs törlése", "CREATE TRIGGER t BEFORE DELETE ON ugyfelek BEGIN SELECT RAISE(ABORT, 'zárolt'); END"},
        {"Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe",
         "CREATE TRIGGER t BEFORE UPDATE ON ugyfelek WHEN NEW.KOD = '00002' BEGIN SELECT RAISE(ABORT, 'zárolt'); END"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        MaintenanceFixture app;
        // The main window is shown so that dolgozom's visibility afterwards means something.
        app.fomenu->show();
        auto *dolgozom = app.windows.dolgozom.get();
        app.context.db.execScript(QString::fromUtf8(c.trigger));
        // The checksums are read through a separate connection on the database file, so they
        // reflect what was committed, not an open transaction's view.
        const auto before = tableChecksums(app.work.databasePath());
        app.dialogs.confirmAnswers = {true};
        app.trigger(QString::fromUtf8(c.entry));
        // Equal checksums for every table: the statements that ran before the aborted one were
        // undone as well.
        EXPECT_EQ(tableChecksums(app.work.databasePath()), before);
        ASSERT_EQ(app.dialogs.messages.size(), 1);
        // The single message carries the trigger's RAISE text 'zárolt', so the database error
        // reaches the user.
        EXPECT_TRUE(app.dialogs.messages.first().contains(QStringLiteral("zárolt"))) << app.dialogs.messages.first().toStdString();
        // The progress window dolgozom must be hidden again, even after a failure.
        EXPECT_FALSE(dolgozom->isVisible());
    }
}

TEST(MaintenanceCommands, StreetNamesFilledFromTheAddressOnEveryRow)
{
    MaintenanceFixture app;
    app.fomenu->show();
    auto *dolgozom = app.windows.dolgozom.get();
    // Every customer gets the same r_jelleg and r_hazszam, so the loop below can check that the
    // command leaves them untouched.
    app.context.db.exec(QStringLiteral("UPDATE ugyfelek SET r_jelleg = 'tér', r_hazszam = '3'"));
    app.dialogs.confirmAnswers = {true};
    app.trigger(QStringLiteral("Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe"));

    EXPECT_EQ(app.dialogs.questions, QStringList{maintenance::kFillStreetNamesQuestion});
    EXPECT_EQ(app.dialogs.messages, QStringList{maintenance::kFillDone});
    Statement rows = app.context.db.prepare(QStringLiteral("SELECT r_cimnev, r_jelleg, r_hazszam FROM ugyfelek ORDER BY KOD"));
    // In KOD order: 00001's r_cimnev 'Kossuth' becomes its CIM; 00002's 'Régi' becomes the empty
    // CIM; 00003's NULL becomes its CIM cut to 45 characters, which ends at "emele".
    const QStringList expected = {"Kossuth tér 3.", "", "Szent István király körút 112. harmadik emele"};
    for (const QString &street : expected) {
        ASSERT_TRUE(rows.step());
        EXPECT_EQ(rows.columnText(0), street);
        EXPECT_EQ(rows.columnText(1), QStringLiteral("tér")) << "the other address fields stay";
        EXPECT_EQ(rows.columnText(2), QStringLiteral("3"));
    }
    EXPECT_FALSE(dolgozom->isVisible());
    // mitcsinalok is left showing the name of the last row processed, 00003.
    EXPECT_EQ(dolgozom->mitcsinalok->text(), QStringLiteral("Hosszú Út Bt.")) << "the last customer's name was shown";
    // The maximum of hol_tartok equals the number of customer rows, 3.
    EXPECT_EQ(dolgozom->hol_tartok->maximum(), 3);

    // an empty table: the final message at once
    app.context.db.exec(QStringLiteral("DELETE FROM ugyfelek"));
    // Cleared so that the comparison below sees only this second run.
    app.dialogs.messages.clear();
    app.dialogs.confirmAnswers = {true};
    app.trigger(QStringLiteral("Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe"));
    // With zero rows the command still asks and then reports kFillDone, without touching any row.
    EXPECT_EQ(app.dialogs.messages, QStringList{maintenance::kFillDone});
}
