#include "Components/DocumentFile/ExternalFileMonitor.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Files the user chose are reached by their absolute paths here, so starting and ending
// access to them has nothing to do; the calls keep their places for the day it has.
bool startAccessingSecurityScopedFile(const QString &)
{
    return true;
}

void stopAccessingSecurityScopedFile(const QString &) {}

} // namespace

ExternalFileMonitor::ExternalFileMonitor(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ExternalFileMonitor::checkForChanges);
}

ExternalFileMonitor::~ExternalFileMonitor()
{
    m_onChange = nullptr;
    stopMonitoring();
}

QString ExternalFileMonitor::standardizedPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<ExternalFileMonitor::FileSnapshot> ExternalFileMonitor::snapshot(const QString &path)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0)
        return std::nullopt;
    FileSnapshot snapshot;
    snapshot.modificationTimeNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    snapshot.size = static_cast<quint64>(info.st_size);
    snapshot.fileNumber = static_cast<quint64>(info.st_ino);
    return snapshot;
}

void ExternalFileMonitor::startMonitoring(const QString &path, std::function<void()> onChange)
{
    const QString standardized = standardizedPath(path);
    if (m_monitoredPath == standardized && m_timer.isActive()) {
        m_onChange = std::move(onChange);
        return;
    }
    stopMonitoring();
    m_monitoredPath = standardized;
    m_onChange = std::move(onChange);
    m_didStartSecurityScopedAccess = startAccessingSecurityScopedFile(standardized);
    m_knownSnapshot = snapshot(standardized);
    m_hasUnacknowledgedChanges = false;
    // The first check comes a second after the start, none at the start itself.
    m_timer.start();
}

void ExternalFileMonitor::stopMonitoring()
{
    m_timer.stop();
    if (m_didStartSecurityScopedAccess && m_monitoredPath)
        stopAccessingSecurityScopedFile(*m_monitoredPath);
    m_monitoredPath.reset();
    m_knownSnapshot.reset();
    m_didStartSecurityScopedAccess = false;
    m_hasUnacknowledgedChanges = false;
    m_onChange = nullptr;
}

void ExternalFileMonitor::acknowledgeCurrentVersion()
{
    if (!m_monitoredPath)
        return;
    m_knownSnapshot = snapshot(*m_monitoredPath);
    m_hasUnacknowledgedChanges = false;
}

bool ExternalFileMonitor::hasChangesSinceAcknowledgedVersion()
{
    if (!m_monitoredPath)
        return false;
    checkForChanges();
    return m_hasUnacknowledgedChanges;
}

void ExternalFileMonitor::checkForChanges()
{
    if (!m_monitoredPath)
        return;
    const std::optional<FileSnapshot> current = snapshot(*m_monitoredPath);
    if (current == m_knownSnapshot)
        return;
    // Each distinct change is reported once.
    m_knownSnapshot = current;
    m_hasUnacknowledgedChanges = true;
    if (m_onChange) {
        // The callback may stop or restart this monitor; it runs from a copy.
        const std::function<void()> onChange = m_onChange;
        onChange();
    }
}
