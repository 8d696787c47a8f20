#include "Modules/Data/Cron/CronField.h"
#include "Modules/Data/Cron/CronFieldStatus.h"
#include "Modules/Data/Cron/CronAnalysis.h"
#include "Platform/TimeContext.h"

#include <gtest/gtest.h>

namespace {

const FixedTimeContext context(1.7e12, QStringLiteral("UTC"), QStringLiteral("en_US"));

CronSchedule schedule(const char *text)
{
    auto parsed = CronInspector::parseSchedule(QString::fromUtf8(text));
    if (auto *error = std::get_if<QString>(&parsed)) {
        ADD_FAILURE() << text << ": " << error->toStdString();
        return {};
    }
    return std::get<CronSchedule>(parsed);
}

QString errorOf(const char *text)
{
    return CronInspector::inspect(QString::fromUtf8(text), context).error.value_or(QString());
}

TEST(CronParser, AWeekdayMorningParsesIntoItsFields)
{
    const CronSchedule s = schedule("0 9 * * 1-5");
    EXPECT_EQ(s.minute.values(), QList<int>{0});
    EXPECT_EQ(s.hour.values(), QList<int>{9});
    EXPECT_TRUE(s.dayOfMonth.isEvery);
    EXPECT_TRUE(s.month.isEvery);
    EXPECT_EQ(s.dayOfWeek.values(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.dayOfWeek.rawRange, (CronRange{1, 5}));
    EXPECT_FALSE(s.dayOfWeek.isEvery);
}

TEST(CronParser, ShorthandsAreTrimmedAndCaseless)
{
    EXPECT_EQ(CronInspector::normalize(QStringLiteral("  @Daily \n")), QStringLiteral("0 0 * * *"));
    EXPECT_EQ(CronInspector::normalize(QStringLiteral("@annually")), QStringLiteral("0 0 1 1 *"));
    EXPECT_EQ(CronInspector::normalize(QStringLiteral("@midnight")), QStringLiteral("0 0 * * *"));
    EXPECT_EQ(CronInspector::normalize(QStringLiteral(" 1 2 3 4 MON ")), QStringLiteral("1 2 3 4 MON"));
}

struct ErrorCase
{
    const char *expression;
    const char *message;
};

TEST(CronParser, EachFailureHasItsMessage)
{
    const ErrorCase cases[] = {
        {"@reboot", "Expected 5 fields: minute hour day-of-month month day-of-week."},
        {"", "Expected 5 fields: minute hour day-of-month month day-of-week."},
        {"0 0 9 * * 1", "Expected 5 fields: minute hour day-of-month month day-of-week."},
        {"0\t9 * * *", "Expected 5 fields: minute hour day-of-month month day-of-week."},
        {"*/0 * * * *", "Invalid cron step: 0."},
        {"*/ * * * *", "Invalid cron token: */."},
        {"/ * * * *", "Invalid cron token: /."},
        {"/5 * * * *", "Invalid cron token: /5."},
        {"*/5/2 * * * *", "Invalid cron step: 5/2."},
        {"*/-1 * * * *", "Invalid cron step: -1."},
        {"1,,2 * * * *", "Invalid cron token: 1,,2."},
        {",1 * * * *", "Invalid cron token: ,1."},
        {"5- * * * *", "Invalid cron token: 5-."},
        {"-5 * * * *", "Invalid cron token: -5."},
        {"1-2-3 * * * *", "Cron value is out of range: 2-3."},
        {"60 * * * *", "Cron value is out of range: 60."},
        {"? * * * *", "Cron value is out of range: ?."},
        {"JAN * * * *", "Cron value is out of range: JAN."},
        {"0 0 L * *", "Cron value is out of range: L."},
        {"0 0 * * 5#2", "Cron value is out of range: 5#2."},
        {"0 0 * January *", "Cron value is out of range: January."},
        {"0 0 0 * *", "Cron value is out of range: 0."},
        {"0 0 * * 8", "Cron value is out of range: 8."},
        {"0 22-2 * * *", "Invalid cron range: 22-2."},
        {"0 0 * * FRI-MON", "Invalid cron range: FRI-MON."},
        // The first wrong field is the one reported.
        {"0 24 * * 9", "Cron value is out of range: 24."},
        // Beyond 64 bits is not a number at all.
        {"99999999999999999999 * * * *", "Cron value is out of range: 99999999999999999999."},
        {"5/9223372036854775808 * * * *", "Invalid cron step: 9223372036854775808."},
        {"-9223372036854775809/1 * * * *", "Invalid cron token: -9223372036854775809/1."},
    };
    for (const ErrorCase &c : cases)
        EXPECT_EQ(errorOf(c.expression), QString::fromUtf8(c.message)) << c.expression;
}

TEST(CronParser, ValidExpressionsHaveNoError)
{
    for (const char *text : {"0 9 * * 1-5", "  0   9  *  *  *  ", "@weekly", "0 0 1 jan-Mar mon",
                             "+5 * * * *", "0 0 * * 7", "59 23 31 12 6", "1-1 * * * *"}) {
        const CronInspection inspection = CronInspector::inspect(QString::fromUtf8(text), context);
        EXPECT_FALSE(inspection.error.has_value()) << text << inspection.error->toStdString();
        EXPECT_FALSE(inspection.summary.isEmpty()) << text;
    }
}

struct ValuesCase
{
    int position;
    const char *field;
    QList<int> values;
    bool isEvery;
};

TEST(CronParser, FieldsAdmitTheirValues)
{
    const ValuesCase cases[] = {
        {3, "jan-Mar", {1, 2, 3}, false},
        {4, "mon", {1}, false},
        {4, "7", {0}, false},
        {4, "*", {0, 1, 2, 3, 4, 5, 6}, true},
        {4, "0-6", {0, 1, 2, 3, 4, 5, 6}, true},
        {4, "1-7", {0, 1, 2, 3, 4, 5, 6}, true},
        {4, "1/2", {0, 1, 3, 5}, false},
        {0, "5/15", {5, 20, 35, 50}, false},
        {0, "*/15", {0, 15, 30, 45}, false},
        {0, "*/100", {0}, false},
        {0, "+5", {5}, false},
        {0, "5/9223372036854775807", {5}, false},
        {0, "0-59", {}, true},
        {2, "1-31", {}, true},
        {1, "3,1,2", {1, 2, 3}, false},
    };
    for (const ValuesCase &c : cases) {
        const CronFieldSpec &spec = cronFieldSpec(c.position);
        auto parsed = CronField::parse(QString::fromUtf8(c.field), spec.range, *spec.names,
                                       spec.normalizeSunday);
        ASSERT_TRUE(std::holds_alternative<CronField>(parsed)) << c.field;
        const CronField &field = std::get<CronField>(parsed);
        if (!c.values.isEmpty()) {
            EXPECT_EQ(field.values(), c.values) << c.field;
        }
        EXPECT_EQ(field.isEvery, c.isEvery) << c.field;
    }
}

TEST(CronParser, StepsRecordTheirBaseAndSpan)
{
    const CronFieldSpec &minute = cronFieldSpec(0);
    const auto stepped = std::get<CronField>(CronField::parse(QStringLiteral("5/15"), minute.range, *minute.names, false));
    EXPECT_EQ(stepped.step, 15);
    EXPECT_EQ(stepped.rawRange, (CronRange{5, 59}));
    EXPECT_FALSE(stepped.baseIsWildcard);
    const auto wild = std::get<CronField>(CronField::parse(QStringLiteral("*/15"), minute.range, *minute.names, false));
    EXPECT_EQ(wild.rawRange, (CronRange{0, 59}));
    EXPECT_TRUE(wild.baseIsWildcard);
    const auto list = std::get<CronField>(CronField::parse(QStringLiteral("1-5,7,*/20"), minute.range, *minute.names, false));
    EXPECT_EQ(list.step, 20);
    EXPECT_EQ(list.rawRange, (CronRange{0, 59}));
    const auto single = std::get<CronField>(CronField::parse(QStringLiteral("7"), minute.range, *minute.names, false));
    EXPECT_FALSE(single.rawRange.has_value());
    EXPECT_EQ(single.singleValue(), 7);
}

TEST(CronPresets, ListTheirExpressionsInOrder)
{
    QStringList titles;
    for (CronPreset preset : CronPresets::allCases)
        titles.append(CronPresets::title(preset) + QLatin1Char('=') + CronPresets::expression(preset));
    EXPECT_EQ(titles, (QStringList{"Every Minute=* * * * *", "Hourly=0 * * * *", "Daily=0 9 * * *",
                                   "Weekdays=0 9 * * 1-5", "Weekly=0 9 * * 1", "Monthly=0 9 1 * *"}));
}

TEST(CronFieldStatus, TheCaretFieldCountsSpaces)
{
    const QString text = QStringLiteral("0 9 * * 1-5");
    EXPECT_EQ(CronFieldStatus::activeFieldIndex(text, 0), 0);
    EXPECT_EQ(CronFieldStatus::activeFieldIndex(text, 3), 1);
    EXPECT_EQ(CronFieldStatus::activeFieldIndex(text, 100), 4);
    EXPECT_EQ(CronFieldStatus::activeFieldIndex(text, -3), 0);
    EXPECT_EQ(CronFieldStatus::activeFieldIndex(QStringLiteral("0  9 * * * * *"), 3), 2);
}

QString states(const QList<CronFieldStatus> &statuses)
{
    QString text;
    for (const CronFieldStatus &status : statuses)
        text += QLatin1Char("miaf"[int(status.state)]);
    return text;
}

TEST(CronFieldStatus, CellsShowEachFieldsState)
{
    auto cells = CronFieldStatus::makeStatuses(QStringLiteral("0 9 * * 1-5"), 1, true);
    EXPECT_EQ(states(cells), QStringLiteral("fafff"));
    EXPECT_EQ(cells[0].title, QStringLiteral("Minute"));
    EXPECT_EQ(cells[4].title, QStringLiteral("Week"));
    EXPECT_EQ(cells[4].value, QStringLiteral("1-5"));
    EXPECT_EQ(states(CronFieldStatus::makeStatuses(QStringLiteral("0 9 * * 1-5"), 1, false)),
              QStringLiteral("fffff"));
    cells = CronFieldStatus::makeStatuses(QStringLiteral("0  9 * * *"), 0, false);
    EXPECT_EQ(states(cells), QStringLiteral("fmfff"));
    EXPECT_EQ(cells[1].value, QStringLiteral("empty"));
    EXPECT_EQ(cells[2].value, QStringLiteral("9"));
    EXPECT_EQ(states(CronFieldStatus::makeStatuses(QStringLiteral("@daily"), 0, false)),
              QStringLiteral("immmm"));
    cells = CronFieldStatus::makeStatuses(QString(), 0, true);
    EXPECT_EQ(states(cells), QStringLiteral("mmmmm"));
    EXPECT_EQ(cells[3].value, QStringLiteral("empty"));
    EXPECT_EQ(states(CronFieldStatus::makeStatuses(QStringLiteral("70 * * * *"), 2, false)),
              QStringLiteral("iffff"));
}

} // namespace
