#pragma once

#include <QString>

#include <functional>

// Writes a file through a temporary one beside it: `write` gets the temporary file's name
// and returns whether it wrote it whole; only then does the file replace `path` (in one
// rename). Otherwise, or when `write` throws, the temporary file is removed and `path` is
// left as it was.
bool writeThroughTemporary(const QString &path, const std::function<bool(const QString &temporary)> &write);
