/*
 * Lets gtest print Qt strings readably and gives tests a fixture whose working directory starts
 * without a database; SetUp opens the working database there before each test.
 */
#pragma once

#include "data/DatabaseFile.h"
#include "platform/AppContext.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

// A working directory with a fresh database, scripted dialogs and the context on them.
class SettingsFixture : public ::testing::Test {
protected:
    // Order matters: work and dialogs are built before context, which takes the path and the
    // dialogs.
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};

    void SetUp() override { databasefile::openWorkingDatabase(context.db, context.workDir); }

    int count(const QString &table) { return context.db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }
};
