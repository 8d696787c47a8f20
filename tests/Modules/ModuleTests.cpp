#include "Registry/Module.h"
#include "Navigation/ModuleUsage.h"
#include "Platform/UserDefaults.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

struct Row
{
    Module::Case value;
    const char *title;
    const char *persistenceID;
    const char *icon;
    ModuleGroup::Case group;
};

// The registry as the product defines it, row by row.
const Row kExpected[] = {
    {Module::dashboard, "Dashboard", "dashboard", "menu", ModuleGroup::general},
    {Module::appBundleInspector, "App Bundle Inspector", "app-bundle-inspector", "unpacking",
     ModuleGroup::data},
    {Module::converter, "Converter", "converter", "duplication", ModuleGroup::data},
    {Module::codeStatistics, "Code Statistics", "code-statistics", "code-stats", ModuleGroup::data},
    {Module::csvEditor, "CSV Editor", "csv-editor", "table", ModuleGroup::data},
    {Module::encoder, "Encoder & Decoder", "encoder", "binary", ModuleGroup::data},
    {Module::json, "JSON Editor", "json-editor", "brackets", ModuleGroup::data},
    {Module::hexViewer, "Hex Viewer", "hex-viewer", "binary-file", ModuleGroup::data},
    {Module::jwt, "JWT Debugger", "jwt-debugger", "jwt", ModuleGroup::data},
    {Module::timeInspector, "Time Inspector", "time-inspector", "timezone", ModuleGroup::data},
    {Module::cronInspector, "Cron Inspector", "cron-inspector", "crontab", ModuleGroup::data},
    {Module::urlEditor, "URL Editor", "url-editor", "url", ModuleGroup::data},
    {Module::dataGenerator, "Data Generator", "data-generator", "generator",
     ModuleGroup::generators},
    {Module::hasher, "Hasher", "hasher", "hasher", ModuleGroup::generators},
    {Module::passwordGenerator, "Password Generator", "password-generator", "password",
     ModuleGroup::generators},
    {Module::regex, "Regex Tester", "regex-tester", "regex2", ModuleGroup::textTools},
    {Module::htmlEditor, "HTML Editor", "html-editor", "html", ModuleGroup::textTools},
    {Module::markdown, "Markdown Editor", "markdown-editor", "markdown", ModuleGroup::textTools},
    {Module::textCompare, "Text Compare", "text-compare", "compare", ModuleGroup::textTools},
    {Module::textInspector, "Text Inspector", "text-inspector", "textruler",
     ModuleGroup::textTools},
    {Module::indexNow, "IndexNow", "index-now", "indexnow", ModuleGroup::networkTools},
    {Module::websiteAudit, "Website Audit", "website-audit", "website-audit",
     ModuleGroup::networkTools},
    {Module::certificateInspector, "Certificate Inspector", "certificate-inspector", "certificate",
     ModuleGroup::networkTools},
    {Module::dnsInspector, "DNS Inspector", "dns-inspector", "dns", ModuleGroup::networkTools},
    {Module::ipLookup, "IP Location", "ip-location", "iplookup", ModuleGroup::networkTools},
    {Module::networkInformation, "Network Information", "network-information", "network-info",
     ModuleGroup::networkTools},
    {Module::portScanner, "Port Scanner", "port-scanner", "scanner", ModuleGroup::networkTools},
    {Module::speedTest, "Speed Test", "speed-test", "speed", ModuleGroup::networkTools},
    {Module::whois, "Whois", "whois", "whois", ModuleGroup::networkTools},
    {Module::httpClient, "HTTP Client", "http-client", "http", ModuleGroup::networkTools},
    {Module::base64Image, "Base64 Image", "base64-image", "base64image",
     ModuleGroup::graphicsTools},
    {Module::colorInspector, "Color Inspector", "color-inspector", "picker",
     ModuleGroup::graphicsTools},
    {Module::colorPalettes, "Color Palettes", "color-palettes", "palette",
     ModuleGroup::graphicsTools},
    {Module::ruler, "Ruler", "ruler", "ruler", ModuleGroup::graphicsTools},
    {Module::svgEditor, "SVG Editor", "svg-editor", "vector", ModuleGroup::graphicsTools},
    {Module::tailwindColors, "Tailwind Colors", "tailwind-colors", "tailwind",
     ModuleGroup::graphicsTools},
};

class ModuleDefaults : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        UserDefaults &defaults = UserDefaults::standard();
        for (const QString &key : defaults.allKeys())
            defaults.remove(key);
    }
};

} // namespace

TEST(Module, TableHoldsEveryCaseInDeclarationOrder)
{
    ASSERT_EQ(std::size(kExpected), 36u);
    ASSERT_EQ(Module::allCases().size(), 36u);
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const Row &row = kExpected[i];
        const Module module = Module::allCases()[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(module.value(), row.value);
        EXPECT_EQ(module.title(), QString::fromUtf8(row.title));
        EXPECT_EQ(module.rawValue(), module.title());
        EXPECT_EQ(module.persistenceID(), QString::fromLatin1(row.persistenceID));
        EXPECT_EQ(module.icon(), QString::fromLatin1(row.icon));
        EXPECT_EQ(module.group(), row.group);
        EXPECT_FALSE(module.description().isEmpty());
        EXPECT_EQ(module.hasInspector(),
                  row.value == Module::regex || row.value == Module::colorInspector);
    }
}

