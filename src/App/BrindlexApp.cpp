#include "App/BrindlexApp.h"

#include "App/AboutView.h"
#include "App/AppCommands.h"
#include "App/AppDelegate.h"
#include "App/ServiceReviewSubmitter.h"
#include "App/SoftwareUpdater.h"
#include "App/StatusBarController.h"
#include "Navigation/ModuleSwitcherView.h"
#include "Components/ShellStyle.h"
#include "Extensions/FileManagerStorage.h"
#include "Extensions/FocusedValues.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/ProductInfo.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Modules/ModuleFavoritesStore.h"
#include "Navigation/ContentView.h"
#include "Navigation/SceneStorage.h"
#include "Platform/IconProvider.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SingleInstance.h"
#include "Platform/SerialQueue.h"
#include "Platform/StateLock.h"
#include "Platform/TerminationSignals.h"
#include "Platform/UserDefaults.h"
#include "Platform/WebPreview.h"
#include "Services/CrashReportAlerts.h"
#include "Services/CrashReportManager.h"
#include "Services/SystemMetrics.h"
#include "Settings/SettingsManager.h"
#include "Settings/SettingsView.h"
#include "Storage/ModelContainer.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"
#include "Workspaces/WidgetWorkspaceMenuHost.h"
#include "Workspaces/WorkspaceCommands.h"
#include "Workspaces/WorkspaceMenu.h"
#include "Workspaces/WorkspaceWindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {
BrindlexApp *g_instance = nullptr;

// The application's icon, drawn from its SVG at the sizes desktops ask for.
QIcon applicationIcon()
{
    QSvgRenderer renderer(QStringLiteral(":/app/brindlex.svg"));
    QIcon icon;
    for (int size : {16, 32, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
} // namespace

// The Workspace menu's window half: the key main window through the focused values, and new
// windows through the application.
class ShellWorkspaceMenuHost final : public WidgetWorkspaceMenuHost
{
public:
    explicit ShellWorkspaceMenuHost(BrindlexApp &app) : m_app(app) { }

    [[nodiscard]] std::optional<QString> keyWindowID() const override
    {
        return FocusedValues::shared().windowID();
    }
    void setKeyWindowID(const QString &id) override { FocusedValues::shared().setWindowID(id); }
    void openWindow(const QString &workspaceID) override { m_app.openMainWindow(workspaceID); }

private:
    BrindlexApp &m_app;
};

namespace {

// --help and --version answer on standard output and end the process before anything starts:
// no window, no hand-over to a running instance. Empty when the launch is a normal one.
std::optional<QString> informationRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--version" || argument == "-v")
            return QStringLiteral("Brindlex %1\n").arg(QStringLiteral(BRINDLEX_VERSION));
        if (argument == "--help" || argument == "-h")
            return QStringLiteral(
                "Usage: brindlex [OPTION] [LINK-OR-FILE...]\n"
                "A toolbox for software developers.\n"
                "\n"
                "Each brindlex:// link or file opens in its tool, in the running Brindlex when\n"
                "there is one.\n"
                "\n"
                "Options:\n"
                "  -h, --help     show this help and exit\n"
                "  -v, --version  show the version and exit\n");
    }
    return std::nullopt;
}

} // namespace

