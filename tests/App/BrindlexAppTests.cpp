#include "App/AboutView.h"
#include "App/AppCommands.h"
#include "App/AppDelegate.h"
#include "App/BrindlexApp.h"
#include "App/ServiceReviewSubmitter.h"
#include "App/StatusBarController.h"
#include "Navigation/ModuleSwitcherView.h"
#include "Components/ViewKit/TextInputSheet.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/ProductInfo.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Modules/Data/CSV/CSVEditorView.h"
#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/CSV/CSVGridView.h"
#include "Modules/Data/CSV/CSVRowMenuTableView.h"
#include "Modules/Data/Converter/ConverterView.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONView.h"
#include "Modules/Data/JSON/JSONViewModel.h"
#include "Navigation/ContentView.h"
#include "Navigation/ModuleView.h"
#include "Navigation/SceneStorage.h"
#include "Navigation/SidebarView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/StorageLocations.h"
#include "Platform/UserDefaults.h"
#include "Platform/WebPreview.h"
#include "Services/CrashReportManager.h"
#include "Settings/SettingsView.h"
#include "Storage/ModelContainer.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPointer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::spinEventLoop;
using testing_support::waitUntil;

namespace {

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &key : UserDefaults::standard().allKeys())
            UserDefaults::standard().remove(key);
        QFile::remove(SceneStorage::filePath());
    }
    void TearDown() override
    {
        app.reset();
        // Deleting one window can delete others it owns, so hold guards.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        spinEventLoop(10);
    }
    static bool activate(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        return waitUntil([window] { return window->isActiveWindow(); }, 3000);
    }
    std::unique_ptr<BrindlexApp> app;
};

QStringList toolRows(SidebarView *sidebar)
{
    QStringList tools;
    for (const QString &row : sidebar->rowTexts()) {
        if (!row.startsWith(QStringLiteral("# ")))
            tools << row;
    }
    return tools;
}

} // namespace

TEST_F(AppTest, StartsIntoTheDashboardWithEveryToolInTheSidebar)
{
    app = std::make_unique<BrindlexApp>();
    app->restoreOrOpenWindows();
    ASSERT_EQ(app->mainWindows().size(), 1u);
    ContentView *window = app->mainWindows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selectedModule(), Module::dashboard);
    EXPECT_EQ(window->moduleView()->toolView()->objectName(), QStringLiteral("dashboard"));
    QStringList expected;
    for (Module m : Module::allCases())
        expected << m.title();
    QStringList shown = toolRows(window->sidebar());
    EXPECT_EQ(shown.size(), 36);
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()),
              QSet<QString>(expected.begin(), expected.end()));
    // Nothing heavy came with the first window: the web engine loads with the first preview.
    EXPECT_FALSE(WebPreview::isLoaded());
    EXPECT_FALSE(testing_support::readFile(QStringLiteral("/proc/self/maps"))
                     .contains("libQt6WebEngineCore"));
    // The store is made in the storage folder once the first window is up.
    ASSERT_TRUE(waitUntil([&] { return app->environment().modelContainer != nullptr; }, 3000));
    EXPECT_TRUE(
        QFile::exists(ModelContainer::defaultStorageFolder() + QStringLiteral("/default.store")));
    EXPECT_TRUE(app->storeNotice().isEmpty());
    // The menus are in the window, the Workspace menu among them.
    QStringList menus;
    for (QAction *a : window->menuBar()->actions())
        menus << a->text();
    // Laid out as Linux desktops do: no application menu; Quit ends File, Settings… ends Edit,
    // About and the update check end Help.
    EXPECT_EQ(menus, (QStringList {"&File", "&Edit", "&View", "Workspace", "&Help"}));
    const auto lastItem = [](QMenu *menu) {
        QStringList items;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                items << a->text();
        }
        return items.isEmpty() ? QString() : items.last();
    };
    EXPECT_EQ(lastItem(app->commands().fileMenu()), QStringLiteral("Quit"));
    EXPECT_EQ(lastItem(app->commands().editMenu()), QStringLiteral("Settings…"));
    EXPECT_EQ(lastItem(app->commands().helpMenu()), QStringLiteral("Check for Updates…"));
    EXPECT_TRUE(app->commands().action(QStringLiteral("About Brindlex")));
}

