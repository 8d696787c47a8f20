#pragma once

#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <sys/stat.h>

// Inspects an application bundle: validates it, reads its Info.plist and runs the section
// inspections. Only reads; keeps no state; any thread (the model runs it in the background).
namespace AppBundleInspectorService {

using Outcome = std::variant<AppBundleInspectionResult, AppBundleInspectorError>;
[[nodiscard]] Outcome inspect(const QString &path);

// FILE's path inside FOLDER ("Contents/Info.plist"); nothing when FILE is not below FOLDER.
[[nodiscard]] std::optional<QString> relativePath(const QString &file, const QString &folder);
// The first KEYS value that is a string with something besides white space, as stored.
[[nodiscard]] std::optional<QString> stringValue(const QVariantMap &dictionary, const QStringList &keys);

// Walks the folders below ROOT depth first: VISIT gets each entry (its folder's descriptor, its
// name, its lstat and its path) and answers whether to enter it when it is a folder. Links are
// never followed; folders that cannot be listed are passed over; names are looked up relative
// to their folder.
using FolderVisit = std::function<bool(int folder, const char *name, const struct stat &info,
                                       const std::string &path)>;
void walkFolders(const QString &root, const FolderVisit &visit);

// Everything below a bundle as one walk lists it (hidden items and package contents included,
// links never followed), so the sections share one pass over the folders instead of each walking
// them again. Entries are in walk order (a folder before what it holds); regular files that are
// executable or named ".dylib" are checked for a Mach-O magic, in parallel. Read-only once made;
// any thread.
class BundleTree
{
public:
    struct Entry
    {
        QString path; // the root's path, "/", the names below it
        qsizetype parent = -1; // the folder it was listed in; -1 for the root's own entries
        mode_t type = 0; // S_IFREG, S_IFDIR, S_IFLNK...
        qint64 size = 0; // regular files only
        // Folders: the regular files below, hidden items neither counted nor entered (itemSize).
        qint64 visibleSize = 0;
        bool listed = false; // a folder whose entries could be read
        bool machO = false;
        [[nodiscard]] bool isRegular() const { return S_ISREG(type); }
        [[nodiscard]] bool isFolder() const { return S_ISDIR(type); }
    };

    [[nodiscard]] static BundleTree read(const QString &root);
    [[nodiscard]] const QString &root() const { return m_root; }
    [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }
    [[nodiscard]] const Entry *find(const QString &path) const;
    // What itemSize gives for PATH, from the listing; nothing for a path it does not hold.
    [[nodiscard]] std::optional<qint64> itemSize(const QString &path) const;
    // Whether PATH (below the root) is known not to exist: a folder on its way was listed
    // without the next name. A path through a link is never known.
    [[nodiscard]] bool isKnownAbsent(const QString &path) const;
    // Whether AppBundle::open(PATH) is known to find no Info.plist: the listing holds neither
    // Contents nor any of the places it looks.
    [[nodiscard]] bool isKnownWithoutInfoDictionary(const QString &path) const;
    // The names of a listed folder (the root included); nothing when it was not listed.
    [[nodiscard]] std::optional<QStringList> namesIn(const QString &folder) const;

private:
    QString m_root;
    bool m_rootListed = false;
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

// Runs WORK(0) ... WORK(COUNT - 1) on the calling thread and on those threads of the shared pool
// that are free at once (never queued, so callers on the pool never wait for each other), and
// returns when all are done. WORK must only write what belongs to its own index.
void forEachInParallel(qsizetype count, const std::function<void(qsizetype)> &work);

// The sections, for tests.
struct SizeInspection
{
    qint64 total = 0;
    AppBundleSizeBreakdown breakdown;
};
[[nodiscard]] SizeInspection inspectBundleSize(const BundleTree &tree, const std::optional<QString> &mainExecutable);
[[nodiscard]] AppBundleSizeCategory::Kind sizeCategory(const QString &relativePath, const QString &absolutePath,
                                                       const std::optional<QString> &mainExecutablePath);

constexpr int machOBinaryLimit = 250;
struct MachOInspection
{
    QList<AppMachOBinary> binaries;
    bool wasTruncated = false;
};
// The binaries are read in parallel; the list keeps its sorted order.
[[nodiscard]] MachOInspection inspectMachOBinaries(const BundleTree &tree,
                                                   const std::optional<QString> &mainExecutable);
[[nodiscard]] AppMachODependency::Location machODependencyLocation(
    const QString &installName, const QString &loader, const std::optional<QString> &mainExecutable,
    const QStringList &runtimeSearchPaths, const QString &bundle);
[[nodiscard]] std::optional<QString> expandMachOPath(const QString &path, const QString &loader,
                                                     const std::optional<QString> &mainExecutable);

constexpr int packagedDependencyLimit = 1000;
struct PackagedInspection
{
    QList<AppPackagedDependency> dependencies;
    bool wasTruncated = false;
};
[[nodiscard]] PackagedInspection inspectPackagedDependencies(const QString &bundle);
[[nodiscard]] PackagedInspection inspectPackagedDependencies(const BundleTree &tree);
// A framework's name whole; a resource bundle "Package_Target" as (Package, Target).
[[nodiscard]] std::pair<QString, std::optional<QString>> packageNameParts(const QString &path,
                                                                         AppPackagedDependency::PackageType type);
// The logical size of a file, or of the regular files below a folder (links not followed).
[[nodiscard]] qint64 itemSize(const QString &path);

} // namespace AppBundleInspectorService

// Texts the inspector screen shows, kept here so they are tested without widgets.
namespace AppBundleInspectorText {
// "Embedded Code" for fewer than 6 entries, "Embedded Code (6)" from 6 on.
[[nodiscard]] QString countedSectionTitle(const QString &title, qint64 count);
// Decimal units as a file manager shows sizes: "Zero KB", "1 byte", "999 bytes", "12 KB",
// "1.2 MB", "1.23 GB".
[[nodiscard]] QString formattedByteCount(qint64 bytes);
// Whole percentages that add up to 100, at least 1 for every non-empty category.
[[nodiscard]] QList<int> bundleSizePercentages(const QList<AppBundleSizeCategory> &categories, qint64 total);
// "AppKit" for a framework's install name, else the last path component.
[[nodiscard]] QString machODependencyName(const QString &installName);
} // namespace AppBundleInspectorText
