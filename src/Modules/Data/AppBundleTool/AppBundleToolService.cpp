#include "Modules/Data/AppBundleTool/AppBundleToolService.h"

#include "Modules/Data/AppBundleTool/AppBundle.h"
#include "Modules/Data/AppBundleTool/AppCodeSigning.h"
#include "Modules/Data/AppBundleTool/AppEmbeddedComponents.h"
#include "Modules/Data/AppBundleTool/AppPrivacyTool.h"
#include "Modules/Data/AppBundleTool/MachOReader.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppBundleInspectorService {
namespace {

QString standardized(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// Whether every path of TREE is standardised as it is: its root is, and the names below it hold
// no "/" and are never "." or "..", so cleaning would change nothing.
bool holdsStandardizedPaths(const BundleTree &tree)
{
    return tree.root() != QLatin1String("/") && standardized(tree.root()) == tree.root();
}

// Whether PATH starts with FOLDER and "/".
bool startsWithFolder(const QString &path, const QString &folder)
{
    return path.size() > folder.size() && path.at(folder.size()) == QLatin1Char('/') && path.startsWith(folder);
}

// What follows the last "/" (all of PATH without one), as section('/', -1) gives it.
QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// FILE's path inside FOLDER, else its last component (made only then).
QString relativeOrLastComponent(const QString &file, const QString &folder)
{
    auto relative = relativePath(file, folder);
    return relative ? *std::move(relative) : lastComponent(file);
}

struct UserIds
{
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
};

bool executableByUser(const struct stat &info, const UserIds &ids)
{
    if (ids.user == 0)
        return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    if (info.st_uid == ids.user)
        return (info.st_mode & S_IXUSR) != 0;
    if (info.st_gid == ids.group)
        return (info.st_mode & S_IXGRP) != 0;
    return (info.st_mode & S_IXOTH) != 0;
}

bool startsWithMachOMagic(int folder, const char *name)
{
    // O_NONBLOCK: a pipe swapped in after the stat must not block the walk.
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    unsigned char magic[4];
    struct stat info{};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool read = regular && ::pread(fd, magic, 4, 0) == 4;
    ::close(fd);
    if (!read)
        return false;
    return MachOReader::isMachOMagic(quint32(magic[0]) << 24 | quint32(magic[1]) << 16 | quint32(magic[2]) << 8
                                     | magic[3]);
}

} // namespace

void walkFolders(const QString &root, const FolderVisit &visit)
{
    std::vector<std::string> pending{root.toStdString()};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        DIR *dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        const int folderFd = ::dirfd(dir);
        std::vector<std::string> children;
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            struct stat info{};
            if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            std::string path = folder + '/' + entry->d_name;
            if (visit(folderFd, entry->d_name, info, path) && S_ISDIR(info.st_mode))
                children.push_back(std::move(path));
        }
        ::closedir(dir);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(std::move(*child));
    }
}

namespace {

// The processors this process may run on: more threads than that only take turns on them.
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return QThread::idealThreadCount();
}

} // namespace

void forEachInParallel(qsizetype count, const std::function<void(qsizetype)> &work)
{
    if (count <= 0)
        return;
    // Helpers only ever take a thread that is free at once (tryStart), and the caller works
    // too: the inspection itself runs on the pool, and waiting for queued work there could wait
    // for ever when every thread of the pool does the same.
    struct Shared
    {
        std::atomic<qsizetype> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        int running = 0;
    };
    const auto shared = std::make_shared<Shared>();
    const auto drain = [&work, count, &next = shared->next] {
        for (qsizetype index = next++; index < count; index = next++)
            work(index);
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    static const int processors = usableProcessors();
    const qsizetype helpers = std::min<qsizetype>({count - 1, pool->maxThreadCount(), processors - 1});
    for (qsizetype helper = 0; helper < helpers; ++helper) {
        {
            const std::lock_guard lock(shared->mutex);
            ++shared->running;
        }
        const bool started = pool->tryStart([shared, &drain] {
            drain();
            const std::lock_guard lock(shared->mutex);
            --shared->running;
            shared->finished.notify_all();
        });
        if (!started) {
            const std::lock_guard lock(shared->mutex);
            --shared->running;
            break;
        }
    }
    drain();
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->running == 0; });
}

