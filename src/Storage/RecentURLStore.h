#pragma once

#include "Storage/RecentURLItem.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The recent-item lists the file-based tools share.
enum class RecentList {
    JSONEditor,
    CSVEditor,
    Converter,
    MarkdownEditor,
    HTMLEditor,
    SVGEditor,
    HTTPClient,
    TextInspector,
    CodeStatistics,
    AppBundleInspector,
};

// A tool's list of recently opened files or folders, newest first, in a JSON file of its own in
// the storage folder and shared by all windows. The store is a plain value: every operation
// reads the file anew and nothing is cached. Main thread.
//
// The file is one compact JSON array; each element holds "id" (upper-case UUID), "name", "path",
// "bookmarkData" (Base64, left out when absent) and "lastOpenedAt" (seconds since 2001-01-01
// UTC), in that order. An element that cannot be read is skipped on its own: the other entries
// survive and are written back with the next change.
//
// A store that writes in the background hands each write (a synced atomic write) to a serial
// queue and returns at once; until it has landed, every store's reads of that list see the
// newest queued text, so nothing reads an older list. Quitting drains the queue
// (SerialQueue::drainAll).
class RecentURLStore final
{
public:
    enum class ResourceType { File, Directory };

    RecentURLStore(QString storageFileName, ResourceType resourceType, int maximumItemCount);

    // The store a tool keeps for its list (file name, kind and the cap of 10).
    [[nodiscard]] static RecentURLStore forList(RecentList list);
    [[nodiscard]] static QList<RecentList> allLists();

    [[nodiscard]] const QString &storageFileName() const { return m_storageFileName; }
    [[nodiscard]] ResourceType resourceType() const { return m_resourceType; }
    [[nodiscard]] int maximumItemCount() const { return m_maximumItemCount; }
    void setWritesInBackground(bool background) { m_writesInBackground = background; }
    [[nodiscard]] bool writesInBackground() const { return m_writesInBackground; }
    // Waits until every background write queued so far has landed (tests, quitting).
    static void drainBackgroundWrites();
    // The list file's path in the storage folder.
    [[nodiscard]] QString storageURL() const;

    // The entries, newest first (ties keep the file's order), at most maximumItemCount. A missing
    // or unreadable file gives an empty list and is left untouched.
    [[nodiscard]] QList<RecentURLItem> load() const;
    // Where to open an entry: its bookmark's target, else its stored path, when an item of the
    // right kind exists there; nothing otherwise.
    [[nodiscard]] std::optional<QString> resolve(const RecentURLItem &item) const;
    // Records an item just opened or written (moving it to the front) and returns the new list.
    QList<RecentURLItem> record(const QString &path, const std::optional<QByteArray> &bookmarkData,
                                const std::optional<QUuid> &replacing = std::nullopt) const;
    QList<RecentURLItem> remove(const QUuid &id) const;
    // Deletes the list file; failures are ignored.
    void clear() const;

    // ITEM's title in an Open Recent menu over ITEMS: its name, followed by its folder's name
    // when another entry has the same name.
    [[nodiscard]] static QString menuTitle(const RecentURLItem &item,
                                           const QList<RecentURLItem> &items);

    // The stand-in for a security-scoped bookmark: the item's absolute path. Nothing when there
    // is no item at the path.
    [[nodiscard]] static std::optional<QByteArray> makeBookmark(const QString &path);
    // Runs OPERATION inside the item's security scope. Access needs no grant here; the wrapper
    // keeps the call sites of every file access in one shape.
    template<typename Operation>
    static decltype(auto) withSecurityScopedAccess(const QString &path, Operation &&operation)
    {
        const bool started = startAccessing(path);
        struct Stop
        {
            const QString &path;
            bool started;
            ~Stop()
            {
                if (started)
                    stopAccessing(path);
            }
        } stop{path, started};
        return std::forward<Operation>(operation)();
    }

    // The file format, exposed for tests and the fuzz target.
    [[nodiscard]] static QByteArray encode(const QList<RecentURLItem> &items);
    struct Decoded
    {
        QList<RecentURLItem> items; // in file order
        int skippedEntries = 0;
        bool readable = false;      // false when the file is not a JSON array at all
    };
    [[nodiscard]] static Decoded decode(const QByteArray &bytes);

private:
    static bool startAccessing(const QString &path);
    static void stopAccessing(const QString &path);
    [[nodiscard]] bool resourceExists(const QString &path) const;
    void save(const QList<RecentURLItem> &items) const;

    QString m_storageFileName;
    ResourceType m_resourceType;
    int m_maximumItemCount;
    bool m_writesInBackground = false;
};
