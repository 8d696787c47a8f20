#include "Platform/UserDefaults.h"
#include "Theme/AppearanceMode.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/Theme.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using testing_support::TemporaryXdgFolders;

namespace {

class SettingsManagerTest : public ::testing::Test
{
protected:
    std::unique_ptr<SettingsManager> make() { return std::make_unique<SettingsManager>(defaults); }

    TemporaryXdgFolders xdg;
    UserDefaults defaults{xdg.configHome() + QStringLiteral("/defaults.json")};
};

} // namespace

TEST_F(SettingsManagerTest, DefaultsWithoutKeysAndWritesNothing)
{
    auto settings = make();
    // The desktop's fixed-width font, never a font of another platform.
    EXPECT_EQ(settings->editorFontFamily(), SettingsManager::defaultFontFamily());
    EXPECT_FALSE(SettingsManager::defaultFontFamily().isEmpty());
    EXPECT_NE(SettingsManager::defaultFontFamily(), QStringLiteral("SF Mono"));
    EXPECT_EQ(settings->editorFontSize(), 13.0);
    EXPECT_FALSE(settings->vimKeybindingsEnabled());
    EXPECT_EQ(settings->markdownPreviewFontSize(), 13.0);
    EXPECT_EQ(settings->markdownPreviewLineSpacing(), 1.2);
    EXPECT_TRUE(settings->useThemeBackgroundLight());
    EXPECT_TRUE(settings->useThemeBackgroundDark());
    EXPECT_FALSE(settings->showMetrics());
    EXPECT_EQ(settings->settingsID(),
              SettingsManager::defaultFontFamily() + QStringLiteral("-13.0-true-true"));
    EXPECT_TRUE(defaults.allKeys().isEmpty());
}

TEST_F(SettingsManagerTest, ReadsStoredValuesWithTheirFallbacksAndBounds)
{
    struct Case
    {
        const char *key;
        QVariant stored;
        double (SettingsManager::*read)() const;
        double expected;
    };
    const Case cases[] = {
        {"editorFontSize", qint64(0), &SettingsManager::editorFontSize, 13},
        {"editorFontSize", 7.0, &SettingsManager::editorFontSize, 7},
        {"editorFontSize", qint64(72), &SettingsManager::editorFontSize, 72},
        {"editorFontSize", QStringLiteral("big"), &SettingsManager::editorFontSize, 13},
        {"markdownPreviewFontSize", QStringLiteral("big"), &SettingsManager::markdownPreviewFontSize, 0},
        {"markdownPreviewFontSize", 15.0, &SettingsManager::markdownPreviewFontSize, 15},
        {"markdownPreviewLineSpacingMultiplier", 2.5, &SettingsManager::markdownPreviewLineSpacing, 2.0},
        {"markdownPreviewLineSpacingMultiplier", 0.5, &SettingsManager::markdownPreviewLineSpacing, 1.0},
        {"markdownPreviewLineSpacingMultiplier", 1.5, &SettingsManager::markdownPreviewLineSpacing, 1.5},
        {"markdownPreviewLineSpacing", 0.3, &SettingsManager::markdownPreviewLineSpacing, 1.3},
        {"markdownPreviewLineSpacing", 1.5, &SettingsManager::markdownPreviewLineSpacing, 2.0},
        {"markdownPreviewLineSpacing", qint64(-1), &SettingsManager::markdownPreviewLineSpacing, 1.0},
    };
    for (const Case &c : cases) {
        UserDefaults store(xdg.root() + QStringLiteral("/case.json"));
        for (const QString &key : store.allKeys())
            store.remove(key);
        store.set(QLatin1String(c.key), c.stored);
        const SettingsManager settings(store);
        EXPECT_DOUBLE_EQ((settings.*c.read)(), c.expected) << c.key << " = " << c.stored.toString().toStdString();
    }

    // With both spacing keys the new one alone counts, and the old key is never written.
    defaults.setDouble(QStringLiteral("markdownPreviewLineSpacing"), 0.8);
    defaults.setDouble(QStringLiteral("markdownPreviewLineSpacingMultiplier"), 1.1);
    EXPECT_DOUBLE_EQ(make()->markdownPreviewLineSpacing(), 1.1);

    // Switches read only Booleans; a text gives the default.
    defaults.setString(QStringLiteral("useThemeBackgroundLight"), QStringLiteral("no"));
    defaults.setBool(QStringLiteral("useThemeBackgroundDark"), false);
    defaults.setString(QStringLiteral("vimKeybindingsEnabled"), QStringLiteral("yes"));
    defaults.setInteger(QStringLiteral("showMetrics"), 1);
    defaults.setString(QStringLiteral("editorFontFamily"), QStringLiteral("No Such Font"));
    auto settings = make();
    EXPECT_TRUE(settings->useThemeBackgroundLight());
    EXPECT_FALSE(settings->useThemeBackgroundDark());
    EXPECT_FALSE(settings->vimKeybindingsEnabled());
    EXPECT_TRUE(settings->showMetrics());
    EXPECT_EQ(settings->settingsID(), QStringLiteral("No Such Font-13.0-true-false"));
}

