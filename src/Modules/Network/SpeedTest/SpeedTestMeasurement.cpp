#include "Modules/Network/SpeedTest/SpeedTestMeasurement.h"

#include <algorithm>

namespace SpeedTestMath {

double megabitsPerSecond(qint64 bytes, double seconds)
{
    return double(bytes) * 8.0 / seconds / 1'000'000.0;
}

std::optional<double> latency(QList<double> samples)
{
    if (samples.isEmpty())
        return std::nullopt;
    std::sort(samples.begin(), samples.end());
    const qsizetype count = std::min<qsizetype>(3, samples.size());
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += samples.at(i);
    return sum / double(count);
}

} // namespace SpeedTestMath

std::optional<double> DownloadCoordinator::addBytes(qint64 bytes, double now)
{
    std::lock_guard lock(m_mutex);
    m_totalBytes += bytes;
    m_lastByteTime = std::max(m_lastByteTime, now);
    if (now - m_lastUpdateTime > SpeedTestMath::kLiveUpdateInterval) {
        m_lastUpdateTime = now;
        return SpeedTestMath::megabitsPerSecond(m_totalBytes, now);
    }
    return std::nullopt;
}

std::optional<double> DownloadCoordinator::getSpeed() const
{
    std::lock_guard lock(m_mutex);
    if (m_totalBytes <= 0 || m_lastByteTime <= 0)
        return std::nullopt;
    return SpeedTestMath::megabitsPerSecond(m_totalBytes, m_lastByteTime);
}

double DownloadCoordinator::getProgress(double now, double end)
{
    if (end <= 0)
        return 1.0;
    return std::min(1.0, now / end);
}

qint64 DownloadCoordinator::totalBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_totalBytes;
}
