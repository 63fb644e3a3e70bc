#pragma once

#include "data/Database.h"
#include "maintenance/import/ImportEntries.h"

#include <memory>
#include <vector>

class SourceFile;

namespace earlier {

// Where a conversion shows how far it got.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    // Once per table, before its first record.
    virtual void start(int records) = 0;
    // position runs from 1 to the record count; the record's code and name
    virtual void step(int position, const QString &code, const QString &name) = 0;
    // Once, however the conversion ended.
    virtual void finish() = 0;
};

// One entry of the "Konverzió" menu on a working directory and its database.
//
//     TableImport import(db, workDir, importEntry(Edition::Oldest, "Ügyfelek"));
//     if (dialogs.confirm(parent, import.question()))
//         import.run(&progress);
//
// Creating it opens the edition's holder file and every source file, so that a missing
// file, index or field is reported before anything is asked or changed. run() replaces
// the rows of the target tables in one transaction: an error leaves the database as it
// was and names the file and the record.
class TableImport {
public:
    TableImport(Database &db, const QString &workDir, const ImportEntry &entry);
    ~TableImport();

    struct Count {
        QString table;
        qint64 rowsNow = 0;
        QString source;     // directory/file
        int records = 0;    // rows the source brings
    };
    QVector<Count> counts() const;
    // The Yes/No question naming every target table, its rows now and the rows to come.
    QString question() const;

    void run(ImportProgress *progress = nullptr);

    const ImportEntry &entry() const { return m_entry; }

private:
    struct Source;
    void convertTable(Source &source, ImportProgress *progress);
    void bindField(Source &source, int i, Statement &insert) const;
    void bindStored(Source &source, int i, const QVariant &stored, Statement &insert) const;

    Database &m_db;
    const ImportEntry &m_entry;
    QString m_directory;
    std::unique_ptr<SourceFile> m_holder;
    std::vector<std::unique_ptr<Source>> m_sources;
};

} // namespace earlier