int BrindlexApp::run(int argc, char **argv)
{
    if (const std::optional<QString> text = informationRequested(argc, argv)) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // A running instance takes over the links and files; this process then has nothing to do.
    // This comes before the application object, so handing over needs no display.
    const QStringList arguments = SingleInstance::prepareArguments(
        SingleInstance::commandLineArguments(argc, argv), QDir::currentPath());
    SingleInstance instance;
    const SingleInstance::Role role = instance.claim(arguments);
    if (role == SingleInstance::Role::HandedOff)
        return 0;

    WebPreview::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlex"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEX_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("morvatel.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.morvatel.brindlex"));
    // The tray item keeps the application reachable with no window open.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new ShellStyle(QStyleFactory::create(QApplication::style()->name())));
    QApplication::setWindowIcon(applicationIcon());

    // Logout and shutdown send SIGTERM: drafts and preferences are written before quitting.
    TerminationSignals::quitApplicationOnTermination();
    // A process that could not hand over to a running one (it hung, or its connections are
    // taken) must not open the same windows: two writers would share drafts and preferences.
    StateLock stateLock;
    if (!stateLock.tryLock()) {
        const qint64 holder = stateLock.holderProcessID();
        const QString message
            = QObject::tr("Brindlex is already running%1 but did not answer, so no window was "
                          "opened: two Brindlex processes would write the same drafts and "
                          "settings. Quit or end the other Brindlex, then start it again.")
                  .arg(holder > 0 ? QObject::tr(" (process %1)").arg(holder) : QString());
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        QMessageBox box(QMessageBox::Warning, QObject::tr("Brindlex"), message, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("stateLockedNotice"));
        QObject::connect(&box, &QMessageBox::finished, qApp, &QCoreApplication::quit);
        box.show();
        QApplication::exec();
        return 1;
    }
    BrindlexApp app;
    QObject::connect(
        &instance, &SingleInstance::messageReceived, &app,
        [&app](const QStringList &received) { app.handleExternalArguments(received); });
    // The launch finishes before the windows are made, so they are built in the saved
    // appearance instead of being restyled a moment later.
    app.delegate().applicationDidFinishLaunching();
    app.restoreOrOpenWindows();
    // A link or file given at launch waits, as one handed over later does, for the window it
    // switches to become key: before that the window would ignore it and stay on its last tool.
    if (!arguments.isEmpty())
        app.routeWhenActive(arguments);
    // Listening waits for the first window: a later launch meanwhile waits on the start-up lock.
    QTimer::singleShot(0, &app, [&instance, role] {
        if (role == SingleInstance::Role::Primary)
            instance.listen();
        if (!instance.isListening())
            qWarning("Brindlex runs on its own; later launches cannot reach it: %s",
                     qPrintable(instance.errorString()));
    });
    const int status = QApplication::exec();
    instance.close();
    // Draft writes asked for while quitting are queued calls and background jobs: run them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    SerialQueue::drainAll();
    UserDefaults::standard().flush();
    return status;
}

BrindlexApp *BrindlexApp::instance()
{
    return g_instance;
}

