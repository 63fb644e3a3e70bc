/*
 * Reads and writes dBase tables and their memo files. DbfFile opens a table under a non-blocking
 * flock lock, parses the header into field descriptors with byte offsets, and then decodes or
 * encodes single fields inside raw record buffers; appends, rewrites and deletions write records
 * in place and refresh the update date and record count in the header. MemoFile reads and appends
 * the blocks of the companion .dbt file that memo fields point to. New files are written whole
 * through QSaveFile, so a failed create leaves no half-written file.
 */
#include "platform/dbf/DbfFile.h"

#include "data/FileError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/file.h>

namespace dbf {

namespace {

// Ends the records of a table and the text of a dBase III memo.
constexpr char kEndOfFile = 0x1A;
// Ends the list of field descriptors in the header.
constexpr char kHeaderEnd = 0x0D;
// Adding whole days counted from this value gives the Julian day of a level 7 double timestamp.
constexpr qint64 kJulianDayOfDayZero = 1721425; // the day before 0001-01-01
constexpr double kMillisecondsPerDay = 86400000.0;

// Little-endian readers; the quint8 casts keep signed chars from spreading sign bits into the
// result.
quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 u32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
           | (quint32(quint8(p[3])) << 24);
}

// Big-endian readers, used only for level 7 values.
quint32 u32be(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
           | quint32(quint8(p[3]));
}

quint64 u64be(const char *p)
{
    return (quint64(u32be(p)) << 32) | u32be(p + 4);
}

// Little-endian writers for header and memo integers.
void put16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

void put32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

void putDate(char *p)
{
    const QDate today = QDate::currentDate();
    // The header keeps the year as an offset from 1900 in one byte, held between 0 and 255.
    p[0] = char(std::clamp(today.year() - 1900, 0, 255));
    p[1] = char(today.month());
    p[2] = char(today.day());
}

// True when each of the n bytes is a or b; with b left at 0, allBytes(p, 8, ' ') accepts both
// blanks and zero bytes.
bool allBytes(const char *p, int n, char a, char b = 0)
{
    for (int i = 0; i < n; ++i) {
        if (p[i] != a && p[i] != b)
            return false;
    }
    return true;
}

// A level 7 double: big-endian, sign bit set on positive numbers, all bits inverted on negative.
double level7Double(const char *p)
{
    // Example: 1.0 has the bits 3FF0000000000000 and is stored with the sign bit set as
    // BFF0000000000000; -1.0 (BFF0...) is stored inverted as 400FFFFFFFFFFFFF, and inverting again
    // restores it.
    quint64 bits = u64be(p);
    if (bits & (quint64(1) << 63))
        bits &= ~(quint64(1) << 63);
    else
        bits = ~bits;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QVariant level7Timestamp(const char *p)
{
    qint64 julianDay;
    qint64 msecs;
    // A first byte of zero picks the form of two longs; any other first byte means a double.
    if (p[0] == 0) {
        // two big-endian longs: the Julian day and the milliseconds of the day
        julianDay = u32be(p);
        msecs = u32be(p + 4);
    } else {
        // milliseconds since the day before 0001-01-01 as a double (sign bit set or not)
        quint64 bits = u64be(p) & ~(quint64(1) << 63);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // More than 1e15 milliseconds (about 31,700 years) cannot give a date up to year 9999, and
        // the test also keeps the conversion to integers in range.
        if (!std::isfinite(value) || value < 0 || value > 1e15)
            return {};
        // Example: 86,405,000 ms gives days = 1 and msecs = 5,000, so Julian day 1721426 at five
        // seconds past midnight.
        const double days = std::floor(value / kMillisecondsPerDay);
        julianDay = qint64(days) + kJulianDayOfDayZero;
        msecs = qint64(value - days * kMillisecondsPerDay);
    }
    const QDate date = QDate::fromJulianDay(julianDay);
    // The zero value, the day before year 1 starts, gives a year below 1 and is rejected like any
    // out-of-range day.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999 || msecs < 0 || msecs >= 86400000)
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

// True when number * 10^decimals lies exactly halfway between two integers: with the
// number as odd * 2^exponent, that is exactly when exponent + decimals is -1.
bool exactlyHalfway(double number, int decimals)
{
    int exponent = 0;
    const double fraction = std::frexp(number, &exponent); // 0.5 <= |fraction| < 1
    // Scaling the fraction by 2^53 gives an integer holding every mantissa bit, so number =
    // mantissa × 2^(exponent − 53), and its trailing zeros give the odd part.
    const auto mantissa = quint64(std::llabs(qint64(std::ldexp(fraction, 53))));
    // Zero is never halfway.
    if (mantissa == 0)
        return false;
    // Example: 0.125 with 2 decimals: frexp gives 0.5 and −2, the mantissa is 2^52 with 52
    // trailing zeros, and −2 − 53 + 52 + 2 = −1, so 12.5 is a half.
    return exponent - 53 + std::countr_zero(mantissa) + decimals == -1;
}

// A finite number in fixed notation with `decimals` digits after the point, byte for
// byte as QByteArray::number(number, 'f', decimals) writes it, and without "-0". The
// standard conversion agrees with the toolkit's except on exact halves, which the toolkit
// rounds away from zero and the standard one to even; those few go through the toolkit.
class FixedText {
public:
    FixedText(double number, int decimals)
    {
        // Whole numbers below 1e15 convert to qint64 exactly. Example: 12 with 2 decimals becomes
        // "12.00".
        if (std::fabs(number) < 1e15 && double(qint64(number)) == number) {
            // a whole number, as most quantities and prices are: its digits, then zeros
            char *end = std::to_chars(m_text, m_text + 20, qint64(number)).ptr;
            if (decimals > 0) {
                *end++ = '.';
                std::memset(end, '0', size_t(decimals));
                end += decimals;
            }
            m_size = end - m_text;
            return;
        }
        // Exact halves skip std::to_chars by a made-up error code, so the branch below writes them
        // the toolkit's way.
        const auto result = exactlyHalfway(number, decimals)
                                ? std::to_chars_result{m_text, std::errc::result_out_of_range}
                                : std::to_chars(m_text, m_text + sizeof m_text, number, std::chars_format::fixed, decimals);
        if (result.ec == std::errc()) {
            m_size = result.ptr - m_text;
        } else {
            const QByteArray text = QByteArray::number(number, 'f', decimals);
            // Capped at the buffer so a longer toolkit text cannot overrun it.
            m_size = std::min<qsizetype>(text.size(), sizeof m_text);
            std::memcpy(m_text, text.constData(), size_t(m_size));
        }
        // Example: −0.001 with 2 decimals comes out as "-0.00", and the leading sign is dropped to
        // give "0.00".
        if (m_size > 1 && m_text[0] == '-' && std::all_of(m_text + 1, m_text + m_size, [](char c) { return c == '0' || c == '.'; })) {
            std::memmove(m_text, m_text + 1, size_t(m_size - 1));
            --m_size;
        }
    }
    const char *data() const { return m_text; }
    qsizetype size() const { return m_size; }

private:
    // the longest fixed form: the sign, 309 digits, the point and 254 decimals
    char m_text[576];
    qsizetype m_size = 0;
};

// The field types create() accepts, named in its error message.
QString fieldTypeList()
{
    return QStringLiteral("C N F L D M");
}

bool isMemoType(char type)
{
    // The types whose field holds a block number in the memo file.
    return type == 'M' || type == 'B' || type == 'G';
}

// How many characters of a text a character field keeps: all, or as many as its limit.
qsizetype keptCharacters(const DbfField &field, qsizetype characters)
{
    // A limit of zero or less means no limit. Example: a limit of 5 on an 8-character text keeps
    // 5.
    return field.characters > 0 ? std::min<qsizetype>(characters, field.characters) : characters;
}

bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const qsizetype size = bytes.size();
    quint64 any = 0;
    // Example: 13 bytes are read as bytes 0–7, then the last eight, 5–12; bytes ORed twice change
    // nothing.
    if (size >= 8) { // eight bytes at a time, the last eight overlapping the others
        quint64 word;
        for (qsizetype at = 0; at < size - 8; at += 8) {
            std::memcpy(&word, p + at, 8);
            any |= word;
        }
        std::memcpy(&word, p + size - 8, 8);
        any |= word;
    } else {
        for (qsizetype at = 0; at < size; ++at)
            any |= quint8(p[at]);
    }
    // Any byte with its high bit set makes the text non-ASCII.
    return (any & 0x8080808080808080ull) == 0;
}

// The bytes of the first `characters` characters of a UTF-8 text made of one- and
// two-byte characters (every Hungarian text), which are the same bytes in a UTF-8 file;
// -1 when one of them is longer or not UTF-8.
qsizetype shortCharacterPrefix(QByteArrayView utf8, qsizetype characters)
{
    const auto *p = reinterpret_cast<const quint8 *>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype at = 0;
    // Lead bytes C2–DF followed by a continuation byte are two-byte characters; C0, C1 and longer
    // sequences give −1. Example: "ár" with 2 characters gives 3 bytes.
    for (qsizetype counted = 0; counted < characters && at < size; ++counted) {
        if (p[at] < 0x80)
            at += 1;
        else if (p[at] >= 0xC2 && p[at] <= 0xDF && at + 1 < size && (p[at + 1] & 0xC0) == 0x80)
            at += 2;
        else
            return -1;
    }
    return at;
}
} // namespace

// The Hungarian message naming a damaged file and what is wrong with it; fail() throws it.
QString damagedText(const QString &fileName, const QString &what)
{
    return QStringLiteral("A(z) „%1” dBase-fájl hibás: %2.").arg(fileName, what);
}

// Writes a new file whole, or leaves nothing: every byte, the flush and the close are
// checked, and a file that did not reach the disk whole is removed.
static void writeNewFile(const QString &path, const QByteArray &bytes, const QString &what)
{
    QSaveFile file(path);
    // When no temporary file can be made beside the target, opening fails instead of writing into
    // the target itself.
    file.setDirectWriteFallback(false);
    // Unbuffered: a short write (disk full, size limit) shows in the count, not in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit()) {
        // A short write sets no error: the disk took only part of the bytes.
        const QString reason = file.error() == QFileDevice::NoError
                                   ? QStringLiteral("a lemez nem fogadta be az egészet (megtelt?)")
                                   : fileErrorText(file);
        // Discards whatever was written, so no partial target is left.
        file.cancelWriting();
        throw UserError(QStringLiteral("%1 nem hozható létre: %2.").arg(what, reason));
    }
}

