#include "Navigation/ModuleSwitcherView.h"
#include "Navigation/ModuleUsage.h"
#include "Extensions/FocusedValues.h"
#include "Extensions/NotificationNames.h"
#include "Navigation/ContentView.h"
#include "Navigation/ModuleSelection.h"
#include "Navigation/ModuleView.h"
#include "Navigation/SidebarView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "ShellFixture.h"
#include "Workspaces/WorkspaceRepository.h"
#include "Workspaces/WorkspaceWindowRegistry.h"

#include "support/Screenshots.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QLabel>
#include <QLineEdit>
#include <QUuid>

using testing_support::spinEventLoop;
using testing_support::waitUntil;

namespace {

class ContentViewTest : public ShellFixture
{
protected:
    ContentView *openWindow(std::optional<QString> initial = std::nullopt,
                            const QString &restored = {})
    {
        auto *window = new ContentView(std::move(initial), &environment, restored);
        window->show();
        return window;
    }
    static void post(const QString &name, const QVariant &object = {})
    {
        NotificationCenter::defaultCenter().post(name, object);
    }
    static bool isUuid(const QString &id)
    {
        return id.size() == 36 && id == id.toUpper() && !QUuid::fromString(id).isNull();
    }
};

} // namespace

TEST_F(ContentViewTest, OpensOnTheDashboardWithAFreshIdentifier)
{
    ContentView *window = openWindow();
    EXPECT_EQ(window->selectedModule(), Module::dashboard);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brindlex"));
    EXPECT_TRUE(isUuid(window->windowID())) << window->windowID().toStdString();
    EXPECT_EQ(window->moduleView()->shownModule(), Module::dashboard);
    EXPECT_EQ(window->moduleView()->windowID(), window->windowID());
    EXPECT_EQ(window->columnVisibility(), ContentView::ColumnVisibility::all);
    EXPECT_FALSE(window->inspectorToggleAction()->isVisible());
}

TEST_F(ContentViewTest, TheTitleFollowsTheToolAndAPlaceholderTellsWhatTheToolIs)
{
    ContentView *window = openWindow();
    window->setSelectedModule(Module::certificateInspector);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Certificate Inspector"));
    // Any tool that has not registered its view yet shows the placeholder.
    std::optional<Module> unbuilt;
    for (Module module : Module::allCases()) {
        if (module != Module::dashboard && !ToolViewRegistry::hasView(module)) {
            unbuilt = module;
            break;
        }
    }
    if (unbuilt) {
        window->setSelectedModule(*unbuilt);
        QWidget *view = window->moduleView()->toolView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->objectName(), QStringLiteral("placeholderToolView"));
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("placeholderTitle"))->text(), unbuilt->title());
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("placeholderDescription"))->text(), unbuilt->description());
    }
    window->setSelectedModule(Module::dashboard);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brindlex"));
}

TEST_F(ContentViewTest, AnInitialIdentifierIsAppliedOnceAndNeverReplaced)
{
    const QString workspace = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    ContentView *opened = openWindow(workspace);
    EXPECT_EQ(opened->windowID(), workspace);
    opened->sceneBecameActive();
    EXPECT_EQ(opened->windowID(), workspace);

    ContentView *same = openWindow(workspace, workspace);
    EXPECT_EQ(same->windowID(), workspace);

    ContentView *empty = openWindow(QString());
    EXPECT_TRUE(isUuid(empty->windowID()));
    EXPECT_NE(empty->windowID(), workspace);

    const QString restoredID = QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA");
    ContentView *restored = openWindow(std::nullopt, restoredID);
    EXPECT_EQ(restored->windowID(), restoredID) << "a restored window keeps its identifier";
}

TEST_F(ContentViewTest, ChangingTheIdentifierRebuildsTheToolHost)
{
    ContentView *window = openWindow();
    window->setSelectedModule(Module::json);
    QPointer<ModuleView> before = window->moduleView();
    const QString next = QStringLiteral("9A3C1D11-0000-4000-8000-000000000001");
    window->setWindowID(next);
    EXPECT_NE(window->moduleView(), before.data());
    EXPECT_EQ(window->moduleView()->windowID(), next);
    EXPECT_EQ(window->moduleView()->shownModule(), Module::json) << "the tool stays, built anew";
    spinEventLoop(10);
    EXPECT_TRUE(before.isNull());
}

