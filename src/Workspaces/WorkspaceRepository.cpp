#include "Workspaces/WorkspaceRepository.h"

#include "Platform/AtomicFile.h"
#include "Extensions/FileManagerStorage.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Storage/StorageJSON.h"
#include "Registry/WindowIdentifier.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace WorkspaceRepository {

namespace {

// Metadata files hold five short members; anything this large is not one.
constexpr qint64 kMaxMetadataBytes = 1 << 20;

WorkspaceResult<QString> validID(const QString &id)
{
    if (auto canonical = WindowIdentifier::canonical(id))
        return *canonical;
    return WorkspaceError::invalidID();
}

WorkspaceResult<QString> validName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return WorkspaceError::emptyName();
    return trimmed;
}

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QDateTime nowInWholeSeconds()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

void notifyMetadataChanged()
{
    NotificationCenter::defaultCenter().post(QStringLiteral("workspaceMetadataChanged"));
}

WorkspaceResult<WorkspaceMetadata> readMetadata(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        return WorkspaceError::file(
            QStringLiteral("The file \"%1\" couldn't be opened because there is no such file.")
                .arg(displayName(path)));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return WorkspaceError::file(QStringLiteral("The file \"%1\" couldn't be opened: %2")
                                        .arg(displayName(path), file.errorString()));
    }
    if (file.size() > kMaxMetadataBytes)
        return WorkspaceError::file(
            QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    const QByteArray bytes = file.read(kMaxMetadataBytes + 1);
    if (auto metadata = decode(bytes))
        return *metadata;
    return WorkspaceError::file(
        QStringLiteral("The data couldn't be read because it isn't in the correct format."));
}

WorkspaceResult<void> writeMetadata(const WorkspaceMetadata &metadata)
{
    const QString path = metadataURL(metadata.id);
    const QByteArray bytes = encode(metadata);
    if (const auto error = AtomicFile::write(path, bytes, AtomicFile::ownerOnly())) {
        return WorkspaceError::file(QStringLiteral("The file \"%1\" couldn't be saved: %2")
                                        .arg(displayName(path), error->reason));
    }
    return {};
}

// Copies through a temporary file, so an interrupted copy never leaves a half-written state file.
WorkspaceResult<void> copyFile(const QString &from, const QString &to)
{
    const auto failure = [&](const QString &reason) {
        return WorkspaceError::file(
            QStringLiteral("\"%1\" couldn't be copied: %2").arg(displayName(from), reason));
    };
    if (QFileInfo::exists(to))
        return failure(QStringLiteral("an item with the same name already exists."));
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failure(source.errorString());
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return failure(source.errorString());
    if (const auto error = AtomicFile::write(to, bytes, AtomicFile::ownerOnly()))
        return failure(error->reason);
    return {};
}

WorkspaceResult<void> removeFile(const QString &path)
{
    QFile file(path);
    if (!file.remove()) {
        return WorkspaceError::file(QStringLiteral("\"%1\" couldn't be removed: %2")
                                        .arg(displayName(path), file.errorString()));
    }
    return {};
}

} // namespace

QString metadataURL(const QString &canonicalID)
{
    return FileManager::storageURL(QStringLiteral("workspace.") + canonicalID
                                   + QStringLiteral(".json"));
}

QByteArray encode(const WorkspaceMetadata &metadata)
{
    // Members in sorted order, two-space indentation, one member per line.
    QByteArray out("{\n");
    const auto member = [&out](const char *key, const QString &value, bool last) {
        out.append("  \"").append(key).append("\" : ").append(StorageJSON::quoted(value));
        out.append(last ? "\n" : ",\n");
    };
    member("createdAt", StorageJSON::internetDateTime(metadata.createdAt), false);
    member("id", metadata.id, false);
    member("lastOpenedAt", StorageJSON::internetDateTime(metadata.lastOpenedAt), false);
    member("name", metadata.name, false);
    member("updatedAt", StorageJSON::internetDateTime(metadata.updatedAt), true);
    out.append('}');
    return out;
}

std::optional<WorkspaceMetadata> decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto text = [&object](const char *key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };
    const auto date = [&text](const char *key) -> std::optional<QDateTime> {
        const auto value = text(key);
        return value ? StorageJSON::parseInternetDateTime(*value) : std::nullopt;
    };
    const auto id = text("id");
    const auto name = text("name");
    const auto createdAt = date("createdAt");
    const auto updatedAt = date("updatedAt");
    const auto lastOpenedAt = date("lastOpenedAt");
    if (!id || !name || !createdAt || !updatedAt || !lastOpenedAt)
        return std::nullopt;
    return WorkspaceMetadata{*id, *name, *createdAt, *updatedAt, *lastOpenedAt};
}

std::optional<QString> workspaceID(const QString &metadataFileName)
{
    const QStringList parts = metadataFileName.split(u'.', Qt::KeepEmptyParts);
    if (parts.size() != 3 || parts.at(0) != QLatin1String("workspace")
        || parts.at(2) != QLatin1String("json") || !WindowIdentifier::isValid(parts.at(1)))
        return std::nullopt;
    return parts.at(1);
}

