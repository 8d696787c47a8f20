#include "Extensions/NotificationNames.h"
#include "Navigation/ModuleSelection.h"
#include "Navigation/ModuleView.h"
#include "Navigation/SidebarView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "ShellFixture.h"

#include <QLabel>
#include <QListWidget>

using testing_support::spinEventLoop;

namespace {

QStringList expectedRows(const std::vector<Module> &favorites = {})
{
    QStringList rows {QStringLiteral("Dashboard")};
    if (!favorites.empty()) {
        rows << QStringLiteral("# Favorites");
        for (Module m : favorites)
            rows << m.title();
    }
    for (ModuleGroup group : ModuleGroup::allCases()) {
        QStringList tools;
        for (Module m : Module::toolModules()) {
            if (m.group() == group
                && std::find(favorites.begin(), favorites.end(), m) == favorites.end())
                tools << m.title();
        }
        if (!tools.isEmpty())
            rows << QStringLiteral("# ") + group.title() << tools;
    }
    return rows;
}

std::string text(const QStringList &list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

class SidebarTest : public ShellFixture
{
protected:
    ModuleSelection selection;
};

} // namespace

TEST_F(SidebarTest, ListsTheDashboardThenEveryGroupWithTools)
{
    SidebarView sidebar(&selection, &environment);
    const QStringList rows = sidebar.rowTexts();
    EXPECT_EQ(text(rows), text(expectedRows()));
    EXPECT_EQ(rows.size(), 1 + 5 + 35);
    EXPECT_FALSE(rows.contains(QStringLiteral("# General")));
    EXPECT_FALSE(rows.contains(QStringLiteral("# Converters")));
    EXPECT_FALSE(rows.contains(QStringLiteral("# Encoding Tools")));
    const int dataTools = static_cast<int>(rows.indexOf(QStringLiteral("# Text Tools"))
                                           - rows.indexOf(QStringLiteral("# Data Tools")) - 1);
    EXPECT_EQ(dataTools, 11);
}

TEST_F(SidebarTest, FavoritesMoveOutOfTheirGroup)
{
    SidebarView sidebar(&selection, &environment);
    favorites->add(Module::passwordGenerator);
    favorites->add(Module::hasher);
    favorites->add(Module::dataGenerator);
    EXPECT_EQ(
        text(sidebar.rowTexts()),
        text(expectedRows({Module::dataGenerator, Module::hasher, Module::passwordGenerator})));
    EXPECT_FALSE(sidebar.rowTexts().contains(QStringLiteral("# Generators")));
    favorites->remove(Module::hasher);
    const QStringList rows = sidebar.rowTexts();
    const qsizetype generators = rows.indexOf(QStringLiteral("# Generators"));
    ASSERT_GE(generators, 0);
    EXPECT_EQ(rows.value(generators + 1), QStringLiteral("Hasher"));
    EXPECT_EQ(sidebar.contextMenuText(Module::hasher), QStringLiteral("Add to Favorites"));
    EXPECT_EQ(sidebar.contextMenuText(Module::dataGenerator),
              QStringLiteral("Remove from Favorites"));
    EXPECT_TRUE(sidebar.contextMenuText(Module::dashboard).isEmpty())
        << "the Dashboard row has no menu";
}

TEST_F(SidebarTest, ChoosingARowSwitchesTheWindowAndFavouritingKeepsTheSelection)
{
    SidebarView sidebar(&selection, &environment);
    QListWidget *list = sidebar.list();
    const auto rowOf = [&](const QString &title) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == title && list->item(i)->flags() != Qt::NoItemFlags)
                return i;
        return -1;
    };
    list->setCurrentRow(rowOf(QStringLiteral("Ruler")));
    EXPECT_EQ(selection.selectedModule(), Module::ruler);
    favorites->add(Module::ruler);
    EXPECT_EQ(selection.selectedModule(), Module::ruler);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Ruler"));
    EXPECT_EQ(list->currentRow(), 2) << "the highlighted row is now the one among the favourites";
    selection.setSelectedModule(Module::whois);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Whois"));
    // Section headers can never be chosen.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == QStringLiteral("Favorites")) {
            EXPECT_EQ(list->item(i)->flags(), Qt::NoItemFlags);
        }
    }
}

TEST_F(SidebarTest, TheQuickSwitchFieldOnlyPostsTheSwitcher)
{
    SidebarView sidebar(&selection, &environment);
    sidebar.resize(240, 600);
    sidebar.show();
    auto *field = sidebar.findChild<QuickSwitchField *>();
    ASSERT_TRUE(field);
    int posts = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(Notifications::showModuleSwitcher, &context,
                                                    [&](const auto &) { ++posts; });
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, 3)); // in the 8-point margin
    EXPECT_EQ(posts, 1);
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(posts, 1);
}