namespace {

// One folder's listing, read on the pool: names in the order the folder gives them.
struct FolderListing
{
    struct Item
    {
        std::string name;
        mode_t type = 0;
        qint64 size = 0;
        bool machO = false;
        size_t folder = 0; // a folder's own listing, once it is planned
    };
    std::string path;
    bool listed = false;
    std::vector<Item> items;
};

// Whether NAME ends with ".dylib" in any case (compared as text when it is not plain ASCII).
bool hasDylibSuffix(const char *name)
{
    const size_t length = std::strlen(name);
    if (std::any_of(name, name + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return QString::fromUtf8(name, qsizetype(length)).endsWith(QLatin1String(".dylib"), Qt::CaseInsensitive);
    return length >= 6 && qstrnicmp(name + length - 6, ".dylib", 6) == 0;
}

// FOLDER opened relative to the folder it is in when that one is open (a shorter lookup), else by
// its whole path; -1 when it cannot be opened.
int openFolder(const FolderListing &folder, int parentFd, const std::string &name)
{
    // A path a lookup by the whole path would refuse is refused here too.
    if (folder.path.size() >= PATH_MAX)
        return -1;
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    return parentFd >= 0 ? ::openat(parentFd, name.c_str(), flags) : ::open(folder.path.c_str(), flags);
}

void list(FolderListing &folder, const UserIds &ids, int folderFd)
{
    if (folderFd < 0)
        return;
    folder.listed = true;
    // getdents64 straight into a buffer of the thread's: opendir would stat each folder too.
    thread_local std::vector<char> buffer(32768);
    for (;;) {
        const ssize_t filled = ::getdents64(folderFd, buffer.data(), buffer.size());
        if (filled <= 0)
            break;
        for (ssize_t at = 0; at < filled;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer.data() + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            FolderListing::Item item;
            item.name = entry->d_name;
            // Folders and links need only their type, which the listing gives on most file systems;
            // regular files need their size and mode.
            if (entry->d_type == DT_DIR) {
                item.type = S_IFDIR;
            } else if (entry->d_type == DT_LNK) {
                item.type = S_IFLNK;
            } else {
                struct stat info{};
                if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                item.type = info.st_mode & S_IFMT;
                if (S_ISREG(info.st_mode)) {
                    item.size = qint64(info.st_size);
                    if (executableByUser(info, ids) || hasDylibSuffix(entry->d_name))
                        item.machO = startsWithMachOMagic(folderFd, entry->d_name);
                }
            }
            folder.items.push_back(std::move(item));
        }
    }
}

// Lists FOLDERS[AT] (open as FD) and everything below it into FOLDERS, each folder opened
// relative to its parent. Past a few levels folders are opened by path, so that a deep tree
// keeps few descriptors open.
void listBelow(std::vector<FolderListing> &folders, size_t at, int fd, const UserIds &ids, int depth)
{
    if (fd < 0)
        return;
    list(folders[at], ids, fd);
    if (depth >= 16) {
        ::close(fd);
        fd = -1;
    }
    for (size_t index = 0; index < folders[at].items.size(); ++index) {
        if (!S_ISDIR(folders[at].items[index].type))
            continue;
        const size_t child = folders.size();
        folders[at].items[index].folder = child;
        FolderListing listing;
        listing.path = folders[at].path + '/' + folders[at].items[index].name;
        folders.push_back(std::move(listing));
        const int childFd = openFolder(folders[child], fd, folders[at].items[index].name);
        listBelow(folders, child, childFd, ids, depth + 1);
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace

BundleTree BundleTree::read(const QString &root)
{
    BundleTree tree;
    tree.m_root = root;
    const UserIds ids;
    // The top folders are listed a depth at a time, each depth's in parallel, until there are
    // enough folders for the pool; then each of those is listed with all below it, in parallel.
    std::vector<FolderListing> folders(1);
    folders[0].path = root.toStdString();
    size_t begin = 0;
    size_t end = 1;
    for (; begin < end && end - begin < 32; begin = end, end = folders.size()) {
        forEachInParallel(qsizetype(end - begin), [&](qsizetype at) {
            FolderListing &folder = folders[begin + size_t(at)];
            const int fd = openFolder(folder, -1, {});
            list(folder, ids, fd);
            if (fd >= 0)
                ::close(fd);
        });
        for (size_t index = begin; index < end; ++index) {
            for (FolderListing::Item &item : folders[index].items) {
                if (!S_ISDIR(item.type))
                    continue;
                item.folder = folders.size();
                FolderListing child;
                child.path = folders[index].path + '/' + item.name;
                folders.push_back(std::move(child));
            }
        }
    }
    std::vector<std::vector<FolderListing>> below(end - begin);
    forEachInParallel(qsizetype(below.size()), [&](qsizetype at) {
        std::vector<FolderListing> &local = below[size_t(at)];
        local.push_back(std::move(folders[begin + size_t(at)]));
        listBelow(local, 0, openFolder(local[0], -1, {}), ids, 0);
    });
    for (size_t at = 0; at < below.size(); ++at) {
        std::vector<FolderListing> &local = below[at];
        const size_t base = folders.size();
        for (FolderListing &listing : local) {
            for (FolderListing::Item &item : listing.items) {
                if (S_ISDIR(item.type))
                    item.folder = item.folder == 0 ? begin + at : base + item.folder - 1;
            }
        }
        folders[begin + at] = std::move(local[0]);
        for (size_t index = 1; index < local.size(); ++index)
            folders.push_back(std::move(local[index]));
    }
    // Entries in the order of a depth-first walk: a folder's names, then each of its folders.
    struct Pending
    {
        size_t folder;
        qsizetype entry; // -1 for the root
    };
    std::vector<Pending> pending{{0, -1}};
    size_t count = 0;
    for (const FolderListing &folder : folders)
        count += folder.listed ? folder.items.size() : 0;
    tree.m_entries.reserve(count);
    std::string path; // one buffer for every entry's path
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        FolderListing &folder = folders[next.folder];
        if (!folder.listed)
            continue;
        if (next.entry < 0)
            tree.m_rootListed = true;
        else
            tree.m_entries[size_t(next.entry)].listed = true;
        const size_t first = tree.m_entries.size();
        for (FolderListing::Item &item : folder.items) {
            Entry entry;
            path.assign(folder.path).append(1, '/').append(item.name);
            entry.path = QString::fromStdString(path);
            entry.parent = next.entry;
            entry.type = item.type;
            entry.size = item.size;
            entry.machO = item.machO;
            tree.m_entries.push_back(std::move(entry));
        }
        for (size_t at = folder.items.size(); at-- > 0;) {
            if (S_ISDIR(folder.items[at].type))
                pending.push_back({folder.items[at].folder, qsizetype(first + at)});
        }
    }
    // A folder's entries come after it, so one backward pass adds every file into its folders.
    for (auto index = qsizetype(tree.m_entries.size()) - 1; index >= 0; --index) {
        const Entry &entry = tree.m_entries[size_t(index)];
        const bool hidden = entry.path.at(entry.path.lastIndexOf(QLatin1Char('/')) + 1) == QLatin1Char('.');
        if (entry.parent < 0 || hidden)
            continue;
        tree.m_entries[size_t(entry.parent)].visibleSize += entry.isRegular() ? entry.size : entry.visibleSize;
    }
    tree.m_index.reserve(qsizetype(tree.m_entries.size()));
    for (size_t index = 0; index < tree.m_entries.size(); ++index)
        tree.m_index.insert(tree.m_entries[index].path, qsizetype(index));
    return tree;
}

const BundleTree::Entry *BundleTree::find(const QString &path) const
{
    const auto found = m_index.constFind(path);
    return found == m_index.cend() ? nullptr : &m_entries[size_t(*found)];
}

std::optional<qint64> BundleTree::itemSize(const QString &path) const
{
    const Entry *entry = find(path);
    if (!entry)
        return std::nullopt;
    if (entry->isRegular())
        return entry->size;
    return entry->isFolder() ? entry->visibleSize : 0;
}

bool BundleTree::isKnownAbsent(const QString &path) const
{
    QString current = path;
    while (!find(current)) {
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return false;
        const QString folder = current.left(slash);
        if (folder == m_root)
            return m_rootListed;
        if (const Entry *entry = find(folder))
            return entry->isFolder() && entry->listed;
        if (!startsWithFolder(folder, m_root))
            return false;
        current = folder;
    }
    return false;
}

bool BundleTree::isKnownWithoutInfoDictionary(const QString &path) const
{
    return isKnownAbsent(path + QStringLiteral("/Contents")) && isKnownAbsent(path + QStringLiteral("/Info.plist"))
           && isKnownAbsent(path + QStringLiteral("/Resources/Info.plist"));
}

std::optional<QStringList> BundleTree::namesIn(const QString &folder) const
{
    qsizetype parent = -1;
    if (folder == m_root) {
        if (!m_rootListed)
            return std::nullopt;
    } else {
        const auto found = m_index.constFind(folder);
        if (found == m_index.cend() || !m_entries[size_t(*found)].isFolder() || !m_entries[size_t(*found)].listed)
            return std::nullopt;
        parent = *found;
    }
    QStringList names;
    // A folder's entries come after it, together.
    for (size_t index = size_t(parent + 1); index < m_entries.size(); ++index) {
        const Entry &entry = m_entries[index];
        if (entry.parent == parent)
            names.append(entry.path.mid(entry.path.lastIndexOf(QLatin1Char('/')) + 1));
    }
    return names;
}

namespace {

QCollator finderOrder()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// This thread's Finder-order collator, made again only when the default locale changes: opening
// a collator costs more than sorting a binary's few libraries with it, and one is not safe to
// share across threads.
const QCollator &threadFinderOrder()
{
    thread_local std::optional<QCollator> collator;
    if (!collator || collator->locale() != QLocale())
        collator = finderOrder();
    return *collator;
}

// The indices of PATHS in a stable sort: FIRST(a, b) when it is not 0, else Finder order of the
// paths relative to BUNDLE, each relative path made once.
std::vector<qsizetype> stableFinderOrder(const QStringList &paths, const QString &bundle,
                                         const std::function<int(qsizetype, qsizetype)> &first)
{
    QStringList keys;
    keys.reserve(paths.size());
    for (const QString &path : paths)
        keys.append(relativePath(path, bundle).value_or(path));
    std::vector<qsizetype> order(static_cast<size_t>(paths.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    const QCollator &collator = threadFinderOrder();
    // A collation key per path, compared as bytes, orders as the collator does and costs one
    // collation per path rather than one per comparison. The C locale's collator has no such keys
    // (its compare folds case, its keys do not), nor does the empty string compare as its key.
    const bool byKey = collator.locale().language() != QLocale::C;
    std::vector<QCollatorSortKey> sortKeys;
    if (byKey) {
        sortKeys.reserve(order.size());
        for (const QString &key : std::as_const(keys))
            sortKeys.push_back(collator.sortKey(key));
    }
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (const int rank = first(a, b))
            return rank < 0;
        if (!byKey)
            return collator.compare(keys[a], keys[b]) < 0;
        if (keys[a].isEmpty() || keys[b].isEmpty())
            return keys[a].isEmpty() && !keys[b].isEmpty();
        return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0;
    });
    return order;
}

int locationRank(AppMachODependency::Location location)
{
    return int(location); // bundled, system, external, unresolved
}

AppMachOBinary inspectMachOBinary(const QString &file, const QString &bundle,
                                  const std::optional<QString> &mainExecutable, const QCollator &order)
{
    AppMachOBinary binary;
    // One descriptor serves the load commands and the architectures.
    const MachOReader::FileHandle handle(file);
    const QList<MachOReader::MachOLoadCommands> slices = MachOReader::machOLoadCommandsIn(handle);
    QStringList searchPaths;
    for (const auto &slice : slices) {
        for (const QString &entry : slice.runtimeSearchPaths) {
            if (!searchPaths.contains(entry))
                searchPaths.append(entry);
        }
    }
    std::sort(searchPaths.begin(), searchPaths.end());
    QSet<QString> seen;
    for (const auto &slice : slices) {
        for (const auto &raw : slice.dependencies) {
            AppMachODependency dependency{raw.path, raw.kind, AppMachODependency::Location::unresolved};
            if (seen.contains(dependency.id()))
                continue;
            seen.insert(dependency.id());
            dependency.location_ = machODependencyLocation(raw.path, file, mainExecutable, searchPaths, bundle);
            binary.dependencies.append(dependency);
        }
    }
    std::stable_sort(binary.dependencies.begin(), binary.dependencies.end(),
                     [&](const AppMachODependency &a, const AppMachODependency &b) {
                         if (a.location_ != b.location_)
                             return locationRank(a.location_) < locationRank(b.location_);
                         return order.compare(a.path, b.path) < 0;
                     });
    binary.relativePath = relativeOrLastComponent(file, bundle);
    binary.displayName = lastComponent(file);
    binary.architectures = MachOReader::architectureNamesIn(handle);
    binary.runtimeSearchPaths = searchPaths;
    return binary;
}

} // namespace

std::optional<QString> relativePath(const QString &file, const QString &folder)
{
    if (!startsWithFolder(file, folder))
        return std::nullopt;
    return file.size() == folder.size() + 1 ? QString() : file.mid(folder.size() + 1);
}

std::optional<QString> stringValue(const QVariantMap &dictionary, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QVariant value = dictionary.value(key);
        if (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    return std::nullopt;
}

AppBundleSizeCategory::Kind sizeCategory(const QString &relative, const QString &absolutePath,
                                         const std::optional<QString> &mainExecutablePath)
{
    using Kind = AppBundleSizeCategory::Kind;
    if (mainExecutablePath && *mainExecutablePath == absolutePath)
        return Kind::mainExecutable;
    const auto startsWithAny = [&](std::initializer_list<const char *> prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const char *prefix) { return relative.startsWith(QLatin1String(prefix)); });
    };
    if (relative.startsWith(QLatin1String("Contents/MacOS/")))
        return Kind::otherExecutables;
    if (startsWithAny({"Contents/PlugIns/", "Contents/Plug-ins/", "Contents/XPCServices/",
                       "Contents/Library/LoginItems/", "Contents/Helpers/",
                       "Contents/Library/LaunchServices/"}))
        return Kind::extensionsAndServices;
    if (startsWithAny({"Contents/Frameworks/", "Contents/SharedFrameworks/"}))
        return Kind::frameworks;
    if (relative.startsWith(QLatin1String("Contents/Resources/")))
        return Kind::resources;
    return Kind::other;
}


SizeInspection inspectBundleSize(const BundleTree &tree, const std::optional<QString> &mainExecutable)
{
    const QString &bundle = tree.root();
    SizeInspection inspection;
    const std::optional<QString> mainPath = mainExecutable ? std::optional<QString>(standardized(*mainExecutable))
                                                           : std::nullopt;
    std::array<qint64, 6> sums{};
    QList<AppBundleFileSize> largest;
    const bool standardPaths = holdsStandardizedPaths(tree);
    for (const BundleTree::Entry &item : tree.entries()) {
        if (!item.isRegular())
            continue;
        const QString relative = relativeOrLastComponent(item.path, bundle);
        const auto kind = sizeCategory(relative, standardPaths ? item.path : standardized(item.path), mainPath);
        inspection.total += item.size;
        sums[size_t(kind)] += item.size;
        if (item.size < 1)
            continue;
        // Keep the twelve largest; ties by path.
        const AppBundleFileSize entry{relative, item.size};
        const auto before = [](const AppBundleFileSize &a, const AppBundleFileSize &b) {
            if (a.sizeInBytes != b.sizeInBytes)
                return a.sizeInBytes > b.sizeInBytes;
            return a.relativePath.normalized(QString::NormalizationForm_C)
                   < b.relativePath.normalized(QString::NormalizationForm_C);
        };
        largest.insert(std::upper_bound(largest.begin(), largest.end(), entry, before), entry);
        if (largest.size() > 12)
            largest.removeLast();
    }
    for (const auto kind : AppBundleSizeCategory::allKinds()) {
        if (sums[size_t(kind)] >= 1)
            inspection.breakdown.categories.append({kind, sums[size_t(kind)]});
    }
    inspection.breakdown.largestFiles = largest;
    return inspection;
}

std::optional<QString> expandMachOPath(const QString &path, const QString &loader,
                                       const std::optional<QString> &mainExecutable)
{
    const auto trimmedSlashes = [](QString rest) {
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        while (rest.endsWith(QLatin1Char('/')))
            rest.chop(1);
        return rest;
    };
    const auto under = [&](const QString &file, const QString &rest) {
        const QString folder = QFileInfo(file).path();
        return standardized(rest.isEmpty() ? folder : folder + QLatin1Char('/') + rest);
    };
    if (path.startsWith(QLatin1String("@loader_path")))
        return under(loader, trimmedSlashes(path.mid(12)));
    if (path.startsWith(QLatin1String("@executable_path")) && mainExecutable)
        return under(*mainExecutable, trimmedSlashes(path.mid(16)));
    if (path.startsWith(QLatin1Char('/')))
        return standardized(path);
    return std::nullopt;
}

AppMachODependency::Location machODependencyLocation(const QString &installName, const QString &loader,
                                                     const std::optional<QString> &mainExecutable,
                                                     const QStringList &runtimeSearchPaths,
                                                     const QString &bundle)
{
    using Location = AppMachODependency::Location;
    if (installName.startsWith(QLatin1String("/System/Library/")) || installName.startsWith(QLatin1String("/usr/lib/")))
        return Location::system;
    if (installName.startsWith(QLatin1String("@rpath/libswift"))
        && std::any_of(runtimeSearchPaths.begin(), runtimeSearchPaths.end(),
                       [](const QString &entry) { return entry.startsWith(QLatin1String("/usr/lib/swift")); }))
        return Location::system;
    QStringList candidates;
    if (installName.startsWith(QLatin1String("@rpath/"))) {
        const QString rest = installName.mid(7);
        for (const QString &entry : runtimeSearchPaths) {
            if (const auto expanded = expandMachOPath(entry, loader, mainExecutable))
                candidates.append(*expanded + QLatin1Char('/') + rest);
        }
    } else if (const auto expanded = expandMachOPath(installName, loader, mainExecutable)) {
        candidates.append(*expanded);
    }
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return relativePath(standardized(candidate), bundle) ? Location::bundled : Location::external;
    }
    return Location::unresolved;
}

MachOInspection inspectMachOBinaries(const BundleTree &tree, const std::optional<QString> &mainExecutable)
{
    const QString &bundle = tree.root();
    MachOInspection inspection;
    if (!QFileInfo(bundle).isDir())
        return inspection;
    QStringList candidates;
    QSet<QString> seen;
    std::optional<QString> mainPath;
    if (mainExecutable && MachOReader::isMachOFile(*mainExecutable)) {
        mainPath = standardized(*mainExecutable);
        seen.insert(*mainPath);
        candidates.append(*mainPath);
    }
    const bool standardPaths = holdsStandardizedPaths(tree);
    for (const BundleTree::Entry &item : tree.entries()) {
        if (!item.isRegular() || !item.machO)
            continue;
        const QString path = standardPaths ? item.path : standardized(item.path);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        candidates.append(path);
    }
    const std::vector<qsizetype> sorted = stableFinderOrder(candidates, bundle, [&](qsizetype a, qsizetype b) {
        if (mainPath && (candidates[a] == *mainPath) != (candidates[b] == *mainPath))
            return candidates[a] == *mainPath ? -1 : 1;
        return 0;
    });
    QStringList inOrder;
    inOrder.reserve(candidates.size());
    for (const qsizetype index : sorted)
        inOrder.append(candidates[index]);
    candidates = std::move(inOrder);
    inspection.wasTruncated = candidates.size() > machOBinaryLimit;
    inspection.binaries.resize(std::min<qsizetype>(candidates.size(), machOBinaryLimit));
    AppMachOBinary *binaries = inspection.binaries.data();
    forEachInParallel(inspection.binaries.size(), [&](qsizetype index) {
        binaries[index] = inspectMachOBinary(candidates[index], bundle, mainExecutable, threadFinderOrder());
    });
    return inspection;
}

std::pair<QString, std::optional<QString>> packageNameParts(const QString &path,
                                                           AppPackagedDependency::PackageType type)
{
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    if (type == AppPackagedDependency::PackageType::framework)
        return {base, std::nullopt};
    const qsizetype underscore = base.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return {base, std::nullopt};
    const QString before = base.left(underscore);
    const QString after = base.mid(underscore + 1);
    if (before.isEmpty() || after.isEmpty())
        return {base, std::nullopt};
    if (before.compare(after, Qt::CaseInsensitive) == 0)
        return {before, std::nullopt};
    return {before, after};
}

qint64 itemSize(const QString &path)
{
    struct stat info{};
    if (::lstat(path.toUtf8().constData(), &info) != 0)
        return 0;
    if (S_ISREG(info.st_mode))
        return qint64(info.st_size);
    if (!S_ISDIR(info.st_mode))
        return 0;
    qint64 total = 0;
    // Hidden items are neither counted nor entered.
    walkFolders(path, [&](int, const char *name, const struct stat &entry, const std::string &) {
        if (name[0] == '.')
            return false;
        if (S_ISREG(entry.st_mode))
            total += qint64(entry.st_size);
        return true;
    });
    return total;
}

PackagedInspection inspectPackagedDependencies(const QString &bundle)
{
    return inspectPackagedDependencies(BundleTree::read(bundle));
}

namespace {
// The frameworks and resource bundles below the entry at START of TREE (-1: its root).
PackagedInspection packagedDependencies(const BundleTree &tree, const QString &bundle, qsizetype start)
{
    using Type = AppPackagedDependency::PackageType;
    PackagedInspection inspection;
    std::vector<std::pair<QString, Type>> found;
    QSet<QString> seen;
    // The listing's order is a walk's, depth first; hidden items are skipped and not entered, and
    // nothing inside a resource bundle is looked at.
    const auto &entries = tree.entries();
    const bool standardPaths = holdsStandardizedPaths(tree);
    std::vector<bool> taken(entries.size(), false);
    for (size_t index = size_t(start + 1); index < entries.size(); ++index) {
        const BundleTree::Entry &entry = entries[index];
        if (!entry.isFolder() || (entry.parent != start && (entry.parent < 0 || !taken[size_t(entry.parent)])))
            continue;
        const QString name = entry.path.mid(entry.path.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); // QFileInfo's suffix, without its parsing
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
        const bool framework = extension == QLatin1String("framework");
        const bool resourceBundle = extension == QLatin1String("bundle");
        if (framework || resourceBundle) {
            const QString standard = standardPaths ? entry.path : standardized(entry.path);
            if (!seen.contains(standard)) {
                seen.insert(standard);
                found.emplace_back(standard, framework ? Type::framework : Type::resourceBundle);
            }
        }
        taken[index] = !resourceBundle;
    }
    QStringList paths;
    paths.reserve(qsizetype(found.size()));
    for (const auto &item : found)
        paths.append(item.first);
    std::vector<std::pair<QString, Type>> inOrder;
    inOrder.reserve(found.size());
    for (const qsizetype index : stableFinderOrder(paths, bundle, [](qsizetype, qsizetype) { return 0; }))
        inOrder.push_back(std::move(found[size_t(index)]));
    found = std::move(inOrder);
    inspection.wasTruncated = found.size() > size_t(packagedDependencyLimit);
    inspection.dependencies.resize(qsizetype(std::min(found.size(), size_t(packagedDependencyLimit))));
    AppPackagedDependency *dependencies = inspection.dependencies.data();
    forEachInParallel(inspection.dependencies.size(), [&](qsizetype index) {
        const auto &[path, type] = found[size_t(index)];
        AppPackagedDependency &dependency = dependencies[index];
        dependency.relativePath = relativeOrLastComponent(path, bundle);
        const auto [displayName, targetName] = packageNameParts(path, type);
        dependency.displayName = displayName;
        dependency.targetName = targetName;
        dependency.type = type;
        if (!tree.isKnownWithoutInfoDictionary(path)) {
            if (const auto item = AppBundle::open(path)) {
                dependency.bundleIdentifier = item->bundleIdentifier();
                if (type == Type::framework && item->infoDictionary())
                    dependency.version = stringValue(*item->infoDictionary(),
                                                     {QStringLiteral("CFBundleShortVersionString"),
                                                      QStringLiteral("CFBundleVersion")});
            }
        }
        const std::optional<qint64> size = tree.itemSize(path);
        dependency.sizeInBytes = size ? *size : itemSize(path);
    });
    return inspection;
}
} // namespace

PackagedInspection inspectPackagedDependencies(const BundleTree &tree)
{
    const QString &bundle = tree.root();
    const QString root = bundle + QStringLiteral("/Contents");
    const BundleTree::Entry *contents = tree.find(root);
    if (contents && contents->isFolder() && contents->listed)
        return packagedDependencies(tree, bundle, contents - tree.entries().data());
    // Contents reached through a link is walked on its own.
    if (!QFileInfo(root).isDir())
        return {};
    return packagedDependencies(BundleTree::read(root), bundle, -1);
}

Outcome inspect(const QString &input)
{
    // Standardised, links kept: a link named *.app is inspected through its own path.
    const QUrl url = QUrl::fromUserInput(input);
    if (!input.startsWith(QLatin1Char('/')) && !(url.isValid() && url.isLocalFile()))
        return AppBundleInspectorError::invalidApplicationBundle;
    const QString bundlePath = standardized(input.startsWith(QLatin1Char('/')) ? input : url.toLocalFile());
    if (QFileInfo(bundlePath).suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) != 0)
        return AppBundleInspectorError::invalidApplicationBundle;
    const auto bundle = AppBundle::open(bundlePath);
    if (!bundle)
        return AppBundleInspectorError::invalidApplicationBundle;
    if (!bundle->infoDictionary())
        return AppBundleInspectorError::missingInfoDictionary;
    const QVariantMap &info = *bundle->infoDictionary();
    const std::optional<QString> executable = bundle->executablePath()
                                                  ? std::optional<QString>(standardized(*bundle->executablePath()))
                                                  : std::nullopt;

    AppBundleInspectionResult result;
    result.appPath = bundlePath;
    result.displayName = stringValue(info, {QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName")})
                             .value_or(QFileInfo(bundlePath).completeBaseName());
    // One walk serves every section that looks below the bundle. The sections run side by side,
    // each on its own results: one's single-threaded stretches fill the others' idle processors.
    // The signature needs no walk, so it is read while the walk runs.
    BundleTree tree;
    forEachInParallel(2, [&](qsizetype task) {
        if (task == 0)
            tree = BundleTree::read(bundlePath);
        else
            result.codeSigning = inspectCodeSigning(bundlePath);
    });
    SizeInspection size;
    MachOInspection machO;
    PackagedInspection packaged;
    EmbeddedInspection embedded;
    forEachInParallel(4, [&](qsizetype task) {
        switch (task) {
        case 0:
            machO = inspectMachOBinaries(tree, executable);
            break;
        case 1:
            packaged = inspectPackagedDependencies(tree);
            break;
        case 2:
            // After the signature: the capabilities come from its entitlements.
            embedded = inspectEmbeddedComponents(tree, result.codeSigning);
            result.privacy = inspectPrivacy(tree, info, bundle->localizedInfoDictionary(), result.codeSigning);
            break;
        default:
            size = inspectBundleSize(tree, executable);
            if (executable)
                result.architectures = MachOReader::architectureNamesAt(*executable);
            break;
        }
    });
    result.bundleSizeInBytes = size.total;
    result.sizeBreakdown = size.breakdown;
    result.machOBinaries = machO.binaries;
    result.machOBinariesTruncated = machO.wasTruncated;
    result.packagedDependencies = packaged.dependencies;
    result.packagedDependenciesTruncated = packaged.wasTruncated;
    result.embeddedComponents = embedded.components;
    result.embeddedComponentsTruncated = embedded.wasTruncated;

    result.iconFile = bundle->iconPath();
    result.bundleIdentifier = bundle->bundleIdentifier();
    result.shortVersion = stringValue(info, {QStringLiteral("CFBundleShortVersionString")});
    result.buildVersion = stringValue(info, {QStringLiteral("CFBundleVersion")});
    result.minimumMacOSVersion = stringValue(info, {QStringLiteral("LSMinimumSystemVersion"),
                                                    QStringLiteral("MinimumOSVersion")});
    result.packageType = stringValue(info, {QStringLiteral("CFBundlePackageType")});
    result.category = stringValue(info, {QStringLiteral("LSApplicationCategoryType")});
    result.executableName = stringValue(info, {QStringLiteral("CFBundleExecutable")});
    if (!result.executableName && executable)
        result.executableName = lastComponent(*executable);
    if (executable)
        result.executableRelativePath = relativePath(*executable, bundlePath);
    result.localizations = bundle->localizations();
    std::sort(result.localizations.begin(), result.localizations.end());
    result.developmentLocalization = bundle->developmentLocalization();
    result.sdkName = stringValue(info, {QStringLiteral("DTSDKName")});
    result.platformVersion = stringValue(info, {QStringLiteral("DTPlatformVersion")});
    result.xcodeBuild = stringValue(info, {QStringLiteral("DTXcodeBuild")});
    result.copyright = stringValue(info, {QStringLiteral("NSHumanReadableCopyright")});
    return result;
}

} // namespace AppBundleInspectorService

namespace AppBundleInspectorText {

QString countedSectionTitle(const QString &title, qint64 count)
{
    if (count < 6)
        return title;
    return title + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

QString formattedByteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const qint64 magnitude = bytes < 0 ? -bytes : bytes;
    if (magnitude < 1000)
        return QString::number(bytes) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    const QLocale locale;
    struct Unit { double size; const char *name; int decimals; };
    const Unit units[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}, {1e12, "TB", 2}, {1e15, "PB", 2}};
    const Unit *unit = &units[0];
    for (const Unit &candidate : units) {
        if (double(magnitude) >= candidate.size)
            unit = &candidate;
    }
    double value = double(bytes) / unit->size;
    // A value that rounds up to the next unit is written in it ("1 MB", not "1,000 KB").
    const double rounded = std::round(value * std::pow(10, unit->decimals)) / std::pow(10, unit->decimals);
    if (std::fabs(rounded) >= 1000 && unit != &units[4]) {
        ++unit;
        value = double(bytes) / unit->size;
    }
    QString text = locale.toString(value, 'f', unit->decimals);
    // Trailing zeros are dropped: "1 MB", "1.5 GB".
    if (unit->decimals > 0) {
        const QChar point = locale.decimalPoint().front();
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text + QLatin1Char(' ') + QLatin1String(unit->name);
}

QList<int> bundleSizePercentages(const QList<AppBundleSizeCategory> &categories, qint64 total)
{
    const qsizetype count = categories.size();
    QList<int> values(count, 0);
    if (total <= 0 || count == 0)
        return values;
    QList<double> shares(count);
    QList<int> floors(count);
    for (qsizetype i = 0; i < count; ++i) {
        shares[i] = double(categories[i].sizeInBytes) / double(total) * 100.0;
        floors[i] = categories[i].sizeInBytes > 0 ? 1 : 0;
        values[i] = std::max(floors[i], int(std::round(shares[i])));
    }
    const auto sum = [&] { return std::accumulate(values.begin(), values.end(), 0); };
    while (sum() < 100) {
        qsizetype best = 0;
        for (qsizetype i = 1; i < count; ++i) {
            if (shares[i] - values[i] > shares[best] - values[best])
                best = i;
        }
        ++values[best];
    }
    while (sum() > 100) {
        qsizetype best = -1;
        for (qsizetype i = 0; i < count; ++i) {
            if (values[i] > floors[i] && (best < 0 || values[i] - shares[i] > values[best] - shares[best]))
                best = i;
        }
        if (best < 0)
            break;
        --values[best];
    }
    return values;
}

QString machODependencyName(const QString &installName)
{
    for (const QString &piece : installName.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece.endsWith(QLatin1String(".framework")))
            return piece.chopped(10);
    }
    return installName.section(QLatin1Char('/'), -1);
}

} // namespace AppBundleInspectorText
