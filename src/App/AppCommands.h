#pragma once

#include "App/SoftwareUpdater.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class CheckForUpdatesViewModel;
class QAction;
class QMenu;
class QMenuBar;

// The application's menus, built once and shown in the menu bar of every main window, laid out as
// Linux desktops do: File (… Quit), Edit (… Settings…), View, Workspace and Help (… About, Check
// for Updates…). Commands never touch a window directly: they read and write the focused
// window's values and post notifications, and the document, find and clipboard items reach the
// tool in front first when it claims them (FrontToolCommands). Each shortcut belongs to exactly
// one action.
class AppCommands final : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<void()> showAbout;
        std::function<void()> showSettings;
        std::function<void()> newWindow;
        std::function<void()> quit;
    };

    AppCommands(Hooks hooks, SoftwareUpdater &updater, QObject *parent = nullptr);
    ~AppCommands() override;

    // Adds the menus to BAR, in order.
    void installInto(QMenuBar *bar);
    // The Workspace menu, built by the workspaces; shown between View and Help.
    void setWorkspaceMenu(QMenu *menu);

    [[nodiscard]] QMenu *fileMenu() const { return m_fileMenu; }
    [[nodiscard]] QMenu *editMenu() const { return m_editMenu; }
    [[nodiscard]] QMenu *findMenu() const { return m_findMenu; }
    [[nodiscard]] QMenu *viewMenu() const { return m_viewMenu; }
    [[nodiscard]] QMenu *helpMenu() const { return m_helpMenu; }
    [[nodiscard]] QAction *saveAction() const { return m_save; }
    [[nodiscard]] QAction *saveAsAction() const { return m_saveAs; }
    [[nodiscard]] QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    [[nodiscard]] QList<QAction *> allActions() const;
    // The action titled TEXT anywhere in the menus, or null.
    [[nodiscard]] QAction *action(const QString &text) const;

    // Recomputes the enabled states from the focused values.
    void refresh();

private:
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildHelpMenu();
    void showUpdateResult(const SoftwareUpdater::Result &result);

    Hooks m_hooks;
    SoftwareUpdater &m_updater;
    CheckForUpdatesViewModel *m_updateModel = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_findMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QPointer<QMenu> m_workspaceMenu;
    QMenu *m_helpMenu = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_checkForUpdates = nullptr;
    std::vector<QPointer<QMenuBar>> m_bars;
};
