#include "Platform/StateLock.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(StateLock, OneHolderAtATimeAndReleasedWithIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state/brindlex/state.lock"));
    auto first = std::make_unique<StateLock>(path);
    ASSERT_TRUE(first->tryLock()) << first->errorString().toStdString();
    EXPECT_TRUE(first->isLocked());
    EXPECT_EQ(first->holderProcessID(), qint64(::getpid()));

    StateLock second(path);
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());
    EXPECT_FALSE(second.errorString().isEmpty());
    EXPECT_EQ(second.holderProcessID(), qint64(::getpid()));

    first.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST(StateLock, AKilledHolderLeavesNoStaleLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.lock"));
    // flock(1) holds the lock in a child that is then killed.
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), QStringLiteral("-o"), path, QStringLiteral("sleep"),
                                           QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    StateLock lock(path);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !StateLock(path).tryLock(); }, 30000));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_TRUE(testing_support::waitUntil([&] { return lock.tryLock(); }, 10000))
        << "the kernel released the killed holder's lock";
}

TEST(StateLock, DefaultsToTheStateFolder)
{
    testing_support::TemporaryXdgFolders xdg;
    EXPECT_EQ(StateLock::defaultPath(), xdg.stateHome() + QStringLiteral("/brindlex/state.lock"));
}
