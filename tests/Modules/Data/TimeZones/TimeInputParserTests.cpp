#include "Modules/Data/TimeZones/TimeInputParser.h"
#include "Platform/TimeZoneRules.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <unicode/timezone.h>

namespace {

double at(const char *iso)
{
    return double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

struct InputCase
{
    const char *input;
    double expected;
};

TEST(TimeInputParser, TimestampsAndDatesFromEveryFamily)
{
    // Wall times without a zone are read in the machine's zone, here Berlin.
    const TimeInputParser parser(QStringLiteral("en_US"), QStringLiteral("Europe/Berlin"));
    const InputCase cases[] = {
        {"1700000000", 1700000000000.0},
        {"  1700000000 \n", 1700000000000.0},
        {"1700000000.5", 1700000000500.0},
        {"-86400", -86400000.0},
        {"1.7e9", 1700000000000.0},
        {"+1E3", 1000000.0},
        {".5", 500.0},
        {"0x10", 16000.0},
        {"1700000000000", 1700000000000000.0},
        {"2024-03-01", at("2024-02-29T23:00:00Z")},
        {"2024-03-01 14:30", at("2024-03-01T13:30:00Z")},
        {"2024-03-01 14:30:00 +0200", at("2024-03-01T12:30:00Z")},
        {"2024-03-01T14:30:00", at("2024-03-01T13:30:00Z")},
        {"2024-03-01 2:30 PM", at("2024-03-01T13:30:00Z")},
        {"03/04/2024", at("2024-03-03T23:00:00Z")},
        {"25/12/2024", at("2024-12-24T23:00:00Z")},
        {"14.11.2023 22:13", at("2023-11-14T21:13:00Z")},
        {"14.11.2023 10:13:20 PM", at("2023-11-14T21:13:20Z")},
        {"Nov 14, 2023 at 10:13:20 PM", at("2023-11-14T21:13:20Z")},
        {"Nov 14, 2023", at("2023-11-13T23:00:00Z")},
        {"2023-11-14T22:13:20Z", at("2023-11-14T22:13:20Z")},
        {"2023-11-14T22:13:20+01:00", at("2023-11-14T21:13:20Z")},
        // The locale's own medium styles.
        {"Nov 14, 2023, 10:13:20\u202FPM", at("2023-11-14T21:13:20Z")},
    };
    for (const InputCase &c : cases) {
        const auto parsed = parser.parse(QString::fromUtf8(c.input));
        ASSERT_TRUE(parsed.has_value()) << c.input;
        EXPECT_DOUBLE_EQ(*parsed, c.expected) << c.input;
    }
}

TEST(TimeInputParser, TextsNoPatternReadsAreRejected)
{
    const TimeInputParser parser(QStringLiteral("en_US"), QStringLiteral("UTC"));
    for (const char *input : {"   ", "hello", "1700000000x", "2024-02-30", "2024-13-01",
                              "13/13/2024", "Nov 31, 2023", "2024-03-01 25:00", "1e", "--5",
                              "0x", "1.2.3", "2024-03-01T14:30:00.123Z"})
        EXPECT_FALSE(parser.parse(QString::fromUtf8(input)).has_value()) << input;
}

TEST(TimeInputParser, NonFiniteAndHugeNumbersAreRefused)
{
    const TimeInputParser parser(QStringLiteral("en_US"), QStringLiteral("UTC"));
    for (const char *input : {"inf", "-Infinity", "NaN", "nan", "1e400", "-1e400", "1e300",
                              "9e14", "0x1p2000"})
        EXPECT_FALSE(parser.parse(QString::fromLatin1(input)).has_value()) << input;
    // The far edge the calendar can hold still reads.
    EXPECT_TRUE(parser.parse(QStringLiteral("1e14")).has_value());
}

TEST(TimeInputParser, ConversionFollowsThePreference)
{
    const TimeInputParser parser(QStringLiteral("en_US"), QStringLiteral("UTC"));
    const double instant = at("2023-11-14T22:13:20Z");
    EXPECT_EQ(parser.convert(instant, QStringLiteral("Asia/Tokyo"), TimeFormatPreference::twelveHour),
              QStringLiteral("Nov 15, 2023 7:13:20 AM"));
    EXPECT_EQ(parser.convert(instant, QStringLiteral("Asia/Tokyo"), TimeFormatPreference::twentyFourHour),
              QStringLiteral("Nov 15, 2023 07:13:20"));
    EXPECT_EQ(parser.convert(instant, QStringLiteral("Asia/Tokyo"), TimeFormatPreference::system),
              QString::fromUtf8("Nov 15, 2023, 7:13:20\u202FAM"));
    // A name that is no zone falls back to the machine's.
    EXPECT_EQ(parser.convert(instant, QStringLiteral("Mars/Olympus"), TimeFormatPreference::twentyFourHour),
              QStringLiteral("Nov 14, 2023 22:13:20"));
    EXPECT_EQ(parser.convert(1700000000000000.0, QStringLiteral("UTC"), TimeFormatPreference::twentyFourHour),
              QStringLiteral("Nov 8, 55840 22:13:20"));
    const TimeInputParser german(QStringLiteral("de_DE"), QStringLiteral("UTC"));
    EXPECT_EQ(german.convert(at("2024-03-05T10:00:00Z"), QStringLiteral("UTC"),
                             TimeFormatPreference::twentyFourHour),
              QStringLiteral("März 5, 2024 10:00:00"));
}

TEST(TimeInputParser, ZoneRulesAreTheSystemsCurrentOnes)
{
    // Mexico City has kept standard time all year since late 2022.
    const TimeInputParser parser(QStringLiteral("en_US"), QStringLiteral("UTC"));
    EXPECT_EQ(parser.convert(at("2024-07-01T12:00:00Z"), QStringLiteral("America/Mexico_City"),
                             TimeFormatPreference::twentyFourHour),
              QStringLiteral("Jul 1, 2024 06:00:00"));
    const auto zone = TimeZoneRules::create(QStringLiteral("America/Mexico_City"));
    ASSERT_TRUE(zone);
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(at("2024-07-01T12:00:00Z"), false, raw, dst, status);
    EXPECT_EQ(raw + dst, -6 * 3600 * 1000);
    zone->getOffset(at("2021-07-01T12:00:00Z"), false, raw, dst, status);
    EXPECT_EQ(raw + dst, -5 * 3600 * 1000);
    EXPECT_FALSE(TimeZoneRules::isKnown(QStringLiteral("Mars/Olympus")));
    EXPECT_FALSE(TimeZoneRules::isKnown(QString()));
    EXPECT_TRUE(TimeZoneRules::isKnown(QStringLiteral("UTC")));
}

TEST(TimeInputParser, TheLocaleDecidesTheClock)
{
    EXPECT_EQ(TimeInputParser::preferredClock(QStringLiteral("en_US")), TimeFormatPreference::twelveHour);
    EXPECT_EQ(TimeInputParser::preferredClock(QStringLiteral("de_DE")), TimeFormatPreference::twentyFourHour);
    EXPECT_EQ(TimeInputParser::preferredClock(QStringLiteral("en_GB")), TimeFormatPreference::twentyFourHour);
}

TEST(TimeFormatPreference, RawValuesReadBack)
{
    for (TimeFormatPreference preference : TimeFormatPreferences::allCases)
        EXPECT_EQ(TimeFormatPreferences::fromRawValue(TimeFormatPreferences::rawValue(preference)), preference);
    EXPECT_FALSE(TimeFormatPreferences::fromRawValue(QStringLiteral("12h")).has_value());
}

} // namespace
