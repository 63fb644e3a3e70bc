#include "app/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WorkFolder, TerminalKeepsItsDirectoryMenuWorksInTheHomeFolder)
{
    QTemporaryDir home;
    QTemporaryDir here;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Számlázó"));

    // From a terminal: the current directory, nothing made.
    workfolder::Choice c = workfolder::choose({QStringLiteral("szamla")}, here.path(), home.path());
    EXPECT_EQ(c.path, here.path());
    EXPECT_FALSE(c.created);
    EXPECT_FALSE(QFileInfo::exists(folder));

    // From the menu: ~/Számlázó, made on the first start and told.
    c = workfolder::choose({QStringLiteral("szamla"), QStringLiteral("--menu")}, here.path(), home.path());
    EXPECT_EQ(c.path, folder);
    EXPECT_TRUE(c.created);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(workfolder::createdNotice(c.path).contains(folder));

    // Later starts find it and tell nothing.
    c = workfolder::choose({QStringLiteral("szamla"), QStringLiteral("--menu")}, here.path(), home.path());
    EXPECT_EQ(c.path, folder);
    EXPECT_FALSE(c.created);
    EXPECT_TRUE(c.problem.isEmpty());
}

TEST(WorkFolder, AFolderThatCannotBeMadeIsTold)
{
    QTemporaryDir home;
    QFile blocker(QDir(home.path()).filePath(QStringLiteral("Számlázó")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    blocker.close();
    const workfolder::Choice c =
        workfolder::choose({QStringLiteral("szamla"), QStringLiteral("--menu")}, home.path(), home.path());
    EXPECT_FALSE(c.problem.isEmpty());
    EXPECT_TRUE(c.problem.contains(QStringLiteral("nem hozható létre")));
}
