#pragma once

#include "data/UserError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

// The dBase file formats the program reads (dBase III, dBase IV, level 7) and writes
// (dBase III, dBase IV), with their memo files. Every size read from a file is checked
// against the file before it is used; a damaged file gives a UserError naming the file.

enum class DbfVersion { DBase3, DBase4, Level7 };

// How character and memo bytes become text: Latin1 hands the stored bytes over one
// character per byte (nothing is lost, the caller converts); Utf8 keeps UTF-8 text.
enum class DbfTextEncoding { Latin1, Utf8 };

struct DbfField {
    QString name;
    char type = 'C';    // C N F L D M; level 7 also I + O @ B G
    int length = 0;     // bytes in the record
    int decimals = 0;
    int characters = 0; // character fields: at most this many characters (0: the length)
    int offset = 0;     // from the start of the record, the deleted mark being byte 0
};

namespace dbf {

// The Hungarian error text for a damaged or unusable file.
QString damagedText(const QString &fileName, const QString &what);

// Another program holds the file: it is healthy, only busy.
class FileInUse : public UserError {
public:
    using UserError::UserError;
};
[[noreturn]] void fail(const QString &fileName, const QString &what);

// The file in the directory whose name differs from `name` only in the extension's
// letter case (".DBT" beside "X.DBF", ".dbt" beside "x.dbf", then the other case).
QString companionFile(const QString &dbfPath, const QString &extension);

// A memo file (.dbt) in the dBase III or the dBase IV block format.
class MemoFile {
public:
    MemoFile(const QString &path, DbfVersion version, bool writable);
    QByteArray read(quint32 block);
    quint32 write(const QByteArray &bytes); // appended in new blocks; returns the first one
    void reset();                           // only the header remains
    static void create(const QString &path, DbfVersion version, const QString &tableName);

private:
    QString m_name;
    QFile m_file;
    DbfVersion m_version;
    quint32 m_blockSize = 512;
};

// One open dBase table file: header, field descriptors, records.
class DbfFile {
public:
    DbfFile(const QString &path, bool writable, bool exclusive, DbfTextEncoding encoding);
    ~DbfFile();
    DbfFile(const DbfFile &) = delete;
    DbfFile &operator=(const DbfFile &) = delete;

    static void create(const QString &path, DbfVersion version, const QVector<DbfField> &fields);

    const QString &fileName() const { return m_name; }
    const QString &path() const { return m_path; }
    DbfVersion version() const { return m_version; }
    bool writable() const { return m_writable; }
    bool hasProductionIndex() const { return m_mdxFlag; }
    const QVector<DbfField> &fields() const { return m_fields; }
    void setCharacterLimit(int field, int characters) { m_fields[field].characters = characters; }
    quint32 recordCount() const { return m_recordCount; }
    int recordLength() const { return m_recordLength; }

    // Reads the record count again (another holder may have appended) and checks it.
    void reloadHeader();

    QByteArray readRecord(quint32 recno);
    // Records first..first+count-1 in one read (count checked by the caller).
    QByteArray readRecords(quint32 first, quint32 count);
    static bool isDeleted(const char *record) { return record[0] == '*'; }

    QVariant decode(int field, const char *record);
    // Writes the value of one field into a record buffer; throws when it does not fit.
    void encode(int field, const QVariant &value, QByteArray &record);
    void encode(int field, const QVariant &value, char *record);
    // The same for a text or a number, without a QVariant: for many records.
    void encodeText(int field, QStringView text, char *record);
    void encodeNumber(int field, double number, char *record);
    // A text given as its UTF-8 bytes, written as encodeText() writes it: plain ASCII
    // (codes, numbers, dates), and in a UTF-8 file any text of one- and two-byte
    // characters, goes into a character field as it is; other text is decoded first.
    void encodeUtf8(int field, QByteArrayView utf8, char *record);
    QByteArray blankRecord() const;

    quint32 append(const QByteArray &record);
    // Several records at the end in one write; returns the number of the first one.
    quint32 append(const QList<QByteArray> &records);
    // The same for records laid one after the other (recordLength() bytes each).
    quint32 appendBlock(QByteArray records);
    void rewrite(quint32 recno, const QByteArray &record);
    void markDeleted(quint32 recno);
    void zap();

private:
    void readHeader();
    void writeHeaderCount();
    qint64 recordOffset(quint32 recno) const;
    void requireWritable() const;
    void writeAt(qint64 offset, const QByteArray &bytes);
    QString fieldText(const QByteArray &bytes) const;
    QByteArray textBytes(const DbfField &field, QStringView text) const;
    bool shortCharacterBytes(QStringView text, QVarLengthArray<char, 256> &bytes) const;
    qsizetype keptBytes(const DbfField &field, QByteArrayView utf8) const;
    void putText(const DbfField &field, char *record, QByteArrayView bytes) const;
    MemoFile &memo();

    QString m_path;
    QString m_name;
    QFile m_file;
    bool m_writable;
    bool m_locked = false;
    DbfTextEncoding m_encoding;
    DbfVersion m_version = DbfVersion::DBase3;
    quint8 m_versionByte = 0;
    bool m_mdxFlag = false;
    quint32 m_recordCount = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    QVector<DbfField> m_fields;
    bool m_hasMemo = false;
    std::unique_ptr<MemoFile> m_memo;
};

// Record numbers of a production index tag (.mdx), in key order. Every record number is
// checked against `recordCount`; a missing tag gives a UserError naming the index file.
std::vector<quint32> readIndexTag(const QString &mdxPath, const QString &tag, quint32 recordCount);

} // namespace dbf
