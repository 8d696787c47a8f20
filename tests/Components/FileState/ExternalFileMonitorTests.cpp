#include "Components/FileState/ExternalFileMonitor.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;
using testing_support::writeFile;

// Gives PATH the modification time of REFERENCE, to the nanosecond.
void copyModificationTime(const QString &reference, const QString &path)
{
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(reference).constData(), &info), 0);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class ExternalFileMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("document.json"));
        ASSERT_TRUE(writeFile(m_path, "{\"a\": 1}"));
    }

    // Starts watching the way a tool does after loading the file.
    void startAfterLoad(const QString &path)
    {
        m_monitor.startMonitoring(path, [this] { ++m_changes; });
        m_monitor.acknowledgeCurrentVersion();
    }

    QTemporaryDir m_dir;
    QString m_path;
    ExternalFileMonitor m_monitor;
    int m_changes = 0;
};

TEST_F(ExternalFileMonitorTest, AnOutsideWriteIsNoticedByTheTimerWithinAboutASecond)
{
    startAfterLoad(m_path);
    spinEventLoop(50);
    ASSERT_TRUE(writeFile(m_path, "{\"a\": 2, \"b\": 3}"));

    EXPECT_TRUE(waitUntil([&] { return m_changes == 1; }, 1600));
    EXPECT_TRUE(m_monitor.hasUnacknowledgedChanges());
    spinEventLoop(1200);
    EXPECT_EQ(m_changes, 1) << "one change is reported once";

    // A second outside write before any acknowledgement is reported again; the flag stays up.
    ASSERT_TRUE(writeFile(m_path, "{\"a\": 4}"));
    EXPECT_TRUE(waitUntil([&] { return m_changes == 2; }, 1600));
    EXPECT_TRUE(m_monitor.hasUnacknowledgedChanges());
}

TEST_F(ExternalFileMonitorTest, AnAtomicReplaceWithTheSameSizeAndTimeIsAChangeOfInode)
{
    startAfterLoad(m_path);
    const QString replacement = m_dir.filePath(QStringLiteral("document.json.tmp"));
    ASSERT_TRUE(writeFile(replacement, "{\"a\": 9}"));
    copyModificationTime(m_path, replacement);
    const auto before = ExternalFileMonitor::snapshot(m_path);
    ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(),
                          QFile::encodeName(m_path).constData()),
              0);
    const auto after = ExternalFileMonitor::snapshot(m_path);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->size, after->size);
    ASSERT_EQ(before->modificationDate, after->modificationDate);
    ASSERT_NE(before->fileNumber, after->fileNumber);

    EXPECT_TRUE(waitUntil([&] { return m_changes == 1; }, 1600));
    EXPECT_TRUE(m_monitor.hasChangesSinceAcknowledgedVersion());
}

