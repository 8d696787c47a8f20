#pragma once

#include "Extensions/FocusedValues.h"
#include "Registry/Module.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class ModuleSelection;
class ModuleSwitcherView;
class ModuleView;
class QAction;
class QSplitter;
class QVBoxLayout;
class SidebarView;
struct AppEnvironment;

// One main window: the sidebar, the tool host, the inspector column of the two tools that have
// one, and the quick switcher laid over everything. It gives the window its identity (the
// identifier every tool keys its state by), keeps its title, registers the window of a saved
// workspace, answers the notifications that switch tools, open the switcher and toggle the
// sidebar, and publishes its selection, identifier and workspace counter to the menus while it
// is focused. Deletes itself when closed; nothing is written at closing.
class ContentView final : public QMainWindow, public FocusedSceneValues
{
    Q_OBJECT

public:
    enum class ColumnVisibility { all, detailOnly };

    // INITIAL_WINDOW_ID: the identifier the window was opened with (a workspace's), if any.
    // RESTORED_WINDOW_ID: the identifier a window restored at launch had before.
    ContentView(std::optional<QString> initialWindowID, const AppEnvironment *environment,
                QString restoredWindowID = {}, QWidget *parent = nullptr);
    ~ContentView() override;

    // FocusedSceneValues
    [[nodiscard]] Module selectedModule() const override;
    void setSelectedModule(Module module) override;
    [[nodiscard]] QString windowID() const override { return m_windowID; }
    void setWindowID(const QString &windowID) override;
    [[nodiscard]] int workspaceMenuRefresh() const override { return m_workspaceMenuRefresh; }

    [[nodiscard]] ModuleSelection *selection() const { return m_selection; }
    [[nodiscard]] ColumnVisibility columnVisibility() const { return m_columnVisibility; }
    void setColumnVisibility(ColumnVisibility visibility);
    void toggleSidebar();
    [[nodiscard]] bool isInspectorPresented() const { return m_isInspectorPresented; }
    void setInspectorPresented(bool presented);
    [[nodiscard]] bool isShowingModuleSwitcher() const { return m_switcher != nullptr; }
    void setShowModuleSwitcher(bool show);
    [[nodiscard]] std::optional<QString> workspaceName() const { return m_workspaceName; }
    [[nodiscard]] std::optional<QString> registeredWorkspaceID() const
    {
        return m_registeredWorkspaceID;
    }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const { return m_workspaceName.value_or(QString()); }

    [[nodiscard]] SidebarView *sidebar() const { return m_sidebar; }
    [[nodiscard]] ModuleView *moduleView() const { return m_moduleView; }
    [[nodiscard]] QWidget *inspector() const { return m_inspector; }
    [[nodiscard]] ModuleSwitcherView *moduleSwitcher() const { return m_switcher; }
    [[nodiscard]] QAction *sidebarToggleAction() const { return m_sidebarToggle; }
    [[nodiscard]] QAction *inspectorToggleAction() const { return m_inspectorToggle; }

    // The key-window test of the notification handlers.
    [[nodiscard]] bool isKeyWindow() const;

    // The window's scene became active: apply or create its identifier, migrate, restore the
    // sidebar. Called on activation and when first shown.
    void sceneBecameActive();

Q_SIGNALS:
    void windowIDChanged(const QString &windowID);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolHost();
    void applyInitialWindowID();
    void ensureWindowID();
    void refreshWorkspaceName();
    void synchronizeRegistration();
    void unregister();
    void restoreSidebarVisibility();
    void selectedModuleChanged(Module module);
    void updateTitle();
    void updateInspector();
    void applyColors();
    void observeNotifications();
    [[nodiscard]] QString sidebarKey() const;

    const std::optional<QString> m_initialWindowID;
    const AppEnvironment *m_environment;
    ModuleSelection *m_selection = nullptr;
    QString m_windowID;
    ColumnVisibility m_columnVisibility = ColumnVisibility::all;
    bool m_isInspectorPresented = false;
    std::optional<QString> m_workspaceName;
    int m_workspaceMenuRefresh = 0;
    bool m_didApplyInitialWindowID = false;
    bool m_appeared = false;
    QPointer<QWidget> m_hostingWindow;
    std::optional<QString> m_registeredWorkspaceID;

    QWidget *m_toolbar = nullptr;
    QAction *m_sidebarToggle = nullptr;
    QAction *m_inspectorToggle = nullptr;
    QSplitter *m_splitter = nullptr;
    SidebarView *m_sidebar = nullptr;
    QWidget *m_detail = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    ModuleView *m_moduleView = nullptr;
    QWidget *m_inspectorColumn = nullptr;
    QWidget *m_inspector = nullptr;
    QPointer<ModuleSwitcherView> m_switcher;
};
