#include "Platform/SerialQueue.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

TEST(SerialQueue, RunsJobsInOrderOnOneThread)
{
    SerialQueue queue(QStringLiteral("com.brindlex.test.order"));
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::mutex mutex;
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    }
    queue.drain();
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 500u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(SerialQueue, SyncReturnsTheResultAndMayBeCalledFromItsOwnQueue)
{
    SerialQueue queue(QStringLiteral("com.brindlex.test.sync"));
    EXPECT_EQ(queue.sync([] { return 6 * 7; }), 42);
    // A job that calls sync() on its own queue runs the inner job at once.
    const int nested = queue.sync([&] { return queue.sync([&] { return queue.isCurrent() ? 1 : 0; }); });
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DestructorRunsQueuedJobs)
{
    std::atomic<int> ran{0};
    {
        SerialQueue queue(QStringLiteral("com.brindlex.test.drain"));
        queue.async([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(SerialQueue, ResultsReachTheMainThread)
{
    SerialQueue queue(QStringLiteral("com.brindlex.test.handback"));
    std::atomic<bool> delivered{false};
    std::atomic<bool> onMain{false};
    queue.async([&] {
        EXPECT_FALSE(isMainThread());
        runOnMainThread([&] {
            onMain = isMainThread();
            delivered = true;
        });
    });
    ASSERT_TRUE(testing_support::waitUntil([&] { return delivered.load(); }));
    EXPECT_TRUE(onMain.load());
}
