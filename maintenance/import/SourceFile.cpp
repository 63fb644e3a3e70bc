/*
 * Reads one dBase file for an import. The constructor collects the deletion marks, fixes the
 * reading order from record order or an index tag, and checks that this order covers every live
 * record. next then walks the order, and the typed readers decode fields of the current record.
 * Records are fetched in blocks of about 256 KB, both when scanning the deletion marks and, while
 * record numbers run on consecutively, when readRecord reads ahead. Any unreadable value goes
 * through failRecord, which throws a UserError naming the file and the current record number.
 */
#include "maintenance/import/SourceFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Bytes per block read; divided by the record length it gives the records per read, e.g. 262144 /
// 300 = 873 records.
constexpr qint64 kChunkBytes = 256 * 1024;

bool blank(const char *p, int n)
{
    return std::all_of(p, p + n, [](char c) { return c == ' ' || c == 0; });
}

// A dBase date "yyyyMMdd" read by its fixed positions (invalid unless all eight are digits).
QDate storedDate(const char *p)
{
    // Digits accumulate per part: year from positions 0–3, month from 4–5, day from 6–7; QDate
    // then rejects a month or day out of range.
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    for (int part = 0, i = 0; part < 3; ++part) {
        for (int k = 0; k < widths[part]; ++k, ++i) {
            if (p[i] < '0' || p[i] > '9')
                return {};
            parts[part] = parts[part] * 10 + (p[i] - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// A plain decimal ("-12.50", "7", "3,5") of at most 15 digits, read as a whole number divided
// by a power of ten: both are exact doubles and one division rounds once, so the result is
// the double nearest to the decimal, as a general reader gives it. Nothing for other forms.
std::optional<double> plainDecimal(QByteArrayView text)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (!text.isEmpty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    qint64 whole = 0;
    int digits = 0;
    int decimals = -1; // digits after the point; -1 before it
    // Digits on both sides of the point count: "-12.50" gives whole 1250 and decimals 2, so the
    // value is -1250 / 1e2 = -12.5. A second point or any other character gives nothing.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // The 15-digit limit keeps whole below 1e15, where every integer is an exact double,
            // and keeps decimals within the table's last index, 15.
            if (++digits > 15)
                return std::nullopt;
            whole = whole * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if ((c == '.' || c == ',') && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or a bare point has no digits and is not a plain decimal.
    if (digits == 0)
        return std::nullopt;
    const double value = double(whole) / kPowersOfTen[std::max(decimals, 0)];
    return negative ? -value : value;
}

} // namespace

SourceFile::SourceFile(const QString &directory, const QString &fileName, const QString &indexTag)
    : m_fileName(fileName)
{
    const QString path = QDir(directory).filePath(fileName);
    // The directory is checked first, so a missing folder gets its own message before the file is
    // opened.
    if (!QFileInfo(directory).isDir())
        throw UserError(QStringLiteral("A(z) „%1” könyvtár nem található.").arg(QDir::toNativeSeparators(directory)));
    m_file = std::make_unique<dbf::DbfFile>(path, false, false, DbfTextEncoding::Latin1);
    const quint32 count = m_file->recordCount();

    // Indexed by the 1-based record number; slot 0 is unused, so the vector holds count + 1 flags.
    std::vector<bool> deleted(size_t(count) + 1, false);
    const quint32 chunk = std::max<quint32>(1, quint32(kChunkBytes / m_file->recordLength()));
    for (quint32 first = 1; first <= count; first += chunk) {
        // The last block may be short: with 1000 records and 873 per block, the second read starts
        // at 874 and takes 1000 - 874 + 1 = 127 records.
        const quint32 n = std::min(chunk, count - first + 1);
        const QByteArray bytes = m_file->readRecords(first, n);
        for (quint32 i = 0; i < n; ++i)
            deleted[first + i] = dbf::DbfFile::isDeleted(bytes.constData() + qsizetype(i) * m_file->recordLength());
    }

    std::vector<quint32> order;
    if (indexTag.isEmpty()) {
        order.resize(count);
        for (quint32 i = 0; i < count; ++i)
            order[i] = i + 1;
    } else {
        const QString mdx = dbf::companionFile(path, QStringLiteral(".mdx"));
        if (!QFileInfo::exists(mdx))
            throw UserError(QStringLiteral("A(z) „%1” dBase-fájl „%2” indexéhez nem található a(z) „%3” indexfájl.")
                              .arg(fileName, indexTag, QFileInfo(mdx).fileName()));
        // Either way the order is a list of record numbers, which is then filtered against the
        // deletion marks.
        order = dbf::readIndexTag(mdx, indexTag, count);
    }
    m_order.reserve(order.size());
    for (quint32 recno : order) {
        if (!deleted[recno])
            m_order.push_back(recno);
    }
    // An index out of date, or one of another file, lists only some of the records; the
    // import would replace the table with those alone.
    const auto live = size_t(std::count(deleted.begin() + 1, deleted.end(), false));
    if (m_order.size() != live)
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl „%2” indexe (%3) nem egyezik a fájllal: az index %4 rekordot "
                                     "sorol fel, a fájlban %5 érvényes rekord van. Az index elavult, vagy egy másik "
                                     "fájlhoz tartozik. Építse újra az indexet, vagy másolja mellé a fájlhoz tartozó "
                                     "indexfájlt; az adatbázis nem változott.")
                          .arg(fileName, indexTag, QFileInfo(dbf::companionFile(path, QStringLiteral(".mdx"))).fileName())
                          .arg(m_order.size())
                          .arg(live));
}

SourceFile::~SourceFile() = default;

int SourceFile::requireField(const QString &name) const
{
    const QVector<DbfField> &fields = m_file->fields();
    for (int i = 0; i < fields.size(); ++i) {
        // Names match regardless of letter case, and the first matching field is taken.
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw UserError(QStringLiteral("A(z) „%1” dBase-fájlban nincs „%2” mező.").arg(m_fileName, name));
}

bool SourceFile::next()
{
    // Past the end the record pointer is cleared, so no field of the last record is read after
    // this.
    if (m_next >= m_order.size()) {
        m_record = nullptr;
        return false;
    }
    const quint32 recno = m_order[m_next++];
    readRecord(recno);
    return true;
}

void SourceFile::readRecord(quint32 recno)
{
    const bool followsOn = recno == m_recno + 1;
    m_recno = recno;
    // A record already in the current block is served without a read; otherwise a new block starts
    // at recno.
    if (recno < m_chunkFirst || recno >= m_chunkFirst + m_chunkCount) {
        // read ahead only while the records come one after the other
        const quint32 ahead = followsOn ? std::max<quint32>(1, quint32(kChunkBytes / m_file->recordLength())) : 1;
        // The block never runs past the last record: recno 990 of 1000 with an 873-record
        // read-ahead reads 11 records.
        m_chunkCount = std::min(ahead, m_file->recordCount() - recno + 1);
        m_chunkFirst = recno;
        m_chunk = m_file->readRecords(recno, m_chunkCount);
    }
    m_record = m_chunk.constData() + qsizetype(recno - m_chunkFirst) * m_file->recordLength();
}

void SourceFile::failRecord(const QString &what) const
{
    throw UserError(QStringLiteral("A(z) „%1” fájl %2. rekordja nem olvasható. %3").arg(m_fileName).arg(m_recno).arg(what));
}

QByteArrayView SourceFile::chars(int index) const
{
    const DbfField &field = m_file->fields().at(index);
    const char *p = m_record + field.offset;
    int end = field.length;
    // Both spaces and zero bytes count as trailing padding; leading blanks are kept.
    while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == 0))
        --end;
    return QByteArrayView(p, end);
}

std::optional<double> SourceFile::number(int index) const
{
    const DbfField &field = m_file->fields().at(index);
    const char *p = m_record + field.offset;
    const int n = field.length;
    // An all-blank field is no value, not zero.
    if (blank(p, n))
        return std::nullopt;
    const QByteArrayView text = QByteArrayView(p, n).trimmed();
    if (const std::optional<double> plain = plainDecimal(text))
        return plain;
    // a decimal comma is read as a point; a leading plus sign is allowed
    char digits[64];
    qsizetype size = 0;
    // Text of 64 bytes or more, anything from_chars cannot read in full, and an infinity or NaN
    // all fail the record; "1,5E3" becomes "1.5E3" and reads as 1500.
    bool ok = text.size() < qsizetype(sizeof digits);
    for (qsizetype i = text.startsWith('+') ? 1 : 0; ok && i < text.size(); ++i)
        digits[size++] = text[i] == ',' ? '.' : text[i];
    double number = 0;
    if (ok) {
        const auto [end, error] = std::from_chars(digits, digits + size, number);
        ok = error == std::errc() && end == digits + size && std::isfinite(number);
    }
    if (!ok)
        failRecord(QStringLiteral("A(z) „%1” mező értéke („%2”) nem szám.").arg(field.name, QString::fromLatin1(text)));
    return number;
}

QDate SourceFile::date(int index) const
{
    const DbfField &field = m_file->fields().at(index);
    const char *p = m_record + field.offset;
    const int n = field.length;
    // A field of all zeros also means no date, as a blank one does.
    if (blank(p, n) || std::all_of(p, p + n, [](char c) { return c == '0'; }))
        return {};
    const QDate date = storedDate(p);
    if (!date.isValid())
        failRecord(QStringLiteral("A(z) „%1” mező dátuma („%2”) érvénytelen.")
                       .arg(field.name, QString::fromLatin1(p, n).trimmed()));
    return date;
}

QVariant SourceFile::value(int index) const
{
    switch (fieldType(index)) {
    case 'C':
        // Character fields stay raw bytes; the caller chooses the encoding.
        return chars(index).toByteArray();
    case 'N':
    case 'F': {
        const std::optional<double> n = number(index);
        return n ? QVariant(*n) : QVariant();
    }
    case 'D': {
        const QDate d = date(index);
        return d.isNull() ? QVariant() : QVariant(d);
    }
    case 'M': {
        QVariant memo;
        try {
            memo = m_file->decode(index, m_record);
        } catch (const UserError &error) {
            failRecord(error.message());
        }
        // The decoded memo is turned back into Latin-1 bytes, so memos reach the caller as byte
        // arrays, like character fields.
        return memo.isNull() ? QVariant() : QVariant(memo.toString().toLatin1());
    }
    default:
        return m_file->decode(index, m_record);
    }
}