TEST_F(SettingsManagerTest, AssignmentsWriteAtOnceAndNotifyOnlyOnChange)
{
    auto settings = make();
    QSignalSpy size(settings.get(), &SettingsManager::editorFontSizeChanged);
    QSignalSpy id(settings.get(), &SettingsManager::settingsIDChanged);
    QSignalSpy any(settings.get(), &SettingsManager::settingsChanged);

    settings->setEditorFontSize(13.0); // the value it already has
    EXPECT_EQ(defaults.object(QStringLiteral("editorFontSize")), QVariant(13.0));
    EXPECT_EQ(size.count(), 0);
    EXPECT_EQ(any.count(), 0);

    settings->setEditorFontSize(12.5);
    EXPECT_EQ(size.count(), 1);
    EXPECT_EQ(id.count(), 1);
    EXPECT_EQ(settings->settingsID(),
              SettingsManager::defaultFontFamily() + QStringLiteral("-12.5-true-true"));

    // Values outside the identity leave it alone.
    settings->setVimKeybindingsEnabled(true);
    settings->setMarkdownPreviewFontSize(40);
    settings->setMarkdownPreviewLineSpacing(3.0); // writers bound, the manager does not
    settings->setShowMetrics(true);
    EXPECT_EQ(id.count(), 1);
    EXPECT_EQ(any.count(), 5);
    settings->setUseThemeBackgroundDark(false);
    settings->setEditorFontFamily(QStringLiteral("Menlo"));
    EXPECT_EQ(id.count(), 3);
    EXPECT_EQ(settings->settingsID(), QStringLiteral("Menlo-12.5-true-false"));

    EXPECT_EQ(defaults.object(QStringLiteral("vimKeybindingsEnabled")), QVariant(true));
    EXPECT_EQ(defaults.object(QStringLiteral("markdownPreviewFontSize")), QVariant(40.0));
    EXPECT_EQ(defaults.object(QStringLiteral("markdownPreviewLineSpacingMultiplier")), QVariant(3.0));
    EXPECT_EQ(defaults.object(QStringLiteral("showMetrics")), QVariant(true));
    EXPECT_EQ(defaults.object(QStringLiteral("useThemeBackgroundDark")), QVariant(false));
    EXPECT_EQ(defaults.object(QStringLiteral("editorFontFamily")), QVariant(QStringLiteral("Menlo")));
    // A new manager reads what was written (the spacing bounded again on reading).
    auto reread = make();
    EXPECT_EQ(reread->settingsID(), settings->settingsID());
    EXPECT_DOUBLE_EQ(reread->markdownPreviewLineSpacing(), 2.0);

    // A text stored under a switch is replaced by a Boolean on assignment.
    defaults.setString(QStringLiteral("useThemeBackgroundLight"), QStringLiteral("odd"));
    reread->setUseThemeBackgroundLight(true);
    EXPECT_EQ(defaults.object(QStringLiteral("useThemeBackgroundLight")), QVariant(true));
}

TEST(SettingsIdentity, WritesSizesInTheirShortestFormWithAFraction)
{
    struct Case
    {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {13, "13.0"}, {12.5, "12.5"}, {0, "0.0"}, {8, "8.0"}, {15.25, "15.25"},
        {0.1, "0.1"}, {1e20, "1e+20"}, {-3, "-3.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsManager::formatNumber(c.value), QLatin1String(c.text)) << c.text;
}

TEST(AppearanceModes, ReadOnlyTheirRawValues)
{
    EXPECT_EQ(AppearanceModes::fromRawValue(QStringLiteral("dark")), AppearanceMode::dark);
    EXPECT_EQ(AppearanceModes::fromRawValue(QStringLiteral("system")), AppearanceMode::system);
    EXPECT_FALSE(AppearanceModes::fromRawValue(QStringLiteral("Dark")));
    EXPECT_FALSE(AppearanceModes::fromRawValue(QString()));
    EXPECT_EQ(AppearanceModes::rawValue(AppearanceMode::light), QLatin1String("light"));
}

TEST_F(SettingsManagerTest, TheEffectiveFontFallsBackToTheSystemMonospacedFont)
{
    defaults.setString(QStringLiteral("editorFontFamily"), QStringLiteral("No Such Font Family"));
    defaults.setDouble(QStringLiteral("editorFontSize"), 15.5);
    auto settings = make();
    const QFont fallback = settings->effectiveFont();
    EXPECT_EQ(fallback.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(fallback.pointSizeF(), 15.5);
    EXPECT_EQ(settings->editorFontFamily(), QStringLiteral("No Such Font Family"));

    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    settings->setEditorFontFamily(families.first());
    EXPECT_EQ(settings->effectiveFont().family(), families.first());
}

TEST_F(SettingsManagerTest, TheEffectiveBackgroundFollowsTheSwitchOfTheCurrentAppearance)
{
    AppAppearance &appearance = AppAppearance::shared();
    appearance.connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
    auto settings = make();
    Theme withBackground = Theme::dark();
    Theme withoutBackground = Theme::dark();
    withoutBackground.backgroundColor.reset();

    appearance.apply(AppearanceMode::dark);
    EXPECT_EQ(settings->effectiveBackgroundColor(withBackground), *withBackground.backgroundColor);
    EXPECT_EQ(settings->effectiveBackgroundColor(withoutBackground),
              QGuiApplication::palette().color(QPalette::Base));
    settings->setUseThemeBackgroundDark(false);
    EXPECT_EQ(settings->effectiveBackgroundColor(withBackground), QGuiApplication::palette().color(QPalette::Base));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Base), AppAppearance::darkPalette().color(QPalette::Base));

    appearance.apply(AppearanceMode::light);
    EXPECT_EQ(settings->effectiveBackgroundColor(withBackground), *withBackground.backgroundColor);
    settings->setUseThemeBackgroundLight(false);
    EXPECT_EQ(settings->effectiveBackgroundColor(withBackground), AppAppearance::lightPalette().color(QPalette::Base));
    appearance.apply(AppearanceMode::system);
}
