#pragma once

#include <QString>

// The per-user lock on Brindlex's state (preferences, drafts, window list): held by the one
// process that may read and write it, released by the kernel when that process ends, even
// by kill -9. A later process that could not hand its work to the running one finds the lock
// taken and must not open the same windows. Owned by the application entry.
class StateLock final
{
public:
    // <state>/brindlex/state.lock
    [[nodiscard]] static QString defaultPath();

    explicit StateLock(QString path = {});
    ~StateLock();
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

    // Takes the lock without waiting; false when another process (or another StateLock of this
    // one) holds it or the file cannot be made.
    bool tryLock();
    [[nodiscard]] bool isLocked() const { return m_fd >= 0; }
    [[nodiscard]] const QString &path() const { return m_path; }
    // The process holding the lock as it wrote itself into the file; 0 when unknown.
    [[nodiscard]] qint64 holderProcessID() const;
    [[nodiscard]] const QString &errorString() const { return m_errorString; }

private:
    QString m_path;
    QString m_errorString;
    int m_fd = -1;
};
