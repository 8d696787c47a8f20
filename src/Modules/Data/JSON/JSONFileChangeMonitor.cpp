#include "Modules/Data/JSON/JSONFileChangeMonitor.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

JSONFileChangeMonitor::JSONFileChangeMonitor(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(pollIntervalMs);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &JSONFileChangeMonitor::poll);
}

JSONFileChangeMonitor::~JSONFileChangeMonitor() = default;

JSONFileChangeMonitor::Snapshot JSONFileChangeMonitor::snapshotOf(const QString &path)
{
    Snapshot snapshot;
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return snapshot;
    snapshot.exists = true;
    snapshot.size = qint64(status.st_size);
    snapshot.fileNumber = quint64(status.st_ino);
    // Nanoseconds, so that two writes within one millisecond still differ.
    snapshot.modifiedNanoseconds = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return snapshot;
}

void JSONFileChangeMonitor::startMonitoring(const QString &path, std::function<void()> onChange)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (clean == m_path && m_timer.isActive()) {
        m_onChange = std::move(onChange);
        return;
    }
    stopMonitoring();
    m_path = clean;
    m_onChange = std::move(onChange);
    m_known = snapshotOf(m_path);
    m_changed = false;
    m_timer.start();
}

void JSONFileChangeMonitor::stopMonitoring()
{
    m_timer.stop();
    m_path.clear();
    m_known = {};
    m_changed = false;
    m_onChange = nullptr;
}

void JSONFileChangeMonitor::poll()
{
    if (m_path.isEmpty())
        return;
    const Snapshot now = snapshotOf(m_path);
    if (now == m_known)
        return;
    m_known = now;
    m_changed = true;
    if (m_onChange)
        m_onChange();
}

bool JSONFileChangeMonitor::hasChangesSinceAcknowledgedVersion()
{
    if (m_path.isEmpty())
        return false;
    const Snapshot now = snapshotOf(m_path);
    if (now != m_known) {
        m_known = now;
        m_changed = true;
    }
    return m_changed;
}

void JSONFileChangeMonitor::acknowledgeCurrentVersion()
{
    if (m_path.isEmpty())
        return;
    m_known = snapshotOf(m_path);
    m_changed = false;
}
