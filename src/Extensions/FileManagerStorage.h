#pragma once

#include "Registry/WorkspaceStateFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The storage folder and the naming of per-window state files. Locations are plain absolute
// paths. Nothing here keeps state; every call may run on any thread.
namespace FileManager {

// The recognised state-file kinds, in the order they are searched. Stem and extension compare
// exactly, case included. Other per-window files (audit, certificate, propagation and bulk
// WHOIS results) are deliberately absent: workspaces neither copy nor delete them.
[[nodiscard]] std::span<const WorkspaceStateFilePattern> workspaceStateFilePatterns();

// <XDG_DATA_HOME>/<bundle identifier>, created owner-only (0700) with missing parents on every
// call; files of an older, wider folder are narrowed to their owner once. A folder that
// cannot be created is not reported: the path is returned and later file operations fail alone.
[[nodiscard]] QString storageDirectoryURL();
// The storage folder joined with FILENAME.
[[nodiscard]] QString storageURL(const QString &fileName);

// The parts of a recognised state-file name; nothing for any other name.
[[nodiscard]] std::optional<WorkspaceStateFile> workspaceStateFile(const QString &fileName);
// Paths of the recognised state files of an identifier (matched ignoring case), in listing order.
[[nodiscard]] QStringList workspaceStateFiles(const QString &workspaceID);
// Where a recognised kind lives for an identifier (written in canonical form); nothing for an
// invalid identifier or an unrecognised kind.
[[nodiscard]] std::optional<QString> stateFileURL(const QString &prefix, const QString &workspaceID,
                                                  const QString &fileExtension);

// The direct entries of the storage folder (hidden ones included), sorted by name so listings
// are stable; empty when it cannot be listed.
[[nodiscard]] QStringList storageDirectoryEntries();

} // namespace FileManager