TEST_F(AppTest, MenusEnableForTheToolInFrontOfTheKeyWindow)
{
    app = std::make_unique<BrindlexApp>();
    ContentView *window = app->openMainWindow();
    ASSERT_TRUE(activate(window));
    AppCommands &commands = app->commands();
    const auto state = [&] {
        return std::make_pair(commands.saveAction()->isEnabled(),
                              commands.findMenu()->menuAction()->isEnabled());
    };
    EXPECT_EQ(state(), std::make_pair(false, false)) << "dashboard";
    const struct
    {
        Module module;
        bool save;
        bool find;
    } rows[] = {{Module::json, true, true},
                {Module::regex, false, false},
                {Module::textInspector, false, true},
                {Module::httpClient, true, false},
                {Module::svgEditor, true, true},
                // Claims of its own: the converter saves its result and finds in its panes.
                {Module::converter, true, true}};
    for (const auto &row : rows) {
        window->setSelectedModule(row.module);
        EXPECT_EQ(state(), std::make_pair(row.save, row.find)) << row.module.title().toStdString();
        EXPECT_EQ(commands.saveAsAction()->isEnabled(), row.save);
        for (QAction *find : commands.findMenu()->actions())
            EXPECT_EQ(find->isEnabled(), row.find);
    }
    window->setSelectedModule(Module::json);
    app->showAboutWindow();
    ASSERT_TRUE(waitUntil([&] { return app->aboutWindow()->isActiveWindow(); }));
    EXPECT_EQ(state(), std::make_pair(false, false)) << "no main window focused";

    // File > Open JSON File… with the About window in front switches nothing but still posts.
    int opened = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(Notifications::jsonOpenFile, &context,
                                                    [&](const auto &) { ++opened; });
    window->setSelectedModule(Module::dashboard);
    commands.action(QStringLiteral("Open JSON File…"))->trigger();
    spinEventLoop(20);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window->selectedModule(), Module::dashboard);
}

TEST_F(AppTest, NewMarkdownDocumentSwitchesThenReachesTheShownTool)
{
    app = std::make_unique<BrindlexApp>();
    ContentView *window = app->openMainWindow();
    ASSERT_TRUE(activate(window));
    std::optional<Module> shownWhenPosted;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        Notifications::markdownNewDocument, &context,
        [&](const auto &) { shownWhenPosted = window->moduleView()->shownModule(); });
    QAction *item = app->commands().action(QStringLiteral("Markdown Document"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    item->trigger();
    EXPECT_EQ(window->selectedModule(), Module::markdown);
    EXPECT_FALSE(shownWhenPosted);
    ASSERT_TRUE(waitUntil([&] { return shownWhenPosted.has_value(); }));
    EXPECT_EQ(*shownWhenPosted, Module::markdown);
}

namespace {

template<typename View>
View *shownTool(ContentView *window)
{
    View *view = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        view = qobject_cast<View *>(window->moduleView()->toolView());
        return view && view->isVisible();
    }));
    return view;
}

void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
    spinEventLoop(5);
}

} // namespace

