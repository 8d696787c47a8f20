#pragma once

#include <QMenu>

class QAction;
class WorkspaceCommands;
class WorkspaceWindowRegistry;

// The "Workspace" menu over WorkspaceCommands: "Save Window as Workspace…", the "Open Workspace"
// submenu, "Rename Workspace…", "Duplicate Workspace…" and "Delete Workspace…". Its enabled items
// and submenu are rebuilt from the workspace files whenever it is about to show and whenever
// refresh() is called (the shell calls it when the key window, its identifier or its workspace
// changes). The commands outlive the menu.
class WorkspaceMenu final : public QMenu
{
    Q_OBJECT

public:
    explicit WorkspaceMenu(WorkspaceCommands &commands, QWidget *parent = nullptr);
    ~WorkspaceMenu() override;

    void refresh();

    [[nodiscard]] QAction *saveAction() const { return m_save; }
    [[nodiscard]] QMenu *openMenu() const { return m_open; }
    [[nodiscard]] QAction *renameAction() const { return m_rename; }
    [[nodiscard]] QAction *duplicateAction() const { return m_duplicate; }
    [[nodiscard]] QAction *deleteAction() const { return m_delete; }

private:
    WorkspaceCommands &m_commands;
    QAction *m_save = nullptr;
    QMenu *m_open = nullptr;
    QAction *m_rename = nullptr;
    QAction *m_duplicate = nullptr;
    QAction *m_delete = nullptr;
};

// Makes WorkspaceWindowRegistry::focusWorkspace raise and activate the registered widget's
// window (restoring it when minimised).
void installWidgetFocusHandler(WorkspaceWindowRegistry &registry);