// Always throws; callers rely on it not returning.
void fail(const QString &fileName, const QString &what)
{
    throw UserError(damagedText(fileName, what));
}

// Finds a companion file beside a table, matching the case of the table's suffix. Example:
// "ARU.DBF" with ".dbt" tries "ARU.DBT" and takes "ARU.dbt" only when that one alone exists; a
// suffix without upper-case letters counts as lower case.
QString companionFile(const QString &dbfPath, const QString &extension)
{
    const QFileInfo info(dbfPath);
    const QString suffix = info.suffix();
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    const QString base = info.dir().filePath(info.completeBaseName());
    const QString first = base + (upper ? extension.toUpper() : extension.toLower());
    const QString second = base + (upper ? extension.toLower() : extension.toUpper());
    // When neither exists the preferred spelling is returned, so create() makes the file under it.
    if (QFileInfo::exists(first) || !QFileInfo::exists(second))
        return first;
    return second;
}

// ------------------------------------------------------------------ memo file

MemoFile::MemoFile(const QString &path, DbfVersion version, bool writable)
    : m_name(QFileInfo(path).fileName()), m_file(path), m_version(version)
{
    // Writability follows the table's, so a read-only table never opens its memo for writing.
    if (!m_file.open(writable ? QIODevice::ReadWrite : QIODevice::ReadOnly))
        throw UserError(QStringLiteral("A(z) „%1” memófájl nem nyitható meg: %2").arg(m_name, fileErrorText(m_file)));
    const QByteArray header = m_file.read(512);
    if (header.size() < 24)
        fail(m_name, QStringLiteral("a memófájl fejléce csonka"));
    // dBase III memo files keep the default block size; later versions read it from header offset
    // 20, ignoring values below 32.
    if (version != DbfVersion::DBase3) {
        const quint16 size = u16(header.constData() + 20);
        if (size >= 32)
            m_blockSize = size;
    }
}

