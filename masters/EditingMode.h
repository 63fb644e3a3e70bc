#pragma once

#include <QString>

// The modes a list or a register hands to its editor in `uzemmod`, and the mark of a
// cancel: an editor that was cancelled writes "xxx" into `uzemmod`, a picker list that was
// cancelled shows it in its search box `betuk`.
namespace editmode {

inline const QString kInsert = QStringLiteral("INS");
inline const QString kModify = QStringLiteral("MOD");
inline const QString kInsertStorno = QStringLiteral("INSST"); // a storno invoice of an existing one
inline const QString kCancelled = QStringLiteral("xxx");

} // namespace editmode