TEST_F(ContentViewTest, OnlyTheKeyWindowSwitchesButEveryWindowTogglesItsSidebar)
{
    ContentView *first = openWindow();
    ContentView *second = openWindow();
    ASSERT_TRUE(activate(first));
    post(Notifications::selectModule, QVariant::fromValue(Module(Module::hasher)));
    EXPECT_EQ(first->selectedModule(), Module::hasher);
    EXPECT_EQ(second->selectedModule(), Module::dashboard);

    post(Notifications::selectModule, QStringLiteral("Hasher")); // not a Module
    post(Notifications::selectModule);
    EXPECT_EQ(first->selectedModule(), Module::hasher);

    ASSERT_TRUE(activate(second));
    post(Notifications::selectModule, QVariant::fromValue(Module(Module::ruler)));
    EXPECT_EQ(second->selectedModule(), Module::ruler);
    EXPECT_EQ(first->selectedModule(), Module::hasher);

    post(Notifications::toggleSidebar);
    EXPECT_EQ(first->columnVisibility(), ContentView::ColumnVisibility::detailOnly);
    EXPECT_EQ(second->columnVisibility(), ContentView::ColumnVisibility::detailOnly);
    EXPECT_FALSE(first->sidebar()->isVisible());
}

TEST_F(ContentViewTest, SelectModuleWithNoKeyWindowChangesNothing)
{
    ContentView *window = openWindow();
    auto *other = new QWidget;
    ASSERT_TRUE(activate(other));
    post(Notifications::selectModule, QVariant::fromValue(Module(Module::hasher)));
    post(Notifications::showModuleSwitcher);
    EXPECT_EQ(window->selectedModule(), Module::dashboard);
    EXPECT_FALSE(window->isShowingModuleSwitcher());
}

TEST_F(ContentViewTest, TheSidebarVisibilityIsKeptPerWindow)
{
    ContentView *window = openWindow();
    const QString key
        = QStringLiteral("navigation.") + window->windowID() + QStringLiteral(".sidebar.isVisible");
    EXPECT_TRUE(UserDefaults::standard().boolValue(key, true));
    window->sidebarToggleAction()->trigger();
    EXPECT_EQ(UserDefaults::standard().object(key), std::optional<QVariant>(false));
    const QString id = window->windowID();
    delete window;

    ContentView *restored = openWindow(std::nullopt, id);
    EXPECT_EQ(restored->columnVisibility(), ContentView::ColumnVisibility::detailOnly);
    EXPECT_FALSE(restored->sidebar()->isVisible());
    restored->toggleSidebar();
    EXPECT_EQ(UserDefaults::standard().object(key), std::optional<QVariant>(true));

    ContentView *fresh = openWindow();
    EXPECT_EQ(fresh->columnVisibility(), ContentView::ColumnVisibility::all)
        << "no stored key: shown";
}

TEST_F(ContentViewTest, InspectorStateBelongsToTheToolThatHasOne)
{
    ContentView *window = openWindow();
    window->setSelectedModule(Module::regex);
    EXPECT_FALSE(window->isInspectorPresented()) << "never written: hidden";
    EXPECT_TRUE(window->inspectorToggleAction()->isVisible());
    EXPECT_EQ(window->inspectorToggleAction()->text(), QStringLiteral("Help"));
    EXPECT_EQ(window->inspectorToggleAction()->toolTip(),
              QStringLiteral("Toggle regex cheat sheet."));
    window->inspectorToggleAction()->trigger();
    EXPECT_TRUE(window->isInspectorPresented());
    ASSERT_TRUE(window->inspector());
    EXPECT_TRUE(window->inspector()->isVisible());

    window->setSelectedModule(Module::json);
    EXPECT_FALSE(window->isInspectorPresented());
    EXPECT_FALSE(window->inspectorToggleAction()->isVisible());
    EXPECT_TRUE(
        UserDefaults::standard().boolValue(QStringLiteral("inspector.visible.Regex Tester")));
    EXPECT_FALSE(
        UserDefaults::standard().contains(QStringLiteral("inspector.visible.JSON Editor")));

    window->setSelectedModule(Module::regex);
    EXPECT_TRUE(window->isInspectorPresented());
    window->setSelectedModule(Module::colorInspector);
    EXPECT_FALSE(window->isInspectorPresented());
    EXPECT_EQ(window->inspectorToggleAction()->text(), QStringLiteral("Palettes"));
}