QByteArray MemoFile::read(quint32 block)
{
    const qint64 size = m_file.size();
    const qint64 offset = qint64(block) * m_blockSize;
    // Block 0 is the header, and a zero pointer means no memo, so neither may be read.
    if (block == 0 || offset >= size)
        fail(m_name, QStringLiteral("a(z) %1. memóblokk a memófájl végén túl van").arg(block));
    m_file.seek(offset);
    QByteArray head = m_file.read(8);
    // A head of FF FF 08 00 followed by a little-endian length that counts the head itself marks a
    // length-prefixed block, the form write() makes for versions after dBase III; anything else is
    // read as end-marked text.
    if (head.size() == 8 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0xFF && head[2] == 0x08 && head[3] == 0) {
        const quint32 length = u32(head.constData() + 4);
        // Example: a length of 20 at offset 512 reads 12 text bytes from 520; the block must end
        // within the file.
        if (length < 8 || offset + length > size)
            fail(m_name, QStringLiteral("a(z) %1. memóblokk hossza (%2) túlnyúlik a memófájlon").arg(block).arg(length));
        QByteArray data = m_file.read(length - 8);
        if (data.size() != qsizetype(length - 8))
            fail(m_name, QStringLiteral("a(z) %1. memóblokk nem olvasható").arg(block));
        return data;
    }
    // dBase III: the text runs to the end-of-text mark
    m_file.seek(offset);
    QByteArray data;
    while (true) {
        // Reads 4096 bytes at a time until the first end-of-text byte or the end of the file.
        const QByteArray chunk = m_file.read(4096);
        if (chunk.isEmpty())
            return data;
        const qsizetype end = chunk.indexOf(kEndOfFile);
        if (end >= 0)
            return data + chunk.left(end);
        data += chunk;
    }
}

quint32 MemoFile::write(const QByteArray &bytes)
{
    const qint64 size = m_file.size();
    // new blocks go to the end of the file, whatever the header says
    const quint32 next = std::max<quint32>(quint32((size + m_blockSize - 1) / m_blockSize), 1);
    QByteArray data;
    if (m_version == DbfVersion::DBase3) {
        data = bytes;
        // An end-of-text byte inside the text would cut it short when read back, so it becomes a
        // blank; two marks then end the text.
        data.replace(kEndOfFile, ' ');
        data += QByteArray(2, kEndOfFile);
    } else {
        data = QByteArray(8, 0);
        data[0] = char(0xFF);
        data[1] = char(0xFF);
        data[2] = 0x08;
        // The stored length counts the 8-byte head too, as read() expects.
        put32(data.data() + 4, quint32(bytes.size() + 8));
        data += bytes;
    }
    const quint32 blocks = quint32((data.size() + m_blockSize - 1) / m_blockSize);
    // Padded with zeros to whole blocks. Example: 520 bytes in 512-byte blocks take 2 blocks, so
    // 504 zero bytes are added.
    data.append(QByteArray(qsizetype(blocks) * m_blockSize - data.size(), char(0)));
    if (!m_file.seek(qint64(next) * m_blockSize) || m_file.write(data) != data.size())
        throw UserError(QStringLiteral("A(z) „%1” memófájl nem írható: %2").arg(m_name, fileErrorText(m_file)));
    char nextBytes[4];
    // The first header bytes hold the next free block, just after the blocks now written.
    put32(nextBytes, next + blocks);
    m_file.seek(0);
    m_file.write(nextBytes, 4);
    m_file.flush();
    // The caller writes this block number into the memo field.
    return next;
}

void MemoFile::reset()
{
    // Cuts the file back to its header and points the next free block just after it. Example: a
    // 512-byte header in 512-byte blocks gives next block 1.
    const qint64 headerSize = m_version == DbfVersion::DBase3 ? 512 : std::max<qint64>(512, m_blockSize);
    if (m_file.size() > headerSize)
        m_file.resize(headerSize);
    char nextBytes[4];
    put32(nextBytes, quint32((headerSize + m_blockSize - 1) / m_blockSize));
    m_file.seek(0);
    m_file.write(nextBytes, 4);
    m_file.flush();
}

void MemoFile::create(const QString &path, DbfVersion version, const QString &tableName)
{
    QByteArray header(512, 0);
    // A new memo file's next free block is 1, just after its 512-byte header.
    put32(header.data(), 1);
    if (version == DbfVersion::DBase3) {
        header[16] = 0x03;
    } else {
        const QByteArray name = tableName.toLatin1().left(8);
        std::memcpy(header.data() + 8, name.constData(), size_t(name.size()));
        // Later versions store the table name, at most 8 Latin-1 bytes, and a block size of 512.
        put16(header.data() + 20, 512);
    }
    writeNewFile(path, header, QStringLiteral("A(z) „%1” memófájl").arg(QFileInfo(path).fileName()));
}