BrindlexApp::BrindlexApp()
{
    g_instance = this;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // 1. The application delegate.
    m_appDelegate = std::make_unique<AppDelegate>(center);
    // Its crash-report prompt: one manager, asking through modal alerts.
    m_crashReportAlerts = std::make_unique<CrashReportAlerts>();
    m_crashReportManager = std::make_unique<CrashReportManager>(ProductInfo::supportEmail());
    m_crashReportManager->setPresenter(m_crashReportAlerts.get());
    m_crashReportManager->setVersions(ProductInfo::shortVersion().value_or(QString()),
                                      ProductInfo::buildNumber().value_or(QString()));
    m_appDelegate->setCrashReportPrompt(
        [manager = m_crashReportManager.get()] { manager->presentPendingCrashReportIfNeeded(); });
    // The rating sheet's reviews go to the web service.
    m_reviewSubmitter = std::make_unique<ServiceReviewSubmitter>();
    ReviewSubmitter::setShared(m_reviewSubmitter.get());
    // 2. The favourites over the standard defaults.
    m_moduleFavorites = std::make_unique<ModuleFavoritesStore>(UserDefaults::standard());
    // 3. The persistent object store, "default.store" in the storage folder, is opened on the
    //    first idle turn below: no window can show a tool that uses it before then (every
    //    window opens on the dashboard), and the first window appears sooner.
    // 4, 5. The colour service, and the status item's controller that holds it.
    m_colorPickerManager = std::make_unique<ColorPickerManager>();
    m_statusBarController = std::make_unique<StatusBarController>(m_colorPickerManager.get());
    // 6, 7. Settings and themes.
    m_settingsManager = std::make_unique<SettingsManager>(UserDefaults::standard());
    m_themeManager = std::make_unique<ThemeManager>();
    // The Settings window's tab icons come from the application's icon set.
    SettingsView::setSymbolIconProvider([](const QString &name) {
        return IconProvider::shared().icon(name,
                                           IconProvider::appearanceOf(QApplication::palette()));
    });
    // 8. The metrics sampler: first sample now, then every 2 seconds.
    m_systemMetrics = std::make_unique<SystemMetrics>();
    // 9. The status item is built on a later turn, after everything here: the turn after the
    //    first main window has been painted (or a second from now, should no window ever be),
    //    together with the object store (step 3), so neither delays the first window.
    QTimer::singleShot(1000, this, &BrindlexApp::finishLaunchAfterFirstWindow);
    // 10. The updater, started at once.
    m_updaterController = std::make_unique<SoftwareUpdater>(
        UserDefaults::standard(), ProductInfo::shortVersion().value_or(QStringLiteral("1.0")));
    m_updaterController->start();
    // 11. The delegate reaches the theme manager weakly.
    m_appDelegate->setThemeInitializer(
        m_themeManager.get(), [theme = m_themeManager.get()] { theme->initializeTheme(); });
    m_appDelegate->setAppearanceApplier([](const QString &mode) {
        AppAppearance::shared().apply(
            AppearanceModes::fromRawValue(mode).value_or(AppearanceMode::system));
    });
    // 12. There is no automation framework to refresh here: the automation actions are the
    //     command-line tool's subcommands.

    // The preferences file's troubles reach the user, not only the log.
    UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.loadError().isEmpty())
        tellUserOnce(defaults.loadError());
    connect(&defaults, &UserDefaults::writeFailed, this, [this](const QString &message) {
        if (m_defaultsWriteFailureTold)
            return;
        m_defaultsWriteFailureTold = true;
        qWarning().noquote() << message;
        tellUserOnce(tr("Preferences could not be saved. %1").arg(message));
    });

    m_environment.colorPickerManager = m_colorPickerManager.get();
    m_environment.themeManager = m_themeManager.get();
    m_environment.settingsManager = m_settingsManager.get();
    m_environment.systemMetrics = m_systemMetrics.get();
    m_environment.moduleFavorites = m_moduleFavorites.get();

    m_statusBarController->setWindowHooks(
        [this] {
            if (mainWindows().empty())
                openMainWindow();
        },
        [this]() -> QWidget * { return frontmostMainWindow(); });
    connect(m_statusBarController.get(), &StatusBarController::trayUnavailable, this,
            &BrindlexApp::trayUnavailable);

    m_commands = std::make_unique<AppCommands>(AppCommands::Hooks {
                                                   [this] { showAboutWindow(); },
                                                   [this] { showSettingsWindow(); },
                                                   [this] { openMainWindow(); },
                                                   [] { QApplication::quit(); },
                                               },
                                               *m_updaterController);
    m_workspaceHost = std::make_unique<ShellWorkspaceMenuHost>(*this);
    m_workspaceCommands = std::make_unique<WorkspaceCommands>(*m_workspaceHost);
    m_workspaceMenu = std::make_unique<WorkspaceMenu>(*m_workspaceCommands);
    installWidgetFocusHandler(WorkspaceWindowRegistry::shared());
    m_commands->setWorkspaceMenu(m_workspaceMenu.get());
    // The key window, its identifier or its workspace changed.
    connect(&FocusedValues::shared(), &FocusedValues::valuesChanged, m_workspaceMenu.get(),
            &WorkspaceMenu::refresh);

    // Every main window brings the windows forward; one handler gives the same result.
    center.addObserver(Notifications::showMainWindow, this,
                       [this](const auto &) { showMainWindows(); });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (auto *window = qobject_cast<ContentView *>(QApplication::activeWindow()))
            m_lastActive = window;
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &BrindlexApp::applicationWillTerminate);
}

