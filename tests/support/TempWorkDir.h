#pragma once

#include "data/Database.h"

#include <QString>
#include <QTemporaryDir>

// A fresh working directory with a database file made from the program's schema.
class TempWorkDir {
public:
    explicit TempWorkDir(bool withDatabase = true);
    const QString &path() const { return m_path; }
    QString file(const QString &name) const;
    QString databasePath() const;
    Database &db() { return m_db; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    Database m_db;
};
