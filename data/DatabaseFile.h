#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

// The program's database file in the working directory.
namespace databasefile {

inline const QString kFileName = QStringLiteral("szamla_fp_4_1_0_2016_utf8.db");

// The tables the program opens; a file without any of them cannot be used.
QStringList requiredTables();

// SQL that creates every table of a new file.
QString schemaSql();

// Opens the database file of the working directory. A missing file is created with the
// whole schema; an existing file is never replaced, emptied or altered beyond indexes
// and the tables of the online reporting and the VAT-case columns, which it gains where
// missing.
// Throws UserError with a Hungarian text naming the file when it cannot be used.
void openWorkingDatabase(Database &db, const QString &workDir);

// The check a file must pass before it may become the working database (a restore): the
// program's tables with every column of the schema, as at start. The file is not changed.
// Throws UserError with a Hungarian text naming the file.
void checkCandidate(const QString &path);

// The program's own command for that check, run by the restore script before it replaces
// the database: "PROGRAM --adatbazis-ellenorzes FILE". For those arguments: checks the
// file, writes the reason of a refusal to the error output and gives the exit code (0 when
// the file may be used). Nothing for any other arguments.
inline constexpr char kCheckOption[] = "--adatbazis-ellenorzes";
std::optional<int> runCheckOption(int argc, char **argv);

// Indexes on the key and link columns, where the file has those columns.
void ensureIndexes(Database &db);

// The tables of the online invoice reporting, where missing; an earlier file's single state
// per invoice becomes the state in the system its settings choose.
void ensureReportingTables(Database &db);

// Forgets the reporting state and steps of every invoice of a header table (mszkifej or
// mszkifej_deviza), in both systems: to be called in the transaction that deletes or
// replaces that table's invoices, so that a later invoice of the same number is sent.
void forgetReporting(Database &db, const QString &headerTable);

// Columns a file gains on opening where it lacks them.
struct AddedColumn {
    QString table, column, declaration;
};
// The VAT case of items and lines (afa_eset), the buyer's country on the invoice headers
// (r_orszagkod) and in the customer master (orszagkod, "HU" where not given), and the
// setting of a seller exempt as a whole (system.alanyi_mentes).
QList<AddedColumn> vatCaseColumns();
void ensureVatCaseColumns(Database &db);

} // namespace databasefile
