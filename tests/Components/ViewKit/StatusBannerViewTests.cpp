// The status banner: its colours by kind and appearance, the strip's background from the
// settings, and its layout with and without actions.
#include "Components/ViewKit/StatusBannerView.h"

#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/Theme.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

void expectNear(const QColor &actual, const QColor &expected)
{
    EXPECT_NEAR(actual.redF(), expected.redF(), 0.002);
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.002);
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.002);
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.002);
}

struct KindCase
{
    StatusBannerType type;
    const char *icon;
    QColor iconColor;
    QColor light;
    QColor dark;
};

[[maybe_unused]] static void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.icon;
}

class StatusBannerKindTest : public testing::TestWithParam<KindCase>
{
};

TEST_P(StatusBannerKindTest, IconAndPanelFollowTheKindAndAppearance)
{
    const KindCase &c = GetParam();
    EXPECT_EQ(StatusBannerView::iconName(c.type), QString::fromLatin1(c.icon));
    expectNear(StatusBannerView::iconColor(c.type), c.iconColor);
    expectNear(StatusBannerView::backgroundColor(c.type, false), c.light);
    expectNear(StatusBannerView::backgroundColor(c.type, true), c.dark);
}

QColor standardRedAt70()
{
    QColor red = rgb(1.0, 0.231, 0.188);
    red.setAlphaF(0.7f);
    return red;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StatusBannerKindTest,
    testing::Values(KindCase {StatusBannerType::error, "exclamationmark.triangle.fill",
                              standardRedAt70(), rgb(0.94, 0.91, 0.95), rgb(0.26, 0.20, 0.22)},
                    KindCase {StatusBannerType::warning, "exclamationmark.triangle.fill",
                              rgb(1.0, 0.729, 0.0), rgb(1.0, 0.98, 0.91), rgb(0.29, 0.27, 0.17)},
                    KindCase {StatusBannerType::info, "checkmark.circle.fill", rgb(0.0, 0.6, 0.2),
                              rgb(0.91, 0.95, 0.91), rgb(0.19, 0.26, 0.21)}));

class StatusBannerViewTest : public testing::Test
{
protected:
    StatusBannerViewTest()
    {
        AppAppearance::shared().connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
        AppAppearance::shared().apply(AppearanceMode::light);
    }
    ~StatusBannerViewTest() override { AppAppearance::shared().apply(AppearanceMode::light); }

    testing_support::TemporaryXdgFolders xdg;
    UserDefaults defaults {xdg.configHome() + QStringLiteral("/defaults.json")};
    SettingsManager settings {defaults};
};

TEST_F(StatusBannerViewTest, SwitchingTheAppearanceRecoloursPanelAndMessage)
{
    StatusBannerView banner(StatusBannerType::info, QStringLiteral("Signature verified"), nullptr,
                            &settings);
    EXPECT_FALSE(banner.isDark());
    expectNear(banner.messageLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    AppAppearance::shared().apply(AppearanceMode::dark);
    EXPECT_TRUE(banner.isDark());
    // White darkened by a brightness step of 0.2.
    expectNear(banner.messageLabel()->palette().color(QPalette::WindowText), rgb(0.8, 0.8, 0.8));
}

TEST_F(StatusBannerViewTest, TheStripTakesTheThemeBackgroundOnlyWhenTheSettingAsks)
{
    const Theme &theme = Theme::light();
    ASSERT_TRUE(theme.backgroundColor.has_value());
    StatusBannerView banner(StatusBannerType::warning, QStringLiteral("Careful"), nullptr,
                            &settings);
    settings.setUseThemeBackgroundLight(true);
    EXPECT_EQ(banner.effectiveBackgroundColor(), *theme.backgroundColor);
    settings.setUseThemeBackgroundLight(false);
    EXPECT_EQ(banner.effectiveBackgroundColor(),
              QApplication::palette().color(QPalette::Active, QPalette::Base));
}

TEST_F(StatusBannerViewTest, ThePanelSpansTheWidthAndLongMessagesWrapAroundCentredActions)
{
    StatusBannerView plain(StatusBannerType::error, QString(), nullptr, &settings);
    plain.resize(400, plain.sizeHint().height());
    plain.show();
    EXPECT_EQ(plain.panelRect(), QRect(6, 6, 388, plain.height() - 12));
    EXPECT_FALSE(plain.iconLabel()->pixmap().isNull()); // an empty message keeps its icon

    auto *action = new QPushButton(QStringLiteral("Repair"));
    StatusBannerView banner(StatusBannerType::error,
                            QString(40, u'x').replace(u'x', QStringLiteral("word ")), {action},
                            nullptr, &settings);
    banner.resize(300, banner.heightForWidth(300) > 0 ? banner.heightForWidth(300) : 200);
    banner.show();
    QApplication::processEvents();
    const int lineHeight = banner.messageLabel()->fontMetrics().height();
    EXPECT_GT(banner.messageLabel()->height(), 2 * lineHeight);
    EXPECT_GT(action->geometry().left(), banner.messageLabel()->geometry().right());
    const int rowCentre = banner.messageLabel()->geometry().center().y();
    EXPECT_NEAR(action->geometry().center().y(), rowCentre, 1);
    EXPECT_NEAR(banner.iconLabel()->geometry().center().y(), rowCentre, 1);
    EXPECT_LE(action->geometry().right(), banner.panelRect().right() - 8 + 1);

    // A message that fits stays on one line however wide the row is.
    banner.setMessage(QStringLiteral("Missing comma between items. (Line 4, Column 3)"));
    banner.resize(900, banner.heightForWidth(900) > 0 ? banner.heightForWidth(900) : 40);
    QApplication::processEvents();
    EXPECT_LT(banner.messageLabel()->height(), 2 * lineHeight);
}

} // namespace