WorkspaceResult<void> saveWorkspace(const QString &id, const QString &name)
{
    const auto canonical = validID(id);
    if (!canonical)
        return canonical.error();
    const auto trimmed = validName(name);
    if (!trimmed)
        return trimmed.error();
    const QDateTime now = nowInWholeSeconds();
    if (auto written = writeMetadata({canonical.value(), trimmed.value(), now, now, now}); !written)
        return written;
    notifyMetadataChanged();
    return {};
}

WorkspaceResult<void> renameWorkspace(const QString &id, const QString &name)
{
    const auto canonical = validID(id);
    if (!canonical)
        return canonical.error();
    const auto trimmed = validName(name);
    if (!trimmed)
        return trimmed.error();
    const auto read = readMetadata(metadataURL(canonical.value()));
    if (!read)
        return read.error();
    WorkspaceMetadata metadata = read.value();
    metadata.name = trimmed.value();
    metadata.updatedAt = nowInWholeSeconds();
    // The file's own identifier is kept, so the rename rewrites the file it was read from.
    metadata.id = canonical.value();
    if (auto written = writeMetadata(metadata); !written)
        return written;
    notifyMetadataChanged();
    return {};
}

WorkspaceResult<WorkspaceMetadata> duplicateWorkspace(const QString &id, const QString &newName)
{
    const auto canonical = validID(id);
    if (!canonical)
        return canonical.error();
    const auto trimmed = validName(newName);
    if (!trimmed)
        return trimmed.error();
    if (!isWorkspaceSaved(canonical.value()))
        return WorkspaceError::notFound();

    const QString copyID = WindowIdentifier::makeNew();
    for (const QString &path : FileManager::workspaceStateFiles(canonical.value())) {
        const auto stateFile = FileManager::workspaceStateFile(QFileInfo(path).fileName());
        if (!stateFile)
            continue;
        const auto target = FileManager::stateFileURL(stateFile->prefix, copyID,
                                                      stateFile->fileExtension);
        if (!target)
            continue;
        if (auto copied = copyFile(path, *target); !copied)
            return copied.error();
    }
    const QDateTime now = nowInWholeSeconds();
    const WorkspaceMetadata metadata{copyID, trimmed.value(), now, now, now};
    if (auto written = writeMetadata(metadata); !written)
        return written.error();
    notifyMetadataChanged();
    return metadata;
}

WorkspaceResult<void> deleteWorkspace(const QString &id)
{
    const auto canonical = validID(id);
    if (!canonical)
        return canonical.error();
    if (!isWorkspaceSaved(canonical.value()))
        return WorkspaceError::notFound();
    for (const QString &path : FileManager::workspaceStateFiles(canonical.value())) {
        if (auto removed = removeFile(path); !removed)
            return removed;
    }
    const QString metadataPath = metadataURL(canonical.value());
    if (QFileInfo::exists(metadataPath)) {
        if (auto removed = removeFile(metadataPath); !removed)
            return removed;
    }
    notifyMetadataChanged();
    return {};
}

void markOpened(const QString &id)
{
    const auto canonical = WindowIdentifier::canonical(id);
    if (!canonical)
        return;
    const auto read = readMetadata(metadataURL(*canonical));
    if (!read)
        return;
    WorkspaceMetadata metadata = read.value();
    const QDateTime now = nowInWholeSeconds();
    metadata.updatedAt = now;
    metadata.lastOpenedAt = now;
    metadata.id = *canonical;
    (void)writeMetadata(metadata);
    notifyMetadataChanged();
}

bool isWorkspaceSaved(const QString &id)
{
    const auto canonical = WindowIdentifier::canonical(id);
    return canonical && QFileInfo::exists(metadataURL(*canonical));
}

std::optional<WorkspaceMetadata> workspace(const QString &id)
{
    const auto canonical = WindowIdentifier::canonical(id);
    if (!canonical)
        return std::nullopt;
    auto read = readMetadata(metadataURL(*canonical));
    if (!read)
        return std::nullopt;
    return read.value();
}

QList<WorkspaceMetadata> listSavedWorkspaces()
{
    const QString folder = FileManager::storageDirectoryURL();
    QList<WorkspaceMetadata> list;
    for (const QString &name : FileManager::storageDirectoryEntries()) {
        if (!workspaceID(name))
            continue;
        auto read = readMetadata(folder + u'/' + name);
        if (read)
            list.append(read.value());
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const WorkspaceMetadata &a, const WorkspaceMetadata &b) {
                         return a.lastOpenedAt > b.lastOpenedAt;
                     });
    return list;
}

bool hasWorkspaceState(const QString &id, const UserDefaults &defaults)
{
    const auto canonical = WindowIdentifier::canonical(id);
    if (!canonical)
        return false;
    if (!FileManager::workspaceStateFiles(*canonical).isEmpty())
        return true;
    const QString marker = u'.' + *canonical + u'.';
    const QStringList keys = defaults.allKeys();
    return std::any_of(keys.cbegin(), keys.cend(), [&marker](const QString &key) {
        return key.contains(marker, Qt::CaseSensitive);
    });
}

} // namespace WorkspaceRepository
