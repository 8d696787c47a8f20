#include "Services/SystemMetrics.h"

#include <QFile>
#include <QList>
#include <QTimer>

#include <unistd.h>

namespace {

QByteArray readWhole(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // /proc files report size 0; read until the end.
    return file.read(64 * 1024);
}

std::optional<double> toDouble(const QByteArray &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

SystemMetrics::SystemMetrics(QObject *parent) : SystemMetrics(&SystemMetrics::readProcSelf, parent)
{ }

SystemMetrics::SystemMetrics(ReadingSource source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
    startMonitoring();
}

SystemMetrics::~SystemMetrics()
{
    stopMonitoring();
}

void SystemMetrics::startMonitoring()
{
    updateMetrics();
    if (!m_timer) {
        // A child of this object: it cannot outlive it, so a late tick never reaches a dead one.
        m_timer = new QTimer(this);
        m_timer->setInterval(intervalMs);
        connect(m_timer, &QTimer::timeout, this, &SystemMetrics::updateMetrics);
    }
    m_timer->start();
}

void SystemMetrics::stopMonitoring()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
}

void SystemMetrics::updateMetrics()
{
    const std::optional<ProcessReading> reading = m_source ? m_source() : std::nullopt;
    double memory = 0;
    double cpu = 0;
    if (reading) {
        memory = reading->residentBytes / 1024.0 / 1024.0;
        // CPU is the time spent between two samples over the time between them; the first
        // sample averages over the process's life so far.
        const double cpuDelta
            = m_previous ? reading->cpuSeconds - m_previous->cpuSeconds : reading->cpuSeconds;
        const double wallDelta
            = m_previous ? reading->ageSeconds - m_previous->ageSeconds : reading->ageSeconds;
        if (wallDelta > 0 && cpuDelta >= 0)
            cpu = cpuDelta / wallDelta * 100.0;
        m_previous = reading;
    } else {
        m_previous.reset();
    }

    if (memory != m_memoryUsageMB) {
        m_memoryUsageMB = memory;
        Q_EMIT memoryUsageMBChanged(memory);
    }
    if (cpu != m_cpuUsagePercent) {
        m_cpuUsagePercent = cpu;
        Q_EMIT cpuUsagePercentChanged(cpu);
    }
}

std::optional<SystemMetrics::ProcessReading> SystemMetrics::readProcSelf()
{
    return parse(readWhole("/proc/self/stat"), readWhole("/proc/self/statm"),
                 readWhole("/proc/uptime"), sysconf(_SC_CLK_TCK), sysconf(_SC_PAGESIZE));
}

std::optional<SystemMetrics::ProcessReading>
SystemMetrics::parse(const QByteArray &stat, const QByteArray &statm, const QByteArray &uptime,
                     long clockTicksPerSecond, long pageSize)
{
    if (clockTicksPerSecond <= 0 || pageSize <= 0)
        return std::nullopt;
    // The command name (field 2) is in parentheses and may itself hold spaces and parentheses:
    // the fields that follow start after the last ")".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (state): utime is field 14, stime 15, starttime 22.
    if (fields.size() < 20)
        return std::nullopt;
    const auto utime = toDouble(fields[11]);
    const auto stime = toDouble(fields[12]);
    const auto start = toDouble(fields[19]);
    const QList<QByteArray> uptimeFields = uptime.simplified().split(' ');
    const auto up = uptimeFields.isEmpty() ? std::nullopt : toDouble(uptimeFields[0]);
    const QList<QByteArray> statmFields = statm.simplified().split(' ');
    const auto resident = statmFields.size() < 2 ? std::nullopt : toDouble(statmFields[1]);
    if (!utime || !stime || !start || !up || !resident)
        return std::nullopt;

    const auto ticks = static_cast<double>(clockTicksPerSecond);
    ProcessReading reading;
    reading.cpuSeconds = (*utime + *stime) / ticks;
    reading.ageSeconds = *up - *start / ticks;
    reading.residentBytes = *resident * static_cast<double>(pageSize);
    return reading;
}
