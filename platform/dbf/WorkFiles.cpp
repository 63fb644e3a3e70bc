/*
 * Declares the field lists of two work files and readies DbfTable objects on them. prepare closes
 * the table, then sets the location, physical order, UTF-8 text and the declared fields, and
 * creates the file when it is missing. openMktetwork also opens the file and makes it anew when it
 * lacks a declared field or fails to open with a UserError.
 */
#include "platform/dbf/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace workfiles {

namespace {

// A character field of 10 characters gets 30 bytes, and its character count is passed on as the
// limit DbfTable applies.
constexpr int kBytesPerCharacter = 3; // UTF-8 bytes of one UTF-16 unit at most

DbfField character(const char *name, int characters)
{
    return {QString::fromLatin1(name), 'C', characters * kBytesPerCharacter, 0, characters};
}

DbfField numeric(const char *name, int decimals)
{
    return {QString::fromLatin1(name), 'N', 18, decimals};
}

DbfField floating(const char *name)
{
    return {QString::fromLatin1(name), 'F', 20, 8};
}

DbfField logical(const char *name)
{
    return {QString::fromLatin1(name), 'L', 1};
}

void prepare(DbfTable &table, const QString &directory, const QString &fileName, DbfVersion version,
             const QVector<DbfField> &fields)
{
    // Closing comes first because every setter below throws while the table is open.
    table.close();
    table.setDirectory(directory);
    table.setFileName(fileName);
    table.setIndexName({});
    table.setTextEncoding(DbfTextEncoding::Utf8);
    table.setFieldDefs(version, fields);
    table.createIfMissing();
}

bool lacksDeclaredField(const DbfTable &table)
{
    // True when the open file lacks any declared field, which is the case for a file made with an
    // earlier field list.
    for (const DbfField &field : table.fieldDefs())
        if (table.fieldIndex(field.name) < 0)
            return true;
    return false;
}

} // namespace

QVector<DbfField> mktetworkFields()
{
    return {
        character("KOD", 10),      character("NEV", 50),      character("ITJ", 15),
        character("RAKKOD", 3),    character("AVKOD", 5),     character("GYARTO", 2),
        character("SZALLITO", 3),  character("SORSZAM", 5),   numeric("KESZLET", 4),
        numeric("BESZAR", 4),      numeric("EGYSEGAR", 4),    character("VEVOKOD", 3),
        numeric("AFA", 4),         character("DOLGOZO1", 3),  numeric("SZAZALEK1", 4),
        character("DOLGOZO2", 3),  numeric("SZAZALEK2", 4),   character("DOLGOZO3", 3),
        numeric("SZAZALEK3", 4),   logical("EGYEDIVEVO"),     {QStringLiteral("DATUM"), 'D', 8},
        character("MEGYSEG", 5),   character("CIKKSZAM", 5),  numeric("ERTEK", 0),
        logical("SZURO"),          numeric("AFAERTEK", 2),    character("DEVIZAKOD", 3),
        numeric("ARFOLYAM", 2),    numeric("LISTAAR", 2),     character("AFAESET", 8),
    };
}

QVector<DbfField> forg100Fields()
{
    return {
        character("KOD", 10),       character("IDOKOD", 13),   character("DATUM", 12),
        character("MOZGASNEM", 3),  character("MOZGASNEV", 20), character("VEVOKOD", 5),
        character("VEVONEV", 40),   floating("BE_KESZLET"),    floating("KI_KESZLET"),
        floating("BEEGYSEGAR"),     floating("KIEGYSEGAR"),    floating("EGYENLEGME"),
        floating("EGYENLEGFT"),
    };
}

void prepareMktetwork(DbfTable &table, const QString &directory)
{
    prepare(table, directory, kMktetwork, DbfVersion::DBase3, mktetworkFields());
    table.setExclusive(false);
}

bool openMktetwork(DbfTable &table, const QString &directory)
{
    // The path is resolved as DbfTable::filePath does it, so the removals below hit the table's
    // file.
    const QString path = QDir(directory.isEmpty() ? QDir::currentPath() : directory).filePath(kMktetwork);
    // Checked up front because a directory there can be neither opened nor removed as a file.
    if (QFileInfo(path).isDir())
        throw UserError(QStringLiteral("A munkafájl („%1”) helyén egy könyvtár áll (%2).\nNevezze át vagy törölje a "
                                     "könyvtárat, majd próbálja újra.")
                          .arg(kMktetwork, QDir::toNativeSeparators(path)));
    prepareMktetwork(table, directory);
    try {
        table.open();
        if (!lacksDeclaredField(table))
            return false;
        // A file of an earlier version: its rows are a working copy and are filled anew
        // for every invoice, so it is made again with every field.
        table.close();
        // When removal fails, no new file is made, and the old file is opened again as it is.
        if (QFile::remove(path))
            table.createTable();
        table.open();
        return false;
    } catch (const dbf::FileInUse &) {
        throw;
    } catch (const UserError &) {
        table.close();
        if (!QFile::remove(path))
            throw UserError(QStringLiteral("A sérült munkafájl („%1”) nem törölhető, így új sem hozható létre.\n"
                                         "Ellenőrizze, hogy a munkakönyvtár (%2) írható-e.")
                              .arg(kMktetwork, QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        table.createTable();
        table.open();
        return true;
    }
}

void prepareForg100(DbfTable &table, const QString &directory)
{
    prepare(table, directory, kForg100, DbfVersion::DBase4, forg100Fields());
    // This work file is opened exclusively, while mktetwork is opened shared.
    table.setExclusive(true);
}

} // namespace workfiles
