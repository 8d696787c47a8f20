#include "Workspaces/WorkspaceWindowRegistry.h"

#include "Registry/WindowIdentifier.h"

WorkspaceWindowRegistry &WorkspaceWindowRegistry::shared()
{
    static WorkspaceWindowRegistry registry;
    return registry;
}

void WorkspaceWindowRegistry::registerWindow(const QString &workspaceID, QObject *window)
{
    const auto id = WindowIdentifier::canonical(workspaceID);
    if (!id)
        return;
    m_windowsByWorkspaceID.insert(*id, QPointer<QObject>(window));
}

void WorkspaceWindowRegistry::unregisterWindow(const QString &workspaceID, QObject *window)
{
    const auto id = WindowIdentifier::canonical(workspaceID);
    if (!id)
        return;
    const auto it = m_windowsByWorkspaceID.constFind(*id);
    if (it == m_windowsByWorkspaceID.cend())
        return;
    if (window && !it->isNull() && it->data() != window)
        return;
    m_windowsByWorkspaceID.remove(*id);
}

bool WorkspaceWindowRegistry::focusWorkspace(const QString &id)
{
    const auto canonical = WindowIdentifier::canonical(id);
    if (!canonical)
        return false;
    const auto it = m_windowsByWorkspaceID.constFind(*canonical);
    if (it == m_windowsByWorkspaceID.cend())
        return false;
    QObject *target = it->data();
    if (!target) {
        m_windowsByWorkspaceID.remove(*canonical);
        return false;
    }
    if (m_focusHandler)
        m_focusHandler(target);
    return true;
}

QObject *WorkspaceWindowRegistry::window(const QString &workspaceID) const
{
    const auto id = WindowIdentifier::canonical(workspaceID);
    if (!id)
        return nullptr;
    return m_windowsByWorkspaceID.value(*id).data();
}

bool WorkspaceWindowRegistry::contains(const QString &workspaceID) const
{
    const auto id = WindowIdentifier::canonical(workspaceID);
    return id && m_windowsByWorkspaceID.contains(*id);
}