BrindlexApp::~BrindlexApp()
{
    m_quitting = true;
    for (const QPointer<ContentView> &window : m_windows)
        delete window.data();
    if (m_commands)
        m_commands->setWorkspaceMenu(nullptr);
    delete m_about.data();
    delete m_settings.data();
    ReviewSubmitter::setShared(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
}

ContentView *BrindlexApp::openMainWindow(std::optional<QString> initialWindowID)
{
    return createMainWindow(std::move(initialWindowID), QString(), QByteArray());
}

ContentView *BrindlexApp::createMainWindow(std::optional<QString> initialWindowID,
                                           const QString &restoredID, const QByteArray &geometry)
{
    auto *window = new ContentView(std::move(initialWindowID), &m_environment, restoredID);
    m_commands->installInto(window->menuBar());
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    else if (ContentView *front = frontmostMainWindow())
        window->move(front->pos() + QPoint(28, 28)); // cascade new windows
    m_windows.emplace_back(window);
    connect(window, &QObject::destroyed, this, [this] {
        std::erase_if(m_windows, [](const QPointer<ContentView> &w) { return w.isNull(); });
        if (m_quitting)
            return;
        saveSceneStorage();
        // Without a tray nothing would reach a windowless application.
        if (!m_hasTray && m_windows.empty())
            QApplication::quit();
    });
    connect(window, &ContentView::windowIDChanged, this, [this] {
        if (!m_quitting)
            saveSceneStorage();
    });
    if (!m_launchFinished)
        window->installEventFilter(this);
    window->show();
    window->raise();
    window->activateWindow();
    m_lastActive = window;
    saveSceneStorage();
    Q_EMIT mainWindowOpened(window);
    return window;
}

void BrindlexApp::finishLaunchAfterFirstWindow()
{
    if (m_launchFinished)
        return;
    m_launchFinished = true;
    ensureModelContainer();
    m_statusBarController->setup();
}

bool BrindlexApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_launchFinished
        && qobject_cast<ContentView *>(watched)) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &BrindlexApp::finishLaunchAfterFirstWindow);
    }
    return QObject::eventFilter(watched, event);
}

void BrindlexApp::ensureModelContainer()
{
    if (m_modelContainerTried)
        return;
    m_modelContainerTried = true;
    auto opened = ModelContainer::openDefault();
    if (opened) {
        m_sharedModelContainer = std::move(*opened);
        m_environment.modelContainer = m_sharedModelContainer.get();
        if (const std::optional<QString> &notice = m_sharedModelContainer->recoveryNotice())
            m_storeNotice = *notice;
        tellStoreNoticeWhenAWindowIsOpen();
        return;
    }
    // The application runs on without its store: WHOIS history and speed-test results are not
    // kept this time, and the user is told so.
    const QString message
        = QStringLiteral("Could not create ModelContainer: ") + opened.error().description();
    qWarning().noquote() << message;
    m_storeNotice = message + QLatin1Char('\n')
        + tr("Brindlex runs without its store: WHOIS history and speed-test results are not kept.");
    tellStoreNoticeWhenAWindowIsOpen();
}

void BrindlexApp::tellStoreNoticeWhenAWindowIsOpen()
{
    if (m_storeNotice.isEmpty() || m_storeNoticeShown)
        return;
    if (frontmostMainWindow())
        tellStoreNoticeOnce();
    else
        connect(this, &BrindlexApp::mainWindowOpened, this, &BrindlexApp::tellStoreNoticeOnce,
                Qt::SingleShotConnection);
}

