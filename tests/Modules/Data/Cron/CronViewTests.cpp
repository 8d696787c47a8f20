#include "Modules/Data/Cron/CronView.h"
#include "Modules/Data/Cron/CronViewModel.h"
#include "Platform/TimeContext.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

struct CronScreen : ::testing::Test
{
    // Monday 4 March 2024, 08:00 in New York.
    FixedTimeContext context{double(QDateTime::fromString(QStringLiteral("2024-03-04T13:00:00Z"), Qt::ISODate)
                                        .toMSecsSinceEpoch()),
                             QStringLiteral("America/New_York"), QStringLiteral("en_US")};
    void SetUp() override { TimeContext::setShared(&context); }
    void TearDown() override { TimeContext::setShared(nullptr); }
};

TEST_F(CronScreen, ShowsTheSummaryAndRunsAndFollowsTyping)
{
    CronInspectorView view(QUuid::createUuid().toString());
    view.resize(900, 600);
    view.show();
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("At 09:00, Monday through Friday."));
    EXPECT_EQ(view.shownRuns().size(), 5);
    EXPECT_TRUE(view.emptyRunsText().isEmpty());
    QLineEdit *field = view.expressionField();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0 0 30 2 *"));
    EXPECT_EQ(view.viewModel()->expression(), QStringLiteral("0 0 30 2 *"));
    EXPECT_TRUE(view.shownRuns().isEmpty());
    EXPECT_EQ(view.emptyRunsText(), QStringLiteral("No matching run dates found."));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(view.emptyRunsText(), QStringLiteral("Enter a valid expression to preview run dates."));
    EXPECT_FALSE(view.summaryLabel()->isVisible());
    view.viewModel()->choosePreset(CronPreset::hourly);
    EXPECT_EQ(field->text(), QStringLiteral("0 * * * *"));
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("At minute 0."));
}

} // namespace
