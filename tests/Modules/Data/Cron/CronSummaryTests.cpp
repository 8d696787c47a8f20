#include "Modules/Data/Cron/CronAnalysis.h"
#include "Platform/TimeContext.h"

#include <gtest/gtest.h>

namespace {

QString summary(const char *expression, const char *locale = "en_US")
{
    const FixedTimeContext context(1.7e12, QStringLiteral("UTC"), QString::fromLatin1(locale));
    return CronInspector::inspect(QString::fromUtf8(expression), context).summary;
}

TEST(CronSummary, CommonAndClauseSentences)
{
    const std::pair<const char *, const char *> cases[] = {
        {"* * * * *", "Every minute."},
        {"*/15 * * * *", "Every 15 minutes."},
        {"*/15,7 * * * *", "Every 15 minutes."},
        {"0 * * * *", "At minute 0."},
        {"30 */2 * * *", "At minute 30 past every 2nd hour."},
        {"0 9 * * *", "At 09:00."},
        {"0 9 * * 1-5", "At 09:00, Monday through Friday."},
        {"0 9 * * MON-FRI", "At 09:00, Monday through Friday."},
        {"5 17 * * 1,2,3,4,5", "At 17:05, Monday through Friday."},
        {"0 9 1 * *", "At minute 0, hour 9, the 1st day of the month."},
        {"0 9 * * 1", "At minute 0, hour 9, Monday."},
        {"5 * * * *", "At minute 5."},
        {"0 0 1 1 *", "At minute 0, hour 0, the 1st day of the month, January."},
        {"0 0 13 * 5", "At minute 0, hour 0, the 13th day of the month, Friday."},
        {"*/5 9-17 * * 1-5", "Every 5 minutes, hours 9 through 17, Monday through Friday."},
        {"0-30/10 */3 * * *", "Every 10th minute from 0 through 30, every 3 hours."},
        {"15,45 8,20 1,15 * *", "At minutes 15, 45, hours 8, 20, days 1st, 15th of the month."},
        {"0 0 * 1-3 0,6", "At minute 0, hour 0, Sunday, Saturday, January through March."},
        {"0 0 */2 */3 *", "At minute 0, hour 0, every 2nd day of the month, every 3rd month."},
        {"0 0 * * 5-7", "At minute 0, hour 0, Friday through Sunday."},
        {"0 0 11,12,13,21,22,23 * *",
         "At minute 0, hour 0, days 11th, 12th, 13th, 21st, 22nd, 23rd of the month."},
        {"@daily", "At 00:00."},
        {"10-20 * * * *", "Minutes 10 through 20 past the hour."},
        {"5/20 * * * *", "Every 20th minute from 5 through 59."},
        {"0 1-5/2 * * *", "At minute 0, every 2nd hour from 1 through 5."},
        {"0 0 * * 1/2", "At minute 0, hour 0, every 2nd day-of-week from Monday through Sunday."},
        {"0 0 1 */4 *", "At minute 0, hour 0, the 1st day of the month, every 4th month."},
    };
    for (const auto &[expression, expected] : cases)
        EXPECT_EQ(summary(expression), QString::fromUtf8(expected)) << expression;
}

TEST(CronSummary, MonthNamesFollowTheLocale)
{
    EXPECT_EQ(summary("0 0 1 3 *", "de_DE"),
              QString::fromUtf8("At minute 0, hour 0, the 1st day of the month, März."));
}

TEST(CronSummary, Ordinals)
{
    const std::pair<int, const char *> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},
                                                  {4, "4th"},   {11, "11th"}, {12, "12th"},
                                                  {13, "13th"}, {21, "21st"}, {22, "22nd"},
                                                  {23, "23rd"}, {31, "31st"}, {111, "111th"},
                                                  {102, "102nd"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(CronInspector::ordinal(value), QString::fromLatin1(text));
    EXPECT_EQ(CronInspector::formatTime(9, 5), QStringLiteral("09:05"));
}

} // namespace
