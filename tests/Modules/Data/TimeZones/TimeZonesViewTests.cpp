#include "Modules/Data/TimeZones/HourTimeline.h"
#include "Modules/Data/TimeZones/HourTimelineView.h"
#include "Modules/Data/TimeZones/TimeZonesView.h"
#include "Modules/Data/TimeZones/TimeZonesViewModel.h"
#include "Platform/TimeContext.h"
#include "Platform/UserDefaults.h"
#include "Theme/AppAppearance.h"

#include "support/Screenshots.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

struct TimeScreen : ::testing::Test
{
    FixedTimeContext context{1709632800000.0, QStringLiteral("UTC"), QStringLiteral("en_US")};
    void SetUp() override
    {
        TimeContext::setShared(&context);
        UserDefaults::standard().remove(TimeInspectorViewModel::citiesKey);
        UserDefaults::standard().remove(TimeInspectorViewModel::didSeedKey);
    }
    void TearDown() override { TimeContext::setShared(nullptr); }
};

TEST_F(TimeScreen, AFirstVisitListsTheLocalRowAndFourCities)
{
    TimeInspectorView view(QUuid::createUuid().toString());
    view.resize(1000, 800);
    view.show();
    const QStringList rows = view.shownRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Local Time|UTC|")));
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("Singapore, Singapore|+08|")));
    EXPECT_EQ(view.viewModel()->formatPreference(), TimeFormatPreference::twelveHour);
    QTest::keyClicks(view.inputField(), QStringLiteral("1700000000"));
    EXPECT_EQ(view.shownRows()[1], QStringLiteral("New York, New York, United States|EST|Nov 14, 2023 5:13:20 PM"));
    QTest::keyClicks(view.inputField(), QStringLiteral("x"));
    EXPECT_TRUE(view.isWarningShown());
    EXPECT_EQ(view.shownRows()[1], QStringLiteral("New York, New York, United States|EST|Nov 14, 2023 5:13:20 PM"));
}

TEST_F(TimeScreen, ThePickerAddsTheHighlightedEntry)
{
    TimeInspectorView view(QUuid::createUuid().toString());
    view.resize(1000, 800);
    view.show();
    QApplication::setActiveWindow(&view);
    view.viewModel()->openTimezonePicker();
    ASSERT_TRUE(view.pickerPanel());
    QWidget *search = QApplication::focusWidget();
    ASSERT_TRUE(search);
    QTest::keyClicks(search, QStringLiteral("tokyo"));
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(view.viewModel()->isTimezonePickerPresented());
    EXPECT_EQ(view.viewModel()->cityTimezones().last().city, QStringLiteral("Tokyo"));
    EXPECT_EQ(view.shownRows().size(), 6);
    view.viewModel()->openTimezonePicker();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(view.viewModel()->isTimezonePickerPresented());
}

} // namespace

namespace {

// The hour strip under each appearance's palette: in dark mode its tiles are deep shades with
// light labels, not the pale daylight tints with black ones.
TEST(HourStrip, TilesAndLabelsFollowTheAppearance)
{
    const double evening = double(QDateTime::fromString(QStringLiteral("2024-05-20T21:00:00Z"),
                                                        Qt::ISODate).toMSecsSinceEpoch());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget holder;
        holder.setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        auto *strip = new HourTimelineView(&holder);
        strip->setTimeline(evening, QStringLiteral("UTC"), TimeFormatPreference::twentyFourHour,
                           QStringLiteral("en_US"));
        holder.resize(strip->width(), strip->height());
        const QImage image = testing_support::screenshot(
            strip, dark ? QStringLiteral("hour-strip-dark") : QStringLiteral("hour-strip-light"));
        // Every tile above its label, and the darkest and lightest pixels of the first
        // cell, which holds a label.
        for (const HourTimeline::Cell &cell : HourTimeline::cells(
                 evening, QStringLiteral("UTC"), TimeFormatPreference::twentyFourHour,
                 QStringLiteral("en_US"))) {
            const QColor tile = image.pixelColor(int(cell.x + cell.width / 2), 5);
            if (dark)
                EXPECT_LT(tile.lightnessF(), 0.4) << cell.hour << " " << tile.name().toStdString();
            else
                EXPECT_GT(tile.lightnessF(), 0.75) << cell.hour << " " << tile.name().toStdString();
        }
        const HourTimeline::Cell first = HourTimeline::cells(
            evening, QStringLiteral("UTC"), TimeFormatPreference::twentyFourHour,
            QStringLiteral("en_US"))[0];
        double lightest = 0, darkest = 1;
        for (int y = 0; y < HourTimeline::tileHeight; ++y)
            for (int x = int(first.x) + 4; x < int(first.x + first.width) - 4; ++x) {
                const double l = image.pixelColor(x, y).lightnessF();
                lightest = std::max(lightest, l);
                darkest = std::min(darkest, l);
            }
        if (dark)
            EXPECT_GT(lightest, 0.7) << "the label is drawn light on the dark tile";
        else
            EXPECT_LT(darkest, 0.3) << "the label is drawn dark on the pale tile";
    }
}

} // namespace