TEST_F(AppTest, MenuShortcutsReachTheToolInFrontOrDoTheMenusOwnWork)
{
    app = std::make_unique<BrindlexApp>();
    ContentView *window = app->openMainWindow();
    ASSERT_TRUE(activate(window));

    // The JSON editor takes Ctrl+O, Ctrl+N and Ctrl+F for itself.
    window->setSelectedModule(Module::json);
    JSONView *json = shownTool<JSONView>(window);
    ASSERT_TRUE(json);
    press(window, Qt::Key_O);
    QFileDialog *panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        panel = window->findChild<QFileDialog *>(QStringLiteral("jsonOpenPanel"));
        return panel && panel->isVisible();
    }));
    EXPECT_EQ(window->selectedModule(), Module::json);
    panel->reject();
    spinEventLoop(10);
    ASSERT_TRUE(activate(window));
    json->viewModel()->session()->replaceCommittedText(QStringLiteral("[1]"));
    press(window, Qt::Key_N);
    EXPECT_EQ(window->selectedModule(), Module::json);
    EXPECT_EQ(json->viewModel()->session()->committedText(), QString());
    press(window, Qt::Key_F);
    EXPECT_TRUE(json->viewModel()->isFindVisible());

    // So does the CSV editor, in the same window.
    window->setSelectedModule(Module::csvEditor);
    CSVEditorView *csv = shownTool<CSVEditorView>(window);
    ASSERT_TRUE(csv);
    int openPanels = 0;
    csv->chooseOpenPath = [&] {
        ++openPanels;
        return QString();
    };
    press(window, Qt::Key_O);
    EXPECT_EQ(openPanels, 1);
    EXPECT_EQ(window->selectedModule(), Module::csvEditor);
    press(window, Qt::Key_N);
    EXPECT_EQ(window->selectedModule(), Module::csvEditor);

    // The converter saves its result with Ctrl+S and finds with Ctrl+F.
    window->setSelectedModule(Module::converter);
    ConverterView *converter = shownTool<ConverterView>(window);
    ASSERT_TRUE(converter);
    converter->viewModel()->setInput(QStringLiteral("{\"a\": 1}"));
    ASSERT_TRUE(waitUntil([&] { return !converter->viewModel()->output().isEmpty(); }));
    EXPECT_TRUE(app->commands().saveAction()->isEnabled());
    int savePanels = 0;
    converter->chooseSavePath = [&](const QString &, const QString &) {
        ++savePanels;
        return QString();
    };
    press(window, Qt::Key_S);
    EXPECT_EQ(savePanels, 1);
    press(window, Qt::Key_F);
    EXPECT_TRUE(converter->findBar());

    // A tool that claims nothing leaves Ctrl+N to the menu: a new Markdown document.
    window->setSelectedModule(Module::regex);
    spinEventLoop(10);
    press(window, Qt::Key_N);
    EXPECT_EQ(window->selectedModule(), Module::markdown);

    // A click on File > New > Markdown Document means that item, whatever is in front.
    window->setSelectedModule(Module::json);
    ASSERT_TRUE(shownTool<JSONView>(window));
    app->commands().action(QStringLiteral("Markdown Document"))->trigger();
    EXPECT_EQ(window->selectedModule(), Module::markdown);
}

TEST_F(AppTest, TheCSVGridsClipboardRunsThroughTheEditMenuAndItsKeys)
{
    app = std::make_unique<BrindlexApp>();
    ContentView *window = app->openMainWindow();
    ASSERT_TRUE(activate(window));
    window->setSelectedModule(Module::csvEditor);
    CSVEditorView *csv = shownTool<CSVEditorView>(window);
    ASSERT_TRUE(csv);
    ASSERT_TRUE(waitUntil([&] { return csv->viewModel()->hasDocument(); }));
    csv->viewModel()->createNewDocument();
    spinEventLoop(10);
    CSVGridView *grid = csv->grid();
    grid->tableView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return grid->tableView()->hasFocus(); }));
    const auto document = [&] { return csv->viewModel()->document(); };

    QApplication::clipboard()->setText(QStringLiteral("p\tq"));
    grid->selectCell(0, 0, false, false);
    press(window, Qt::Key_V);
    EXPECT_EQ(document().cell(0, 0), QStringLiteral("p"));
    EXPECT_EQ(document().cell(0, 1), QStringLiteral("q"));

    grid->selectCell(0, 0, false, false);
    grid->selectCell(0, 1, true, false);
    QApplication::clipboard()->clear();
    press(window, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("p\tq"));

    grid->selectCell(0, 1, false, false);
    press(window, Qt::Key_X);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("q"));
    EXPECT_EQ(document().cell(0, 1), QString());

    press(window, Qt::Key_A);
    const auto range = grid->selection().selectedRange;
    ASSERT_TRUE(range);
    EXPECT_EQ(range->minRow(), 0);
    EXPECT_EQ(range->maxRow(), document().rows.size() - 1);
    EXPECT_EQ(range->maxColumn(), document().headers.size() - 1);

    // The same through the menu items.
    grid->selectCell(0, 0, false, false);
    QApplication::clipboard()->clear();
    app->commands().action(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("p"));
    grid->selectCell(1, 0, false, false);
    app->commands().action(QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(document().cell(1, 0), QStringLiteral("p"));
}

