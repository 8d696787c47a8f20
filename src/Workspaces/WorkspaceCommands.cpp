#include "Workspaces/WorkspaceCommands.h"

#include "Platform/UserDefaults.h"
#include "Registry/WindowIdentifier.h"
#include "Workspaces/WorkspaceMenuHost.h"
#include "Workspaces/WorkspaceRepository.h"
#include "Workspaces/WorkspaceWindowRegistry.h"

WorkspaceCommands::WorkspaceCommands(WorkspaceMenuHost &host)
    : WorkspaceCommands(host, UserDefaults::standard(), WorkspaceWindowRegistry::shared())
{
}

WorkspaceCommands::WorkspaceCommands(WorkspaceMenuHost &host, UserDefaults &defaults,
                                     WorkspaceWindowRegistry &registry)
    : m_host(host), m_defaults(defaults), m_registry(registry)
{
}

std::optional<QString> WorkspaceCommands::currentWindowID() const
{
    return m_host.keyWindowID();
}

std::optional<WorkspaceMetadata> WorkspaceCommands::currentWorkspace() const
{
    const auto id = currentWindowID();
    if (!id)
        return std::nullopt;
    return WorkspaceRepository::workspace(*id);
}

bool WorkspaceCommands::isCurrentWindowID(const QString &id) const
{
    const auto current = currentWindowID();
    return current && current->compare(id, Qt::CaseInsensitive) == 0;
}

WorkspaceCommands::MenuState WorkspaceCommands::menuState() const
{
    MenuState state;
    const bool hasKeyWindow = currentWindowID().has_value();
    const bool hasWorkspace = currentWorkspace().has_value();
    state.saveEnabled = hasKeyWindow && !hasWorkspace;
    state.renameEnabled = hasWorkspace;
    state.duplicateEnabled = hasWorkspace;
    state.deleteEnabled = hasWorkspace;
    state.workspaces = WorkspaceRepository::listSavedWorkspaces();
    for (const WorkspaceMetadata &workspace : state.workspaces)
        state.items.append(Item{workspace.id, workspace.name, isCurrentWindowID(workspace.id)});
    return state;
}

void WorkspaceCommands::showError(const WorkspaceError &error)
{
    m_host.runAlert(WorkspaceAlert{error.description, QString(), {QStringLiteral("OK")},
                                   WorkspaceAlert::Style::warning});
}

std::optional<QString> WorkspaceCommands::promptForWorkspaceName(const QString &title,
                                                                 const QString &defaultValue)
{
    const auto text = m_host.runNamePrompt(
        WorkspaceNamePrompt{title, QStringLiteral("Enter a workspace name."), defaultValue});
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        showError(WorkspaceError::emptyName());
        return std::nullopt;
    }
    return trimmed;
}

void WorkspaceCommands::saveCurrentWindowAsWorkspace()
{
    const auto id = currentWindowID();
    if (!id)
        return;
    const auto name = promptForWorkspaceName(QStringLiteral("Save Window as Workspace"), QString());
    if (!name)
        return;
    if (auto saved = WorkspaceRepository::saveWorkspace(*id, *name); !saved)
        showError(saved.error());
}

void WorkspaceCommands::renameCurrentWorkspace()
{
    const auto workspace = currentWorkspace();
    if (!workspace)
        return;
    const auto name = promptForWorkspaceName(QStringLiteral("Rename Workspace"), workspace->name);
    if (!name)
        return;
    if (auto renamed = WorkspaceRepository::renameWorkspace(workspace->id, *name); !renamed)
        showError(renamed.error());
}

void WorkspaceCommands::duplicateCurrentWorkspace()
{
    const auto workspace = currentWorkspace();
    if (!workspace)
        return;
    const auto name = promptForWorkspaceName(QStringLiteral("Duplicate Workspace"),
                                             workspace->name + QStringLiteral(" Copy"));
    if (!name)
        return;
    if (auto copy = WorkspaceRepository::duplicateWorkspace(workspace->id, *name); !copy)
        showError(copy.error());
}

bool WorkspaceCommands::confirmDelete(const WorkspaceMetadata &workspace)
{
    const int answer = m_host.runAlert(WorkspaceAlert{
        QStringLiteral("Delete Workspace?"),
        QStringLiteral("This will delete \"%1\" and its saved tool state. This action cannot be undone.")
            .arg(workspace.name),
        {QStringLiteral("Delete"), QStringLiteral("Cancel")},
        WorkspaceAlert::Style::warning});
    return answer == 0;
}

void WorkspaceCommands::deleteCurrentWorkspace()
{
    const auto workspace = currentWorkspace();
    if (!workspace)
        return;
    if (!confirmDelete(*workspace))
        return;
    if (auto deleted = WorkspaceRepository::deleteWorkspace(workspace->id); !deleted) {
        showError(deleted.error());
        return;
    }
    // The window stays open as a new temporary window; the old keys stay where they are.
    m_host.setKeyWindowID(WindowIdentifier::makeNew());
}

WorkspaceCommands::TemporaryWorkspaceDecision WorkspaceCommands::promptForTemporaryWorkspaceBeforeOpening()
{
    const int answer = m_host.runAlert(WorkspaceAlert{
        QStringLiteral("Save Current Window as Workspace?"),
        QStringLiteral("This temporary window has tool state. Save it as a workspace before opening "
                       "another workspace?"),
        {QStringLiteral("Save as Workspace…"), QStringLiteral("Discard"), QStringLiteral("Cancel")},
        WorkspaceAlert::Style::informational});
    switch (answer) {
    case 0:
        return TemporaryWorkspaceDecision::saveAsWorkspace;
    case 1:
        return TemporaryWorkspaceDecision::discard;
    default:
        return TemporaryWorkspaceDecision::cancel;
    }
}

bool WorkspaceCommands::prepareCurrentTemporaryWorkspaceForOpening()
{
    if (currentWorkspace())
        return true;
    const auto id = currentWindowID();
    if (!id || !WorkspaceRepository::hasWorkspaceState(*id, m_defaults))
        return true;
    switch (promptForTemporaryWorkspaceBeforeOpening()) {
    case TemporaryWorkspaceDecision::saveAsWorkspace: {
        const auto name = promptForWorkspaceName(QStringLiteral("Save Window as Workspace"), QString());
        if (!name)
            return false;
        if (auto saved = WorkspaceRepository::saveWorkspace(*id, *name); !saved) {
            showError(saved.error());
            return false;
        }
        return true;
    }
    case TemporaryWorkspaceDecision::discard:
        return true;
    case TemporaryWorkspaceDecision::cancel:
        break;
    }
    return false;
}

void WorkspaceCommands::openWorkspace(const WorkspaceMetadata &workspace)
{
    if (m_registry.focusWorkspace(workspace.id))
        return;
    if (currentWindowID()) {
        if (!prepareCurrentTemporaryWorkspaceForOpening())
            return;
        WorkspaceRepository::markOpened(workspace.id);
        m_host.setKeyWindowID(workspace.id);
        return;
    }
    WorkspaceRepository::markOpened(workspace.id);
    m_host.openWindow(workspace.id);
}
