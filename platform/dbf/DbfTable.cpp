/*
 * Implements a Dataset over one dBase file held by a dbf::DbfFile. The setters only work while the
 * table is closed. openStorage opens the file, reads the order of the chosen .mdx tag when one is
 * set, and maps each field's type letter to a FieldKind. selectKeys scans the records in chunks,
 * drops deleted records and those failing a condition, and returns record numbers in physical or
 * index order. readRow, insertRow, updateRow and deleteRow then act on one record number each.
 * DbfRecords gathers blank records in a single byte buffer that appendRecords writes as one block.
 */
#include "platform/dbf/DbfTable.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

DbfTable::DbfTable(QObject *parent) : Dataset(parent) {}

DbfTable::DbfTable(const QString &directory, const QString &fileName, QObject *parent)
    : Dataset(parent), m_directory(directory), m_fileName(fileName)
{
    setObjectName(fileName);
}

DbfTable::~DbfTable()
{
    // close() may throw, and an exception leaving a destructor, which is noexcept by default,
    // would end the program, so it is swallowed here.
    try {
        close();
    } catch (...) {
        // closing a dBase file only releases it
    }
}

void DbfTable::requireClosed(const char *what) const
{
    // Every setter calls this first, so the location, index, mode, encoding and declared fields
    // can only change between close() and open(); what only names the property in the message.
    if (isOpen())
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl nyitva van, ezért a(z) %2 most nem változtatható.")
                          .arg(m_fileName, QLatin1String(what)));
}

void DbfTable::setDirectory(const QString &directory)
{
    requireClosed("könyvtár");
    m_directory = directory;
}

void DbfTable::setFileName(const QString &fileName)
{
    requireClosed("fájlnév");
    m_fileName = fileName;
}

QString DbfTable::filePath() const
{
    // An empty directory is resolved against the current directory at each call, so the path
    // follows later changes of the current directory.
    return QDir(m_directory.isEmpty() ? QDir::currentPath() : m_directory).filePath(m_fileName);
}

bool DbfTable::exists() const
{
    // An empty name gives false without touching the disk; a directory of that name also gives
    // false.
    return !m_fileName.isEmpty() && QFileInfo(filePath()).isFile();
}

void DbfTable::setIndexName(const QString &tag)
{
    requireClosed("index");
    m_indexName = tag.trimmed();
}

void DbfTable::setExclusive(bool exclusive)
{
    requireClosed("megnyitási mód");
    m_exclusive = exclusive;
}

void DbfTable::setReadOnly(bool readOnly)
{
    requireClosed("megnyitási mód");
    m_readOnly = readOnly;
}

bool DbfTable::readOnly() const
{
    // While open, this reports the file's real writability, which is false for an indexed opening
    // even when m_readOnly is false; while closed, it reports the requested setting.
    return m_file ? !m_file->writable() : m_readOnly;
}

void DbfTable::setTextEncoding(DbfTextEncoding encoding)
{
    requireClosed("kódolás");
    m_encoding = encoding;
}

void DbfTable::setFieldDefs(DbfVersion version, const QVector<DbfField> &fields)
{
    requireClosed("mezőlista");
    m_declaredVersion = version;
    m_declared = fields;
}

void DbfTable::createTable()
{
    requireClosed("szerkezet");
    if (m_fileName.isEmpty())
        throw UserError(QStringLiteral("Nincs megadva a létrehozandó dBase-fájl neve."));
    // Any existing entry of that name is refused, a directory included.
    if (QFileInfo::exists(filePath()))
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl már létezik.").arg(m_fileName));
    dbf::DbfFile::create(filePath(), m_declaredVersion, m_declared);
}

bool DbfTable::createIfMissing()
{
    if (exists())
        return false;
    createTable();
    return true;
}

dbf::DbfFile &DbfTable::file() const
{
    if (!m_file)
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl nincs megnyitva.").arg(m_fileName));
    return *m_file;
}

void DbfTable::emptyTable()
{
    // Called only for its exception when the table is not open; the pending edit is cancelled
    // before zap, and refresh then reloads the now empty key list.
    file();
    cancel();
    m_file->zap();
    refresh();
}

int DbfTable::recordNumber() const
{
    if (!m_file)
        return 0;
    // While inserting, a file of 10 records reports 11.
    if (state() == State::Insert)
        return int(m_file->recordCount()) + 1;
    // The bookmark is the key, and keys are record numbers.
    return isEmpty() ? 0 : int(bookmark());
}

int DbfTable::physicalRecordCount() const
{
    return m_file ? int(m_file->recordCount()) : 0;
}

