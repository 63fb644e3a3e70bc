#pragma once

#include "platform/dbf/DbfTable.h"

// The two dBase work files the program keeps in its working directory. Both keep their
// texts in UTF-8; a character field has room for its declared number of characters
// whatever they are (three bytes per character), and is cut to that many characters.
namespace workfiles {

inline const QString kMktetwork = QStringLiteral("mktetwork.dbf"); // invoice editors' work list
inline const QString kForg100 = QStringLiteral("forg100.dbf");     // stock card

QVector<DbfField> mktetworkFields(); // dBase III
QVector<DbfField> forg100Fields();   // dBase IV

// Points the table at the work list in the directory (the current directory when
// empty) with its fields and encoding, and creates the file when it is missing.
// The table is left closed.
void prepareMktetwork(DbfTable &table, const QString &directory = {});

// Prepares and opens the work list. Its rows are only a working copy of lines the
// database keeps, so a damaged or empty file is made anew: true then, so that the caller
// can tell the user. A file held by another program, or a directory in the file's place,
// is reported as it is.
bool openMktetwork(DbfTable &table, const QString &directory = {});

// The same for the stock-card file, which is opened exclusively. Its rows are shown in
// the order they were written; setOrder({"IDOKOD"}) or setOrder({"VEVOKOD"}) gives the
// order of its two keys.
void prepareForg100(DbfTable &table, const QString &directory = {});

} // namespace workfiles
