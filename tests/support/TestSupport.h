#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {

// Points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_STATE_HOME and XDG_CACHE_HOME at fresh folders
// inside one temporary directory for the object's lifetime, then restores the previous values.
class TemporaryXdgFolders
{
public:
    TemporaryXdgFolders();
    ~TemporaryXdgFolders();
    TemporaryXdgFolders(const TemporaryXdgFolders &) = delete;
    TemporaryXdgFolders &operator=(const TemporaryXdgFolders &) = delete;

    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString dataHome() const { return root() + QStringLiteral("/data"); }
    [[nodiscard]] QString configHome() const { return root() + QStringLiteral("/config"); }
    [[nodiscard]] QString stateHome() const { return root() + QStringLiteral("/state"); }
    [[nodiscard]] QString cacheHome() const { return root() + QStringLiteral("/cache"); }

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_previous;
};

// A small file system for full-disk tests: a tmpfs of KILOBYTES mounted by the test when it
// runs as root (and may mount), otherwise a plain folder whose "disk" the atomic-write layer's
// fault hook fills. fill() takes every free byte, so later writes there fail with ENOSPC.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes = 64);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] bool isMounted() const { return m_mounted; }
    void fill();
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_filled = false;
};

// Runs the event loop until PREDICATE holds or TIMEOUT_MS pass; returns the predicate's value.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 5000);

// Runs the event loop for MS milliseconds.
void spinEventLoop(int ms);

// Reads a file whole; empty when it cannot be read.
[[nodiscard]] QByteArray readFile(const QString &path);
// Writes BYTES to PATH, creating parent folders; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);

// Collects the Qt log lines written while it lives, from any thread.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    [[nodiscard]] QStringList lines() const;

private:
    QtMessageHandler m_previous = nullptr;
};

// Captures what the process writes to standard output while it lives.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;
    // Stops the capture and gives what was written.
    std::string text();

private:
    void restore();
    int m_saved = -1;
    std::FILE *m_file = nullptr;
};

} // namespace testing_support
