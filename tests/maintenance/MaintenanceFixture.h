/*
 * Builds the application the maintenance tests drive: a temporary working directory, dialogs that
 * answer from a script, an AppContext over both, the main window Tfomenu with its data opened, a
 * few sample rows, and the long-lived windows created from that context and main window. Members
 * are initialized in declaration order, so context can use work and dialogs. The constructor opens
 * the data, inserts the samples, and only then creates the windows, so their lists start with
 * rows. Tests run menu commands through trigger and count rows with rows. The free helpers compare
 * database files table by table, read whole files and run external programs.
 */
#pragma once

#include "app/Startup.h"
#include "app/Tfomenu.h"
#include "data/DatabaseFile.h"
#include "maintenance/backup/BackupScript.h"
#include "platform/AppContext.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// A started main window with its long-lived windows on a working directory that holds a
// few invoices, items and customers, the templates and the real scripts.
struct MaintenanceFixture {
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    // Built from work's path and dialogs, so both must be declared above it.
    AppContext context{work.path(), dialogs};
    std::unique_ptr<Tfomenu> fomenu;
    LongLivedWindows windows;

    MaintenanceFixture()
    {
        fomenu = std::make_unique<Tfomenu>(context);
        // Sample rows are inserted after openData has opened context.db and before the windows
        // exist, so the lists load them; ListsAreEmptyAfterTheMastersWithoutRestart asserts they
        // do.
        fomenu->openData();
        addSampleData(context.db);
        windows = createLongLivedWindows(context, fomenu.get());
    }

    static void addSampleData(Database &db)
    {
        // Three customers cover a full CIM, an empty CIM and a NULL r_cimnev. Each table the
        // deletions empty gets at least one row: 3 ugyfelek, 2 cikktorzs, 2 mszkifej, 2 mktet, 1
        // of each deviza table.
        db.execScript(QStringLiteral(
            "INSERT INTO ugyfelek (KOD, NEV1, CIM, r_cimnev) VALUES "
            "('00001', 'Kovács és Társa Kft.', 'Kossuth tér 3.', 'Kossuth'), ('00002', 'Nagy Éva', '', 'Régi'),"
            "('00003', 'Hosszú Út Bt.', 'Szent István király körút 112. harmadik emelet 7. ajtó', NULL);"
            "INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR) VALUES ('00001', 'Irodai szék', '27', 5000), "
            "('00002', 'Szakkönyv', '5', 1000);"
            "INSERT INTO mszkifej (KOD, AVKOD, AVNEV1, MINDOSSZESEN, DATUM) VALUES "
            "('2016-00001', '00001', 'Kovács és Társa Kft.', 6350, '2016-04-29 00:00:00'), "
            "('2016-00002', '00002', 'Nagy Éva', 1050, '2016-04-30 00:00:00');"
            "INSERT INTO mktet (KOD, CIKKSZAM, NEV, KESZLET, EGYSEGAR, AFA) VALUES "
            "('2016-00001', '00001', 'Irodai szék', 1, 5000, 27), ('2016-00002', '00002', 'Szakkönyv', 1, 1000, 5);"
            "INSERT INTO mszkifej_deviza (KOD, AVKOD, AVNEV1) VALUES ('2016-00001', '00001', 'Kovács és Társa Kft.');"
            "INSERT INTO mktet_deviza (KOD, CIKKSZAM, NEV, KESZLET) VALUES ('2016-00001', '00002', 'Szakkönyv', 2);"));
    }

    void trigger(const QString &entry)
    {
        // Searches every QAction below fomenu and triggers the first one whose text matches
        // exactly; findChildren searches recursively, so menu actions are found.
        for (QAction *action : fomenu->findChildren<QAction *>()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        // A non-fatal failure, so the test continues and its later expectations report as well.
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }

    // The table name is concatenated into the SQL as it stands, unquoted.
    qint64 rows(const QString &table) { return context.db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong(); }
};

// A checksum of every row of every table of a database file, by table name.
inline std::map<std::string, std::string> tableChecksums(const QString &path)
{
    // A connection separate from the application's, opened on the file path.
    Database db;
    db.open(path);
    std::map<std::string, std::string> sums;
    for (const QString &table : db.tableNames()) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Ordering by rowid makes the hash independent of scan order; the name is quoted.
        Statement rows = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (rows.step()) {
            for (int c = 0; c < rows.columnCount(); ++c)
                hash.addData(QByteArray::number(rows.columnType(c)) + rows.columnBytes(c) + '\x1f');
            hash.addData("\x1e");
        }
        // The first 12 hex digits (48 bits) of the SHA-1, short enough to read in a failure
        // message.
        sums[table.toStdString()] = hash.result().toHex().left(12).toStdString();
    }
    return sums;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unopenable file yields an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program to its end; its exit code.
inline int runTool(const QString &program, const QStringList &arguments, const QString &directory = {})
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    // Waits at most 120000 ms, that is, two minutes.
    process.waitForFinished(120000);
    // A crashed process returns -1 instead of its exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
