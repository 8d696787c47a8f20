#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

QByteArray themeFile(const QString &name, const char *type, const char *keyword = "#102030")
{
    QByteArray json = "// " + name.toUtf8() + "\n{\n  \"name\": \"" + name.toUtf8() + "\",\n";
    if (type)
        json += "  \"type\": \"" + QByteArray(type) + "\",\n";
    json += "  \"colors\": {\"editor.background\": \"#000000\"},\n"
            "  \"tokenColors\": [{\"scope\": \"keyword\", \"settings\": {\"foreground\": \"";
    json += keyword;
    json += "\"}}]\n}\n";
    return json;
}

class ThemeManagerTest : public ::testing::Test
{
protected:
    ThemeManagerTest()
    {
        // The test's appearance never reaches a session bus.
        appearance.connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
        appearance.apply(AppearanceMode::light);
        QDir().mkpath(resources());
    }

    QString resources() const { return xdg.root() + QStringLiteral("/resources/Themes"); }
    QString user() const { return xdg.dataHome() + QStringLiteral("/Brindlex/Themes"); }

    std::unique_ptr<ThemeManager> make(std::optional<QString> resourceFolder = std::nullopt)
    {
        ThemeManager::Options options;
        options.resourceFolder = resourceFolder ? *resourceFolder : resources();
        options.userFolder = user();
        options.print = [this](const QString &line) { output.append(line); };
        options.appearance = &appearance;
        return std::make_unique<ThemeManager>(defaults, options);
    }

    TemporaryXdgFolders xdg;
    UserDefaults defaults{xdg.configHome() + QStringLiteral("/defaults.json")};
    AppAppearance appearance;
    QStringList output;
};

} // namespace

