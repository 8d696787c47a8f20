#include "Components/DocumentFile/ExternalFileMonitor.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;
using testing_support::writeFile;

// Sets a file's modification time (seconds and nanoseconds).
void setModificationTime(const QString &path, timespec when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

timespec modificationTime(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

class ExternalFileMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("document.json"));
        ASSERT_TRUE(writeFile(path, "{\"a\": 1}"));
    }
    void start()
    {
        monitor.startMonitoring(path, [this] { ++changes; });
    }

    QTemporaryDir dir;
    QString path;
    ExternalFileMonitor monitor;
    int changes = 0;
};

TEST_F(ExternalFileMonitorTest, NoticesAnOutsideWriteWithinASecond)
{
    start();
    spinEventLoop(100);
    ASSERT_TRUE(writeFile(path, "{\"a\": 12345}"));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }, 1600));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(monitor.hasUnacknowledgedChanges());
    spinEventLoop(1200);
    EXPECT_EQ(changes, 1) << "each change is reported once";
}

TEST_F(ExternalFileMonitorTest, NoticesAnAtomicReplaceWithTheSameSizeAndTime)
{
    start();
    const timespec before = modificationTime(path);
    const QString temporary = dir.filePath(QStringLiteral("document.json.tmp"));
    ASSERT_TRUE(writeFile(temporary, "{\"a\": 2}"));
    setModificationTime(temporary, before);
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
    const auto snapshot = ExternalFileMonitor::snapshot(path);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->size, 8u);
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }, 1600)) << "only the inode differs";
    EXPECT_TRUE(monitor.hasUnacknowledgedChanges());
}

TEST_F(ExternalFileMonitorTest, ReportsEachLaterChangeAgain)
{
    start();
    ASSERT_TRUE(writeFile(path, "one change"));
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }, 1600));
    ASSERT_TRUE(writeFile(path, "and another one"));
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }, 1600));
    EXPECT_TRUE(monitor.hasUnacknowledgedChanges());
}

TEST_F(ExternalFileMonitorTest, ATouchUndoneBetweenTwoTicksIsNothing)
{
    start();
    const timespec before = modificationTime(path);
    setModificationTime(path, {before.tv_sec + 100, 0});
    setModificationTime(path, before);
    spinEventLoop(1300);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(monitor.hasChangesSinceAcknowledgedVersion());
}

TEST_F(ExternalFileMonitorTest, AskingChecksAtOnce)
{
    start();
    ASSERT_TRUE(writeFile(path, "written just now"));
    EXPECT_TRUE(monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(changes, 1) << "the change is reported during the question";
    monitor.acknowledgeCurrentVersion();
    EXPECT_FALSE(monitor.hasUnacknowledgedChanges());
    EXPECT_FALSE(monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(changes, 1);
}

TEST_F(ExternalFileMonitorTest, DeletionAndRecreationAreOneChangeEach)
{
    start();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }, 1600));
    spinEventLoop(1200);
    EXPECT_EQ(changes, 1) << "a file that stays missing reports nothing more";
    ASSERT_TRUE(writeFile(path, "back again"));
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }, 1600));
}

TEST_F(ExternalFileMonitorTest, AFileMissingAtTheStartIsNoticedWhenItAppears)
{
    ASSERT_TRUE(QFile::remove(path));
    start();
    EXPECT_FALSE(monitor.hasChangesSinceAcknowledgedVersion());
    ASSERT_TRUE(writeFile(path, "new"));
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }, 1600));
}

TEST_F(ExternalFileMonitorTest, StartingAgainOnTheSameFileOnlyReplacesTheCallback)
{
    start();
    ASSERT_TRUE(writeFile(path, "changed outside"));
    ASSERT_TRUE(monitor.hasChangesSinceAcknowledgedVersion());
    int otherChanges = 0;
    monitor.startMonitoring(dir.filePath(QStringLiteral("./document.json")), [&] { ++otherChanges; });
    EXPECT_TRUE(monitor.hasUnacknowledgedChanges()) << "the known version and the flag stay";
    ASSERT_TRUE(writeFile(path, "changed outside again"));
    ASSERT_TRUE(waitUntil([&] { return otherChanges == 1; }, 1600));
    EXPECT_EQ(changes, 1);
    // Acknowledging after a save is what makes the written state the known one.
    monitor.acknowledgeCurrentVersion();
    EXPECT_FALSE(monitor.hasChangesSinceAcknowledgedVersion());
}

TEST_F(ExternalFileMonitorTest, StoppingReturnsToIdle)
{
    start();
    EXPECT_TRUE(monitor.isMonitoring());
    EXPECT_EQ(monitor.monitoredPath(), ExternalFileMonitor::standardizedPath(path));
    monitor.stopMonitoring();
    EXPECT_FALSE(monitor.isMonitoring());
    ASSERT_TRUE(writeFile(path, "changed while idle"));
    monitor.acknowledgeCurrentVersion();
    EXPECT_FALSE(monitor.hasChangesSinceAcknowledgedVersion());
    spinEventLoop(1200);
    EXPECT_EQ(changes, 0);
    monitor.stopMonitoring();
}

TEST(ExternalFileMonitorRelease, ATickAfterTheMonitorIsGoneDoesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(writeFile(path, "x"));
    int changes = 0;
    {
        ExternalFileMonitor monitor;
        monitor.startMonitoring(path, [&] { ++changes; });
    }
    ASSERT_TRUE(writeFile(path, "changed"));
    spinEventLoop(1200);
    EXPECT_EQ(changes, 0);
}

} // namespace