// ------------------------------------------------------------------ table file

DbfFile::DbfFile(const QString &path, bool writable, bool exclusive, DbfTextEncoding encoding)
    : m_path(path), m_name(QFileInfo(path).fileName()), m_file(path), m_writable(writable), m_encoding(encoding)
{
    if (!QFileInfo::exists(path))
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl nem található.").arg(QDir::toNativeSeparators(path)));
    // A table that cannot be opened for writing is opened read-only instead, and requireWritable()
    // then refuses every change.
    if (!m_file.open(m_writable ? QIODevice::ReadWrite : QIODevice::ReadOnly)) {
        m_writable = false;
        if (!m_file.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("A(z) „%1” dBase-fájl nem nyitható meg: %2").arg(m_name, fileErrorText(m_file)));
    }
    // Non-blocking: a conflicting lock held elsewhere fails at once with EWOULDBLOCK instead of
    // waiting.
    if (::flock(m_file.handle(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            m_file.close();
            throw FileInUse(QStringLiteral("A(z) „%1” fájlt egy másik program használja, ezért most nem nyitható meg.")
                              .arg(m_name));
        }
        // Other lock failures are tolerated only for shared use; the table is then read without a
        // lock and m_locked stays false, so the destructor unlocks nothing.
        if (exclusive) { // a file system without locks cannot promise exclusive use
            m_file.close();
            throw UserError(QStringLiteral("A(z) „%1” fájl nem zárolható: %2").arg(m_name, QString::fromLocal8Bit(std::strerror(error))));
        }
    } else {
        m_locked = true;
    }
    readHeader();
    // Level 7 tables are only read, whatever was asked.
    if (m_version == DbfVersion::Level7)
        m_writable = false;
    // Any memo-type field requires the memo file to exist.
    if (m_hasMemo) {
        const QString memoPath = companionFile(path, QStringLiteral(".dbt"));
        if (!QFileInfo::exists(memoPath))
            throw UserError(QStringLiteral("A(z) „%1” dBase-fájlhoz tartozó „%2” memófájl nem található.")
                              .arg(m_name, QFileInfo(memoPath).fileName()));
        m_memo = std::make_unique<MemoFile>(memoPath, m_version, m_writable);
    }
}

DbfFile::~DbfFile()
{
    if (m_locked)
        ::flock(m_file.handle(), LOCK_UN);
}

void DbfFile::readHeader()
{
    const qint64 fileSize = m_file.size();
    m_file.seek(0);
    const QByteArray head = m_file.read(32);
    if (head.size() < 32)
        fail(m_name, QStringLiteral("a fájl rövidebb, mint a fejléce"));
    const char *h = head.constData();
    m_versionByte = quint8(h[0]);
    // The low three bits pick the format: 3 for dBase III or IV, where bit 3 or any of bits 4–6
    // mean dBase IV, and 4 for level 7.
    switch (m_versionByte & 0x07) {
    case 3:
        m_version = (m_versionByte & 0x08) || (m_versionByte & 0x70) ? DbfVersion::DBase4 : DbfVersion::DBase3;
        break;
    case 4:
        m_version = DbfVersion::Level7;
        break;
    default:
        fail(m_name, QStringLiteral("ismeretlen dBase-változat (0x%1)").arg(m_versionByte, 2, 16, QLatin1Char('0')));
    }
    m_recordCount = u32(h + 4);
    m_headerLength = u16(h + 8);
    m_recordLength = u16(h + 10);
    m_mdxFlag = h[28] != 0;

    const bool level7 = m_version == DbfVersion::Level7;
    // Level 7 headers have a 68-byte prefix and 48-byte descriptors, older ones 32 and 32.
    // Example: an older table with two fields needs 32 + 2 × 32 + 1 = 97 header bytes.
    const int first = level7 ? 68 : 32;
    const int descriptor = level7 ? 48 : 32;
    if (m_headerLength < first + 1)
        fail(m_name, QStringLiteral("a fejléc hossza (%1) túl kicsi").arg(m_headerLength));
    if (m_headerLength > fileSize)
        fail(m_name, QStringLiteral("a fejléc hossza (%1) nagyobb, mint a fájl (%2 bájt)").arg(m_headerLength).arg(fileSize));
    m_file.seek(0);
    const QByteArray header = m_file.read(m_headerLength);
    if (header.size() != m_headerLength)
        fail(m_name, QStringLiteral("a fejléc nem olvasható"));

    m_fields.clear();
    m_hasMemo = false;
    int pos = first;
    int offset = 1;
    while (true) {
        // Either the terminator or a whole descriptor must fit inside the header length; running
        // past it means the descriptors are not terminated.
        if (pos >= m_headerLength || pos + (header.at(pos) == kHeaderEnd ? 0 : descriptor) > m_headerLength)
            fail(m_name, QStringLiteral("a mezőleírások nincsenek lezárva"));
        if (header.at(pos) == kHeaderEnd)
            break;
        const char *d = header.constData() + pos;
        DbfField field;
        const int nameLength = level7 ? 32 : 11;
        // A name ends at its first zero byte within 11 (or 32) bytes, and surrounding blanks are
        // dropped.
        field.name = QString::fromLatin1(d, int(qstrnlen(d, uint(nameLength)))).trimmed();
        field.type = level7 ? d[32] : d[11];
        field.length = quint8(level7 ? d[33] : d[16]);
        field.decimals = quint8(level7 ? d[34] : d[17]);
        // Example: a length byte of 44 with 1 in the decimals byte gives a 300-byte field.
        if (field.type == 'C' && !level7) { // long character fields keep the high byte in the decimals
            field.length += 256 * field.decimals;
            field.decimals = 0;
        }
        if (field.name.isEmpty())
            fail(m_name, QStringLiteral("a(z) %1. mező neve üres").arg(m_fields.size() + 1));
        // Fixed lengths: logicals 1, dates 8, level 7 integers 4 and doubles and timestamps 8; in
        // older tables those last types have no fixed length.
        int required = 0;
        switch (field.type) {
        case 'L': required = 1; break;
        case 'D': required = 8; break;
        case 'I': case '+': required = level7 ? 4 : 0; break;
        case 'O': case '@': required = level7 ? 8 : 0; break;
        default: break;
        }
        // Memo pointers are 10 digits or a 4-byte number, and numeric decimals must be fewer than
        // the field length.
        if (field.length == 0 || (required && field.length != required)
            || (isMemoType(field.type) && field.length != 10 && field.length != 4)
            || ((field.type == 'N' || field.type == 'F') && field.decimals >= field.length && field.decimals > 0))
            fail(m_name, QStringLiteral("a(z) „%1” mező hossza (%2) érvénytelen").arg(field.name).arg(field.length));
        // Offsets start at 1 because byte 0 of each record is its deletion flag.
        field.offset = offset;
        offset += field.length;
        m_hasMemo = m_hasMemo || isMemoType(field.type);
        m_fields.append(field);
        pos += descriptor;
    }
    if (m_fields.isEmpty())
        fail(m_name, QStringLiteral("nincs benne egy mező sem"));
    // without a memo file the version byte of dBase III and IV is the same; floating
    // numeric fields exist from dBase IV on
    if (m_version == DbfVersion::DBase3 && !(m_versionByte & 0x80)
        && std::any_of(m_fields.cbegin(), m_fields.cend(), [](const DbfField &f) { return f.type == 'F'; }))
        m_version = DbfVersion::DBase4;
    // Example: fields of 10 and 8 bytes make 1 + 10 + 8 = 19, which must equal the header's record
    // length.
    if (offset != m_recordLength)
        fail(m_name, QStringLiteral("a rekordhossz (%1) nem egyezik a mezők hosszával (%2)").arg(m_recordLength).arg(offset));
    // The header's record count must fit in the file; the 64-bit product cannot overflow.
    const qint64 needed = qint64(m_headerLength) + qint64(m_recordCount) * m_recordLength;
    if (needed > fileSize)
        fail(m_name, QStringLiteral("a fejléc szerint %1 rekordot tartalmaz, de csak %2 fér el benne")
                         .arg(m_recordCount)
                         .arg((fileSize - m_headerLength) / m_recordLength));
}

// Re-reads only the record count, checked against the current file size, so a count changed on
// disk since opening is picked up; the field layout is kept.
void DbfFile::reloadHeader()
{
    const qint64 fileSize = m_file.size();
    m_file.seek(4);
    const QByteArray count = m_file.read(4);
    if (count.size() != 4)
        fail(m_name, QStringLiteral("a fájl rövidebb, mint a fejléce"));
    const quint32 records = u32(count.constData());
    if (qint64(m_headerLength) + qint64(records) * m_recordLength > fileSize)
        fail(m_name, QStringLiteral("a fejléc szerint %1 rekordot tartalmaz, de csak %2 fér el benne")
                         .arg(records)
                         .arg((fileSize - m_headerLength) / m_recordLength));
    m_recordCount = records;
}

qint64 DbfFile::recordOffset(quint32 recno) const
{
    // Records are numbered from 1. Example: a 97-byte header and 19-byte records put record 3 at
    // 97 + 2 × 19 = 135.
    return qint64(m_headerLength) + qint64(recno - 1) * m_recordLength;
}

QByteArray DbfFile::readRecord(quint32 recno)
{
    return readRecords(recno, 1);
}

QByteArray DbfFile::readRecords(quint32 first, quint32 count)
{
    // The range is checked in 64 bits, so first + count cannot wrap around.
    if (first < 1 || count == 0 || qint64(first) + count - 1 > m_recordCount)
        throw UserError(QStringLiteral("A(z) „%1” fájlban nincs %2. rekord.").arg(m_name).arg(first + count - 1));
    m_file.seek(recordOffset(first));
    const qint64 length = qint64(count) * m_recordLength;
    QByteArray bytes = m_file.read(length);
    if (bytes.size() != length)
        fail(m_name, QStringLiteral("a(z) %1. rekord nem olvasható (csonka fájl)").arg(first));
    return bytes;
}

QString DbfFile::fieldText(const QByteArray &bytes) const
{
    // Latin-1 keeps one character per byte, so the stored code-page bytes survive as characters
    // 0–255.
    return m_encoding == DbfTextEncoding::Utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

MemoFile &DbfFile::memo()
{
    if (!m_memo)
        fail(m_name, QStringLiteral("nincs memófájlja"));
    return *m_memo;
}

QVariant DbfFile::decode(int index, const char *record)
{
    const DbfField &field = m_fields.at(index);
    const char *p = record + field.offset;
    const int n = field.length;
    switch (field.type) {
    case 'C': {
        int end = n;
        // Trailing blanks and zero bytes are padding, not text.
        while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == 0))
            --end;
        return fieldText(QByteArray(p, end));
    }
    case 'N':
    case 'F': {
        QByteArray text = QByteArray(p, n).trimmed();
        if (text.isEmpty())
            return {};
        // A decimal comma counts as a point; text that does not parse, or an infinite value, gives
        // null.
        text.replace(',', '.');
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? QVariant(value) : QVariant();
    }
    case 'L':
        // T/Y and F/N in either case; anything else, such as a blank, is null.
        switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        default: return {};
        }
    case 'D': {
        // Blanks, zeros or zero bytes mean no date; an impossible date is null as well.
        if (allBytes(p, 8, ' ', '0') || allBytes(p, 8, 0))
            return {};
        const QDate date = QDate::fromString(QString::fromLatin1(p, 8), QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case 'M':
    case 'B':
    case 'G': {
        quint32 block = 0;
        // A 4-byte pointer is a little-endian block number; a 10-byte one holds decimal digits.
        if (n == 4) {
            block = u32(p);
        } else {
            const QByteArray digits = QByteArray(p, n).trimmed();
            if (digits.isEmpty() || allBytes(p, n, 0))
                return {};
            bool ok = false;
            block = digits.toUInt(&ok);
            if (!ok)
                fail(m_name, QStringLiteral("a(z) „%1” memómező mutatója érvénytelen").arg(field.name));
        }
        if (block == 0)
            return {};
        const QByteArray bytes = memo().read(block);
        // Text memos are decoded like character fields; the other memo types come back as raw
        // bytes.
        if (field.type == 'M')
            return fieldText(bytes);
        return bytes;
    }
    case 'I':
    case '+': {
        if (allBytes(p, 4, 0))
            return {};
        // Big-endian with the sign bit flipped: 80000001 reads as 1 and 7FFFFFFF as −1.
        return qint64(qint32(u32be(p) ^ 0x80000000u));
    }
    case 'O': {
        if (allBytes(p, 8, 0))
            return {};
        const double value = level7Double(p);
        return std::isfinite(value) ? QVariant(value) : QVariant();
    }
    case '@':
        if (allBytes(p, 8, 0))
            return {};
        return level7Timestamp(p);
    default:
        // Types not handled above come back as their raw Latin-1 text.
        return QString::fromLatin1(p, n);
    }
}

QByteArray DbfFile::textBytes(const DbfField &field, QStringView text) const
{
    // A Latin-1 file refuses any character above U+00FF instead of losing it.
    if (m_encoding == DbfTextEncoding::Latin1) {
        for (QChar c : text) {
            if (c.unicode() > 0xFF)
                throw UserError(QStringLiteral("A(z) „%1” mező értékében olyan karakter van („%2”), amely nem írható a(z) „%3” fájlba.")
                                  .arg(field.name, QString(c), m_name));
        }
        return text.toLatin1();
    }
    return text.toUtf8();
}

void DbfFile::encode(int index, const QVariant &value, QByteArray &record)
{
    encode(index, value, record.data());
}

void DbfFile::encode(int index, const QVariant &value, char *record)
{
    const DbfField &field = m_fields.at(index);
    char *p = record + field.offset;
    const int n = field.length;
    // A null or invalid QVariant writes the field's blank form.
    const bool null = !value.isValid() || value.isNull();
    switch (field.type) {
    case 'C':
        encodeText(index, null ? QString() : value.toString(), record);
        return;
    case 'N':
    case 'F': {
        if (null) {
            std::memset(p, ' ', size_t(n));
            return;
        }
        bool ok = true;
        const double number = value.typeId() == QMetaType::QString ? value.toString().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            throw UserError(QStringLiteral("A(z) „%1” mező értéke nem szám.").arg(field.name));
        encodeNumber(index, number, record);
        return;
    }
    case 'L':
        // Example: true writes 'T', false 'F' and null a blank.
        p[0] = null ? ' ' : (value.toBool() ? 'T' : 'F');
        return;
    case 'D': {
        const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        // Dates outside years 1 to 9999 are written blank, like null.
        if (null || !date.isValid() || date.year() < 1 || date.year() > 9999) {
            std::memset(p, ' ', 8);
            return;
        }
        const QByteArray text = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        std::memcpy(p, text.constData(), 8);
        return;
    }
    case 'M': {
        // Only 10-digit memo pointers are written, and never in level 7 files.
        if (m_version == DbfVersion::Level7 || n != 10)
            throw UserError(QStringLiteral("A(z) „%1” fájl memómezője nem írható.").arg(m_name));
        std::memset(p, ' ', size_t(n));
        const QString text = null ? QString() : value.toString();
        if (text.isEmpty())
            return;
        // Each write appends new memo blocks; the block the field pointed to before is not reused.
        const quint32 block = memo().write(m_encoding == DbfTextEncoding::Utf8 ? text.toUtf8() : textBytes(field, text));
        const QByteArray digits = QByteArray::number(block);
        // Example: block 37 becomes eight blanks followed by "37", right-aligned in the field.
        std::memcpy(p + n - digits.size(), digits.constData(), size_t(digits.size()));
        return;
    }
    default:
        // Other types keep the blank record's bytes for null and refuse any value.
        if (null)
            return; // the blank record stands
        throw UserError(QStringLiteral("A(z) „%1” fájl „%2” mezője (%3 típus) nem írható.")
                          .arg(m_name, field.name, QString(QLatin1Char(field.type))));
    }
}

void DbfFile::encodeText(int index, QStringView text, char *record)
{
    const DbfField &field = m_fields.at(index);
    // Non-character fields go through encode(), which converts the text for their type.
    if (field.type != 'C') {
        encode(index, text.toString(), record);
        return;
    }
    // The text is first cut to the field's character limit.
    text.truncate(keptCharacters(field, text.size()));
    QVarLengthArray<char, 256> bytes;
    // One- and two-byte characters are built straight into the buffer; other text goes through
    // textBytes(), which checks and converts it.
    if (shortCharacterBytes(text, bytes))
        putText(field, record, QByteArrayView(bytes.constData(), bytes.size()));
    else
        putText(field, record, textBytes(field, text));
}

void DbfFile::encodeUtf8(int index, QByteArrayView utf8, char *record)
{
    const DbfField &field = m_fields.at(index);
    // Only character fields take the bytes directly; −1 sends other text through decoding.
    const qsizetype kept = field.type == 'C' ? keptBytes(field, utf8) : -1;
    if (kept < 0) {
        encodeText(index, QString::fromUtf8(utf8), record);
        return;
    }
    // The prefix covers exactly the kept characters, and putText() cuts it further to the byte
    // length.
    putText(field, record, utf8.first(kept));
}

// The bytes of the characters of a UTF-8 text a character field keeps, where the field
// takes them as they are: plain ASCII in either text encoding, one- and two-byte
// characters in a UTF-8 file. -1 for other text, which is decoded first.
qsizetype DbfFile::keptBytes(const DbfField &field, QByteArrayView utf8) const
{
    if (isAscii(utf8)) // one byte per character
        return keptCharacters(field, utf8.size());
    if (m_encoding != DbfTextEncoding::Utf8)
        return -1;
    return shortCharacterPrefix(utf8, keptCharacters(field, utf8.size()));
}

// The bytes of a text made straight where each character takes one byte (a Latin-1 file)
// or one or two (a UTF-8 file: every Hungarian text); false for a text with other
// characters, which textBytes() checks and converts.
bool DbfFile::shortCharacterBytes(QStringView text, QVarLengthArray<char, 256> &bytes) const
{
    const bool utf8 = m_encoding == DbfTextEncoding::Utf8;
    // Room for the worst case, two bytes per character in UTF-8, shrunk afterwards. Example: "ő"
    // (U+0151) becomes C5 91.
    bytes.resize(text.size() * (utf8 ? 2 : 1));
    char *out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (!utf8 && u <= 0xFF)) {
            *out++ = char(u);
        } else if (utf8 && u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            // Characters of U+0800 and above, surrogates included, take the slower path.
            return false;
        }
    }
    bytes.resize(out - bytes.data());
    return true;
}

