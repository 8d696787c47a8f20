#pragma once

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

// The speed test's arithmetic: speeds in decimal megabits per second (bytes × 8 / seconds /
// 1,000,000), latencies and times in seconds.
namespace SpeedTestMath {

inline constexpr double kLiveUpdateInterval = 0.1;

[[nodiscard]] double megabitsPerSecond(qint64 bytes, double seconds);
// The mean of the three fastest samples (all of them when there are fewer); none without any.
[[nodiscard]] std::optional<double> latency(QList<double> samples);

} // namespace SpeedTestMath

// Sums the bytes every stream of one download receives. Times are seconds since the
// measurement started. Safe to call from several threads.
class DownloadCoordinator
{
public:
    // Adds BYTES; the live speed when more than 0.1 s have passed since the last one published.
    [[nodiscard]] std::optional<double> addBytes(qint64 bytes, double now);
    // The figure: all bytes over the time the last of them arrived, so idle time after the
    // transfers ended does not lower it; none when no byte arrived.
    [[nodiscard]] std::optional<double> getSpeed() const;
    // The share of the measurement's time passed, at most 1.
    [[nodiscard]] static double getProgress(double now, double end);

    [[nodiscard]] qint64 totalBytes() const;

private:
    mutable std::mutex m_mutex;
    qint64 m_totalBytes = 0;
    double m_lastUpdateTime = 0;
    double m_lastByteTime = 0;
};