TEST_F(SidebarTest, TheMetricsFooterShowsOnlyWhileTheSettingIsOn)
{
    std::vector<SystemMetrics::ProcessReading> readings {{0.0304 * 10, 10, 152.26 * 1048576}};
    SystemMetrics sampled(
        [&]() -> std::optional<SystemMetrics::ProcessReading> { return readings.front(); },
        nullptr);
    environment.systemMetrics = &sampled;
    SidebarView sidebar(&selection, &environment);
    sidebar.show();
    EXPECT_FALSE(sidebar.metricsView()->isVisible());
    settings->setShowMetrics(true);
    EXPECT_TRUE(sidebar.metricsView()->isVisible());
    EXPECT_EQ(sidebar.metricsView()->cpuText(), QStringLiteral("3.0%"));
    EXPECT_EQ(sidebar.metricsView()->memoryText(), QStringLiteral("152.3 MB"));
    EXPECT_EQ(MetricsView::formatCPU(143.5), QStringLiteral("143.5%"))
        << "several busy threads show unchanged";
    EXPECT_EQ(MetricsView::formatMemory(0), QStringLiteral("0.0 MB"));
    settings->setShowMetrics(false);
    EXPECT_FALSE(sidebar.metricsView()->isVisible());
}

namespace {

struct Seen
{
    Module module;
    ToolViewArguments arguments;
};
std::vector<Seen> &seen()
{
    static std::vector<Seen> list;
    return list;
}
QWidget *recordingView(Module module, const ToolViewArguments &arguments, QWidget *parent)
{
    seen().push_back({module, arguments});
    auto *view = new QLabel(QStringLiteral("registered ") + module.title(), parent);
    view->setObjectName(QStringLiteral("registeredView"));
    return view;
}

} // namespace

TEST_F(SidebarTest, TheToolHostHandsEachToolWhatItTakes)
{
    for (Module m : {Module(Module::ruler), Module(Module::speedTest), Module(Module::hexViewer)})
        ToolViewRegistry::registerView(
            m, [m](const ToolViewArguments &a, QWidget *p) { return recordingView(m, a, p); });
    auto *store = reinterpret_cast<ModelContainer *>(0x1); // only passed on, never used
    environment.modelContainer = store;
    const QString id = QStringLiteral("A5C0B1A2-1111-4222-8333-444455556666");
    ModuleView host(&selection, id, &environment);

    selection.setSelectedModule(Module::ruler);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen().back().arguments.windowID, id);
    EXPECT_EQ(seen().back().arguments.modelContainer, nullptr);
    EXPECT_EQ(seen().back().arguments.selection, nullptr);
    EXPECT_EQ(seen().back().arguments.environment, &environment);

    selection.setSelectedModule(Module::speedTest);
    EXPECT_TRUE(seen().back().arguments.windowID.isEmpty());
    EXPECT_EQ(seen().back().arguments.modelContainer, store);

    selection.setSelectedModule(Module::hexViewer);
    EXPECT_TRUE(seen().back().arguments.windowID.isEmpty());
    EXPECT_EQ(seen().back().arguments.modelContainer, nullptr);

    // Leaving and coming back builds the view afresh.
    selection.setSelectedModule(Module::ruler);
    selection.setSelectedModule(Module::json);
    selection.setSelectedModule(Module::ruler);
    EXPECT_EQ(seen().size(), 5u);

    // A tool that has not registered a view yet is shown by the placeholder.
    for (Module m : Module::allCases()) {
        if (m == Module::dashboard || ToolViewRegistry::hasView(m))
            continue;
        selection.setSelectedModule(m);
        EXPECT_EQ(host.toolView()->objectName(), QStringLiteral("placeholderToolView"));
        break;
    }
    selection.setSelectedModule(Module::dashboard);
    EXPECT_EQ(host.toolView()->objectName(), QStringLiteral("dashboard"));
    environment.modelContainer = nullptr;
}

TEST_F(SidebarTest, EveryScreenBuildsAView)
{
    ModuleView host(&selection, QStringLiteral("ID"), &environment);
    for (Module m : Module::allCases()) {
        selection.setSelectedModule(m);
        ASSERT_TRUE(host.toolView()) << m.title().toStdString();
        EXPECT_EQ(host.shownModule(), m);
    }
    spinEventLoop(10);
    EXPECT_EQ(host.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
        << "only the selected tool's view exists";
}
