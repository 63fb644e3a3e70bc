#pragma once

#include <QString>

// The temporary file an export is written to before it is moved into place: beside the
// target, hidden, and named with the export's mark and the process's id,
// ".<target>.export-felkesz-<pid>.XXXXXX", so that a run killed half way is recognised.
namespace exporttemp {

// The QTemporaryFile template for `targetPath`.
QString templateFor(const QString &targetPath);

// Removes the temporary files of earlier exports into the directory whose process has ended;
// no other file is touched. Returns how many were removed.
int removeLeftovers(const QString &directory);

} // namespace exporttemp
