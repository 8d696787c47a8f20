#include "Modules/Data/Cron/CronAnalysis.h"
#include "Platform/TimeContext.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

double at(const char *iso)
{
    return double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

QString iso(double ms)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC).toString(Qt::ISODate);
}

QStringList runs(const char *expression, const char *now, const char *zone = "UTC")
{
    const FixedTimeContext context(at(now), QString::fromLatin1(zone), QStringLiteral("en_US"));
    const CronInspection inspection = CronInspector::inspect(QString::fromLatin1(expression), context);
    EXPECT_FALSE(inspection.error.has_value()) << expression;
    QStringList texts;
    for (double run : inspection.nextRuns)
        texts.append(iso(run));
    return texts;
}

QList<int> weekdays(const QStringList &isoTimes)
{
    QList<int> days;
    for (const QString &text : isoTimes)
        days.append(QDateTime::fromString(text, Qt::ISODate).toUTC().date().dayOfWeek() % 7);
    return days;
}

struct DaylightCase
{
    const char *zone;
    const char *expression;
    const char *now;
    QStringList firstRuns;
};

TEST(CronNextRuns, DaylightSavingChangesGiveTheNextOrFirstWallTime)
{
    const DaylightCase cases[] = {
        // Spring: 02:30 does not exist, the next existing time is 03:00.
        {"America/New_York", "30 2 * * *", "2024-03-09T17:00:00Z",
         {"2024-03-10T07:00:00Z", "2024-03-11T06:30:00Z"}},
        // Both gap times give 03:00, listed once.
        {"America/New_York", "0,30 2 * * *", "2024-03-09T17:00:00Z",
         {"2024-03-10T07:00:00Z", "2024-03-11T06:00:00Z", "2024-03-11T06:30:00Z"}},
        // Autumn: 01:30 happens twice; only the first (daylight time) is listed.
        {"America/New_York", "30 1 * * *", "2024-11-02T16:00:00Z",
         {"2024-11-03T05:30:00Z", "2024-11-04T06:30:00Z"}},
        {"America/New_York", "*/30 1 * * *", "2024-11-02T16:00:00Z",
         {"2024-11-03T05:00:00Z", "2024-11-03T05:30:00Z", "2024-11-04T06:00:00Z"}},
        {"Europe/Berlin", "30 2 * * *", "2024-03-30T12:00:00Z",
         {"2024-03-31T01:00:00Z", "2024-04-01T00:30:00Z"}},
        {"Europe/Berlin", "30 2 * * *", "2024-10-26T12:00:00Z",
         {"2024-10-27T00:30:00Z", "2024-10-28T01:30:00Z"}},
        {"Europe/Berlin", "0 9 * * *", "2024-10-26T12:00:00Z",
         {"2024-10-27T08:00:00Z", "2024-10-28T08:00:00Z"}},
    };
    for (const DaylightCase &c : cases) {
        const QStringList found = runs(c.expression, c.now, c.zone);
        EXPECT_EQ(found.mid(0, c.firstRuns.size()), c.firstRuns) << c.zone << " " << c.expression;
    }
}

TEST(CronNextRuns, TodaysPassedTimeIsSkipped)
{
    const QStringList found = runs("0 9 * * 1-5", "2024-03-04T09:00:30Z");
    ASSERT_EQ(found.size(), 10);
    EXPECT_EQ(found.mid(0, 5), (QStringList{"2024-03-05T09:00:00Z", "2024-03-06T09:00:00Z",
                                             "2024-03-07T09:00:00Z", "2024-03-08T09:00:00Z",
                                             "2024-03-11T09:00:00Z"}));
}

TEST(CronNextRuns, EveryMinuteListsTheNextTenMinuteStarts)
{
    const QStringList found = runs("* * * * *", "2024-03-04T23:55:30Z");
    ASSERT_EQ(found.size(), 10);
    EXPECT_EQ(found.first(), QStringLiteral("2024-03-04T23:56:00Z"));
    EXPECT_EQ(found.last(), QStringLiteral("2024-03-05T00:05:00Z"));
}

TEST(CronNextRuns, DayFieldsMatchEitherOrBoth)
{
    // Both restricted: the 13th or a Friday.
    const QStringList either = runs("0 0 13 * 5", "2024-09-01T00:00:00Z");
    EXPECT_EQ(either.mid(0, 6), (QStringList{"2024-09-06T00:00:00Z", "2024-09-13T00:00:00Z",
                                              "2024-09-20T00:00:00Z", "2024-09-27T00:00:00Z",
                                              "2024-10-04T00:00:00Z", "2024-10-11T00:00:00Z"}));
    EXPECT_EQ(either[6], QStringLiteral("2024-10-13T00:00:00Z"));
    for (const char *fridays : {"0 0 * * 5", "0 0 1-31 * 5"}) {
        const QList<int> days = weekdays(runs(fridays, "2024-09-01T00:00:00Z"));
        EXPECT_EQ(days, QList<int>(10, 5)) << fridays;
    }
    for (const QString &run : runs("0 0 13 * *", "2024-09-01T00:00:00Z"))
        EXPECT_EQ(QDateTime::fromString(run, Qt::ISODate).date().day(), 13);
    // A stepped weekday wildcard restricts: the 1st or Sunday, Tuesday, Thursday, Saturday.
    const QStringList stepped = runs("0 0 1 * */2", "2024-09-02T00:00:00Z");
    EXPECT_EQ(stepped.mid(0, 4), (QStringList{"2024-09-03T00:00:00Z", "2024-09-05T00:00:00Z",
                                               "2024-09-07T00:00:00Z", "2024-09-08T00:00:00Z"}));
    // Friday 1 November fires for its day of the month alone.
    EXPECT_EQ(runs("0 0 1 * */2", "2024-10-28T12:00:00Z").mid(0, 4),
              (QStringList{"2024-10-29T00:00:00Z", "2024-10-31T00:00:00Z", "2024-11-01T00:00:00Z",
                           "2024-11-02T00:00:00Z"}));
}

TEST(CronNextRuns, ImpossibleAndRareDates)
{
    EXPECT_TRUE(runs("0 0 30 2 *", "2025-01-01T00:00:00Z").isEmpty());
    const QStringList leap = runs("0 0 29 2 *", "2025-01-01T00:00:00Z");
    EXPECT_EQ(leap, (QStringList{"2028-02-29T00:00:00Z"}));
}

TEST(CronNextRuns, AHugeStepFiresAtItsFirstValue)
{
    EXPECT_EQ(runs("5/9223372036854775807 * * * *", "2024-03-04T09:00:30Z").first(),
              QStringLiteral("2024-03-04T09:05:00Z"));
}

TEST(CronNextRuns, TheWalkUsesTheZonesCivilDate)
{
    // 23:30 UTC on Sunday is already Monday in Tokyo.
    const QStringList found = runs("0 9 * * 1", "2024-03-03T23:30:00Z", "Asia/Tokyo");
    EXPECT_EQ(found.first(), QStringLiteral("2024-03-04T00:00:00Z"));
}

} // namespace