TEST_F(ThemeManagerTest, AFreshInstallationHasTheTwoBuiltInThemes)
{
    auto manager = make();
    EXPECT_EQ(manager->availableThemes().keys().size(), 2);
    EXPECT_EQ(manager->lightThemes(), QStringList{QStringLiteral("Xcode Light")});
    EXPECT_EQ(manager->darkThemes(), QStringList{QStringLiteral("Xcode Dark")});
    EXPECT_EQ(manager->theme(), Theme::light());
    EXPECT_TRUE(QDir(user()).exists()); // created when user themes are loaded
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(ThemeManagerTest, TheApplicationsOwnResourceThemesAreListed)
{
    auto manager = make(QStringLiteral(":/Themes"));
    EXPECT_EQ(manager->lightThemes(), (QStringList{QStringLiteral("Brindlex Daylight"), QStringLiteral("Xcode Light")}));
    EXPECT_EQ(manager->darkThemes(), (QStringList{QStringLiteral("Brindlex Dusk"), QStringLiteral("Xcode Dark")}));
    EXPECT_EQ(output, (QStringList{QStringLiteral("Attempting to load theme: BrindlexDaylight.json"),
                                   QStringLiteral("Attempting to load theme: BrindlexDusk.json")}));
}

TEST_F(ThemeManagerTest, LaterThemesOfANameReplaceEarlierOnesAndListsSortByCodePoint)
{
    ASSERT_TRUE(writeFile(resources() + QStringLiteral("/dark.json"), themeFile(QStringLiteral("Xcode Dark"), "dark", "#111111")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/mine.json"), themeFile(QStringLiteral("Xcode Dark"), "dark", "#222222")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/alpha.json"), themeFile(QStringLiteral("Alpha"), "light")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/beta.json"), themeFile(QStringLiteral("beta"), "light")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/untyped.json"), themeFile(QStringLiteral("Untyped"), nullptr)));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/odd.json"), themeFile(QStringLiteral("Odd"), "Dark")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/capital.JSON"), themeFile(QStringLiteral("Capital"), "light")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/.hidden.json"), themeFile(QStringLiteral("Hidden"), "light")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/broken.json"), "{\"name\": \"Broken\", \"tokenColors\": [],}"));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/notes.txt"), "not a theme"));

    auto manager = make();
    EXPECT_EQ(manager->lightThemes(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Xcode Light"), QStringLiteral("beta")}));
    EXPECT_EQ(manager->darkThemes(), QStringList{QStringLiteral("Xcode Dark")});
    const auto replaced = manager->theme(QStringLiteral("Brindlex Dark"));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->colorMap.value(QStringLiteral("keyword")), QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(Theme::dark().colorMap.value(QStringLiteral("keyword")), QColor::fromRgbF(1, 0.48f, 0.7f));
    EXPECT_TRUE(manager->theme(QStringLiteral("Untyped")));
    EXPECT_TRUE(manager->theme(QStringLiteral("Odd")));
    EXPECT_FALSE(manager->theme(QStringLiteral("Capital")));
    EXPECT_FALSE(manager->theme(QStringLiteral("Hidden")));
    EXPECT_FALSE(manager->theme(QStringLiteral("Broken")));
    EXPECT_EQ(manager->theme(QStringLiteral("Brindlex Light")), Theme::light());

    const int broken = static_cast<int>(output.indexOf(QStringLiteral("Failed to load theme from: broken.json")));
    ASSERT_GE(broken, 1);
    EXPECT_EQ(output.at(broken - 1), QStringLiteral("Attempting to load theme: broken.json"));
    EXPECT_TRUE(output.at(broken + 1).startsWith(QStringLiteral("Error: ")));
    for (const QString &line : output) {
        EXPECT_FALSE(line.contains(QStringLiteral("capital"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("hidden"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("notes"))) << line.toStdString();
    }
}

TEST_F(ThemeManagerTest, MissingFoldersAreReportedOnStandardOutput)
{
    auto noSubfolder = make(xdg.root() + QStringLiteral("/resources/Missing"));
    EXPECT_EQ(output, QStringList{QStringLiteral("Warning: Could not read directory: ") + xdg.root()
                                  + QStringLiteral("/resources/Missing")});
    output.clear();
    ThemeManager::Options options;
    options.userFolder = user();
    options.print = [this](const QString &line) { output.append(line); };
    options.appearance = &appearance;
    ThemeManager noResources(defaults, options);
    EXPECT_EQ(output, QStringList{QStringLiteral("Warning: Could not find Themes directory in bundle")});
}

TEST_F(ThemeManagerTest, SavedNamesChooseTheThemesByExactName)
{
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/night.json"), themeFile(QStringLiteral("Night"), "dark")));
    defaults.setString(QStringLiteral("lightThemeName"), QStringLiteral("Night")); // a dark theme
    defaults.setString(QStringLiteral("darkThemeName"), QStringLiteral("Brindlex Dark")); // legacy names do not apply
    auto manager = make();
    EXPECT_EQ(manager->lightTheme().name, QStringLiteral("Night"));
    EXPECT_EQ(manager->darkTheme(), Theme::dark());
    EXPECT_EQ(manager->theme(), Theme::light()); // creation does not apply the appearance
    manager->initializeTheme();
    EXPECT_EQ(manager->theme().name, QStringLiteral("Night"));

    defaults.setString(QStringLiteral("lightThemeName"), QStringLiteral("Removed Theme"));
    auto unknown = make();
    EXPECT_EQ(unknown->lightTheme(), Theme::light());
}

TEST_F(ThemeManagerTest, OnlyFilesThatCanHoldASavedNameAreReadAtCreation)
{
    ASSERT_TRUE(writeFile(resources() + QStringLiteral("/a.json"), themeFile(QStringLiteral("Paper"), "light", "#111111")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/b.json"), themeFile(QStringLiteral("Paper"), "light", "#222222")));
    ASSERT_TRUE(writeFile(user() + QStringLiteral("/c.json"), themeFile(QStringLiteral("Other"), "light")));
    defaults.setString(QStringLiteral("lightThemeName"), QStringLiteral("Paper"));

    auto manager = make();
    EXPECT_FALSE(manager->hasDiscoveredThemes());
    EXPECT_TRUE(output.isEmpty());
    // The user's file comes last, so it wins, as a full read would decide.
    EXPECT_EQ(manager->lightTheme().colorMap.value(QStringLiteral("keyword")), QColor(0x22, 0x22, 0x22));

    QSignalSpy registry(manager.get(), &ThemeManager::availableThemesChanged);
    EXPECT_EQ(manager->lightThemes(), (QStringList{QStringLiteral("Other"), QStringLiteral("Paper"), QStringLiteral("Xcode Light")}));
    EXPECT_TRUE(manager->hasDiscoveredThemes());
    EXPECT_EQ(registry.count(), 1);
    EXPECT_EQ(output.size(), 3);
    EXPECT_EQ(manager->theme(QStringLiteral("Paper"))->colorMap.value(QStringLiteral("keyword")), QColor(0x22, 0x22, 0x22));
}

TEST_F(ThemeManagerTest, TheCurrentThemeFollowsTheAppearance)
{
    auto manager = make();
    QSignalSpy changes(manager.get(), &ThemeManager::themeChanged);
    Theme custom = Theme::dark();
    custom.name = QStringLiteral("Custom Dark");

    // Setting the dark theme while light leaves the current theme alone.
    manager->setTheme(custom, ColorScheme::dark);
    EXPECT_EQ(manager->darkTheme(), custom);
    EXPECT_EQ(manager->theme(), Theme::light());
    EXPECT_EQ(changes.count(), 0);

    appearance.apply(AppearanceMode::dark);
    NotificationCenter::defaultCenter().post(QStringLiteral("appAppearanceChanged"));
    EXPECT_EQ(manager->theme(), custom);
    EXPECT_EQ(changes.count(), 1);

    // Setting the same value again notifies nobody.
    manager->setTheme(custom, ColorScheme::dark);
    EXPECT_EQ(changes.count(), 1);

    Theme paper = Theme::light();
    paper.name = QStringLiteral("Paper");
    manager->setTheme(paper, ColorScheme::light);
    EXPECT_EQ(manager->theme(), custom);
    appearance.apply(AppearanceMode::light);
    manager->appearanceChanged();
    EXPECT_EQ(manager->theme(), paper);
}