void BrindlexApp::tellStoreNoticeOnce()
{
    if (m_storeNoticeShown || m_storeNotice.isEmpty())
        return;
    m_storeNoticeShown = true;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Brindlex"), m_storeNotice,
                                QMessageBox::Ok, frontmostMainWindow());
    box->setObjectName(QStringLiteral("storeNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void BrindlexApp::tellUserOnce(const QString &notice)
{
    if (notice.isEmpty() || m_userNotices.contains(notice))
        return;
    m_userNotices.append(notice);
    if (frontmostMainWindow())
        QTimer::singleShot(0, this, &BrindlexApp::showPendingUserNotices);
    else
        connect(this, &BrindlexApp::mainWindowOpened, this,
                &BrindlexApp::showPendingUserNotices, Qt::SingleShotConnection);
}

void BrindlexApp::showPendingUserNotices()
{
    QWidget *parent = frontmostMainWindow();
    if (!parent)
        return;
    while (m_userNoticesShown < m_userNotices.size()) {
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Brindlex"),
                                    m_userNotices.at(m_userNoticesShown++), QMessageBox::Ok,
                                    parent);
        box->setObjectName(QStringLiteral("userNotice"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void BrindlexApp::restoreOrOpenWindows()
{
    QString problem;
    const std::vector<SceneStorage::WindowState> windows = SceneStorage::load(&problem);
    for (const SceneStorage::WindowState &state : windows)
        createMainWindow(std::nullopt, state.windowID, state.geometry);
    if (!problem.isEmpty()) {
        // Drafts of windows the damaged list no longer names stay on disk; say where.
        QSet<QString> restored;
        for (const SceneStorage::WindowState &state : windows)
            restored.insert(state.windowID.toUpper());
        QSet<QString> orphaned;
        for (const QString &name : FileManager::storageDirectoryEntries()) {
            if (const auto file = FileManager::workspaceStateFile(name);
                file && !restored.contains(file->workspaceID.toUpper()))
                orphaned.insert(file->workspaceID.toUpper());
        }
        qWarning().noquote() << "The list of open windows could not be read:" << problem;
        if (!orphaned.isEmpty())
            tellUserOnce(tr("The list of windows open at the last quit could not be read (%1), "
                            "so the drafts of %n window(s) were not reopened. They are kept in "
                            "“%2”.",
                            nullptr, int(orphaned.size()))
                             .arg(problem, FileManager::storageDirectoryURL()));
    }
    if (windows.empty())
        openMainWindow();
}

std::vector<ContentView *> BrindlexApp::mainWindows() const
{
    std::vector<ContentView *> result;
    for (const QPointer<ContentView> &window : m_windows) {
        if (window)
            result.push_back(window);
    }
    return result;
}

ContentView *BrindlexApp::frontmostMainWindow() const
{
    if (auto *active = qobject_cast<ContentView *>(QApplication::activeWindow()))
        return active;
    if (m_lastActive && m_lastActive->isVisible())
        return m_lastActive;
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if (*it && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}

void BrindlexApp::showMainWindows()
{
    const std::vector<ContentView *> windows = mainWindows();
    if (windows.empty())
        return;
    ContentView *front = frontmostMainWindow();
    for (ContentView *window : windows) {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
    }
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

void BrindlexApp::applicationWillTerminate()
{
    // The open windows come back at the next launch; closing them from here on is quitting,
    // not the user closing a window.
    saveSceneStorage();
    m_quitting = true;
}

void BrindlexApp::saveSceneStorage()
{
    std::vector<SceneStorage::WindowState> states;
    for (const QPointer<ContentView> &window : m_windows) {
        if (window && !window->windowID().isEmpty())
            states.push_back({window->windowID(), window->saveGeometry()});
    }
    SceneStorage::save(states);
}

AboutView *BrindlexApp::aboutWindow() const
{
    return m_about;
}

void BrindlexApp::showAboutWindow()
{
    if (!m_about)
        m_about = new AboutView;
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

SettingsView *BrindlexApp::settingsWindow() const
{
    return m_settings;
}

void BrindlexApp::showSettingsWindow()
{
    if (!m_settings) {
        m_settings = new SettingsView(*m_themeManager, *m_settingsManager);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void BrindlexApp::trayUnavailable()
{
    m_hasTray = false;
    if (ContentView *window = frontmostMainWindow()) {
        QStatusBar *bar = window->statusBar();
        bar->showMessage(
            tr("No system tray is available: Brindlex quits when its last window closes."), 10000);
        connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString &message) {
            if (message.isEmpty())
                bar->hide();
        });
    }
}

void BrindlexApp::handleExternalArguments(const QStringList &arguments)
{
    if (mainWindows().empty())
        openMainWindow();
    showMainWindows();
    if (!arguments.isEmpty())
        routeWhenActive(arguments);
}

void BrindlexApp::routeWhenActive(const QStringList &urls)
{
    // Routing switches the key window's tool: give the window that was just brought forward the
    // moment to become key first (activation is asynchronous on this desktop).
    ContentView *front = frontmostMainWindow();
    if (!front || front->isActiveWindow()) {
        m_appDelegate->open(urls);
        return;
    }
    auto done = std::make_shared<bool>(false);
    auto deliver = [this, urls, done] {
        if (*done)
            return;
        *done = true;
        m_appDelegate->open(urls);
    };
    auto *context = new QObject(this);
    connect(&FocusedValues::shared(), &FocusedValues::valuesChanged, context, [deliver, context] {
        if (FocusedValues::shared().hasFocusedScene()) {
            deliver();
            context->deleteLater();
        }
    });
    QTimer::singleShot(1000, context, [deliver, context] {
        deliver();
        context->deleteLater();
    });
}
