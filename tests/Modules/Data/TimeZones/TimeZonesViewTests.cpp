#include "Modules/Data/TimeZones/TimeZonesView.h"
#include "Modules/Data/TimeZones/TimeZonesViewModel.h"
#include "Platform/TimeContext.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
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