TEST_F(AppTest, EveryShortcutBelongsToOneAction)
{
    app = std::make_unique<BrindlexApp>();
    QHash<QString, QString> owners;
    for (QAction *action : app->commands().allActions()) {
        for (const QKeySequence &key : action->shortcuts()) {
            const QString text = key.toString();
            EXPECT_FALSE(owners.contains(text))
                << text.toStdString() << " is taken by " << owners.value(text).toStdString();
            owners.insert(text, action->text());
        }
    }
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+Alt+S")), QStringLiteral("Toggle Sidebar"));
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+P")), QStringLiteral("Quick Switch"));
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+Shift+G")), QStringLiteral("Find Previous"));
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+Shift+S")), QStringLiteral("Save As..."));
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+O")), QStringLiteral("Open Markdown File…"));
    EXPECT_TRUE(app->commands().action(QStringLiteral("Check for Updates…")));
    EXPECT_FALSE(app->commands().checkForUpdatesAction()->isEnabled())
        << "no feed address by default";
}

TEST_F(AppTest, ADamagedStoreIsMovedAsideAndTheUserIsToldOnce)
{
    const QString folder = ModelContainer::defaultStorageFolder();
    ASSERT_TRUE(testing_support::writeFile(folder + QStringLiteral("/default.store"),
                                           QByteArray(8192, 'x')));
    app = std::make_unique<BrindlexApp>();
    app->openMainWindow();
    app->ensureModelContainer();
    EXPECT_FALSE(app->storeNotice().isEmpty());
    app->openMainWindow();
    ASSERT_TRUE(waitUntil([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("storeNotice") && w->isVisible())
                return true;
        return false;
    }));
    spinEventLoop(20);
    int notices = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        notices += w->objectName() == QStringLiteral("storeNotice") ? 1 : 0;
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(app->environment().modelContainer) << "a fresh store replaced the damaged one";
    const QStringList kept = QDir(folder).entryList(QDir::Files);
    EXPECT_GT(kept.size(), 1) << "the damaged file is kept beside the new store";
}

TEST_F(AppTest, WindowsComeBackWithTheirIdentifiers)
{
    QStringList ids;
    {
        app = std::make_unique<BrindlexApp>();
        app->openMainWindow();
        app->openMainWindow();
        for (ContentView *w : app->mainWindows())
            ids << w->windowID();
        app->applicationWillTerminate();
        app.reset();
    }
    app = std::make_unique<BrindlexApp>();
    app->restoreOrOpenWindows();
    QStringList restored;
    for (ContentView *w : app->mainWindows())
        restored << w->windowID();
    EXPECT_EQ(restored, ids);
}

TEST_F(AppTest, ExternalLinksReachTheKeyWindow)
{
    app = std::make_unique<BrindlexApp>();
    ContentView *window = app->openMainWindow();
    ASSERT_TRUE(activate(window));
    app->delegate().applicationDidFinishLaunching();
    app->handleExternalArguments(
        {QStringLiteral("brindlex://cron-inspector?expression=*%20*%20*%20*%20*")});
    ASSERT_TRUE(waitUntil([&] { return window->selectedModule() == Module::cronInspector; }));
    app->handleExternalArguments({QStringLiteral("/tmp/report.csv")});
    ASSERT_TRUE(waitUntil([&] { return window->selectedModule() == Module::csvEditor; }));
}

