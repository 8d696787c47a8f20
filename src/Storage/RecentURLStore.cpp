#include "Storage/RecentURLStore.h"

#include "Platform/AtomicFile.h"
#include "Platform/SerialQueue.h"
#include "Extensions/FileManagerStorage.h"
#include "Storage/StorageJSON.h"
#include "Registry/WindowIdentifier.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>

namespace {

// Ten entries with bookmarks fit in a few kilobytes; a larger file is not a list of ours.
constexpr qint64 kMaxListBytes = 4 << 20;

struct ListKind
{
    RecentList list;
    const char *fileName;
    RecentURLStore::ResourceType type;
};

constexpr ListKind kLists[] = {
    {RecentList::JSONEditor, "jsonRecentFiles.json", RecentURLStore::ResourceType::File},
    {RecentList::CSVEditor, "csvEditorRecentFiles.json", RecentURLStore::ResourceType::File},
    {RecentList::Converter, "converterRecentFiles.json", RecentURLStore::ResourceType::File},
    {RecentList::MarkdownEditor, "markdownRecentFiles.json", RecentURLStore::ResourceType::File},
    {RecentList::HTMLEditor, "htmlRecentFiles.json", RecentURLStore::ResourceType::File},
    {RecentList::SVGEditor, "svgRecentFiles.json", RecentURLStore::ResourceType::File},
    {RecentList::HTTPClient, "httpClientRecentFiles.json", RecentURLStore::ResourceType::File},
    {RecentList::TextInspector, "textInspectorRecentFiles.json",
     RecentURLStore::ResourceType::File},
    {RecentList::CodeStatistics, "codeStatisticsRecentFolders.json",
     RecentURLStore::ResourceType::Directory},
    {RecentList::AppBundleInspector, "appBundleInspectorRecentApps.json",
     RecentURLStore::ResourceType::Directory},
};

// The lists queued for writing and not yet written, by file path: the bytes, or nothing for a
// list being removed.
struct PendingWrite
{
    std::optional<QByteArray> bytes;
    quint64 generation = 0;
};

struct PendingWrites
{
    std::mutex mutex;
    QHash<QString, PendingWrite> byPath;
    quint64 generation = 0;
};

PendingWrites &pendingWrites()
{
    static PendingWrites pending;
    return pending;
}

SerialQueue &writeQueue()
{
    // The pending table is made first, so it outlives the queue's last jobs at exit.
    pendingWrites();
    static SerialQueue queue(QStringLiteral("com.brindlex.recentfiles.save"));
    return queue;
}

// The queued state of PATH's list when a write is pending: its bytes, or nothing when it is
// being removed.
std::optional<std::optional<QByteArray>> pendingState(const QString &path)
{
    PendingWrites &pending = pendingWrites();
    const std::lock_guard lock(pending.mutex);
    const auto found = pending.byPath.constFind(path);
    if (found == pending.byPath.cend())
        return std::nullopt;
    return found->bytes;
}

// Queues JOB to bring PATH to BYTES (nothing: remove it); reads see BYTES from now on.
void queueWrite(const QString &path, std::optional<QByteArray> bytes, std::function<void()> job)
{
    PendingWrites &pending = pendingWrites();
    quint64 generation = 0;
    {
        const std::lock_guard lock(pending.mutex);
        generation = ++pending.generation;
        pending.byPath.insert(path, PendingWrite{std::move(bytes), generation});
    }
    writeQueue().async([path, generation, job = std::move(job)] {
        job();
        PendingWrites &pending = pendingWrites();
        const std::lock_guard lock(pending.mutex);
        const auto found = pending.byPath.find(path);
        // A newer write of the list is queued behind this one: it stays pending.
        if (found != pending.byPath.end() && found->generation == generation)
            pending.byPath.erase(found);
    });
}

// A write on the caller's thread waits for the queued ones of the same list, so it lands last.
void waitForQueuedWrites(const QString &path)
{
    if (pendingState(path))
        writeQueue().drain();
}

double secondsSinceReferenceDate()
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(micros - StorageJSON::kReferenceDateMSecs * 1000) / 1.0e6;
}