TEST(Module, ToolModulesLeaveOutOnlyTheDashboard)
{
    const auto tools = Module::toolModules();
    ASSERT_EQ(tools.size(), 35u);
    EXPECT_EQ(tools.front(), Module::appBundleInspector);
    EXPECT_EQ(tools.back(), Module::tailwindColors);
    EXPECT_EQ(Module::allCases().front(), Module::dashboard);
}

TEST(Module, SomeDescriptionsAsShownOnCards)
{
    EXPECT_EQ(Module(Module::json).description(),
              "Format and inspect JSON data with syntax highlighting.");
    EXPECT_EQ(Module(Module::dashboard).description(), "Overview of all available tools.");
    EXPECT_EQ(Module(Module::codeStatistics).description(),
              "Analyze project folders and view code statistics by language.");
    EXPECT_EQ(Module(Module::hasher).description(), "Create hashes using MD5, SHA1, SHA256, etc.");
}

TEST(Module, LooksUpOnlyTheExactTitle)
{
    EXPECT_EQ(Module::fromRawValue(QStringLiteral("JSON Editor")), Module(Module::json));
    EXPECT_EQ(Module::fromRawValue(QStringLiteral("Encoder & Decoder")), Module(Module::encoder));
    for (const char *miss : {"json-editor", "json editor", "JSON Editor ", "", "Json Editor"})
        EXPECT_FALSE(Module::fromRawValue(QString::fromLatin1(miss))) << miss;
}

TEST(Module, GroupsHoldTheirToolsInOrder)
{
    const auto countIn = [](ModuleGroup group) {
        int n = 0;
        for (Module m : Module::toolModules())
            n += m.group() == group ? 1 : 0;
        return n;
    };
    EXPECT_EQ(countIn(ModuleGroup::general), 0);
    EXPECT_EQ(countIn(ModuleGroup::converters), 0);
    EXPECT_EQ(countIn(ModuleGroup::data), 11);
    EXPECT_EQ(countIn(ModuleGroup::encodingTools), 0);
    EXPECT_EQ(countIn(ModuleGroup::textTools), 5);
    EXPECT_EQ(countIn(ModuleGroup::networkTools), 10);
    EXPECT_EQ(countIn(ModuleGroup::generators), 3);
    EXPECT_EQ(countIn(ModuleGroup::graphicsTools), 6);

    QStringList titles;
    for (ModuleGroup group : ModuleGroup::allCases())
        titles << group.title();
    EXPECT_EQ(titles,
              (QStringList {"General", "Converters", "Data Tools", "Encoding Tools", "Text Tools",
                            "Network Tools", "Generators", "Graphics Tools"}));
}

TEST(Module, ToolHostInputsFollowTheTable)
{
    int windowScoped = 0;
    QList<Module::Case> none;
    for (Module m : Module::allCases()) {
        switch (m.viewInput()) {
        case Module::ViewInput::windowID:
            ++windowScoped;
            break;
        case Module::ViewInput::nothing:
            none << m.value();
            break;
        case Module::ViewInput::modelContext:
            EXPECT_EQ(m, Module::speedTest);
            break;
        case Module::ViewInput::selection:
            EXPECT_EQ(m, Module::dashboard);
            break;
        }
    }
    EXPECT_EQ(windowScoped, 28);
    EXPECT_EQ(none,
              (QList<Module::Case> {Module::appBundleInspector, Module::hexViewer,
                                    Module::networkInformation, Module::colorInspector,
                                    Module::colorPalettes, Module::tailwindColors}));
}

TEST(Module, TravelsInsideAVariant)
{
    const QVariant v = QVariant::fromValue(Module(Module::hasher));
    ASSERT_TRUE(v.canConvert<Module>());
    EXPECT_EQ(v.value<Module>(), Module::hasher);
    EXPECT_FALSE(QVariant(QStringLiteral("Hasher")).metaType() == QMetaType::fromType<Module>());
}

TEST_F(ModuleDefaults, LastAccessIsKeyedByTheTitleAndSkipsTheDashboard)
{
    UserDefaults &defaults = UserDefaults::standard();
    ModuleUsage::recordLastAccess(Module(Module::dashboard));
    EXPECT_TRUE(defaults.allKeys().isEmpty());
    EXPECT_FALSE(ModuleUsage::lastAccessTime(Module(Module::dashboard)));

    const double before = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    ModuleUsage::recordLastAccess(Module(Module::encoder));
    EXPECT_EQ(defaults.allKeys(),
              QStringList {QStringLiteral("module.lastAccess.Encoder & Decoder")});
    const auto stored = defaults.object(QStringLiteral("module.lastAccess.Encoder & Decoder"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->typeId(), QMetaType::Double);
    const auto time = ModuleUsage::lastAccessTime(Module(Module::encoder));
    ASSERT_TRUE(time);
    EXPECT_GE(*time, before - 0.001);
    EXPECT_LT(*time, before + 60);
    EXPECT_FALSE(ModuleUsage::lastAccessTime(Module(Module::json)));
}

TEST_F(ModuleDefaults, InspectorStateDefaultsToHidden)
{
    EXPECT_FALSE(ModuleUsage::getSavedInspectorState(Module(Module::regex)));
    ModuleUsage::saveInspectorState(Module(Module::regex), true);
    EXPECT_TRUE(ModuleUsage::getSavedInspectorState(Module(Module::regex)));
    EXPECT_TRUE(
        UserDefaults::standard().boolValue(QStringLiteral("inspector.visible.Regex Tester")));
    EXPECT_FALSE(ModuleUsage::getSavedInspectorState(Module(Module::colorInspector)));
}
