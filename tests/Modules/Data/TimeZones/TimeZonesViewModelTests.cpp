#include "Extensions/NotificationNames.h"
#include "Modules/Data/TimeZones/TimeZonesViewModel.h"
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

double at(const char *iso)
{
    return double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

struct TimeInspector : ::testing::Test
{
    FixedTimeContext context{at("2024-03-05T10:00:00Z"), QStringLiteral("America/New_York"),
                             QStringLiteral("en_US")};

    void SetUp() override
    {
        UserDefaults::standard().remove(TimeInspectorViewModel::citiesKey);
        UserDefaults::standard().remove(TimeInspectorViewModel::didSeedKey);
    }
    static QStringList cities(const TimeInspectorViewModel &model)
    {
        QStringList names;
        for (const CityTimezone &entry : model.cityTimezones())
            names.append(entry.city);
        return names;
    }
};

TEST_F(TimeInspector, AFirstVisitSeedsFourCitiesOnce)
{
    TimeInspectorViewModel model(newWindow(), context);
    model.screenDidAppear();
    EXPECT_EQ(cities(model), (QStringList{"New York", "London", "Singapore", "Sydney"}));
    EXPECT_TRUE(UserDefaults::standard().boolValue(TimeInspectorViewModel::didSeedKey));
    const QList<TimeInspectorViewModel::Row> rows = model.rows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].isLocal);
    EXPECT_EQ(rows[0].title, QStringLiteral("Local Time"));
    EXPECT_EQ(rows[0].zoneID, QStringLiteral("America/New_York"));
    EXPECT_EQ(rows[3].title, QStringLiteral("Singapore, Singapore"));
    EXPECT_EQ(rows[3].abbreviation, QStringLiteral("+08"));
    EXPECT_EQ(rows[1].abbreviation, QStringLiteral("EST"));
    for (const CityTimezone &entry : model.cityTimezones())
        model.removeTimezone(entry);
    TimeInspectorViewModel later(newWindow(), context);
    later.screenDidAppear();
    EXPECT_TRUE(later.cityTimezones().isEmpty());
}

TEST_F(TimeInspector, AStoredListIsNotSeededButTheFlagIsSet)
{
    TimeInspectorViewModel model(newWindow(), context);
    model.saveCityTimezones({CityTimezone::make(QStringLiteral("Tokyo"), QStringLiteral("Japan"),
                                                QStringLiteral("Tokyo"), QStringLiteral("Asia/Tokyo"))});
    model.seedDefaultTimezonesIfNeeded();
    EXPECT_EQ(cities(model), QStringList{QStringLiteral("Tokyo")});
    EXPECT_TRUE(UserDefaults::standard().boolValue(TimeInspectorViewModel::didSeedKey));
}

TEST_F(TimeInspector, OneRowPerZoneAndTheSearchIsCleared)
{
    TimeInspectorViewModel model(newWindow(), context);
    model.screenDidAppear();
    model.setSearchInput(QStringLiteral("new"));
    EXPECT_TRUE(model.isTimezonePickerPresented());
    EXPECT_FALSE(model.searchResults().isEmpty());
    model.addTimezone(CityTimezone::make(QStringLiteral("Boston"), QStringLiteral("United States"),
                                         QString(), QStringLiteral("America/New_York")));
    EXPECT_EQ(cities(model).size(), 4);
    EXPECT_TRUE(model.searchInput().isEmpty());
    EXPECT_TRUE(model.searchResults().isEmpty());
    // The machine's own zone can be listed beside the local row.
    context.setZoneID(QStringLiteral("Europe/Paris"));
    model.chooseTimezone(model.suggestedTimezones().first());
    EXPECT_EQ(cities(model).size(), 5);
    EXPECT_FALSE(model.isTimezonePickerPresented());
}

TEST_F(TimeInspector, SearchingAddsUtcForItsNames)
{
    TimeInspectorViewModel model(newWindow(), context);
    for (const char *query : {"utc", "UNIVERSAL", "coordinated time", "Utc+1"}) {
        model.searchTimezones(QString::fromLatin1(query));
        ASSERT_FALSE(model.searchResults().isEmpty()) << query;
        EXPECT_EQ(model.searchResults().first().timezone, QStringLiteral("UTC")) << query;
    }
    model.searchTimezones(QStringLiteral("xutc"));
    for (const CityTimezone &entry : model.searchResults())
        EXPECT_NE(entry.country, QStringLiteral("Coordinated Universal Time"));
    model.setCityDatabasePath(QStringLiteral("/nonexistent/cities.db"));
    model.searchTimezones(QStringLiteral("utc"));
    EXPECT_EQ(model.searchResults().size(), 1);
    model.searchTimezones(QStringLiteral("london"));
    EXPECT_TRUE(model.searchResults().isEmpty());
}

TEST_F(TimeInspector, ThePickerListsSuggestionsUntilTyping)
{
    TimeInspectorViewModel model(newWindow(), context);
    model.openTimezonePicker();
    QList<CityTimezone> listed = model.timezonePickerResults();
    ASSERT_EQ(listed.size(), 12);
    EXPECT_EQ(listed[0].city, QStringLiteral("New York"));
    EXPECT_EQ(listed[0].region, QStringLiteral("America"));
    EXPECT_EQ(listed[0].country, QStringLiteral("Current Time Zone"));
    EXPECT_EQ(listed[1].city, QStringLiteral("UTC"));
    EXPECT_EQ(listed[11].timezone, QStringLiteral("Asia/Hong_Kong"));
    model.setSearchInput(QStringLiteral("   "));
    EXPECT_NE(model.timezonePickerResults().size(), 12);
    model.closeTimezonePicker();
    EXPECT_FALSE(model.isTimezonePickerPresented());
    EXPECT_EQ(model.timezonePickerResults().size(), 12);
    context.setZoneID(QStringLiteral("UTC"));
    EXPECT_EQ(model.currentSessionTimezoneSuggestion().city, QStringLiteral("UTC"));
    EXPECT_TRUE(model.currentSessionTimezoneSuggestion().region.isEmpty());
    context.setZoneID(QStringLiteral("America/Argentina/Buenos_Aires"));
    EXPECT_EQ(model.currentSessionTimezoneSuggestion().city, QStringLiteral("Buenos Aires"));
    EXPECT_EQ(model.currentSessionTimezoneSuggestion().region, QStringLiteral("Argentina"));
}

