#pragma once

#include "Navigation/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AboutView;
class AppCommands;
class AppDelegate;
class ColorPickerManager;
class ContentView;
class CrashReportAlerts;
class CrashReportManager;
class ModuleFavoritesStore;
class ModelContainer;
class SettingsManager;
class ServiceReviewSubmitter;
class SettingsView;
class ShellWorkspaceMenuHost;
class SoftwareUpdater;
class StatusBarController;
class SystemMetrics;
class ThemeManager;
class WorkspaceCommands;
class WorkspaceMenu;

// The application's entry and composition root. It builds, once per process and in a fixed
// order, the objects every window shares (the favourites, the object store, the colour service
// with the status item, settings and themes, the metrics sampler, the updater), then declares
// its windows: any number of main windows keyed by their identifier, one About window and one
// Settings window, with the application's menus in every main window. Closing the last main
// window does not quit while the tray item keeps the application reachable.
class BrindlexApp final : public QObject
{
    Q_OBJECT

public:
    // The process entry: sets up the application object and runs its event loop.
    static int run(int argc, char **argv);
    // The running application's entry, or null.
    [[nodiscard]] static BrindlexApp *instance();

    BrindlexApp();
    ~BrindlexApp() override;

    // Opens a main window for INITIAL_WINDOW_ID (a saved workspace's), or a new one.
    ContentView *openMainWindow(std::optional<QString> initialWindowID = std::nullopt);
    // Brings back the windows of the last run, or opens one new window.
    void restoreOrOpenWindows();
    [[nodiscard]] std::vector<ContentView *> mainWindows() const;
    // The main window most recently in front, or null.
    [[nodiscard]] ContentView *frontmostMainWindow() const;

    void showAboutWindow();
    void showSettingsWindow();

    // What a second `brindlex` process handed over: a link or a file to route, or nothing
    // (bring a window forward).
    void handleExternalArguments(const QStringList &arguments);
    // The application is about to quit: remember the open windows for the next launch.
    void applicationWillTerminate();

    [[nodiscard]] AppDelegate &delegate() const { return *m_appDelegate; }
    [[nodiscard]] AppCommands &commands() const { return *m_commands; }
    [[nodiscard]] StatusBarController &statusBarController() const
    {
        return *m_statusBarController;
    }
    [[nodiscard]] SoftwareUpdater &updater() const { return *m_updaterController; }
    [[nodiscard]] const AppEnvironment &environment() const { return m_environment; }
    [[nodiscard]] AboutView *aboutWindow() const;
    [[nodiscard]] SettingsView *settingsWindow() const;
    [[nodiscard]] CrashReportManager &crashReportManager() const { return *m_crashReportManager; }
    [[nodiscard]] WorkspaceMenu *workspaceMenu() const { return m_workspaceMenu.get(); }
    // Opens the object store unless it was tried already; the application does so on its first
    // idle turn.
    void ensureModelContainer();
    // Why the object store was replaced or is missing, to tell the user once; empty if neither.
    [[nodiscard]] const QString &storeNotice() const { return m_storeNotice; }
    // Tells the user NOTICE (a preferences file moved aside, state that could not be saved) in a
    // message over the front window, now or when one opens; the same text is told only once.
    void tellUserOnce(const QString &notice);
    // Every notice told or waiting to be, in order.
    [[nodiscard]] const QStringList &userNotices() const { return m_userNotices; }

Q_SIGNALS:
    void mainWindowOpened(ContentView *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ContentView *createMainWindow(std::optional<QString> initialWindowID, const QString &restoredID,
                                  const QByteArray &geometry);
    void showMainWindows();
    void saveSceneStorage();
    void trayUnavailable();
    void routeWhenActive(const QStringList &urls);
    void tellStoreNoticeOnce();
    void finishLaunchAfterFirstWindow();
    void tellStoreNoticeWhenAWindowIsOpen();
    void showPendingUserNotices();

    // Before the delegate, whose crash-report prompt reaches them: they outlive it.
    std::unique_ptr<CrashReportAlerts> m_crashReportAlerts;
    std::unique_ptr<CrashReportManager> m_crashReportManager;
    std::unique_ptr<AppDelegate> m_appDelegate;
    std::unique_ptr<ServiceReviewSubmitter> m_reviewSubmitter;
    std::unique_ptr<ModuleFavoritesStore> m_moduleFavorites;
    std::unique_ptr<ModelContainer> m_sharedModelContainer;
    std::unique_ptr<ColorPickerManager> m_colorPickerManager;
    std::unique_ptr<StatusBarController> m_statusBarController;
    std::unique_ptr<SettingsManager> m_settingsManager;
    std::unique_ptr<ThemeManager> m_themeManager;
    std::unique_ptr<SystemMetrics> m_systemMetrics;
    std::unique_ptr<SoftwareUpdater> m_updaterController;
    std::unique_ptr<AppCommands> m_commands;
    std::unique_ptr<ShellWorkspaceMenuHost> m_workspaceHost;
    std::unique_ptr<WorkspaceCommands> m_workspaceCommands;
    std::unique_ptr<WorkspaceMenu> m_workspaceMenu;
    AppEnvironment m_environment;
    QString m_storeNotice;
    bool m_storeNoticeShown = false;
    QStringList m_userNotices;
    qsizetype m_userNoticesShown = 0;
    bool m_defaultsWriteFailureTold = false;
    bool m_modelContainerTried = false;
    bool m_launchFinished = false;

    std::vector<QPointer<ContentView>> m_windows;
    QPointer<ContentView> m_lastActive;
    QPointer<AboutView> m_about;
    QPointer<SettingsView> m_settings;
    bool m_quitting = false;
    bool m_hasTray = true;
};