// A character field holds a text's bytes from its left, padded with blanks; a longer
// text is cut after its last whole character that fits.
void DbfFile::putText(const DbfField &field, char *record, QByteArrayView bytes) const
{
    char *p = record + field.offset;
    qsizetype size = std::min<qsizetype>(bytes.size(), field.length);
    // In a UTF-8 file, a cut that would split a character steps back to its first byte. Example:
    // "aaá" (61 61 C3 A1) in a 3-byte field keeps "aa" and a blank.
    if (m_encoding == DbfTextEncoding::Utf8 && size < bytes.size()) {
        while (size > 0 && (quint8(bytes.at(size)) & 0xC0) == 0x80)
            --size;
    }
    if (size > 0)
        std::memcpy(p, bytes.data(), size_t(size));
    std::memset(p + size, ' ', size_t(field.length - size));
}

void DbfFile::encodeNumber(int index, double number, char *record)
{
    const DbfField &field = m_fields.at(index);
    if (field.type != 'N' && field.type != 'F') {
        encode(index, number, record);
        return;
    }
    if (!std::isfinite(number))
        throw UserError(QStringLiteral("A(z) „%1” mező értéke nem szám.").arg(field.name));
    char *p = record + field.offset;
    const int n = field.length;
    // Tries the field's decimals first and drops one at a time until the text fits, right-aligned
    // with blanks on the left. Example: 1234.567 in a field of 7 with 3 decimals: "1234.567" is 8
    // long, "1234.57" fits.
    for (int decimals = field.decimals; decimals >= 0; --decimals) {
        FixedText text(number, decimals);
        if (text.size() <= n) {
            std::memset(p, ' ', size_t(n - text.size()));
            std::memcpy(p + n - text.size(), text.data(), size_t(text.size()));
            return;
        }
    }
    // Even with no decimals the number is too long for the field.
    throw UserError(QStringLiteral("A(z) „%1” mező értéke (%2) nem fér el a(z) „%3” fájl %4 karakteres mezőjében.")
                      .arg(field.name, QString::number(number, 'f', field.decimals), m_name)
                      .arg(n));
}