QString standardizedPath(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString lastPathComponent(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// Composed and decomposed forms of the same text name the same path.
bool samePath(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

std::optional<RecentURLItem> decodeItem(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue path = object.value(QLatin1String("path"));
    const QJsonValue bookmark = object.value(QLatin1String("bookmarkData"));
    const QJsonValue lastOpenedAt = object.value(QLatin1String("lastOpenedAt"));
    if (!id.isString() || !WindowIdentifier::isValid(id.toString()) || !name.isString()
        || !path.isString() || !lastOpenedAt.isDouble() || !std::isfinite(lastOpenedAt.toDouble()))
        return std::nullopt;
    RecentURLItem item;
    item.id = QUuid::fromString(id.toString());
    item.name = name.toString();
    item.path = path.toString();
    item.lastOpenedAt = lastOpenedAt.toDouble();
    if (bookmark.isString()) {
        auto decoded = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        item.bookmarkData = decoded.decoded;
    } else if (!bookmark.isUndefined() && !bookmark.isNull()) {
        return std::nullopt;
    }
    return item;
}

} // namespace

RecentURLStore::RecentURLStore(QString storageFileName, ResourceType resourceType,
                               int maximumItemCount)
    : m_storageFileName(std::move(storageFileName)),
      m_resourceType(resourceType),
      m_maximumItemCount(std::max(0, maximumItemCount))
{
}

RecentURLStore RecentURLStore::forList(RecentList list)
{
    for (const ListKind &entry : kLists) {
        if (entry.list == list)
            return RecentURLStore(QLatin1String(entry.fileName), entry.type, 10);
    }
    Q_UNREACHABLE();
}

QList<RecentList> RecentURLStore::allLists()
{
    QList<RecentList> lists;
    for (const ListKind &entry : kLists)
        lists.append(entry.list);
    return lists;
}

QString RecentURLStore::storageURL() const
{
    return FileManager::storageURL(m_storageFileName);
}

QByteArray RecentURLStore::encode(const QList<RecentURLItem> &items)
{
    QByteArray out("[");
    bool first = true;
    for (const RecentURLItem &item : items) {
        if (!first)
            out.append(',');
        first = false;
        out.append("{\"id\":").append(StorageJSON::quoted(item.id.toString(QUuid::WithoutBraces).toUpper()));
        out.append(",\"name\":").append(StorageJSON::quoted(item.name));
        out.append(",\"path\":").append(StorageJSON::quoted(item.path));
        if (item.bookmarkData)
            out.append(",\"bookmarkData\":\"").append(item.bookmarkData->toBase64()).append('"');
        out.append(",\"lastOpenedAt\":").append(StorageJSON::number(item.lastOpenedAt));
        out.append('}');
    }
    out.append(']');
    return out;
}

RecentURLStore::Decoded RecentURLStore::decode(const QByteArray &bytes)
{
    Decoded decoded;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return decoded;
    decoded.readable = true;
    for (const QJsonValue &element : document.array()) {
        if (auto item = decodeItem(element))
            decoded.items.append(std::move(*item));
        else
            ++decoded.skippedEntries;
    }
    return decoded;
}

QList<RecentURLItem> RecentURLStore::load() const
{
    const QString path = storageURL();
    QByteArray bytes;
    if (const auto pending = pendingState(path)) {
        if (!*pending || (*pending)->size() > kMaxListBytes)
            return {};
        bytes = **pending;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes)
            return {};
        bytes = file.read(kMaxListBytes + 1);
    }
    QList<RecentURLItem> items = decode(bytes).items;
    std::stable_sort(items.begin(), items.end(), [](const RecentURLItem &a, const RecentURLItem &b) {
        return a.lastOpenedAt > b.lastOpenedAt;
    });
    if (items.size() > m_maximumItemCount)
        items.resize(m_maximumItemCount);
    return items;
}

std::optional<QString> RecentURLStore::resolve(const RecentURLItem &item) const
{
    if (item.bookmarkData) {
        const QString target = QString::fromUtf8(*item.bookmarkData);
        if (QDir::isAbsolutePath(target) && !target.contains(QChar(0)) && resourceExists(target))
            return QDir::cleanPath(target);
    }
    if (!item.path.isEmpty() && resourceExists(item.path))
        return item.path;
    return std::nullopt;
}

QList<RecentURLItem> RecentURLStore::record(const QString &path,
                                            const std::optional<QByteArray> &bookmarkData,
                                            const std::optional<QUuid> &replacing) const
{
    const QString standardized = standardizedPath(path);
    QList<RecentURLItem> items = load();
    std::optional<QUuid> existing;
    for (const RecentURLItem &item : items) {
        if (samePath(item.path, standardized)) {
            existing = item.id;
            break;
        }
    }
    const QUuid id = replacing ? *replacing : existing ? *existing : QUuid::createUuid();
    items.removeIf([&](const RecentURLItem &item) {
        return item.id == id || samePath(item.path, standardized);
    });
    items.prepend(RecentURLItem{id, lastPathComponent(standardized), standardized, bookmarkData,
                                secondsSinceReferenceDate()});
    if (items.size() > m_maximumItemCount)
        items.resize(m_maximumItemCount);
    save(items);
    return items;
}

QList<RecentURLItem> RecentURLStore::remove(const QUuid &id) const
{
    QList<RecentURLItem> items = load();
    items.removeIf([&id](const RecentURLItem &item) { return item.id == id; });
    save(items);
    return items;
}

void RecentURLStore::clear() const
{
    const QString path = storageURL();
    const auto remove = [path] {
        if (QFileInfo::exists(path))
            QFile::remove(path);
    };
    if (m_writesInBackground) {
        queueWrite(path, std::nullopt, remove);
        return;
    }
    waitForQueuedWrites(path);
    remove();
}

void RecentURLStore::drainBackgroundWrites()
{
    writeQueue().drain();
}

std::optional<QByteArray> RecentURLStore::makeBookmark(const QString &path)
{
    const QString standardized = standardizedPath(path);
    if (!QFileInfo::exists(standardized))
        return std::nullopt;
    return standardized.toUtf8();
}

bool RecentURLStore::startAccessing(const QString &)
{
    // Files are reached directly; nothing to start, so nothing to stop.
    return false;
}

void RecentURLStore::stopAccessing(const QString &) {}

bool RecentURLStore::resourceExists(const QString &path) const
{
    return withSecurityScopedAccess(path, [&] {
        const QFileInfo info(path);
        if (!info.exists())
            return false;
        return m_resourceType == ResourceType::Directory ? info.isDir() : !info.isDir();
    });
}

void RecentURLStore::save(const QList<RecentURLItem> &items) const
{
    const QByteArray bytes = encode(items);
    const QString path = storageURL();
    auto write = [path, bytes, name = m_storageFileName] {
        if (const auto error = AtomicFile::write(path, bytes, AtomicFile::ownerOnly())) {
            qWarning().noquote() << QStringLiteral("Failed to save recent URLs to %1: %2")
                                        .arg(name, error->reason);
        }
    };
    if (m_writesInBackground) {
        queueWrite(path, bytes, std::move(write));
        return;
    }
    waitForQueuedWrites(path);
    write();
}

QString RecentURLStore::menuTitle(const RecentURLItem &item, const QList<RecentURLItem> &items)
{
    for (const RecentURLItem &other : items)
        if (other.id != item.id && other.name == item.name)
            return item.name + QStringLiteral(" (")
                + QFileInfo(QFileInfo(item.path).path()).fileName() + QLatin1Char(')');
    return item.name;
}
