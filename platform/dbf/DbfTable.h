#pragma once

#include "data/Dataset.h"
#include "platform/dbf/DbfFile.h"

#include <memory>

// One record being built in DbfRecords: blank until its fields are set, each as
// DbfTable writes a value of the field's kind.
class DbfRecord {
public:
    void setValue(int field, const QVariant &value) { m_file.encode(field, value, bytes()); }
    void setText(int field, QStringView text) { m_file.encodeText(field, text, bytes()); }
    void setUtf8(int field, QByteArrayView utf8) { m_file.encodeUtf8(field, utf8, bytes()); }
    void setNumber(int field, double number) { m_file.encodeNumber(field, number, bytes()); }

private:
    friend class DbfRecords;
    DbfRecord(dbf::DbfFile &file, QByteArray &records, qsizetype offset) : m_file(file), m_records(records), m_offset(offset) {}
    char *bytes() { return m_records.data() + m_offset; }
    dbf::DbfFile &m_file;
    QByteArray &m_records;
    qsizetype m_offset;
};

// New records gathered in memory for DbfTable::appendRecords(), which writes them in one
// go: for many rows far faster than append and post each.
class DbfRecords {
public:
    DbfRecord add(); // a blank record after the others
    qsizetype size() const { return m_records.size() / m_file.recordLength(); }

private:
    friend class DbfTable;
    explicit DbfRecords(dbf::DbfFile &file) : m_file(file) {}
    dbf::DbfFile &m_file;
    QByteArray m_records;
};

// A dataset on one dBase file: dBase III, dBase IV and level 7 files are read, dBase III
// and dBase IV files are written. A record is identified by its record number, the
// 1-based physical position in the file; records marked deleted are skipped. Every
// posted change is written to the file at once.
//
//     DbfTable table(directory, "mszkifej.dbf");
//     table.setIndexName("KOD");        // key order of the production index tag
//     table.open();
//     for (table.first(); !table.eof(); table.next())
//         use(table.text("KOD"), table.number("SZAMLFT"), table.date("DATUM"));
//
// Texts are handed over as stored, one character per byte (setTextEncoding(Utf8) for
// files that keep UTF-8); cp852::toUnicode converts the oldest edition's texts.
class DbfTable : public Dataset {
    Q_OBJECT
public:
    explicit DbfTable(QObject *parent = nullptr);
    DbfTable(const QString &directory, const QString &fileName, QObject *parent = nullptr);
    ~DbfTable() override;

    // The file is looked for in the directory (the current directory when empty) under
    // the exact file name, letter case included. Set while the table is closed.
    void setDirectory(const QString &directory);
    const QString &directory() const { return m_directory; }
    void setFileName(const QString &fileName);
    const QString &fileName() const { return m_fileName; }
    QString filePath() const;
    bool exists() const;

    // Opening through a tag of the production index (the .mdx beside the file): records
    // come in the tag's key order, and the table is read-only. Empty: physical order.
    void setIndexName(const QString &tag);
    const QString &indexName() const { return m_indexName; }
    // Exclusive opening fails while another holder has the file open, and keeps others out.
    void setExclusive(bool exclusive);
    bool exclusive() const { return m_exclusive; }
    void setReadOnly(bool readOnly);
    bool readOnly() const;
    void setTextEncoding(DbfTextEncoding encoding);
    DbfTextEncoding textEncoding() const { return m_encoding; }

    // The fields the file is created with; character fields of an open file that have a
    // declared field of the same name take its character limit.
    void setFieldDefs(DbfVersion version, const QVector<DbfField> &fields);
    const QVector<DbfField> &fieldDefs() const { return m_declared; }
    // Creates the file with the declared fields; fails when it exists.
    void createTable();
    // Creates the file when it is missing; true when it was created.
    bool createIfMissing();

    // Writes the rows (stored fields in field order) at the end of the file in one go, a
    // faster way for many rows than append and post each; the last one becomes current.
    void appendRows(const QVector<Row> &rows);
    // The same for records built field by field, the fastest way: no value is wrapped in
    // a QVariant. The records belong to this open file.
    DbfRecords newRecords();
    void appendRecords(DbfRecords &&records);

    // Removes every record physically (the memo file too); record numbers start at 1 again.
    void emptyTable();

    // The 1-based physical position of the current record (0 when there is none; while
    // appending, the number the new record will get).
    int recordNumber() const override;
    // Records in the file, including those marked deleted.
    int physicalRecordCount() const;
    DbfVersion version() const;
    const QVector<DbfField> &fileFields() const;

protected:
    QVector<FieldDef> openStorage() override;
    void closeStorage() override;
    std::vector<qint64> selectKeys(const Selection &selection) override;
    Row readRow(qint64 key) override;
    qint64 insertRow(const Row &row) override;
    void updateRow(qint64 key, const Row &row, const QVector<bool> &changed) override;
    void deleteRow(qint64 key) override;
    bool sortsItself() const override { return false; }

private:
    void requireClosed(const char *what) const;
    dbf::DbfFile &file() const;
    bool matches(const Condition &condition, const char *record) const;

    QString m_directory;
    QString m_fileName;
    QString m_indexName;
    bool m_exclusive = false;
    bool m_readOnly = false;
    DbfTextEncoding m_encoding = DbfTextEncoding::Latin1;
    DbfVersion m_declaredVersion = DbfVersion::DBase3;
    QVector<DbfField> m_declared;
    std::unique_ptr<dbf::DbfFile> m_file;
    std::vector<quint32> m_indexOrder;
    QVector<FieldDef> m_defs;
};