QByteArray DbfFile::blankRecord() const
{
    // Every byte blank: an undeleted record whose fields all read as null.
    return QByteArray(m_recordLength, ' ');
}

void DbfFile::requireWritable() const
{
    if (!m_writable)
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl csak olvasható.").arg(m_name));
}

void DbfFile::writeAt(qint64 offset, const QByteArray &bytes)
{
    if (!m_file.seek(offset) || m_file.write(bytes) != bytes.size())
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl nem írható: %2").arg(m_name, fileErrorText(m_file)));
}

void DbfFile::writeHeaderCount()
{
    // Bytes 1–7 hold the last update's date (3 bytes) and the record count, written together.
    char bytes[7];
    putDate(bytes);
    put32(bytes + 3, m_recordCount);
    writeAt(1, QByteArray(bytes, 7));
    if (!m_file.flush())
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl nem írható: %2").arg(m_name, fileErrorText(m_file)));
}

quint32 DbfFile::append(const QByteArray &record)
{
    return append(QList<QByteArray>{record});
}

quint32 DbfFile::append(const QList<QByteArray> &records)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(records.size()) * m_recordLength + 1);
    for (const QByteArray &record : records)
        bytes.append(record);
    return appendBlock(std::move(bytes));
}

quint32 DbfFile::appendBlock(QByteArray records)
{
    requireWritable();
    // The count is re-read first, so the new records go after any the file has gained since it was
    // opened.
    reloadHeader();
    // The block must be whole records; a partial one is refused.
    const quint32 count = quint32(records.size() / m_recordLength);
    if (records.size() != qsizetype(count) * m_recordLength)
        throw UserError(QStringLiteral("A(z) „%1” fájlba írt rekordok hossza hibás.").arg(m_name));
    for (quint32 i = 0; i < count; ++i)
        records[qsizetype(i) * m_recordLength] = ' '; // written records are never deleted
    // The end-of-file byte follows the last record; the next append overwrites it.
    records.append(kEndOfFile);
    const quint32 first = m_recordCount + 1;
    writeAt(recordOffset(first), records);
    // The count changes only after the write succeeded, since writeAt() throws otherwise.
    m_recordCount += count;
    writeHeaderCount();
    return first;
}

