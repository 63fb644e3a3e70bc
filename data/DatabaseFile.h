#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>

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
// Throws DbError with a Hungarian text naming the file when it cannot be used.
void openWorkingDatabase(Database &db, const QString &workDir);

// Indexes on the key and link columns, where the file has those columns.
void ensureIndexes(Database &db);

// The tables of the online invoice reporting, where missing.
void ensureReportingTables(Database &db);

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
