#pragma once

#include "Workspaces/WorkspaceError.h"
#include "Workspaces/WorkspaceMetadata.h"

#include <QList>
#include <QString>

#include <optional>

class UserDefaults;
class WorkspaceMenuHost;
class WorkspaceWindowRegistry;

// The rules of the Workspace menu: which items are enabled, what the "Open Workspace" submenu
// lists, and the save, open, rename, duplicate and delete actions with their questions and
// messages. It holds no state: everything is recomputed from the host's key window and the
// workspace files each time. Main thread.
class WorkspaceCommands final
{
public:
    enum class TemporaryWorkspaceDecision { saveAsWorkspace, discard, cancel };

    struct Item
    {
        QString id;
        QString name;
        bool isCurrent = false; // shown with a check mark
    };
    struct MenuState
    {
        bool saveEnabled = false;
        bool renameEnabled = false;
        bool duplicateEnabled = false;
        bool deleteEnabled = false;
        QList<WorkspaceMetadata> workspaces; // most recently opened first
        QList<Item> items;
    };

    // The standard user defaults and the shared registry unless others are given.
    explicit WorkspaceCommands(WorkspaceMenuHost &host);
    WorkspaceCommands(WorkspaceMenuHost &host, UserDefaults &defaults, WorkspaceWindowRegistry &registry);

    [[nodiscard]] MenuState menuState() const;
    [[nodiscard]] std::optional<QString> currentWindowID() const;
    // The key window's readable workspace; nothing for a temporary window.
    [[nodiscard]] std::optional<WorkspaceMetadata> currentWorkspace() const;

    void saveCurrentWindowAsWorkspace();
    void renameCurrentWorkspace();
    void duplicateCurrentWorkspace();
    void deleteCurrentWorkspace();
    // Brings an open workspace's window forward, or shows the workspace in the key window (after
    // guarding a temporary window's state), or opens it in a new window.
    void openWorkspace(const WorkspaceMetadata &workspace);

private:
    [[nodiscard]] std::optional<QString> promptForWorkspaceName(const QString &title,
                                                                const QString &defaultValue);
    [[nodiscard]] bool confirmDelete(const WorkspaceMetadata &workspace);
    [[nodiscard]] bool prepareCurrentTemporaryWorkspaceForOpening();
    [[nodiscard]] TemporaryWorkspaceDecision promptForTemporaryWorkspaceBeforeOpening();
    [[nodiscard]] bool isCurrentWindowID(const QString &id) const;
    void showError(const WorkspaceError &error);

    WorkspaceMenuHost &m_host;
    UserDefaults &m_defaults;
    WorkspaceWindowRegistry &m_registry;
};
