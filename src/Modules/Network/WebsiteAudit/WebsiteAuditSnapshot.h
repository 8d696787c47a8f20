#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

// A window's last audit results, kept across launches in "websiteAuditResults.<window>.json".
struct WebsiteAuditSnapshot
{
    QList<WebsiteLinkResult> results;
    QList<WebsiteImageResult> imageResults;
    QList<WebsiteCrawledPage> crawledPages;
    std::optional<QString> statusMessage;
    qint64 pagesCrawled = 0;

    // Compact JSON, one key per field; absent optionals leave their key out.
    [[nodiscard]] QByteArray encoded() const;
    // Strict: a missing required key, a wrong type, an unknown state or kind gives nothing.
    [[nodiscard]] static std::optional<WebsiteAuditSnapshot> decoded(const QByteArray &json);
    friend bool operator==(const WebsiteAuditSnapshot &, const WebsiteAuditSnapshot &) = default;
};

// Reads and writes snapshot files one at a time, off the main thread. Saves are atomic and
// silent: a failed save leaves the earlier file as it was.
class WebsiteAuditSnapshotStore final
{
public:
    static WebsiteAuditSnapshotStore &shared();
    ~WebsiteAuditSnapshotStore();

    [[nodiscard]] static QString fileName(const QString &windowID);

    void save(WebsiteAuditSnapshot snapshot, const QString &path);
    // DONE runs on CONTEXT's thread, and not at all when CONTEXT is gone by then.
    void load(const QString &path, QObject *context,
              std::function<void(std::optional<WebsiteAuditSnapshot>)> done);
    // Waits for queued saves and loads (tests, shutdown).
    void waitUntilIdle();

    // The synchronous halves, on the caller's thread.
    static bool saveNow(const WebsiteAuditSnapshot &snapshot, const QString &path);
    [[nodiscard]] static std::optional<WebsiteAuditSnapshot> loadNow(const QString &path);

private:
    WebsiteAuditSnapshotStore();
    std::unique_ptr<SerialQueue> m_queue;
};
