// The preview settings' bounds, steps, locale formats and Reset, and the preview theme they drive.
#include "Modules/Text/MarkdownEditor/MarkdownPreviewSettingsModel.h"
#include "Modules/Text/MarkdownEditor/MarkdownPreviewTheme.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class PreviewSettings : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults{folders.configHome() + QStringLiteral("/defaults.json")};
    SettingsManager settings{defaults};
    MarkdownPreviewSettingsModel model{&settings, QLocale(QLocale::English, QLocale::UnitedStates)};
};

struct ClampCase
{
    double written;
    double stored;
};

} // namespace

TEST_F(PreviewSettings, StartsAtTheDefaults)
{
    EXPECT_DOUBLE_EQ(model.fontSize(), 13);
    EXPECT_DOUBLE_EQ(model.lineSpacing(), 1.2);
    EXPECT_EQ(model.fontSizeText(), QStringLiteral("13"));
    EXPECT_EQ(model.lineSpacingText(), QStringLiteral("1.2"));
}

TEST_F(PreviewSettings, EveryWriteIsClampedToItsRange)
{
    for (const ClampCase c : {ClampCase{8, 10}, ClampCase{10, 10}, ClampCase{21, 21}, ClampCase{32, 32},
                              ClampCase{40, 32}}) {
        model.setFontSize(c.written);
        EXPECT_DOUBLE_EQ(settings.markdownPreviewFontSize(), c.stored) << c.written;
    }
    for (const ClampCase c : {ClampCase{0.5, 1.0}, ClampCase{1.0, 1.0}, ClampCase{1.5, 1.5}, ClampCase{2.0, 2.0},
                              ClampCase{3, 2.0}}) {
        model.setLineSpacing(c.written);
        EXPECT_DOUBLE_EQ(settings.markdownPreviewLineSpacing(), c.stored) << c.written;
    }
    EXPECT_DOUBLE_EQ(defaults.doubleValue(QStringLiteral("markdownPreviewLineSpacingMultiplier")), 2.0);
    EXPECT_DOUBLE_EQ(defaults.doubleValue(QStringLiteral("markdownPreviewFontSize")), 32);
}

TEST_F(PreviewSettings, TypedEntriesAreClampedAndBadOnesChangeNothing)
{
    EXPECT_TRUE(model.commitFontSizeText(QStringLiteral("40")));
    EXPECT_EQ(model.fontSizeText(), QStringLiteral("32"));
    EXPECT_TRUE(model.commitLineSpacingText(QStringLiteral("0.5")));
    EXPECT_DOUBLE_EQ(model.lineSpacing(), 1.0);
    EXPECT_FALSE(model.commitFontSizeText(QStringLiteral("big")));
    EXPECT_DOUBLE_EQ(model.fontSize(), 32);
    EXPECT_FALSE(model.commitLineSpacingText(QString()));
    EXPECT_DOUBLE_EQ(model.lineSpacing(), 1.0);
}

TEST_F(PreviewSettings, SteppersStopAtTheEnds)
{
    model.setLineSpacing(2.0);
    model.stepLineSpacing(+1);
    EXPECT_DOUBLE_EQ(model.lineSpacing(), 2.0);
    model.setLineSpacing(1.0);
    model.stepLineSpacing(-1);
    EXPECT_DOUBLE_EQ(model.lineSpacing(), 1.0);
    model.stepLineSpacing(+1);
    model.stepLineSpacing(+1);
    EXPECT_DOUBLE_EQ(model.lineSpacing(), 1.2);
    model.setFontSize(32);
    model.stepFontSize(+1);
    EXPECT_DOUBLE_EQ(model.fontSize(), 32);
    model.setFontSize(10);
    model.stepFontSize(-1);
    EXPECT_DOUBLE_EQ(model.fontSize(), 10);
}

TEST_F(PreviewSettings, ACommaLocaleShowsAndReadsCommas)
{
    MarkdownPreviewSettingsModel german(&settings, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.commitLineSpacingText(QStringLiteral("1,5")));
    EXPECT_DOUBLE_EQ(settings.markdownPreviewLineSpacing(), 1.5);
    EXPECT_EQ(german.lineSpacingText(), QStringLiteral("1,5"));
    model.setLineSpacing(1.25);
    EXPECT_EQ(german.lineSpacingText(), QStringLiteral("1,25"));
}

TEST_F(PreviewSettings, ResetRestoresTheDefaultsAndEveryModelSeesIt)
{
    MarkdownPreviewSettingsModel other(&settings);
    int notified = 0;
    QObject::connect(&other, &MarkdownPreviewSettingsModel::changed, [&] { ++notified; });
    model.setFontSize(20);
    model.setLineSpacing(1.8);
    model.reset();
    EXPECT_DOUBLE_EQ(other.fontSize(), 13);
    EXPECT_DOUBLE_EQ(other.lineSpacing(), 1.2);
    EXPECT_GE(notified, 4);
}

TEST(MarkdownPreviewTheme, ExtraSpacingFollowsTheMultiplier)
{
    EXPECT_DOUBLE_EQ(MarkdownPreviewTheme::extraSpacing(1.0), 0.0);
    EXPECT_NEAR(MarkdownPreviewTheme::extraSpacing(1.2), 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(MarkdownPreviewTheme::extraSpacing(2.0), 1.0);
}

TEST(MarkdownPreviewTheme, SizesInEmScaleAndFixedOnesStay)
{
    for (const double size : {10.0, 32.0}) {
        const auto style = MarkdownPreviewTheme::make(size, 1.0, false);
        EXPECT_DOUBLE_EQ(style.fontSize, size);
        const QString css = style.overrideCSS;
        EXPECT_TRUE(css.contains(QStringLiteral("body{font-size:%1px").arg(size))) << css.toStdString();
        EXPECT_TRUE(css.contains(QStringLiteral("li{margin-top:0em;}")));
        EXPECT_TRUE(css.contains(QStringLiteral("line-height:calc(1.5em + 0em)")));
        EXPECT_TRUE(css.contains(QStringLiteral("font-size:0.94em")));
        EXPECT_TRUE(css.contains(QStringLiteral("padding:12px 14px")));
        EXPECT_TRUE(css.contains(QStringLiteral("border-radius:8px")));
        EXPECT_TRUE(css.contains(QStringLiteral("padding:0.35em 0.72em")));
        EXPECT_TRUE(css.contains(QStringLiteral("thead tr th{font-weight:600;}")));
    }
    const QString wide = MarkdownPreviewTheme::make(13, 2.0, true).overrideCSS;
    EXPECT_TRUE(wide.contains(QStringLiteral("li{margin-top:1em;}")));
    EXPECT_TRUE(wide.contains(QStringLiteral("line-height:calc(1.5em + 1em)")));
    // The override comes after the basic theme, so it wins.
    const QString sheet = MarkdownRenderer::styleSheet(MarkdownPreviewTheme::make(13, 1.2, false));
    EXPECT_GT(sheet.indexOf(QStringLiteral("li{margin-top:0.2em;}")), sheet.indexOf(QStringLiteral("body{font:")));
}
