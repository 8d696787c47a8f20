#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

// Watches the one file a document tool has open and notices when another program changes,
// replaces, deletes or recreates it. It polls the file's modification time, size and inode once
// a second on the main loop and compares them with the version the tool last took as its own;
// a difference is kept as an unacknowledged change until the tool acknowledges the file again.
// File contents are never read and nothing is reported as an error: an unreadable file simply
// has no snapshot. Owned by the tool view, one per document; main thread only.
class ExternalFileMonitor final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::system_clock;
    using TimePoint = std::chrono::time_point<Clock, std::chrono::nanoseconds>;

    // The attributes of one state of the file; a field the file system did not give is absent.
    struct FileSnapshot
    {
        std::optional<TimePoint> modificationDate;
        std::optional<std::uint64_t> size;
        std::optional<std::uint64_t> fileNumber;

        bool operator==(const FileSnapshot &) const = default;
    };

    static constexpr std::chrono::milliseconds pollInterval {1000};

    explicit ExternalFileMonitor(QObject *parent = nullptr);
    ~ExternalFileMonitor() override;

    // Starts watching PATH. When that file is already watched only the callback is replaced:
    // the known version and any unacknowledged change stay as they were.
    void startMonitoring(const QString &path, std::function<void()> onChange);
    // Back to idle; harmless when idle.
    void stopMonitoring();
    // Takes the file's current state as the known version and clears the unacknowledged change.
    void acknowledgeCurrentVersion();
    // Checks at once (calling the change callback when it finds a change), then tells whether the
    // file changed since the acknowledged version. False when idle.
    [[nodiscard]] bool hasChangesSinceAcknowledgedVersion();

    [[nodiscard]] bool isMonitoring() const { return m_timer != nullptr; }
    // The standardised path of the watched file; empty when idle.
    [[nodiscard]] QString monitoredPath() const { return m_monitoredPath.value_or(QString()); }
    [[nodiscard]] bool hasUnacknowledgedChanges() const { return m_hasUnacknowledgedChanges; }

    // Absolute, with "." and ".." resolved (symbolic links are kept).
    [[nodiscard]] static QString standardizedPath(const QString &path);
    // The attributes of the file at PATH (links followed); nothing when they cannot be read.
    [[nodiscard]] static std::optional<FileSnapshot> snapshot(const QString &path);
    // SNAPSHOT as one text to keep with a window ("absent" for no file), so a change made while
    // the window was closed is noticed when it opens again.
    [[nodiscard]] static QString versionText(const std::optional<FileSnapshot> &snapshot);

private:
    void checkForChanges();

    QTimer *m_timer = nullptr;
    std::optional<QString> m_monitoredPath;
    std::optional<FileSnapshot> m_knownSnapshot;
    // Scoped access has no counterpart on Linux; the flag keeps the start/stop pairing honest.
    bool m_didStartSecurityScopedAccess = false;
    bool m_hasUnacknowledgedChanges = false;
    std::function<void()> m_onChange;
};
