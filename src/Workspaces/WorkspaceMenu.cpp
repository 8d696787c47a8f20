#include "Workspaces/WorkspaceMenu.h"

#include "Workspaces/WorkspaceCommands.h"
#include "Workspaces/WorkspaceWindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

WorkspaceMenu::WorkspaceMenu(WorkspaceCommands &commands, QWidget *parent)
    : QMenu(QStringLiteral("Workspace"), parent), m_commands(commands)
{
    m_save = addAction(QStringLiteral("Save Window as Workspace…"));
    m_open = addMenu(QStringLiteral("Open Workspace"));
    addSeparator();
    m_rename = addAction(QStringLiteral("Rename Workspace…"));
    m_duplicate = addAction(QStringLiteral("Duplicate Workspace…"));
    m_delete = addAction(QStringLiteral("Delete Workspace…"));

    // Queued, so the menu has closed before a modal question opens.
    connect(m_save, &QAction::triggered, this, [this] { m_commands.saveCurrentWindowAsWorkspace(); }, Qt::QueuedConnection);
    connect(m_rename, &QAction::triggered, this, [this] { m_commands.renameCurrentWorkspace(); }, Qt::QueuedConnection);
    connect(m_duplicate, &QAction::triggered, this, [this] { m_commands.duplicateCurrentWorkspace(); }, Qt::QueuedConnection);
    connect(m_delete, &QAction::triggered, this, [this] { m_commands.deleteCurrentWorkspace(); }, Qt::QueuedConnection);
    connect(this, &QMenu::aboutToShow, this, &WorkspaceMenu::refresh);
    connect(m_open, &QMenu::aboutToShow, this, &WorkspaceMenu::refresh);
    refresh();
}

WorkspaceMenu::~WorkspaceMenu() = default;

void WorkspaceMenu::refresh()
{
    const WorkspaceCommands::MenuState state = m_commands.menuState();
    m_save->setEnabled(state.saveEnabled);
    m_rename->setEnabled(state.renameEnabled);
    m_duplicate->setEnabled(state.duplicateEnabled);
    m_delete->setEnabled(state.deleteEnabled);

    m_open->clear();
    if (state.workspaces.isEmpty()) {
        m_open->addAction(QStringLiteral("No Saved Workspaces"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < state.workspaces.size(); ++i) {
        const WorkspaceMetadata workspace = state.workspaces.at(i);
        // A name is shown as typed: "&" would otherwise mark a mnemonic.
        QAction *action = m_open->addAction(QString(workspace.name).replace(u'&', QStringLiteral("&&")));
        action->setData(workspace.id);
        if (state.items.at(i).isCurrent) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        connect(action, &QAction::triggered, this,
                [this, workspace] { m_commands.openWorkspace(workspace); }, Qt::QueuedConnection);
    }
}

void installWidgetFocusHandler(WorkspaceWindowRegistry &registry)
{
    registry.setFocusHandler([](QObject *object) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget)
            return;
        QWidget *window = widget->window();
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->raise();
        window->activateWindow();
    });
}
