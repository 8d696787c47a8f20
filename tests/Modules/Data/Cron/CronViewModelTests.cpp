#include "Extensions/NotificationNames.h"
#include "Modules/Data/Cron/CronViewModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/TimeContext.h"
#include "Platform/UserDefaults.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Monday 4 March 2024, 08:00 in New York.
FixedTimeContext mondayMorning()
{
    return FixedTimeContext(
        double(QDateTime::fromString(QStringLiteral("2024-03-04T13:00:00Z"), Qt::ISODate).toMSecsSinceEpoch()),
        QStringLiteral("America/New_York"), QStringLiteral("en_US"));
}

TEST(CronInspectorViewModel, ANewWindowShowsWeekdayMornings)
{
    const FixedTimeContext context = mondayMorning();
    CronInspectorViewModel model(newWindow(), context);
    EXPECT_EQ(model.expression(), QStringLiteral("0 9 * * 1-5"));
    const CronInspection inspection = model.inspection();
    EXPECT_EQ(inspection.summary, QStringLiteral("At 09:00, Monday through Friday."));
    const QStringList rows = model.runTexts(inspection);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.first(), QString::fromUtf8("Mar 4, 2024, 9:00\u202FAM"));
    EXPECT_EQ(rows.last(), QString::fromUtf8("Mar 8, 2024, 9:00\u202FAM"));
    EXPECT_TRUE(CronInspectorViewModel::emptyRunsText(inspection).isEmpty());
}

TEST(CronInspectorViewModel, PresetsAndTypingAreStoredPerWindow)
{
    const FixedTimeContext context = mondayMorning();
    const QString first = newWindow();
    const QString second = newWindow();
    CronInspectorViewModel a(first, context);
    CronInspectorViewModel b(second, context);
    int changes = 0;
    QObject::connect(&a, &CronInspectorViewModel::expressionChanged, [&] { ++changes; });
    a.choosePreset(CronPreset::everyMinute);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("cronInspector.") + first + QStringLiteral(".expression")),
              QStringLiteral("* * * * *"));
    EXPECT_EQ(a.runTexts(a.inspection()).size(), 5);
    EXPECT_EQ(b.expression(), QStringLiteral("0 9 * * 1-5"));
    a.setExpression(QStringLiteral("61 * * * *"));
    const CronInspection broken = a.inspection();
    EXPECT_EQ(broken.error, QStringLiteral("Cron value is out of range: 61."));
    EXPECT_EQ(CronInspectorViewModel::emptyRunsText(broken),
              QStringLiteral("Enter a valid expression to preview run dates."));
    // A new model of the same window finds the text as typed.
    EXPECT_EQ(CronInspectorViewModel(first, context).expression(), QStringLiteral("61 * * * *"));
    a.setExpression(QStringLiteral("0 0 30 2 *"));
    EXPECT_EQ(CronInspectorViewModel::emptyRunsText(a.inspection()),
              QStringLiteral("No matching run dates found."));
}

TEST(CronInspectorViewModel, ALinkReachesEveryInspector)
{
    const FixedTimeContext context = mondayMorning();
    CronInspectorViewModel a(newWindow(), context);
    CronInspectorViewModel b(newWindow(), context);
    NotificationCenter::defaultCenter().post(Notifications::setCronInspectorExpression,
                                             QStringLiteral("@hourly"));
    NotificationCenter::defaultCenter().post(Notifications::setCronInspectorExpression, 42);
    EXPECT_EQ(a.expression(), QStringLiteral("@hourly"));
    EXPECT_EQ(b.expression(), QStringLiteral("@hourly"));
}

TEST(CronInspectorViewModel, TheCaretMarksItsCell)
{
    const FixedTimeContext context = mondayMorning();
    CronInspectorViewModel model(newWindow(), context);
    model.setEditing(true);
    model.setCaret(model.expression(), 3);
    EXPECT_EQ(model.activeFieldIndex(), 1);
    EXPECT_EQ(model.fieldStatuses()[1].state, CronFieldStatus::State::active);
    model.setEditing(false);
    EXPECT_EQ(model.fieldStatuses()[1].state, CronFieldStatus::State::filled);
}

} // namespace