TEST_F(TimeInspector, AFailedParseKeepsTheInstant)
{
    const QString window = newWindow();
    TimeInspectorViewModel model(window, context);
    EXPECT_EQ(model.date(), context.now());
    model.setSmartInput(QStringLiteral("1700000000"));
    EXPECT_EQ(model.date(), 1700000000000.0);
    EXPECT_FALSE(model.showInputError());
    model.setSmartInput(QStringLiteral("1700000000x"));
    EXPECT_TRUE(model.showInputError());
    EXPECT_EQ(model.date(), 1700000000000.0);
    model.setSmartInput(QString());
    EXPECT_FALSE(model.showInputError());
    EXPECT_EQ(model.date(), 1700000000000.0);
    for (const char *input : {"inf", "nan", "1e400"}) {
        model.setSmartInput(QString::fromLatin1(input));
        EXPECT_TRUE(model.showInputError()) << input;
        EXPECT_EQ(model.date(), 1700000000000.0) << input;
    }
    model.setSmartInput(QStringLiteral("2024-03-01 14:30"));
    EXPECT_EQ(model.date(), at("2024-03-01T19:30:00Z"));
    // The stored input is read again when the tool reopens.
    TimeInspectorViewModel reopened(window, context);
    reopened.screenDidAppear();
    EXPECT_EQ(reopened.date(), at("2024-03-01T19:30:00Z"));
}

TEST_F(TimeInspector, NowWritesTheLocalesMediumStyles)
{
    TimeInspectorViewModel model(newWindow(), context);
    model.setSmartInput(QStringLiteral("hello"));
    context.setNow(at("2024-03-05T15:04:05Z"));
    model.setToNow();
    EXPECT_EQ(model.smartInput(), QString::fromUtf8("Mar 5, 2024, 10:04:05\u202FAM"));
    EXPECT_FALSE(model.showInputError());
    EXPECT_EQ(model.date(), at("2024-03-05T15:04:05Z"));
}

TEST_F(TimeInspector, FormatsFollowThePreference)
{
    const QString window = newWindow();
    UserDefaults::standard().setString(QStringLiteral("timeInspector.") + window + QStringLiteral(".formatPreference"),
                                       QStringLiteral("bogus"));
    TimeInspectorViewModel model(window, context);
    EXPECT_EQ(model.formatPreference(), TimeFormatPreference::system);
    model.resolveSystemFormat();
    EXPECT_EQ(model.formatPreference(), TimeFormatPreference::twelveHour);
    model.setSmartInput(QStringLiteral("1700000000"));
    model.setFormatPreference(TimeFormatPreference::twentyFourHour);
    EXPECT_EQ(model.convertDate(model.date(), QStringLiteral("Asia/Tokyo")), QStringLiteral("Nov 15, 2023 07:13:20"));
    model.resolveSystemFormat();
    EXPECT_EQ(model.formatPreference(), TimeFormatPreference::twentyFourHour);
    FixedTimeContext german(context.now(), QStringLiteral("Europe/Berlin"), QStringLiteral("de_DE"));
    TimeInspectorViewModel other(newWindow(), german);
    other.resolveSystemFormat();
    EXPECT_EQ(other.formatPreference(), TimeFormatPreference::twentyFourHour);
}

TEST_F(TimeInspector, AnUnknownZoneIsDrawnInTheMachinesZone)
{
    TimeInspectorViewModel model(newWindow(), context);
    model.saveCityTimezones({CityTimezone::make(QStringLiteral("Atlantis"), QString(), QString(),
                                                QStringLiteral("Ocean/Atlantis"))});
    model.setFormatPreference(TimeFormatPreference::twentyFourHour);
    model.setSmartInput(QStringLiteral("1700000000"));
    const auto rows = model.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].zoneID, QStringLiteral("America/New_York"));
    EXPECT_EQ(rows[1].timeText, rows[0].timeText);
    EXPECT_EQ(rows[1].timeText, QStringLiteral("Nov 14, 2023 17:13:20"));
}

TEST_F(TimeInspector, ALinkReachesEveryInspectorAndAListChangeEveryWindow)
{
    TimeInspectorViewModel a(newWindow(), context);
    TimeInspectorViewModel b(newWindow(), context);
    int bCityChanges = 0;
    QObject::connect(&b, &TimeInspectorViewModel::citiesChanged, [&] { ++bCityChanges; });
    NotificationCenter::defaultCenter().post(Notifications::setTimeInspectorInput, QStringLiteral("1700000000"));
    EXPECT_EQ(a.smartInput(), QStringLiteral("1700000000"));
    EXPECT_EQ(b.date(), 1700000000000.0);
    a.seedDefaultTimezonesIfNeeded();
    EXPECT_GE(bCityChanges, 1);
    EXPECT_EQ(b.cityTimezones(), a.cityTimezones());
}

} // namespace
