#pragma once

#include "export/ExportRules.h"

#include <QDate>
#include <QString>

#include <functional>

class Database;
struct SystemSettings;

namespace navexport {

// One export run: the invoices of one type selected by date or number, into one file.
struct Request {
    InvoiceType type = domesticType();
    Selection selection;
    QString targetPath;   // the file to make; an existing one is replaced only by a complete, checked file
    QDate exportDate = QDate::currentDate();
};

struct Outcome {
    enum class Status {
        Done,            // the file is in place and the schema accepts it
        NoInvoice,       // nothing selected; no file written
        DataProblems,    // the data cannot make a valid file; the target is untouched
        SchemaRejected,  // the written file failed the schema check; the target is untouched
        WriteFailed,     // the file could not be written or moved into place; the target is untouched
    };
    Status status = Status::Done;
    int invoices = 0;     // selected invoices
    QString message;      // what to tell the user (Hungarian)
};

// Progress of a run in per cent: the invoices written, then the check of the file.
using Progress = std::function<void(int percent)>;

// Writes the audit data file. The file is written beside the target under a temporary
// name, checked against the schema, and only then moved into place; on any failure the
// temporary file is removed and an existing target keeps its contents.
class Exporter {
public:
    Exporter(Database &db, const SystemSettings &settings);
    Outcome run(const Request &request, const Progress &progress = {});

private:
    Database &m_db;
    const SystemSettings &m_settings;
};

// Texts shown at the end of a run.
inline const QString kDoneMessage = QStringLiteral("Az export file elkészült.");
inline const QString kNoInvoiceMessage = QStringLiteral("Nincs egyetlen számla sem ami megfelene a paramétereknek");

} // namespace navexport
