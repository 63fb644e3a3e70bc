/*
 * Keeps a temporary directory's path, opens the working database in it when asked, and builds file
 * paths under it.
 */
#include "support/TempWorkDir.h"

#include "data/DatabaseFile.h"

#include <QDir>

TempWorkDir::TempWorkDir(bool withDatabase) : m_path(m_dir.path())
{
    if (withDatabase)
        databasefile::openWorkingDatabase(m_db, m_path);
}

QString TempWorkDir::file(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

QString TempWorkDir::databasePath() const
{
    return file(databasefile::kFileName);
}