TEST_F(AppTest, SettingsOpensOneSettingsWindowWithItsTabIcons)
{
    app = std::make_unique<BrindlexApp>();
    ContentView *window = app->openMainWindow();
    ASSERT_TRUE(activate(window));
    QAction *settings = app->commands().action(QStringLiteral("Settings…"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    const auto settingsWindows = [] {
        QList<SettingsView *> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *view = qobject_cast<SettingsView *>(w))
                found << view;
        }
        return found;
    };

    settings->trigger();
    SettingsView *view = app->settingsWindow();
    ASSERT_TRUE(view);
    EXPECT_EQ(settingsWindows(), QList<SettingsView *> {view});
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Settings"));
    ASSERT_EQ(view->tabs()->count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(view->tabs()->tabText(i).toStdString());
        const QIcon icon = view->tabs()->tabIcon(i);
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    }
    EXPECT_NE(view->tabs()->tabIcon(0).cacheKey(), view->tabs()->tabIcon(1).cacheKey());

    // Asked again from behind the main window, the same window comes forward.
    ASSERT_TRUE(activate(window));
    settings->trigger();
    EXPECT_EQ(app->settingsWindow(), view);
    EXPECT_EQ(settingsWindows(), QList<SettingsView *> {view});
    EXPECT_TRUE(waitUntil([view] { return view->isActiveWindow(); }, 3000));

    // Closed, it comes back the same way.
    view->close();
    settings->trigger();
    EXPECT_EQ(settingsWindows().size(), 1);
    EXPECT_TRUE(app->settingsWindow()->isVisible());
}

namespace {
class RecordingPresenter final : public CrashReportManager::Presenter
{
public:
    bool askToSendReport(const QString &supportEmail) override
    {
        asked << supportEmail;
        return false; // "Not Now"
    }
    bool askToRevealReport(const QString &) override { return false; }
    QStringList asked;
};
} // namespace

TEST_F(AppTest, AnUnseenCrashReportIsOfferedAfterTheLaunch)
{
    const QString folder = StorageLocations::crashReportsDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = folder + QStringLiteral("/Brindlex-2024-05-01-101010.ips");
    ASSERT_TRUE(testing_support::writeFile(
        report, "{\"app_name\":\"Brindlex\",\"bundleID\":\"com.morvatel.brindlex\"}\n{}\n"));
    // Not the first run: an earlier launch has looked already.
    UserDefaults::standard().set(QString::fromLatin1(CrashReportManager::kSeenReportsDefaultsKey),
                                 QStringList());

    app = std::make_unique<BrindlexApp>();
    EXPECT_EQ(app->crashReportManager().supportEmail(), ProductInfo::supportEmail());
    RecordingPresenter presenter;
    app->crashReportManager().setPresenter(&presenter);
    app->delegate().applicationDidFinishLaunching();
    spinEventLoop(300);
    EXPECT_TRUE(presenter.asked.isEmpty()) << "the question waits for the launch to settle";
    ASSERT_TRUE(waitUntil([&] { return !presenter.asked.isEmpty(); }, 3000));
    EXPECT_EQ(presenter.asked, QStringList {ProductInfo::supportEmail()});
    EXPECT_EQ(UserDefaults::standard().stringArray(
                  QString::fromLatin1(CrashReportManager::kSeenReportsDefaultsKey)),
              QStringList {QStringLiteral("Brindlex-2024-05-01-101010.ips")});
    QFile::remove(report);
}

TEST_F(AppTest, ReviewsGoToTheWebServiceWhileTheApplicationRuns)
{
    app = std::make_unique<BrindlexApp>();
    EXPECT_TRUE(dynamic_cast<ServiceReviewSubmitter *>(&ReviewSubmitter::shared()));
    app.reset();
    EXPECT_FALSE(dynamic_cast<ServiceReviewSubmitter *>(&ReviewSubmitter::shared()))
        << "nothing is left pointing at the closed application's submitter";
}

