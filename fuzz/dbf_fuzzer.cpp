// libFuzzer target for the dBase reader and writer.
//
// Input: one flag byte, then the table file, the memo file and the index file, separated
// by the marker "#~#~". Flags: 1 open through the index tag KOD, 2 UTF-8 texts,
// 4 also write (append, edit, delete, empty). Every damaged input must end in a UserError.

#include "platform/dbf/Cp852.h"
#include "platform/dbf/DbfTable.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Separates the table, memo and index parts of the input. Any markers after the second one stay
// inside the index part.
const QByteArray kMarker("#~#~");

// The directory is created once per process, because the object is static, and it is removed when
// that static object is destroyed. /dev/shm is used when it exists so the files stay in memory.
QString workDirectory()
{
    static QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/dbf-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/dbf-fuzz-XXXXXX"));
    return dir.path();
}

void writeFile(const QString &path, const QByteArray &bytes, bool present)
{
    // The old file is removed first, so a part missing from this input does not leave the previous
    // input's file behind.
    QFile::remove(path);
    if (!present)
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Reads every value both by index and by field name, plus each record number and a locate on the
// first field, to exercise decoding. All results are discarded.
void readEverything(DbfTable &table)
{
    for (table.first(); !table.eof(); table.next()) {
        for (int i = 0; i < table.fieldCount(); ++i) {
            table.value(i);
            table.text(table.field(i).name);
        }
        table.recordNumber();
    }
    if (table.fieldCount() > 0)
        table.locate(table.field(0).name, QStringLiteral("a"));
}

// Round 0 gives short, simple values; round 1 gives accented text and a large negative number with
// a fraction. The boolean is true in round 0 and false in round 1.
QVariant sampleValue(const FieldDef &field, int round)
{
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return round ? QStringLiteral("árvíztűrő tükörfúrógép") : QStringLiteral("ab");
    case FieldKind::Float:
    case FieldKind::Integer:
        return round ? -123456789.125 : 1.5;
    case FieldKind::Boolean:
        return round == 0;
    case FieldKind::Date:
        return QDate(2016, 3, 15);
    case FieldKind::DateTime:
        return QDateTime(QDate(2016, 3, 15), QTime(12, 0));
    case FieldKind::Blob:
        return QByteArray("x");
    }
    return {};
}

void writeSome(DbfTable &table)
{
    for (int round = 0; round < 2; ++round) {
        try {
            // If a value cannot be stored, cancel undoes the half-built record so the table leaves
            // append state before the next step.
            table.append();
            for (int i = 0; i < table.fieldCount(); ++i)
                table.setValue(i, sampleValue(table.field(i), round));
            table.post();
        } catch (const UserError &) {
            table.cancel();
        }
    }
    try {
        table.first();
        if (!table.isEmpty()) {
            // The first record is set to all nulls, posted and then removed, covering edit, post
            // and delete in turn.
            table.edit();
            for (int i = 0; i < table.fieldCount(); ++i)
                table.setValue(i, QVariant());
            table.post();
            table.remove();
        }
    } catch (const UserError &) {
        table.cancel();
    }
    readEverything(table);
    // The table is read again after emptying, to cover an empty table.
    table.emptyTable();
    readEverything(table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The flag byte's bits 1, 2 and 4 choose the index, the UTF-8 texts and the write pass.
    const int flags = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QList<QByteArray> parts;
    qsizetype from = 0;
    // Splits at no more than two markers. For example, "A#~#~B" gives the parts A and B and writes
    // no index file.
    while (parts.size() < 2) {
        const qsizetype at = input.indexOf(kMarker, from);
        if (at < 0)
            break;
        parts << input.mid(from, at - from);
        from = at + kMarker.size();
    }
    parts << input.mid(from);

    const QDir dir(workDirectory());
    writeFile(dir.filePath(QStringLiteral("f.dbf")), parts.value(0), true);
    // The memo file exists only when at least one marker was found; the index file only when two
    // were found.
    writeFile(dir.filePath(QStringLiteral("f.dbt")), parts.value(1), parts.size() > 1);
    writeFile(dir.filePath(QStringLiteral("f.mdx")), parts.value(2), parts.size() > 2);

    DbfTable table(dir.path(), QStringLiteral("f.dbf"));
    try {
        if (flags & 1)
            table.setIndexName(QStringLiteral("KOD"));
        if (flags & 2)
            table.setTextEncoding(DbfTextEncoding::Utf8);
        table.open();
        readEverything(table);
        // The write pass runs only when the table opened writable.
        if ((flags & 4) && !table.readOnly())
            writeSome(table);
    } catch (const UserError &) {
        // a clear error is the expected end of a damaged file
    }
    // The table part's first 64 bytes are decoded as CP852 on every input, whether or not the
    // table opened.
    cp852::toUnicode(parts.value(0).left(64));
    return 0;
}