TEST_F(ContentViewTest, RecordsLastAccessWhenTheToolChanges)
{
    ContentView *window = openWindow();
    EXPECT_FALSE(ModuleUsage::lastAccessTime(Module(Module::dashboard)));
    window->setSelectedModule(Module::whois);
    EXPECT_TRUE(ModuleUsage::lastAccessTime(Module(Module::whois)));
    EXPECT_FALSE(ModuleUsage::lastAccessTime(Module(Module::dashboard)));
}

// A tool chosen in the sidebar or opened by a link takes the keyboard into its main input, so
// typing goes to the tool and not to the list it was chosen from (where Ctrl+End would choose
// the last tool).
TEST_F(ContentViewTest, AShownToolTakesTheKeyboardIntoItsMainInput)
{
    ContentView *window = openWindow();
    ASSERT_TRUE(activate(window));
    QListWidget *list = window->findChild<SidebarView *>()->list();
    list->setFocus(Qt::MouseFocusReason);
    for (const Module::Case tool : {Module::encoder, Module::converter, Module::json}) {
        SCOPED_TRACE(Module(tool).title().toStdString());
        window->setSelectedModule(tool);
        QWidget *input = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            input = QApplication::focusWidget();
            return input && window->moduleView()->toolView()->isAncestorOf(input);
        })) << "the keyboard stayed in " << (input ? input->metaObject()->className() : "nothing");
        EXPECT_TRUE(qobject_cast<QPlainTextEdit *>(input) || qobject_cast<QLineEdit *>(input))
            << input->metaObject()->className();
        list->setFocus(Qt::MouseFocusReason);
    }
    window->setSelectedModule(Module::encoder);
    spinEventLoop(50);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(window->selectedModule(), Module::encoder);

    // A window that opens on a tool gives that tool the keyboard, too.
    ContentView *opened = new ContentView(std::nullopt, &environment, QString());
    opened->setSelectedModule(Module::encoder);
    opened->show();
    ASSERT_TRUE(activate(opened));
    EXPECT_TRUE(waitUntil([&] {
        QWidget *focused = QApplication::focusWidget();
        return focused && opened->moduleView()->toolView()->isAncestorOf(focused);
    }));
}

