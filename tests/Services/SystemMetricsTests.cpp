#include "Services/SystemMetrics.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

using Reading = SystemMetrics::ProcessReading;

TEST(SystemMetrics, ParsesProcFiles)
{
    // A command name with spaces and a parenthesis must not shift the fields.
    const QByteArray stat = "4242 (my (odd) app) S 1 4242 4242 0 -1 4194560 500 0 0 0 "
                            "250 50 0 0 20 0 3 0 1000 123456 789 18446744073709551615\n";
    const auto reading
        = SystemMetrics::parse(stat, "5000 2560 100 1 0 300 0\n", "25.50 90.00\n", 100, 4096);
    ASSERT_TRUE(reading);
    EXPECT_DOUBLE_EQ(reading->cpuSeconds, 3.0); // (250 + 50) ticks
    EXPECT_DOUBLE_EQ(reading->ageSeconds, 15.5); // 25.5 s up, started at 1000 ticks
    EXPECT_DOUBLE_EQ(reading->residentBytes, 2560.0 * 4096);

    EXPECT_FALSE(SystemMetrics::parse("garbage", "1 2", "3", 100, 4096));
    EXPECT_FALSE(SystemMetrics::parse(stat, "", "25.5", 100, 4096));
    EXPECT_FALSE(SystemMetrics::parse(stat, "1 2", "", 100, 4096));
    EXPECT_FALSE(SystemMetrics::parse(stat, "1 2", "3", 0, 4096));
}

TEST(SystemMetrics, SamplesTheRealProcessAtOnce)
{
    ASSERT_TRUE(SystemMetrics::readProcSelf());
    SystemMetrics metrics;
    EXPECT_GT(metrics.memoryUsageMB(), 1.0);
    EXPECT_LT(metrics.memoryUsageMB(), 100000.0);
    EXPECT_GE(metrics.cpuUsagePercent(), 0.0);
}

TEST(SystemMetrics, CPUIsTheDeltaBetweenSamples)
{
    std::vector<Reading> readings {{1.0, 10.0, 1048576.0 * 150},
                                   {2.0, 12.0, 1048576.0 * 150},
                                   {2.0, 14.0, 1048576.0 * 151},
                                   {6.0, 16.0, 1048576.0 * 151}};
    size_t next = 0;
    SystemMetrics metrics(
        [&]() -> std::optional<Reading> { return readings[std::min(next++, readings.size() - 1)]; },
        nullptr);
    EXPECT_DOUBLE_EQ(metrics.cpuUsagePercent(), 10.0)
        << "the first sample averages over the process's life";
    EXPECT_DOUBLE_EQ(metrics.memoryUsageMB(), 150.0);
    QSignalSpy memory(&metrics, &SystemMetrics::memoryUsageMBChanged);
    QSignalSpy cpu(&metrics, &SystemMetrics::cpuUsagePercentChanged);
    metrics.updateMetrics();
    EXPECT_DOUBLE_EQ(metrics.cpuUsagePercent(), 50.0);
    EXPECT_EQ(memory.count(), 0) << "an unchanged figure does not notify";
    metrics.updateMetrics();
    EXPECT_DOUBLE_EQ(metrics.cpuUsagePercent(), 0.0);
    EXPECT_EQ(memory.count(), 1);
    metrics.updateMetrics();
    EXPECT_DOUBLE_EQ(metrics.cpuUsagePercent(), 200.0) << "several busy threads exceed 100";
    EXPECT_EQ(cpu.count(), 3);
}

TEST(SystemMetrics, UnreadableCountersGiveZero)
{
    SystemMetrics metrics([]() -> std::optional<Reading> { return std::nullopt; }, nullptr);
    EXPECT_EQ(metrics.memoryUsageMB(), 0.0);
    EXPECT_EQ(metrics.cpuUsagePercent(), 0.0);
}

TEST(SystemMetrics, BusyThreadsShowUpInTheNextSample)
{
    // What the process really used over the sample, by its own clocks: on a loaded machine two
    // spinning threads may get well under two cores, and the figure must still agree.
    auto processCPUSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    const double cpuBefore = processCPUSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    SystemMetrics metrics;
    std::atomic<bool> stop {false};
    auto spin = [&] {
        volatile unsigned long n = 0;
        while (!stop.load())
            n = n + 1;
    };
    std::thread a(spin), b(spin);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    metrics.updateMetrics();
    const double used = processCPUSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    stop = true;
    a.join();
    b.join();
    const double truth = 100.0 * used / wall;
    EXPECT_GT(truth, 20.0) << "the spinning threads got hardly any time";
    // The counters tick in hundredths of a second, over a sample of about 0.6 s.
    EXPECT_NEAR(metrics.cpuUsagePercent(), truth, std::max(10.0, truth * 0.2));
}

TEST(SystemMetrics, KeepsSamplingOnATimerUntilDestroyed)
{
    int reads = 0;
    auto metrics = std::make_unique<SystemMetrics>(
        [&]() -> std::optional<Reading> {
            ++reads;
            return Reading {0, 1, 0};
        },
        nullptr);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return reads >= 2; }, SystemMetrics::intervalMs + 1500));
    metrics.reset();
    const int after = reads;
    testing_support::spinEventLoop(SystemMetrics::intervalMs + 200);
    EXPECT_EQ(reads, after);
}
