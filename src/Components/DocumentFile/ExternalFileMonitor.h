#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// Watches the one file a document tool has open and notices when another program changes,
// replaces, deletes or recreates it. Once a second it reads the file's modification time, size
// and inode and compares them with the version the tool last took as its own; a difference is
// an unacknowledged change, announced once through the callback. The tool asks before saving
// whether the file changed, and acknowledges the file's state after loading or writing it.
// It never reads contents and reports no errors: unreadable attributes are an absent snapshot.
//
// One monitor per document tool view, main thread only.
class ExternalFileMonitor final : public QObject
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 1000;

    struct FileSnapshot
    {
        std::optional<qint64> modificationTimeNs; // sub-second precision kept
        std::optional<quint64> size;
        std::optional<quint64> fileNumber; // changes when the file is replaced by another
        friend bool operator==(const FileSnapshot &, const FileSnapshot &) = default;
    };

    explicit ExternalFileMonitor(QObject *parent = nullptr);
    ~ExternalFileMonitor() override;

    // Watches PATH; when that file is already watched, only the callback is replaced (the
    // known version, the change flag and the timer stay as they are).
    void startMonitoring(const QString &path, std::function<void()> onChange);
    // Back to idle. Harmless when idle.
    void stopMonitoring();
    // Takes the file's current state as the known version and clears the change flag.
    void acknowledgeCurrentVersion();
    // Checks at once (calling the callback when it finds a change), then answers whether the
    // file changed since the acknowledged version. False when idle.
    bool hasChangesSinceAcknowledgedVersion();

    [[nodiscard]] bool isMonitoring() const { return m_monitoredPath.has_value(); }
    [[nodiscard]] std::optional<QString> monitoredPath() const { return m_monitoredPath; }
    [[nodiscard]] bool hasUnacknowledgedChanges() const { return m_hasUnacknowledgedChanges; }

    // The attributes of the file at PATH, or none when they cannot be read.
    [[nodiscard]] static std::optional<FileSnapshot> snapshot(const QString &path);
    [[nodiscard]] static QString standardizedPath(const QString &path);

private:
    void checkForChanges();

    QTimer m_timer;
    std::optional<QString> m_monitoredPath;
    std::optional<FileSnapshot> m_knownSnapshot;
    bool m_didStartSecurityScopedAccess = false;
    bool m_hasUnacknowledgedChanges = false;
    std::function<void()> m_onChange;
};
