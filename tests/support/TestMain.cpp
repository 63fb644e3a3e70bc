#include "data/DatabaseFile.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // A test binary stands in for the program where a restore script asks it to check a file.
    if (const std::optional<int> checked = databasefile::runCheckOption(argc, argv))
        return *checked;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
