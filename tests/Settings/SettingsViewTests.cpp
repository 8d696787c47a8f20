#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Settings/FontPanelCoordinator.h"
#include "Settings/SettingsManager.h"
#include "Settings/SettingsView.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using testing_support::TemporaryXdgFolders;

namespace {

class SettingsViewTest : public ::testing::Test
{
protected:
    SettingsViewTest()
    {
        appearance.connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
        appearance.apply(AppearanceMode::light);
        ThemeManager::Options options;
        options.resourceFolder = QStringLiteral(":/Themes");
        options.userFolder = xdg.dataHome() + QStringLiteral("/Brindlex/Themes");
        options.print = [](const QString &) {};
        options.appearance = &appearance;
        themes = std::make_unique<ThemeManager>(defaults, options);
        settings = std::make_unique<SettingsManager>(defaults);
        NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("appAppearanceChanged"), &context,
            [this](const NotificationCenter::Notification &) { ++appearancePosts; });
        view = std::make_unique<SettingsView>(*themes, *settings, defaults, appearance);
        view->show();
    }

    EditorSettingsView *editor() const { return view->editor(); }
    void showEditorTab() { view->tabs()->setCurrentWidget(editor()); }
    void choose(QComboBox *picker, const QString &name)
    {
        const int index = picker->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    TemporaryXdgFolders xdg;
    UserDefaults defaults{xdg.configHome() + QStringLiteral("/defaults.json")};
    AppAppearance appearance;
    std::unique_ptr<ThemeManager> themes;
    std::unique_ptr<SettingsManager> settings;
    QObject context;
    int appearancePosts = 0;
    std::unique_ptr<SettingsView> view;
};

} // namespace

