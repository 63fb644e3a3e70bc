// Reading the key order of one tag of a dBase IV production index (.mdx).
//
// File header: block size in bytes at 22 (or 512-byte pages per block at 20), tags in
// use at 28, tag table at 544 with entries of the length at 26 (page of the tag header
// at 0, tag name at 4). Tag header: root page at 0, key length at 12, keys per node at
// 14, key item length at 18. A node: entry count at 0, entries from 8, each a 4-byte
// pointer followed by the key; an inner node has one pointer more than keys, and its
// pointer after the last key is not zero. Pages are counted in 512 bytes.

#include "platform/dbf/DbfFile.h"
#include "data/FileError.h"

#include <QFileInfo>

#include <algorithm>

namespace dbf {

namespace {

constexpr qint64 kPage = 512;
constexpr qint64 kTagTable = 544;
constexpr int kMaxDepth = 32;

quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 u32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
           | (quint32(quint8(p[3])) << 24);
}

} // namespace

std::vector<quint32> readIndexTag(const QString &mdxPath, const QString &tag, quint32 recordCount)
{
    const QString name = QFileInfo(mdxPath).fileName();
    QFile file(mdxPath);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("A(z) „%1” indexfájl nem nyitható meg: %2").arg(name, fileErrorText(file)));
    const QByteArray data = file.readAll();
    const qint64 size = data.size();
    const char *bytes = data.constData();
    auto damaged = [&](const QString &what) {
        throw UserError(QStringLiteral("A(z) „%1” indexfájl hibás: %2.").arg(name, what));
    };

    if (size < kTagTable)
        damaged(QStringLiteral("a fejléce csonka"));
    qint64 blockSize = u16(bytes + 22);
    if (blockSize == 0)
        blockSize = qint64(u16(bytes + 20)) * kPage;
    if (blockSize < kPage || blockSize > 32768 || blockSize % kPage != 0)
        damaged(QStringLiteral("a blokkméret (%1) érvénytelen").arg(blockSize));
    const int tagCount = u16(bytes + 28);
    const int entryLength = quint8(bytes[26]) ? quint8(bytes[26]) : 32;
    if (entryLength < 15)
        damaged(QStringLiteral("a címketábla bejegyzéshossza (%1) érvénytelen").arg(entryLength));

    const QString wanted = tag.trimmed();
    qint64 tagHeader = -1;
    for (int i = 0; i < tagCount; ++i) {
        const qint64 entry = kTagTable + qint64(i) * entryLength;
        if (entry + entryLength > size)
            damaged(QStringLiteral("a címketábla túlnyúlik a fájlon"));
        const char *nameBytes = bytes + entry + 4;
        const QString tagName = QString::fromLatin1(nameBytes, int(qstrnlen(nameBytes, 11))).trimmed();
        if (tagName.compare(wanted, Qt::CaseInsensitive) == 0) {
            tagHeader = qint64(u32(bytes + entry)) * kPage;
            break;
        }
    }
    if (tagHeader < 0)
        throw UserError(QStringLiteral("A(z) „%1” indexfájlban nincs „%2” nevű index.").arg(name, wanted));
    if (tagHeader < kPage || tagHeader + 24 > size)
        damaged(QStringLiteral("a(z) „%1” index fejléce a fájl végén túl van").arg(wanted));

    const char *header = bytes + tagHeader;
    const quint32 root = u32(header);
    const int keyLength = u16(header + 12);
    const int itemLength = u16(header + 18);
    if (keyLength < 1 || itemLength < keyLength + 4 || itemLength + 8 > blockSize)
        damaged(QStringLiteral("a(z) „%1” index kulcshossza (%2/%3) érvénytelen").arg(wanted).arg(keyLength).arg(itemLength));
    const int capacity = int((blockSize - 8) / itemLength);
    const int declared = u16(header + 14);
    const int maxKeys = declared > 0 ? std::min(declared, capacity) : capacity;

    std::vector<quint32> order;
    std::vector<bool> seen(size_t(recordCount) + 1, false);
    std::vector<bool> visited;
    const qint64 pages = size / kPage + 1;
    visited.resize(size_t(pages), false);

    struct Pending { quint32 page; int depth; };
    std::vector<Pending> stack{{root, 0}};
    while (!stack.empty()) {
        const Pending node = stack.back();
        stack.pop_back();
        const qint64 offset = qint64(node.page) * kPage;
        if (node.page == 0 || offset + blockSize > size)
            damaged(QStringLiteral("a(z) %1. lap a fájl végén túl van").arg(node.page));
        if (visited[node.page])
            damaged(QStringLiteral("a(z) %1. lapra több hivatkozás mutat").arg(node.page));
        if (node.depth > kMaxDepth)
            damaged(QStringLiteral("a fa túl mély"));
        visited[node.page] = true;
        const char *page = bytes + offset;
        const quint32 count = u32(page);
        if (count > quint32(maxKeys))
            damaged(QStringLiteral("a(z) %1. lap bejegyzésszáma (%2) érvénytelen").arg(node.page).arg(count));
        const bool inner = int(count) < maxKeys && u32(page + 8 + qint64(count) * itemLength) != 0;
        if (inner) {
            // children in key order; pushed in reverse so the first is taken first
            for (qint64 i = count; i >= 0; --i)
                stack.push_back({u32(page + 8 + i * itemLength), node.depth + 1});
            continue;
        }
        for (quint32 i = 0; i < count; ++i) {
            const quint32 recno = u32(page + 8 + qint64(i) * itemLength);
            if (recno < 1 || recno > recordCount)
                damaged(QStringLiteral("a(z) %1. rekordra mutat, de a táblában csak %2 rekord van").arg(recno).arg(recordCount));
            if (!seen[recno]) {
                seen[recno] = true;
                order.push_back(recno);
            }
        }
    }
    return order;
}

} // namespace dbf