void DbfFile::rewrite(quint32 recno, const QByteArray &record)
{
    requireWritable();
    if (recno < 1 || recno > m_recordCount || record.size() != m_recordLength)
        throw UserError(QStringLiteral("A(z) „%1” fájlban nincs %2. rekord.").arg(m_name).arg(recno));
    writeAt(recordOffset(recno), record);
    writeHeaderCount();
}

void DbfFile::markDeleted(quint32 recno)
{
    requireWritable();
    if (recno < 1 || recno > m_recordCount)
        throw UserError(QStringLiteral("A(z) „%1” fájlban nincs %2. rekord.").arg(m_name).arg(recno));
    // Only the deletion flag is changed; the record stays in the file and in the count.
    writeAt(recordOffset(recno), QByteArray(1, '*'));
    writeHeaderCount();
}

void DbfFile::zap()
{
    requireWritable();
    // Truncating to the header drops every record; the memo file is then emptied too.
    if (!m_file.resize(m_headerLength))
        throw UserError(QStringLiteral("A(z) „%1” dBase-fájl nem üríthető: %2").arg(m_name, fileErrorText(m_file)));
    writeAt(m_headerLength, QByteArray(1, kEndOfFile));
    m_recordCount = 0;
    writeHeaderCount();
    if (m_memo)
        m_memo->reset();
}

