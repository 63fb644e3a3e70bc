#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Database;

// A large, realistic database file for measuring the data layer: customers, items,
// settlements, domestic and foreign-currency invoices with their lines, and the settings
// row. The same sizes always give the same file contents (fixed seed).
namespace largedb {

struct Sizes {
    int customers = 5000;        // the last 4 % are foreign customers (foreign invoices only)
    int items = 20000;
    int settlements = 3200;
    int invoices = 100000;       // domestic, spread evenly over `years` years
    int lines = 1000000;         // domestic lines, 1..19 per invoice
    int foreignInvoices = 20000;
    int foreignLines = 100000;   // 1..9 per invoice
    int firstYear = 2016;
    int years = 5;
};

// The default sizes times `factor`: more customers, items, invoices and lines, and more
// years of invoices (20,000 a year as before), so that every year keeps its five-digit
// numbering and the last year stays 2020. Settlements are a fixed register and stay.
Sizes scaled(int factor);

struct Summary {
    Sizes sizes;
    qint64 fileBytes = 0;
    double seconds = 0;
};

// Called now and then with a short Hungarian description of the step under way.
using Progress = std::function<void(const QString &step)>;

// Writes a new database file at `path`. An existing file is never replaced: throws
// UserError naming it. The data goes to a temporary file beside it first, so an
// interrupted run leaves no half-written database under the final name.
Summary generate(const QString &path, const Sizes &sizes = {}, const Progress &progress = {});

// Checks a generated file: row counts, code forms, header totals against their lines.
// Returns the problems found, in Hungarian; empty when the file is consistent.
QStringList verify(Database &db, const Sizes &sizes = {});

// The file a benchmark measures: its first argument, else SZAMLA_BENCH_DB, else
// "szamla_bench.db" in the current directory. A missing file is generated at the default
// sizes first, as gendb does.
QString benchmarkFile(int argc, char **argv);

} // namespace largedb