// At the smallest window size nothing runs off the right edge: the dashboard fits its pane and
// a memorable password shows whole in its field.
TEST_F(ContentViewTest, TheSmallestWindowCutsNothingOff)
{
    ContentView *window = openWindow();
    window->resize(window->minimumSize());
    ASSERT_EQ(window->size(), QSize(720, 480));
    spinEventLoop(200);
    testing_support::screenshot(window, QStringLiteral("smallest-window-dashboard"));
    auto *scroll = window->moduleView()->toolView()->findChild<QScrollArea *>(
        QStringLiteral("dashboardScroll"));
    ASSERT_NE(scroll, nullptr);
    const auto rightEdge = [window](QWidget *widget) {
        return widget->mapTo(window, QPoint(widget->width(), 0)).x();
    };
    EXPECT_LE(rightEdge(scroll), window->width()) << "the dashboard is wider than its pane";
    for (QWidget *card : scroll->findChildren<QWidget *>(QStringLiteral("dashboardGrid")))
        EXPECT_LE(rightEdge(card), window->width());
    for (QWidget *link : scroll->findChildren<QWidget *>(QStringLiteral("dashboardLink")))
        EXPECT_LE(rightEdge(link), window->width()) << "a link runs off the window";

    window->setSelectedModule(Module::passwordGenerator);
    spinEventLoop(100);
    QWidget *tool = window->moduleView()->toolView();
    QPushButton *memorable = nullptr;
    for (QPushButton *button : tool->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Memorable"))
            memorable = button;
    ASSERT_NE(memorable, nullptr);
    memorable->click();
    spinEventLoop(100);
    auto *field = tool->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(field->text().isEmpty());
    testing_support::screenshot(window, QStringLiteral("smallest-window-memorable-password"));
    QStyleOptionFrame option;
    option.initFrom(field);
    const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width();
    EXPECT_LE(QFontMetricsF(field->font()).horizontalAdvance(field->text()), room)
        << field->text().toStdString();
}

TEST_F(ContentViewTest, TheQuickSwitcherOpensInTheKeyWindowAndChooses)
{
    ContentView *window = openWindow();
    ContentView *other = openWindow();
    ASSERT_TRUE(activate(window));
    post(Notifications::showModuleSwitcher);
    ASSERT_TRUE(window->isShowingModuleSwitcher());
    EXPECT_FALSE(other->isShowingModuleSwitcher());
    ModuleSwitcherView *switcher = window->moduleSwitcher();
    EXPECT_TRUE(switcher->searchText().isEmpty());
    EXPECT_EQ(switcher->selectedIndex(), 0);
    EXPECT_EQ(switcher->rows().size(), 36u);

    switcher->setSearchText(QStringLiteral("json"));
    ASSERT_EQ(switcher->rows().size(), 3u);
    EXPECT_EQ(switcher->rows()[0]->module(), Module::json);
    QTest::keyClick(switcher->searchField(), Qt::Key_Down);
    EXPECT_EQ(switcher->selectedIndex(), 1);
    QTest::keyClick(switcher->searchField(), Qt::Key_Return);
    EXPECT_EQ(window->selectedModule(), Module::converter);
    EXPECT_FALSE(window->isShowingModuleSwitcher());

    post(Notifications::showModuleSwitcher);
    ASSERT_TRUE(window->isShowingModuleSwitcher());
    EXPECT_TRUE(window->moduleSwitcher()->searchText().isEmpty()) << "every opening starts fresh";
    EXPECT_EQ(window->moduleSwitcher()->rows()[0]->module(), Module::converter)
        << "the last opened comes first";
    QTest::keyClick(window->moduleSwitcher()->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(window->isShowingModuleSwitcher());
    EXPECT_EQ(window->selectedModule(), Module::converter);
}

TEST_F(ContentViewTest, SavingTheWindowAsAWorkspaceGivesItASubtitleAndARegistration)
{
    ContentView *window = openWindow();
    const QString id = window->windowID();
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(id, QStringLiteral("Client Work")).ok());
    EXPECT_EQ(window->subtitle(), QStringLiteral("Client Work"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brindlex — Client Work"));
    EXPECT_EQ(window->registeredWorkspaceID(), std::optional<QString>(id));
    EXPECT_EQ(WorkspaceWindowRegistry::shared().window(id), window);
    EXPECT_EQ(window->workspaceMenuRefresh(), 1);

    ASSERT_TRUE(WorkspaceRepository::deleteWorkspace(id).ok());
    EXPECT_TRUE(window->subtitle().isEmpty());
    EXPECT_FALSE(window->registeredWorkspaceID());
    EXPECT_EQ(WorkspaceWindowRegistry::shared().window(id), nullptr);
}

TEST_F(ContentViewTest, ClosingAWorkspaceWindowRemovesOnlyItsRegistration)
{
    ContentView *window = openWindow();
    const QString id = window->windowID();
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(id, QStringLiteral("Keep")).ok());
    window->close();
    spinEventLoop(10);
    EXPECT_FALSE(WorkspaceWindowRegistry::shared().contains(id));
    EXPECT_TRUE(WorkspaceRepository::isWorkspaceSaved(id));
    ContentView *reopened = openWindow(id);
    EXPECT_EQ(reopened->subtitle(), QStringLiteral("Keep"));
    EXPECT_EQ(WorkspaceWindowRegistry::shared().window(id), reopened);
    ASSERT_TRUE(WorkspaceRepository::deleteWorkspace(id).ok());
}

TEST_F(ContentViewTest, TheFocusedWindowPublishesItsValues)
{
    ContentView *window = openWindow();
    ASSERT_TRUE(activate(window));
    FocusedValues &focus = FocusedValues::shared();
    EXPECT_EQ(focus.windowID(), window->windowID());
    EXPECT_TRUE(focus.setSelectedModule(Module::markdown));
    EXPECT_EQ(window->selectedModule(), Module::markdown);
    auto *about = new QWidget;
    ASSERT_TRUE(activate(about));
    EXPECT_FALSE(focus.hasFocusedScene()) << "another window in front: no main window focused";
}
