#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Which open window shows which saved workspace, so opening a workspace that is already open
// brings its window forward instead of opening it twice. Windows are held weakly (a QPointer to
// the window object, usually the main window widget): a closed and destroyed window leaves an
// empty entry behind, never a dangling one. Lives for the run; nothing is persisted. Main thread.
class WorkspaceWindowRegistry final
{
public:
    // Raises and activates a window; installed by the view layer (see installWidgetFocusHandler
    // in the Workspace menu), since this library knows no widgets.
    using FocusHandler = std::function<void(QObject *window)>;

    [[nodiscard]] static WorkspaceWindowRegistry &shared();

    // Stores WINDOW under the canonical identifier, replacing an earlier entry; an invalid
    // identifier does nothing.
    void registerWindow(const QString &workspaceID, QObject *window);
    // Removes the entry unless WINDOW is given and the entry holds a different window that is
    // still alive.
    void unregisterWindow(const QString &workspaceID, QObject *window = nullptr);
    // Brings the workspace's window forward; false when none is registered or it was destroyed
    // (the stale entry is then removed).
    bool focusWorkspace(const QString &id);

    // The live window registered for an identifier, or null.
    [[nodiscard]] QObject *window(const QString &workspaceID) const;
    [[nodiscard]] bool contains(const QString &workspaceID) const;

    void setFocusHandler(FocusHandler handler) { m_focusHandler = std::move(handler); }
    [[nodiscard]] bool hasFocusHandler() const { return static_cast<bool>(m_focusHandler); }

    // For tests: forgets every entry.
    void clear() { m_windowsByWorkspaceID.clear(); }

private:
    QHash<QString, QPointer<QObject>> m_windowsByWorkspaceID;
    FocusHandler m_focusHandler;
};
