/*
 * Copies the fixture files of editions Oldest and V200 into same-named subdirectories of a working
 * directory, for tests to convert or damage.
 */
#pragma once

#include "maintenance/import/ImportEntries.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Copies both editions' fixture directories into a working directory.
inline void copyEditionFiles(const QString &workDir)
{
    for (const earlier::Edition edition : {earlier::Edition::Oldest, earlier::Edition::V200}) {
        const QString name = earlier::sourceDirectory(edition);
        const QDir from(QStringLiteral(IMPORT_FIXTURES "/") + name);
        QDir(workDir).mkpath(name);
        for (const QString &file : from.entryList(QDir::Files)) {
            const QString target = QDir(workDir).filePath(name + QLatin1Char('/') + file);
            ASSERT_TRUE(QFile::copy(from.filePath(file), target)) << file.toStdString();
            // Owner read and write, so tests can patch or remove the copies whatever the source
            // permissions were.
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}