DbfVersion DbfTable::version() const
{
    return file().version();
}

const QVector<DbfField> &DbfTable::fileFields() const
{
    return file().fields();
}

// ------------------------------------------------------------------ storage

QVector<FieldDef> DbfTable::openStorage()
{
    if (m_fileName.isEmpty())
        throw UserError(QStringLiteral("Nincs megadva a megnyitandó dBase-fájl neve."));
    const QString path = filePath();
    const bool indexed = !m_indexName.isEmpty();
    // If opening the file or reading the index throws, the guard leaves the table closed with no
    // stale index order; it is dismissed before the field mapping, which is not undone.
    auto undoOnError = qScopeGuard([this] {
        m_file.reset();
        m_indexOrder.clear();
    });
    // An indexed opening is never writable, because writes would not update the order read from
    // the .mdx.
    m_file = std::make_unique<dbf::DbfFile>(path, !m_readOnly && !indexed, m_exclusive, m_encoding);
    if (indexed) {
        const QString mdx = dbf::companionFile(path, QStringLiteral(".mdx"));
        if (!QFileInfo::exists(mdx))
            throw UserError(QStringLiteral("A(z) „%1” dBase-fájl „%2” indexéhez nem található a(z) „%3” indexfájl.")
                              .arg(m_fileName, m_indexName, QFileInfo(mdx).fileName()));
        // The record count is passed so that index entries pointing past the last record are
        // rejected as damage.
        m_indexOrder = dbf::readIndexTag(mdx, m_indexName, m_file->recordCount());
    }
    undoOnError.dismiss();

    m_defs.clear();
    const QVector<DbfField> &fields = m_file->fields();
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField &field = fields.at(i);
        FieldDef def;
        def.name = field.name;
        def.decimals = field.decimals;
        switch (field.type) {
        case 'C': {
            def.kind = FieldKind::Text;
            def.size = field.length;
            // Every declared field is checked, so with duplicate names the last match sets the
            // limit; the def size then counts characters, not bytes.
            for (const DbfField &declared : std::as_const(m_declared)) {
                if (declared.characters > 0 && declared.name.compare(field.name, Qt::CaseInsensitive) == 0) {
                    m_file->setCharacterLimit(i, declared.characters);
                    def.size = declared.characters;
                }
            }
            break;
        }
        case 'N':
        case 'F':
        case 'O':
            def.kind = FieldKind::Float;
            break;
        case 'I':
        case '+':
            def.kind = FieldKind::Integer;
            break;
        case 'L':
            def.kind = FieldKind::Boolean;
            break;
        case 'D':
            def.kind = FieldKind::Date;
            break;
        case '@':
            def.kind = FieldKind::DateTime;
            break;
        case 'M':
            def.kind = FieldKind::Memo;
            break;
        case 'B':
        case 'G':
            def.kind = FieldKind::Blob;
            break;
        // Unknown type letters are read as text of the field's byte length.
        default:
            def.kind = FieldKind::Text;
            def.size = field.length;
            break;
        }
        m_defs.append(def);
    }
    return m_defs;
}

void DbfTable::closeStorage()
{
    m_file.reset();
    m_indexOrder.clear();
}

bool DbfTable::matches(const Condition &condition, const char *record) const
{
    const QVariant have = m_file->decode(condition.field, record);
    // A null or empty wanted value matches a field that decodes to null or to an empty string.
    const bool wantEmpty = condition.value.isNull() || condition.value.toString().isEmpty();
    if (wantEmpty)
        return have.isNull() || have.toString().isEmpty();
    const FieldDef &def = m_defs.at(condition.field);
    // A value that cannot be converted to the field's kind becomes null and matches nothing.
    const QVariant want = storage::convert(def, condition.value).value_or(QVariant());
    if (want.isNull() || have.isNull())
        return false;
    switch (def.kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return have.toString() == want.toString();
    case FieldKind::Float:
    case FieldKind::Integer:
        // Numbers are compared as doubles, so an integer 5 matches a stored 5.0.
        return have.toDouble() == want.toDouble();
    case FieldKind::Boolean:
        return have.toBool() == want.toBool();
    case FieldKind::Date:
        return have.toDate() == want.toDate();
    default:
        return have == want;
    }
}

