#pragma once

#include <QString>
#include <QVector>

// The entries of the "Konverzió" menu: for each earlier edition and kind of data, the
// source files, the target tables and how every field is carried over.
namespace earlier {

enum class Edition { Oldest, V200 };

// How one source value becomes the target's value.
enum class Convert {
    Copy,        // unchanged (texts as the edition stores them)
    Cp852,       // text in code page 852
    Rounded,     // to the nearest whole number, halves to the even number
    IntegerText, // a whole number written as decimal text
};

struct FieldMapping {
    QString target;
    QString source;
    Convert convert = Convert::Copy;
};

struct TableMapping {
    QString sourceFile;  // exact name, letter case included
    QString indexTag;    // records in the key order of this production index tag; empty: record order
    QString targetTable;
    QString nameField;   // shown after KOD in the progress
    QVector<FieldMapping> fields;
};

enum class ProgressShown { None, Window, Panel };

struct ImportEntry {
    Edition edition = Edition::Oldest;
    QString caption;             // the menu entry
    QVector<TableMapping> tables; // converted one after the other
    bool settingsRow = false;    // the target gets exactly one row, from the first record
    ProgressShown progress = ProgressShown::Window;
    QString finalMessage;
};

QString menuHeading(Edition edition);
QString sourceDirectory(Edition edition);
// The file every conversion of the edition opens first, whatever table it converts.
QString holderFile(Edition edition);

// Every entry, in menu order under each heading.
const QVector<ImportEntry> &importEntries();
// Throws UserError when there is no such entry.
const ImportEntry &importEntry(Edition edition, const QString &caption);

// Rounds to the nearest whole number, halves to the even number (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

} // namespace earlier
