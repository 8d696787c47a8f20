#include "Components/FileState/ExternalFileMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Scoped access is a no-op here: any readable path is reachable.
bool startSecurityScopedAccess(const QString &)
{
    return true;
}

void stopSecurityScopedAccess(const QString &) { }

} // namespace

ExternalFileMonitor::ExternalFileMonitor(QObject *parent) : QObject(parent) { }

ExternalFileMonitor::~ExternalFileMonitor()
{
    // Ends the timer and the access; no callback runs from here.
    m_onChange = nullptr;
    stopMonitoring();
}

QString ExternalFileMonitor::standardizedPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString ExternalFileMonitor::versionText(const std::optional<FileSnapshot> &snapshot)
{
    if (!snapshot)
        return QStringLiteral("absent");
    const auto part = [](const auto &value) {
        return value ? QString::number(*value) : QStringLiteral("-");
    };
    const std::optional<qint64> date = snapshot->modificationDate
        ? std::optional<qint64>(snapshot->modificationDate->time_since_epoch().count())
        : std::nullopt;
    return part(date) + u'|' + part(snapshot->size) + u'|' + part(snapshot->fileNumber);
}

std::optional<ExternalFileMonitor::FileSnapshot> ExternalFileMonitor::snapshot(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0)
        return std::nullopt;
    FileSnapshot result;
    result.modificationDate = TimePoint(std::chrono::seconds(info.st_mtim.tv_sec)
                                        + std::chrono::nanoseconds(info.st_mtim.tv_nsec));
    result.size = static_cast<std::uint64_t>(info.st_size);
    result.fileNumber = static_cast<std::uint64_t>(info.st_ino);
    return result;
}

void ExternalFileMonitor::startMonitoring(const QString &path, std::function<void()> onChange)
{
    const QString standardized = standardizedPath(path);
    if (m_monitoredPath == standardized && m_timer) {
        m_onChange = std::move(onChange);
        return;
    }
    stopMonitoring();
    m_monitoredPath = standardized;
    m_onChange = std::move(onChange);
    m_didStartSecurityScopedAccess = startSecurityScopedAccess(standardized);
    m_knownSnapshot = snapshot(standardized);
    m_hasUnacknowledgedChanges = false;

    // A child of the monitor: it dies with it, so no tick outlives the monitor.
    m_timer = new QTimer(this);
    m_timer->setInterval(pollInterval);
    connect(m_timer, &QTimer::timeout, this, &ExternalFileMonitor::checkForChanges);
    m_timer->start();
}

void ExternalFileMonitor::stopMonitoring()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
    if (m_didStartSecurityScopedAccess && m_monitoredPath)
        stopSecurityScopedAccess(*m_monitoredPath);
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
    const QPointer<ExternalFileMonitor> self(this);
    checkForChanges();
    return self && m_monitoredPath && m_hasUnacknowledgedChanges;
}

void ExternalFileMonitor::checkForChanges()
{
    if (!m_monitoredPath)
        return;
    auto current = snapshot(*m_monitoredPath);
    if (current == m_knownSnapshot)
        return;
    m_knownSnapshot = std::move(current);
    m_hasUnacknowledgedChanges = true;
    // A copy: the callback may stop, restart or release this monitor.
    if (auto onChange = m_onChange)
        onChange();
}
