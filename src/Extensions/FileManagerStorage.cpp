#include "Extensions/FileManagerStorage.h"

#include "Platform/AtomicFile.h"
#include "Platform/StorageLocations.h"
#include "Registry/WindowIdentifier.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace FileManager {

namespace {

constexpr WorkspaceStateFilePattern kPatterns[] = {
    {"codeStatisticsResults", "json"},
    {"csvEditor", "csv"},
    {"dnsInspectorResults", "json"},
    {"generatedData", "txt"},
    {"jsonEditor", "txt"},
    {"jsonPathField", "txt"},
    {"portScannerResults", "json"},
    {"rulerAnnotations", "json"},
    {"rulerImage", "png"},
    {"rulerViewport", "json"},
    {"textCompareOriginal", "txt"},
    {"textCompareUpdated", "txt"},
};

bool isPattern(const QString &prefix, const QString &fileExtension)
{
    for (const auto &pattern : kPatterns) {
        if (prefix == QLatin1String(pattern.prefix)
            && fileExtension == QLatin1String(pattern.fileExtension))
            return true;
    }
    return false;
}

} // namespace

std::span<const WorkspaceStateFilePattern> workspaceStateFilePatterns()
{
    return kPatterns;
}

QString storageDirectoryURL()
{
    QString name = StorageLocations::bundleIdentifier();
    if (name.isEmpty())
        name = QStringLiteral("com.unknown.default");
    const QString folder = StorageLocations::applicationSupportDirectory() + u'/' + name;
    // Drafts, request texts and tokens live here: owner-only. A folder made by an older
    // version with the usual modes is narrowed once, with the files already in it.
    struct stat status{};
    const QByteArray encoded = QFile::encodeName(folder);
    const bool existed = ::stat(encoded.constData(), &status) == 0;
    AtomicFile::ensureFolder(folder, 0700, true);
    if (existed && S_ISDIR(status.st_mode) && (status.st_mode & 077) != 0) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &file : names) {
            const QByteArray path = QFile::encodeName(folder + u'/' + file);
            struct stat fileStatus{};
            if (::lstat(path.constData(), &fileStatus) == 0 && S_ISREG(fileStatus.st_mode))
                ::chmod(path.constData(), fileStatus.st_mode & 0700);
        }
    }
    return folder;
}

QString storageURL(const QString &fileName)
{
    return storageDirectoryURL() + u'/' + fileName;
}

std::optional<WorkspaceStateFile> workspaceStateFile(const QString &fileName)
{
    const QStringList parts = fileName.split(u'.', Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    if (!isPattern(parts.at(0), parts.at(2)))
        return std::nullopt;
    if (!WindowIdentifier::isValid(parts.at(1)))
        return std::nullopt;
    return WorkspaceStateFile{parts.at(0), parts.at(1), parts.at(2), fileName};
}

QStringList storageDirectoryEntries()
{
    const QDir dir(storageDirectoryURL());
    if (!dir.exists())
        return {};
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDir::Name);
}

QStringList workspaceStateFiles(const QString &workspaceID)
{
    const auto id = WindowIdentifier::canonical(workspaceID);
    if (!id)
        return {};
    const QString folder = storageDirectoryURL();
    QStringList files;
    for (const QString &name : storageDirectoryEntries()) {
        const auto stateFile = workspaceStateFile(name);
        if (stateFile && stateFile->workspaceID.compare(*id, Qt::CaseInsensitive) == 0)
            files.append(folder + u'/' + name);
    }
    return files;
}

std::optional<QString> stateFileURL(const QString &prefix, const QString &workspaceID,
                                    const QString &fileExtension)
{
    const auto id = WindowIdentifier::canonical(workspaceID);
    if (!id || !isPattern(prefix, fileExtension))
        return std::nullopt;
    return storageURL(prefix + u'.' + *id + u'.' + fileExtension);
}

} // namespace FileManager
