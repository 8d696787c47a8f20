#include "Platform/StorageLocations.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(StorageLocations, FollowTheXdgVariablesAndIgnoreRelativeOnes)
{
    testing_support::TemporaryXdgFolders xdg;
    EXPECT_EQ(StorageLocations::applicationSupportDirectory(), xdg.dataHome());
    EXPECT_EQ(StorageLocations::userDefaultsFile(),
              xdg.configHome() + QStringLiteral("/com.morvatel.brindlex/defaults.json"));
    EXPECT_EQ(StorageLocations::crashReportsDirectory(),
              xdg.stateHome() + QStringLiteral("/brindlex/crash-reports"));

    qputenv("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(StorageLocations::applicationSupportDirectory(),
              QDir::homePath() + QStringLiteral("/.local/share"));
}

TEST(StorageLocations, EnsureDirectoryCreatesParentsAndReportsFailure)
{
    testing_support::TemporaryXdgFolders xdg;
    const QString nested = xdg.root() + QStringLiteral("/a/b/c");
    EXPECT_TRUE(StorageLocations::ensureDirectory(nested));
    EXPECT_TRUE(QDir(nested).exists());
    ASSERT_TRUE(testing_support::writeFile(xdg.root() + QStringLiteral("/file"), "x"));
    EXPECT_FALSE(StorageLocations::ensureDirectory(xdg.root() + QStringLiteral("/file/sub")));
}