TEST_F(ExternalFileMonitorTest, AskingBeforeSavingChecksAtOnceAndCallsBack)
{
    startAfterLoad(m_path);
    EXPECT_FALSE(m_monitor.hasChangesSinceAcknowledgedVersion());
    ASSERT_TRUE(writeFile(m_path, "changed elsewhere"));
    // No event loop turn: the answer comes from the check made inside the call.
    EXPECT_TRUE(m_monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(m_changes, 1);
    // Cancelling the conflict leaves the flag up, so the next save asks again.
    EXPECT_TRUE(m_monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(m_changes, 1);
}

TEST_F(ExternalFileMonitorTest, TheToolsOwnWriteAcknowledgedIsNoChange)
{
    startAfterLoad(m_path);
    ASSERT_TRUE(writeFile(m_path, "saved by the tool, longer than before"));
    startAfterLoad(m_path);
    EXPECT_FALSE(m_monitor.hasChangesSinceAcknowledgedVersion());
    spinEventLoop(1200);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ExternalFileMonitorTest, ATouchUndoneBetweenTwoTicksReportsNothing)
{
    startAfterLoad(m_path);
    const QString reference = m_dir.filePath(QStringLiteral("reference"));
    ASSERT_TRUE(writeFile(reference, ""));
    copyModificationTime(m_path, reference);
    ASSERT_TRUE(writeFile(m_path, "{\"a\": 7}")); // same size, same inode
    copyModificationTime(reference, m_path);
    EXPECT_FALSE(m_monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ExternalFileMonitorTest, DeletionIsOneChangeAndRecreationAnother)
{
    startAfterLoad(m_path);
    ASSERT_TRUE(QFile::remove(m_path));
    EXPECT_TRUE(waitUntil([&] { return m_changes == 1; }, 1600));
    EXPECT_FALSE(ExternalFileMonitor::snapshot(m_path).has_value());
    spinEventLoop(1200);
    EXPECT_EQ(m_changes, 1) << "a file that stays missing reports nothing more";

    ASSERT_TRUE(writeFile(m_path, "back again"));
    EXPECT_TRUE(waitUntil([&] { return m_changes == 2; }, 1600));
}

TEST_F(ExternalFileMonitorTest, AFileMissingAtTheStartIsAChangeWhenItAppears)
{
    const QString later = m_dir.filePath(QStringLiteral("later.txt"));
    startAfterLoad(later);
    EXPECT_FALSE(m_monitor.hasChangesSinceAcknowledgedVersion());
    ASSERT_TRUE(writeFile(later, "now here"));
    EXPECT_TRUE(m_monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(m_changes, 1);
}

TEST_F(ExternalFileMonitorTest, RestartingOnTheSameFileKeepsTheUnacknowledgedChange)
{
    startAfterLoad(m_path);
    ASSERT_TRUE(writeFile(m_path, "outside"));
    ASSERT_TRUE(m_monitor.hasChangesSinceAcknowledgedVersion());

    int newCallbackCalls = 0;
    // Another spelling of the same path counts as the same file.
    const QString sameFile = m_dir.path() + QStringLiteral("/./sub/../document.json");
    m_monitor.startMonitoring(sameFile, [&] { ++newCallbackCalls; });
    EXPECT_TRUE(m_monitor.hasUnacknowledgedChanges());
    EXPECT_EQ(m_monitor.monitoredPath(), QDir::cleanPath(m_path));

    ASSERT_TRUE(writeFile(m_path, "outside again, longer"));
    EXPECT_TRUE(m_monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(newCallbackCalls, 1) << "only the callback was replaced";
    EXPECT_EQ(m_changes, 1);
}

TEST_F(ExternalFileMonitorTest, StartingOnAnotherFileStartsAfresh)
{
    startAfterLoad(m_path);
    ASSERT_TRUE(writeFile(m_path, "outside"));
    ASSERT_TRUE(m_monitor.hasChangesSinceAcknowledgedVersion());

    const QString other = m_dir.filePath(QStringLiteral("other.txt"));
    ASSERT_TRUE(writeFile(other, "other"));
    m_monitor.startMonitoring(other, [] {});
    EXPECT_FALSE(m_monitor.hasUnacknowledgedChanges());
    EXPECT_FALSE(m_monitor.hasChangesSinceAcknowledgedVersion())
        << "the other file's state at the start is the known one";
}

TEST_F(ExternalFileMonitorTest, AcknowledgingTakesTheCurrentStateWithoutACallback)
{
    startAfterLoad(m_path);
    ASSERT_TRUE(writeFile(m_path, "outside"));
    m_monitor.acknowledgeCurrentVersion();
    EXPECT_FALSE(m_monitor.hasChangesSinceAcknowledgedVersion());
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ExternalFileMonitorTest, AStoppedOrIdleMonitorReportsNothing)
{
    ExternalFileMonitor idle;
    idle.acknowledgeCurrentVersion();
    EXPECT_FALSE(idle.hasChangesSinceAcknowledgedVersion());
    EXPECT_FALSE(idle.isMonitoring());
    idle.stopMonitoring();

    startAfterLoad(m_path);
    EXPECT_TRUE(m_monitor.isMonitoring());
    m_monitor.stopMonitoring();
    EXPECT_FALSE(m_monitor.isMonitoring());
    EXPECT_TRUE(m_monitor.monitoredPath().isEmpty());
    ASSERT_TRUE(writeFile(m_path, "outside after the stop"));
    EXPECT_FALSE(m_monitor.hasChangesSinceAcknowledgedVersion());
    spinEventLoop(1200);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ExternalFileMonitorTest, AReleasedMonitorTicksNoMore)
{
    int calls = 0;
    auto monitor = std::make_unique<ExternalFileMonitor>();
    monitor->startMonitoring(m_path, [&] { ++calls; });
    monitor.reset();
    ASSERT_TRUE(writeFile(m_path, "outside after the release"));
    spinEventLoop(1200);
    EXPECT_EQ(calls, 0);
}

TEST(ExternalFileMonitorSnapshot, EqualityFollowsAllThreeFields)
{
    using Snapshot = ExternalFileMonitor::FileSnapshot;
    const ExternalFileMonitor::TimePoint when {std::chrono::nanoseconds(1'700'000'000'123'456'789)};
    const Snapshot full {when, 10, 42};
    EXPECT_EQ(full, (Snapshot {when, 10, 42}));
    EXPECT_NE(full, (Snapshot {when + std::chrono::nanoseconds(1), 10, 42})) << "dates exactly";
    EXPECT_NE(full, (Snapshot {when, 11, 42}));
    EXPECT_NE(full, (Snapshot {when, 10, 43}));
    EXPECT_NE(full, (Snapshot {std::nullopt, 10, 42}));
    EXPECT_EQ((Snapshot {}), (Snapshot {}));
    EXPECT_EQ(std::optional<Snapshot>(), std::optional<Snapshot>());
}

} // namespace