void DbfFile::create(const QString &path, DbfVersion version, const QVector<DbfField> &fields)
{
    const QString name = QFileInfo(path).fileName();
    if (version == DbfVersion::Level7)
        throw UserError(QStringLiteral("A(z) „%1” fájl nem hozható létre: dBase 7 fájlt a program nem ír.").arg(name));
    if (fields.isEmpty() || fields.size() > 255)
        throw UserError(QStringLiteral("A(z) „%1” fájl nem hozható létre: a mezők száma érvénytelen.").arg(name));
    bool hasMemo = false;
    QByteArray descriptors;
    int recordLength = 1;
    for (const DbfField &field : fields) {
        // Names are stored upper-case in Latin-1, at most 10 bytes, zero-padded in the 11-byte
        // slot.
        const QByteArray fieldName = field.name.toLatin1().toUpper();
        const bool known = QByteArray("CNFLDM").contains(field.type);
        // Logical, date and memo fields take their fixed lengths whatever the descriptor says.
        const int length = field.type == 'L' ? 1 : field.type == 'D' ? 8 : field.type == 'M' ? 10 : field.length;
        // Decimals must leave room for the point and a digit. Example: a field of 5 allows at most
        // 3 decimals.
        if (fieldName.isEmpty() || fieldName.size() > 10 || !known || length < 1 || length > 254
            || field.decimals < 0 || field.decimals > 15 || (field.decimals > 0 && field.decimals >= length - 1))
            throw UserError(QStringLiteral("A(z) „%1” fájl nem hozható létre: a(z) „%2” mező leírása érvénytelen (%3).")
                              .arg(name, field.name, fieldTypeList()));
        QByteArray d(32, 0);
        std::memcpy(d.data(), fieldName.constData(), size_t(fieldName.size()));
        d[11] = field.type;
        d[16] = char(length);
        d[17] = char(field.type == 'N' || field.type == 'F' ? field.decimals : 0);
        descriptors += d;
        recordLength += length;
        hasMemo = hasMemo || field.type == 'M';
    }
    if (recordLength > 65535)
        throw UserError(QStringLiteral("A(z) „%1” fájl nem hozható létre: a rekord túl hosszú.").arg(name));
    QByteArray header(32, 0);
    // Bit 7 marks a table with a memo file; readHeader() reads 8B back as dBase IV through bit 3,
    // while 03 without a memo is told apart only by a floating field.
    header[0] = char(version == DbfVersion::DBase3 ? (hasMemo ? 0x83 : 0x03) : (hasMemo ? 0x8B : 0x03));
    putDate(header.data() + 1);
    // The 32-byte prefix, the descriptors and the terminator. Example: two fields give 32 + 64 + 1
    // = 97.
    put16(header.data() + 8, quint16(32 + descriptors.size() + 1));
    put16(header.data() + 10, quint16(recordLength));
    QByteArray bytes = header + descriptors;
    bytes.append(kHeaderEnd);
    // An empty table ends with the end-of-file byte right after its header.
    bytes.append(kEndOfFile);

    const QString memoPath = companionFile(path, QStringLiteral(".dbt"));
    if (hasMemo && QFileInfo::exists(memoPath))
        QFile::remove(memoPath); // a memo file left without its table belongs to nothing
    writeNewFile(path, bytes, QStringLiteral("A(z) „%1” dBase-fájl").arg(name));
    if (hasMemo) {
        // If the memo file cannot be made, the table just written is removed again.
        auto removeOnError = qScopeGuard([&path] { QFile::remove(path); }); // a table without its memo is half made
        MemoFile::create(memoPath, version, QFileInfo(path).completeBaseName().toUpper());
        removeOnError.dismiss();
    }
}

} // namespace dbf