std::vector<qint64> DbfTable::selectKeys(const Selection &selection)
{
    dbf::DbfFile &f = file();
    // The header is read again so that the count reflects the file now, not at opening.
    f.reloadHeader();
    const quint32 count = f.recordCount();
    std::vector<bool> keep(size_t(count) + 1, false);
    // About 256 KiB of records per read: with 100-byte records, 2621 at a time; at least one when
    // a record is larger.
    const quint32 chunk = std::max<quint32>(1, quint32(256 * 1024 / f.recordLength()));
    for (quint32 first = 1; first <= count; first += chunk) {
        // The last chunk is shorter: with 5000 records and chunks of 2621, the read from 2622
        // takes 2379.
        const quint32 n = std::min(chunk, count - first + 1);
        const QByteArray bytes = f.readRecords(first, n);
        for (quint32 i = 0; i < n; ++i) {
            const char *record = bytes.constData() + qsizetype(i) * f.recordLength();
            bool pass = !dbf::DbfFile::isDeleted(record);
            for (const Condition &condition : selection.conditions) {
                if (!pass)
                    break;
                // A condition on a field index outside the defs fails the record instead of
                // reading out of range.
                pass = condition.field >= 0 && condition.field < m_defs.size() && matches(condition, record);
            }
            keep[first + i] = pass;
        }
    }
    std::vector<qint64> keys;
    if (m_indexName.isEmpty()) {
        keys.reserve(count);
        for (quint32 recno = 1; recno <= count; ++recno) {
            if (keep[recno])
                keys.push_back(recno);
        }
    } else {
        keys.reserve(m_indexOrder.size());
        // Index entries above the current count are dropped, since the index was checked against
        // the count at opening.
        for (quint32 recno : m_indexOrder) {
            if (recno <= count && keep[recno])
                keys.push_back(recno);
        }
    }
    return keys;
}

Row DbfTable::readRow(qint64 key)
{
    dbf::DbfFile &f = file();
    const QByteArray record = f.readRecord(quint32(key));
    Row row(m_defs.size());
    for (int i = 0; i < m_defs.size(); ++i)
        row[i] = f.decode(i, record.constData());
    return row;
}

qint64 DbfTable::insertRow(const Row &row)
{
    dbf::DbfFile &f = file();
    if (!f.writable())
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl csak olvasható.").arg(m_fileName));
    // The record starts blank; a row shorter than the defs encodes a default QVariant for the
    // missing fields, since value() returns one out of range.
    QByteArray record = f.blankRecord();
    for (int i = 0; i < m_defs.size(); ++i)
        f.encode(i, row.value(i), record);
    return f.append(record);
}

DbfRecord DbfRecords::add()
{
    const qsizetype offset = m_records.size();
    const int length = m_file.recordLength();
    // room for twice as many records at a time: the gathered records are moved a few
    // times in all, not every few records
    if (m_records.capacity() < offset + length + 1)
        m_records.reserve(std::max<qsizetype>(2 * (offset + length), 64 * qsizetype(length)) + 1);
    // DbfRecord keeps the buffer and an offset rather than a pointer, because a later add may
    // reallocate the buffer.
    m_records.append(length, ' ');
    return DbfRecord(m_file, m_records, offset);
}

DbfRecords DbfTable::newRecords()
{
    dbf::DbfFile &f = file();
    if (!f.writable())
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl csak olvasható.").arg(m_fileName));
    return DbfRecords(f);
}

void DbfTable::appendRows(const QVector<Row> &rows)
{
    DbfRecords records = newRecords();
    for (const Row &row : rows) {
        DbfRecord record = records.add();
        for (int i = 0; i < m_defs.size(); ++i)
            record.setValue(i, row.value(i));
    }
    appendRecords(std::move(records));
}

void DbfTable::appendRecords(DbfRecords &&records)
{
    dbf::DbfFile &f = file();
    // The records are tied to the DbfFile they were made for, compared by address, so records from
    // an earlier opening are refused.
    if (&records.m_file != &f)
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájlba egy másik megnyitás rekordjai nem írhatók.").arg(m_fileName));
    // Posting first gives a pending inserted row its record number before the block is written.
    post(); // a pending row goes first
    if (records.size() > 0)
        f.appendBlock(std::move(records.m_records));
    refresh();
    last();
}

void DbfTable::updateRow(qint64 key, const Row &row, const QVector<bool> &changed)
{
    dbf::DbfFile &f = file();
    if (!f.writable())
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl csak olvasható.").arg(m_fileName));
    QByteArray record = f.readRecord(quint32(key));
    for (int i = 0; i < m_defs.size(); ++i) {
        // Fields without a flag, including those beyond the vector's end, keep the bytes just
        // read.
        if (changed.value(i))
            f.encode(i, row.value(i), record);
    }
    f.rewrite(quint32(key), record);
}

void DbfTable::deleteRow(qint64 key)
{
    // The record stays in the file, marked deleted, and selectKeys skips it from then on.
    file().markDeleted(quint32(key));
}