TEST(StatusBar, APickedColourGoesToTheColorInspector)
{
    ColorPickerManager picker;
    StatusBarController controller(&picker);
    EXPECT_EQ(controller.pickerManager(), &picker);
    std::function<void(std::optional<QColor>)> answer;
    controller.setColorSampler(
        [&](std::function<void(std::optional<QColor>)> done) { answer = std::move(done); });
    QStringList posted;
    QElapsedTimer clock;
    QObject context;
    for (const QString &name : {Notifications::selectModule, Notifications::setPickedColor}) {
        NotificationCenter::defaultCenter().addObserver(
            name, &context, [&](const NotificationCenter::Notification &n) {
                posted << QStringLiteral("%1 %2").arg(
                    n.name, QString::fromLatin1(n.object.metaType().name()));
            });
    }
    controller.pickColor();
    ASSERT_TRUE(answer);
    answer(std::nullopt); // cancelled
    spinEventLoop(250);
    EXPECT_TRUE(posted.isEmpty());

    controller.pickColor();
    clock.start();
    answer(QColor(255, 128, 0));
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 2; }));
    EXPECT_TRUE(posted[0].startsWith(QStringLiteral("selectModule Module")));
    EXPECT_TRUE(posted[1].startsWith(QStringLiteral("setPickedColor QColor")));
}

TEST(StatusBar, TheItemsMenu)
{
    ColorPickerManager picker;
    StatusBarController controller(&picker);
    bool ensured = false;
    controller.setWindowHooks([&] { ensured = true; }, [] { return nullptr; });
    int shows = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(Notifications::showMainWindow, &context,
                                                    [&](const auto &) { ++shows; });
    controller.openApp();
    EXPECT_TRUE(ensured) << "a window is opened when none is";
    EXPECT_EQ(shows, 0) << "posted on the next turn";
    spinEventLoop(20);
    EXPECT_EQ(shows, 1);
    controller.setup();
    if (controller.hasStatusItem()) {
        QStringList items;
        for (QAction *a : controller.menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(items, (QStringList {"Open Brindlex...", "-", "Pick Color...", "-", "Quit"}));
    }
}

TEST(About, VersionTextsFallBack)
{
    EXPECT_EQ(AboutView::versionString(QStringLiteral("2.4"), QStringLiteral("57")),
              QStringLiteral("Version 2.4 (57)"));
    EXPECT_EQ(AboutView::versionString(QStringLiteral("3.0"), std::nullopt),
              QStringLiteral("Version 3.0 (1)"));
    EXPECT_EQ(AboutView::versionString(std::nullopt, std::nullopt),
              QStringLiteral("Version 1.0 (1)"));
    EXPECT_EQ(AboutView::appName(std::nullopt), QStringLiteral("Brindlex"));
}

TEST(About, TheLicensesSheetClosesOnEscapeAndCopesWithoutItsText)
{
    AboutView about;
    about.show();
    EXPECT_EQ(about.size(), QSize(360, 240));
    about.showLicenses();
    ThirdPartyLicensesView *sheet = about.licensesSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->licenseText().contains(QStringLiteral("Third-Party Licenses")));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return about.licensesSheet() == nullptr; }));
    EXPECT_TRUE(about.isVisible()) << "Escape closes the sheet, not the About window";

    EXPECT_EQ(ThirdPartyLicensesView::loadLicenseText(QStringLiteral(":/app/NoSuchFile.md")),
              QStringLiteral("License content not found"));
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.md"));
    ASSERT_TRUE(testing_support::writeFile(bad, QByteArray("\xff\xfe\xfa", 3)));
    EXPECT_EQ(ThirdPartyLicensesView::loadLicenseText(bad),
              QStringLiteral("License content not found"));
    ThirdPartyLicensesView missing(nullptr, QStringLiteral(":/app/NoSuchFile.md"));
    EXPECT_EQ(missing.licenseText(), QStringLiteral("License content not found"));
}
