#include "App/MenuCommandRules.h"
#include "Extensions/FocusedValues.h"
#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace MenuCommandRules;

namespace {

class Scene final : public QObject, public FocusedSceneValues
{
public:
    Module module = Module::dashboard;
    Module selectedModule() const override { return module; }
    void setSelectedModule(Module m) override { module = m; }
    QString windowID() const override { return QStringLiteral("W"); }
    void setWindowID(const QString &) override { }
    int workspaceMenuRefresh() const override { return 0; }
};

} // namespace

TEST(MenuCommandRules, SaveAndFindFollowTheToolInFront)
{
    struct Row
    {
        std::optional<Module> front;
        bool save;
        bool find;
        const char *saveName;
        const char *saveAsName;
    };
    const Row rows[] = {
        {std::nullopt, false, false, nullptr, nullptr}, // About or Settings window in front
        {Module::dashboard, false, false, nullptr, nullptr},
        {Module::regex, false, false, nullptr, nullptr},
        {Module::textInspector, false, true, nullptr, nullptr},
        {Module::httpClient, true, false, "httpSaveFile", "httpSaveAsFile"},
        {Module::json, true, true, "jsonSaveFile", "jsonSaveAsFile"},
        {Module::csvEditor, true, true, "csvSaveFile", "csvSaveAsFile"},
        {Module::markdown, true, true, "markdownSaveFile", "markdownSaveAsFile"},
        {Module::htmlEditor, true, true, "htmlSaveFile", "htmlSaveAsFile"},
        {Module::svgEditor, true, true, "svgSaveFile", "svgSaveAsFile"},
        {Module::converter, false, false, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.front ? row.front->title().toStdString() : "no main window");
        EXPECT_EQ(canSave(row.front), row.save);
        EXPECT_EQ(supportsFind(row.front), row.find);
        EXPECT_EQ(saveNotification(row.front),
                  row.saveName ? std::optional<QString>(QString::fromLatin1(row.saveName))
                               : std::nullopt);
        EXPECT_EQ(saveAsNotification(row.front),
                  row.saveAsName ? std::optional<QString>(QString::fromLatin1(row.saveAsName))
                                 : std::nullopt);
    }
    int findTools = 0;
    for (Module m : Module::allCases())
        findTools += supportsFind(m) ? 1 : 0;
    EXPECT_EQ(findTools, 6);
}

TEST(MenuCommandRules, NewAndOpenItemsInMenuOrder)
{
    QStringList titles;
    for (const DocumentCommand &c : newCommands())
        titles << c.title + QLatin1Char('|') + c.notification + QLatin1Char('|') + c.shortcut;
    EXPECT_EQ(titles,
              (QStringList {"Markdown Document|markdownNewDocument|Ctrl+N",
                            "HTML Document|htmlNewDocument|", "SVG Document|svgNewDocument|",
                            "JSON Document|jsonNewDocument|", "CSV Document|csvNewDocument|",
                            "HTTP Request|httpNewDocument|"}));
    titles.clear();
    for (const DocumentCommand &c : openCommands())
        titles << c.title + QLatin1Char('|') + c.notification + QLatin1Char('|') + c.shortcut;
    EXPECT_EQ(titles,
              (QStringList {QStringLiteral("Open Markdown File…|markdownOpenFile|Ctrl+O"),
                            QStringLiteral("Open HTML File…|htmlOpenFile|"),
                            QStringLiteral("Open SVG File…|svgOpenFile|"),
                            QStringLiteral("Open JSON File…|jsonOpenFile|"),
                            QStringLiteral("Open CSV File…|csvOpenFile|"),
                            QStringLiteral("Open HTTP Request File…|httpOpenFile|")}));
}

TEST(MenuCommandRules, NewSwitchesTheFocusedWindowThenPostsOnTheNextTurn)
{
    FocusedValues focus;
    NotificationCenter center;
    QObject context;
    Scene scene;
    Module seen = Module::dashboard;
    int posts = 0;
    center.addObserver(QStringLiteral("markdownNewDocument"), &context, [&](const auto &) {
        ++posts;
        seen = scene.module;
    });
    focus.setFocusedScene(&scene, &scene);
    performDocumentCommand(newCommands().front(), focus, center);
    EXPECT_EQ(scene.module, Module::markdown);
    EXPECT_EQ(posts, 0) << "posted on the next turn";
    testing_support::spinEventLoop(20);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(seen, Module::markdown) << "the switch came first";
}

TEST(MenuCommandRules, OpenWithNoMainWindowFocusedStillPosts)
{
    FocusedValues focus;
    NotificationCenter center;
    QObject context;
    int posts = 0;
    center.addObserver(QStringLiteral("jsonOpenFile"), &context, [&](const auto &) { ++posts; });
    performDocumentCommand(openCommands()[3], focus, center);
    testing_support::spinEventLoop(20);
    EXPECT_EQ(posts, 1) << "a JSON editor shown in another window acts on it";
}

TEST(MenuCommandRules, SavePostsAtOnceForTheToolInFrontOnly)
{
    FocusedValues focus;
    NotificationCenter center;
    QObject context;
    QStringList posted;
    for (const char *name : {"jsonSaveFile", "jsonSaveAsFile", "httpSaveFile"})
        center.addObserver(QString::fromLatin1(name), &context,
                           [&](const auto &n) { posted << n.name; });
    Scene scene;
    performSave(focus, center); // nothing focused
    focus.setFocusedScene(&scene, &scene);
    scene.module = Module::regex;
    performSave(focus, center);
    scene.module = Module::json;
    performSave(focus, center);
    performSaveAs(focus, center);
    scene.module = Module::httpClient;
    performSave(focus, center);
    EXPECT_EQ(posted, (QStringList {"jsonSaveFile", "jsonSaveAsFile", "httpSaveFile"}));
}
