#pragma once

#include <QDateTime>
#include <QString>

// A saved workspace: the canonical identifier of the window it reopens, its display name and
// three times kept with whole seconds.
struct WorkspaceMetadata
{
    QString id;
    QString name;
    QDateTime createdAt;
    QDateTime updatedAt;
    QDateTime lastOpenedAt;

    friend bool operator==(const WorkspaceMetadata &, const WorkspaceMetadata &) = default;
};
