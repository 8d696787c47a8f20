#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// Watches the JSON tool's open file for changes made outside the application: polls its
// modification time, size and file number every second and keeps a mark until the tool
// acknowledges the current version. The shared outside-change monitor of the code-editor
// subsystem will take its place; the JSON view's host is the only user. Main thread.
class JSONFileChangeMonitor final : public QObject
{
    Q_OBJECT

public:
    static constexpr int pollIntervalMs = 1000;

    explicit JSONFileChangeMonitor(QObject *parent = nullptr);
    ~JSONFileChangeMonitor() override;

    // Watching the same file again only replaces ON_CHANGE.
    void startMonitoring(const QString &path, std::function<void()> onChange = {});
    void stopMonitoring();
    [[nodiscard]] const QString &path() const { return m_path; }
    // Checks the file now; true when it changed since the acknowledged version.
    [[nodiscard]] bool hasChangesSinceAcknowledgedVersion();
    void acknowledgeCurrentVersion();

private:
    struct Snapshot
    {
        qint64 modifiedNanoseconds = 0;
        qint64 size = -1;
        quint64 fileNumber = 0;
        bool exists = false;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };
    [[nodiscard]] static Snapshot snapshotOf(const QString &path);
    void poll();

    QString m_path;
    Snapshot m_known;
    bool m_changed = false;
    std::function<void()> m_onChange;
    QTimer m_timer;
};
