#pragma once

#include "Workspaces/WorkspaceError.h"
#include "Workspaces/WorkspaceMetadata.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class UserDefaults;

// Operations on saved workspaces. A workspace is a window identifier with a metadata file,
// "workspace.<id>.json", in the storage folder; its tool state is whatever the tools keep under
// that identifier. Every change posts workspaceMetadataChanged at once. Main thread only.
namespace WorkspaceRepository {

WorkspaceResult<void> saveWorkspace(const QString &id, const QString &name);
WorkspaceResult<void> renameWorkspace(const QString &id, const QString &name);
// Copies the recognised state files under a new identifier and saves it; the copy is not opened.
WorkspaceResult<WorkspaceMetadata> duplicateWorkspace(const QString &id, const QString &newName);
// Removes the recognised state files and the metadata file; user-defaults keys stay.
WorkspaceResult<void> deleteWorkspace(const QString &id);
// Moves the workspace to the top of the list; failures are ignored.
void markOpened(const QString &id);

// Whether the metadata file exists (its content is not read).
[[nodiscard]] bool isWorkspaceSaved(const QString &id);
// The decoded metadata file; nothing when it is missing or unreadable.
[[nodiscard]] std::optional<WorkspaceMetadata> workspace(const QString &id);
// Readable workspaces, most recently opened first (ties keep the folder listing's order).
[[nodiscard]] QList<WorkspaceMetadata> listSavedWorkspaces();
// Whether an unsaved window has tool state: a recognised state file, or a user-defaults key
// that holds ".<canonical id>." (case-sensitive).
[[nodiscard]] bool hasWorkspaceState(const QString &id, const UserDefaults &defaults);

// The metadata file's path for a canonical identifier.
[[nodiscard]] QString metadataURL(const QString &canonicalID);
// The file format, exposed for tests.
[[nodiscard]] QByteArray encode(const WorkspaceMetadata &metadata);
[[nodiscard]] std::optional<WorkspaceMetadata> decode(const QByteArray &bytes);
// The identifier named by "workspace.<id>.json"; nothing for any other name.
[[nodiscard]] std::optional<QString> workspaceID(const QString &metadataFileName);

} // namespace WorkspaceRepository
