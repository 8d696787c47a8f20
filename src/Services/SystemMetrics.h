#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

class QTimer;

// The application's own CPU and memory use, sampled from /proc once at creation and then every
// 2.0 seconds for the life of the object, whether or not a sidebar footer shows it. One instance
// is made by the application entry; views only read the figures and their change signals, which
// fire only when a figure really changes.
class SystemMetrics final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double memoryUsageMB READ memoryUsageMB NOTIFY memoryUsageMBChanged)
    Q_PROPERTY(double cpuUsagePercent READ cpuUsagePercent NOTIFY cpuUsagePercentChanged)

public:
    // One reading of the process counters.
    struct ProcessReading
    {
        double cpuSeconds = 0; // user plus system time of all threads so far
        double ageSeconds = 0; // time since the process started
        double residentBytes = 0; // resident set size
    };
    using ReadingSource = std::function<std::optional<ProcessReading>()>;

    static constexpr int intervalMs = 2000;

    explicit SystemMetrics(QObject *parent = nullptr);
    // Reads through SOURCE instead of /proc (tests).
    SystemMetrics(ReadingSource source, QObject *parent);
    ~SystemMetrics() override;

    // Physical memory in mebibytes; 0 before a sample or when it cannot be read.
    [[nodiscard]] double memoryUsageMB() const { return m_memoryUsageMB; }
    // CPU time over the last interval as a percentage of one core (above 100 with several busy
    // threads); 0 when the counters cannot be read.
    [[nodiscard]] double cpuUsagePercent() const { return m_cpuUsagePercent; }

    // Takes a sample at once, then every 2.0 seconds.
    void startMonitoring();
    void stopMonitoring();
    // Reads both figures once.
    void updateMetrics();

    // The /proc readers, exposed for tests: /proc/self/stat, /proc/self/statm and /proc/uptime.
    [[nodiscard]] static std::optional<ProcessReading> readProcSelf();
    [[nodiscard]] static std::optional<ProcessReading>
    parse(const QByteArray &stat, const QByteArray &statm, const QByteArray &uptime,
          long clockTicksPerSecond, long pageSize);

Q_SIGNALS:
    void memoryUsageMBChanged(double value);
    void cpuUsagePercentChanged(double value);

private:
    ReadingSource m_source;
    QTimer *m_timer = nullptr;
    double m_memoryUsageMB = 0;
    double m_cpuUsagePercent = 0;
    std::optional<ProcessReading> m_previous;
};