TEST_F(SettingsViewTest, OpeningAndSwitchingTabsChangesNothing)
{
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Settings"));
    EXPECT_GE(view->width(), 600);
    ASSERT_EQ(view->tabs()->count(), 2);
    EXPECT_EQ(view->tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(view->tabs()->tabText(1), QStringLiteral("Editor"));
    showEditorTab();
    view->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(defaults.allKeys().isEmpty());
    EXPECT_EQ(appearancePosts, 0);
    EXPECT_TRUE(view->general()->appearanceSegment(AppearanceMode::system)->isChecked());
    EXPECT_EQ(view->general()->appearanceSegment(AppearanceMode::dark)->text(), QStringLiteral("Dark"));
}

TEST_F(SettingsViewTest, TheAppearanceSegmentsStoreApplyAndPostOncePerChange)
{
    GeneralSettingsView *general = view->general();
    general->appearanceSegment(AppearanceMode::dark)->click();
    EXPECT_EQ(defaults.object(QStringLiteral("appearanceMode")), QVariant(QStringLiteral("dark")));
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(appearancePosts, 1);
    EXPECT_EQ(themes->theme(), themes->darkTheme()); // the theme manager answered the post

    general->appearanceSegment(AppearanceMode::dark)->click(); // the selected segment again
    EXPECT_EQ(appearancePosts, 1);

    general->appearanceSegment(AppearanceMode::system)->click();
    EXPECT_EQ(appearance.mode(), AppearanceMode::system);
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(appearancePosts, 2);
    EXPECT_EQ(defaults.object(QStringLiteral("appearanceMode")), QVariant(QStringLiteral("system")));
}

TEST_F(SettingsViewTest, EverySwitchEditsItsKey)
{
    struct Case
    {
        QCheckBox *box;
        const char *key;
        bool initially;
    };
    showEditorTab();
    const Case cases[] = {
        {view->general()->metricsSwitch(), "showMetrics", false},
        {editor()->lightBackgroundSwitch(), "useThemeBackgroundLight", true},
        {editor()->darkBackgroundSwitch(), "useThemeBackgroundDark", true},
        {editor()->vimSwitch(), "vimKeybindingsEnabled", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.box->isChecked(), c.initially) << c.key;
        c.box->click();
        EXPECT_EQ(defaults.object(QLatin1String(c.key)), QVariant(!c.initially)) << c.key;
    }
    EXPECT_TRUE(settings->showMetrics());
    EXPECT_TRUE(settings->vimKeybindingsEnabled());
    EXPECT_FALSE(settings->useThemeBackgroundDark());
    EXPECT_EQ(view->general()->metricsSwitch()->toolTip(),
              QStringLiteral("Display CPU and memory usage at the bottom of the sidebar"));
    // Changes made elsewhere show up.
    settings->setShowMetrics(false);
    EXPECT_FALSE(view->general()->metricsSwitch()->isChecked());
}

TEST_F(SettingsViewTest, ThemePickersListTheThemesAndSetTheChosenOne)
{
    showEditorTab();
    EXPECT_EQ(editor()->availableLightThemes(), (QStringList{QStringLiteral("Brindlex Daylight"), QStringLiteral("Xcode Light")}));
    EXPECT_EQ(editor()->lightThemePicker()->currentText(), QStringLiteral("Xcode Light"));
    EXPECT_EQ(editor()->darkThemePicker()->currentText(), QStringLiteral("Xcode Dark"));

    choose(editor()->lightThemePicker(), QStringLiteral("Brindlex Daylight"));
    EXPECT_EQ(defaults.object(QStringLiteral("lightThemeName")), QVariant(QStringLiteral("Brindlex Daylight")));
    EXPECT_EQ(themes->lightTheme().name, QStringLiteral("Brindlex Daylight"));
    EXPECT_EQ(themes->theme().name, QStringLiteral("Brindlex Daylight")); // light appearance
    EXPECT_EQ(themes->darkTheme(), Theme::dark());

    choose(editor()->darkThemePicker(), QStringLiteral("Brindlex Dusk"));
    EXPECT_EQ(defaults.object(QStringLiteral("darkThemeName")), QVariant(QStringLiteral("Brindlex Dusk")));
    EXPECT_EQ(themes->darkTheme().name, QStringLiteral("Brindlex Dusk"));
    EXPECT_EQ(themes->theme().name, QStringLiteral("Brindlex Daylight"));

    // A stored name the manager does not know selects nothing; choosing again applies.
    defaults.setString(QStringLiteral("lightThemeName"), QStringLiteral("Removed"));
    editor()->loadAvailableThemes();
    EXPECT_EQ(editor()->lightThemePicker()->currentIndex(), -1);
}

TEST_F(SettingsViewTest, TheSizeStepperMovesByOneWithinItsBounds)
{
    showEditorTab();
    EXPECT_EQ(editor()->sizeLabel()->text(), QStringLiteral("13"));
    editor()->sizeUpButton()->click();
    EXPECT_EQ(defaults.object(QStringLiteral("editorFontSize")), QVariant(14.0));
    EXPECT_EQ(editor()->sizeLabel()->text(), QStringLiteral("14"));

    settings->setEditorFontSize(15.5);
    EXPECT_EQ(editor()->sizeLabel()->text(), QStringLiteral("15"));
    editor()->sizeUpButton()->click();
    EXPECT_EQ(settings->editorFontSize(), 16.5);

    settings->setEditorFontSize(32);
    EXPECT_FALSE(editor()->sizeUpButton()->isEnabled());
    settings->setEditorFontSize(40); // from the font panel: kept
    EXPECT_EQ(editor()->sizeLabel()->text(), QStringLiteral("40"));
    editor()->sizeDownButton()->click();
    EXPECT_EQ(settings->editorFontSize(), 32);
    settings->setEditorFontSize(8);
    EXPECT_FALSE(editor()->sizeDownButton()->isEnabled());
    settings->setEditorFontSize(7);
    editor()->sizeUpButton()->click();
    EXPECT_EQ(settings->editorFontSize(), 8);
}

TEST_F(SettingsViewTest, TheFontPanelAndTheResetButtonWriteFamilyAndSize)
{
    showEditorTab();
    EXPECT_EQ(editor()->typefaceLabel()->text(), SettingsManager::defaultFontFamily());
    editor()->changeFontButton()->click();
    QFontDialog *panel = editor()->fontPanelCoordinator()->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(defaults.allKeys().isEmpty()); // showing the panel changes nothing

    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    QFont picked(families.first());
    picked.setPointSizeF(15.5);
    editor()->fontPanelCoordinator()->changeFont(picked);
    EXPECT_EQ(defaults.object(QStringLiteral("editorFontFamily")), QVariant(families.first()));
    EXPECT_EQ(defaults.object(QStringLiteral("editorFontSize")), QVariant(15.5));
    EXPECT_EQ(editor()->typefaceLabel()->text(), families.first());
    EXPECT_EQ(editor()->sizeLabel()->text(), QStringLiteral("15"));

    editor()->resetFontButton()->click();
    EXPECT_EQ(settings->editorFontFamily(), SettingsManager::defaultFontFamily());
    EXPECT_EQ(settings->editorFontSize(), 13.0);
    EXPECT_EQ(defaults.object(QStringLiteral("editorFontFamily")),
              QVariant(SettingsManager::defaultFontFamily()));
}

TEST_F(SettingsViewTest, TheFontPanelForgetsADestroyedSettingsManager)
{
    FontPanelCoordinator coordinator(nullptr);
    {
        SettingsManager temporary(defaults);
        coordinator.setSettingsManager(&temporary);
    }
    EXPECT_EQ(coordinator.settingsManager(), nullptr);
    coordinator.changeFont(QFont(QStringLiteral("monospace"), 20));
    EXPECT_FALSE(defaults.contains(QStringLiteral("editorFontSize")));
}
