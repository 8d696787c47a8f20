#include "Modules/Data/TimeZones/HourTimeline.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

double at(const char *iso)
{
    return double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

QList<HourTimeline::Cell> cellsAt(const char *iso, const char *zone = "UTC",
                                  TimeFormatPreference format = TimeFormatPreference::system)
{
    return HourTimeline::cells(at(iso), QString::fromLatin1(zone), format, QStringLiteral("en_US"));
}

TEST(HourTimeline, ElevenOClockRunsFromMidnight)
{
    const auto cells = cellsAt("2024-03-05T11:20:00Z");
    EXPECT_EQ(cells.first().hour, 0);
    EXPECT_EQ(cells.first().width, HourTimeline::widenedFirstWidth);
    EXPECT_TRUE(cells.first().isDate);
    EXPECT_TRUE(cells.first().roundLeading);
    EXPECT_EQ(cells.last().hour, 23);
    EXPECT_TRUE(cells.last().roundTrailing);
    EXPECT_TRUE(cells.last().gapAfter);
    EXPECT_EQ(cells[HourTimeline::currentIndex].x, 334);
}

TEST(HourTimeline, TheCurrentHourAlwaysStartsAt334)
{
    for (const char *iso : {"2024-03-05T10:00:00Z", "2024-03-05T00:30:00Z", "2024-03-05T23:59:00Z",
                            "2024-03-05T15:00:00Z", "2024-03-05T03:00:00Z"}) {
        const auto cells = cellsAt(iso);
        EXPECT_EQ(cells[HourTimeline::currentIndex].x, 334) << iso;
        EXPECT_TRUE(cells[HourTimeline::currentIndex].isCurrent);
    }
    const auto ten = cellsAt("2024-03-05T10:00:00Z");
    EXPECT_EQ(ten.first().hour, 23);
    EXPECT_EQ(ten.first().width, HourTimeline::tileWidth);
    EXPECT_TRUE(ten.first().roundLeading && ten.first().roundTrailing && ten.first().gapAfter);
}

TEST(HourTimeline, MidnightAndLastHourAsCurrent)
{
    const auto midnight = cellsAt("2024-03-05T00:10:00Z");
    const auto &current = midnight[HourTimeline::currentIndex];
    EXPECT_EQ(current.hour, 0);
    EXPECT_TRUE(current.isDate);
    EXPECT_EQ(current.cornerRadius, 8);
    EXPECT_TRUE(current.roundLeading);
    EXPECT_EQ(current.previousColorName, QStringLiteral("blue_200"));
    const auto late = cellsAt("2024-03-05T23:10:00Z");
    EXPECT_TRUE(late[HourTimeline::currentIndex].roundTrailing);
    EXPECT_TRUE(late[HourTimeline::currentIndex].gapAfter);
    EXPECT_EQ(late[HourTimeline::currentIndex + 1].hour, 0);
}

// The midnight cell names the day it begins: the selected day when it lies before the current
// hour, the next day when it comes after.
struct MidnightCase
{
    const char *name;
    const char *instant;
    const char *zone;
    const char *month;
    const char *day;
};

void PrintTo(const MidnightCase &c, std::ostream *os)
{
    *os << c.name;
}

class MidnightLabel : public testing::TestWithParam<MidnightCase>
{
};

TEST_P(MidnightLabel, NamesTheDayItBegins)
{
    const MidnightCase &c = GetParam();
    const auto cells = cellsAt(c.instant, c.zone);
    int midnights = 0;
    for (const auto &cell : cells) {
        if (cell.hour != 0)
            continue;
        ++midnights;
        EXPECT_TRUE(cell.isDate);
        EXPECT_EQ(cell.top, QString::fromLatin1(c.month));
        EXPECT_EQ(cell.bottom, QString::fromLatin1(c.day));
    }
    EXPECT_EQ(midnights, 1);
}

const MidnightCase kMidnights[] = {
    {"EveningInUtc", "2024-05-20T21:00:00Z", "UTC", "May", "21"},
    {"AfternoonInNewYork", "2024-05-20T21:00:00Z", "America/New_York", "May", "21"},
    {"EveningInLondon", "2024-05-20T21:00:00Z", "Europe/London", "May", "21"},
    {"MorningInSingapore", "2024-05-20T21:00:00Z", "Asia/Singapore", "May", "21"},
    {"MorningInSydney", "2024-05-20T21:00:00Z", "Australia/Sydney", "May", "21"},
    {"AfternoonInUtc", "2024-03-05T15:00:00Z", "UTC", "Mar", "6"},
    {"MorningInUtc", "2024-03-05T09:00:00Z", "UTC", "Mar", "5"},
    {"MidnightItself", "2024-03-05T00:10:00Z", "UTC", "Mar", "5"},
    {"LastHourOfTheMonth", "2024-02-29T23:30:00Z", "UTC", "Mar", "1"},
    {"EveOfTheSpringChange", "2024-03-10T03:00:00Z", "America/New_York", "Mar", "10"},
    {"EveOfTheAutumnChange", "2024-11-03T03:00:00Z", "America/New_York", "Nov", "3"},
};

INSTANTIATE_TEST_SUITE_P(Zones, MidnightLabel, testing::ValuesIn(kMidnights),
                         [](const testing::TestParamInfo<MidnightCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(HourTimeline, HalfHourZonesUseTheirOwnWholeHours)
{
    EXPECT_EQ(HourTimeline::currentHour(at("2024-03-05T10:00:00Z"), QStringLiteral("Asia/Kolkata")), 15);
    EXPECT_EQ(HourTimeline::currentHour(at("2024-03-05T10:00:00Z"), QStringLiteral("Nowhere/Zone")), 10);
}

TEST(HourTimeline, LabelsAndBands)
{
    const auto twelve = cellsAt("2024-03-05T11:00:00Z", "UTC", TimeFormatPreference::twelveHour);
    EXPECT_EQ(twelve[12].top + twelve[12].bottom, QStringLiteral("12pm"));
    EXPECT_EQ(twelve[13].top + twelve[13].bottom, QStringLiteral("1pm"));
    EXPECT_EQ(twelve[1].top + twelve[1].bottom, QStringLiteral("1am"));
    const auto system = cellsAt("2024-03-05T11:00:00Z");
    EXPECT_EQ(system[13].top, QStringLiteral("13"));
    EXPECT_TRUE(system[13].bottom.isEmpty());
    const QStringList expected{"blue_200", "blue_200", "blue_200", "blue_200", "blue_200", "blue_200",
                               "blue_100", "blue_100", "amber_100", "amber_100", "amber_100",
                               "amber_100", "amber_100", "amber_100", "amber_100", "amber_100",
                               "amber_100", "amber_100", "blue_100", "blue_100", "blue_100",
                               "blue_100", "blue_200", "blue_200"};
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(HourTimeline::colorName(hour), expected[hour]) << hour;
}

} // namespace
