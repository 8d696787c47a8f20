#pragma once

#include <QString>

// The parsed name of a recognised per-window state file: "<prefix>.<workspaceID>.<fileExtension>".
// The identifier part is kept exactly as written (it may be lower case).
struct WorkspaceStateFile
{
    QString prefix;
    QString workspaceID;
    QString fileExtension;
    QString fileName;

    friend bool operator==(const WorkspaceStateFile &, const WorkspaceStateFile &) = default;
};

// One recognised (stem, extension) kind.
struct WorkspaceStateFilePattern
{
    const char *prefix;
    const char *fileExtension;
};
