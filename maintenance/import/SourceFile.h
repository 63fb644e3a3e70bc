#pragma once

#include "platform/dbf/DbfFile.h"

#include <QDate>

#include <memory>
#include <optional>
#include <vector>

// One dBase file of an earlier edition, read for an import: the records not marked
// deleted, in record order or in the key order of a production index tag. Values are
// read strictly: a number, a date or a memo that cannot be read is an error naming the
// file and the record, never an empty value.
//
//     SourceFile source(directory, "mktet.dbf", "KOD");
//     const int kod = source.requireField("KOD");
//     while (source.next())
//         use(source.value(kod));
class SourceFile {
public:
    // Throws UserError when the file, its memo file, its index file or the tag is missing.
    SourceFile(const QString &directory, const QString &fileName, const QString &indexTag = {});
    ~SourceFile();

    const QString &fileName() const { return m_fileName; }
    // Records to read (those not marked deleted).
    int recordCount() const { return int(m_order.size()); }
    // The field's position; throws UserError naming the file when it has no such field.
    int requireField(const QString &name) const;

    // Moves to the next record (to the first one on the first call); false after the last.
    bool next();
    // The 1-based physical position of the current record.
    quint32 recordNumber() const { return m_recno; }
    // Character and memo fields as the stored bytes (trailing blanks removed), numbers as
    // doubles, level 7 integers as qint64, dates as QDate, flags as bool; empty: null.
    QVariant value(int field) const;
    // The same for one kind of field, without a QVariant per value (for the long loops).
    char fieldType(int field) const { return m_file->fields().at(field).type; }
    // A character field's bytes, trailing blanks removed; valid until the next next().
    QByteArrayView chars(int field) const;
    // A number field; nothing when it is blank.
    std::optional<double> number(int field) const;
    // A date field; a null date when it is blank.
    QDate date(int field) const;

    // An error about the current record: names the file and the record.
    [[noreturn]] void failRecord(const QString &what) const;

private:
    void readRecord(quint32 recno);

    QString m_fileName;
    std::unique_ptr<dbf::DbfFile> m_file;
    std::vector<quint32> m_order;
    size_t m_next = 0;
    quint32 m_recno = 0;
    // records read ahead while the order runs on physically
    QByteArray m_chunk;
    quint32 m_chunkFirst = 0;
    quint32 m_chunkCount = 0;
    const char *m_record = nullptr;
};
