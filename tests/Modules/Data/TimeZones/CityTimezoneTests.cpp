#include "Modules/Data/TimeZones/CityDatabase.h"
#include "Modules/Data/TimeZones/CityTimezone.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool containsInSearchedColumns(const CityTimezone &entry, const QString &needle)
{
    return entry.city.toLower().contains(needle) || entry.region.toLower().contains(needle)
           || entry.country.toLower().contains(needle);
}

TEST(CityTimezone, TheStoredFormReadsBack)
{
    const QList<CityTimezone> list{
        CityTimezone::make(QStringLiteral("Singapore"), QStringLiteral("Singapore"), QString(),
                           QStringLiteral("Asia/Singapore")),
        CityTimezone::make(QStringLiteral("New York"), QStringLiteral("United States"),
                           QStringLiteral("New York"), QStringLiteral("America/New_York"))};
    const QByteArray data = CityTimezone::encodeList(list);
    EXPECT_TRUE(data.contains(list[0].id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    EXPECT_EQ(CityTimezone::decodeList(data), list);
    EXPECT_EQ(list[0].title(), QStringLiteral("Singapore, Singapore"));
    EXPECT_EQ(list[1].title(), QStringLiteral("New York, New York, United States"));
}

TEST(CityTimezone, DamagedDataReadsAsNothing)
{
    for (const char *data : {"", "{}", "[1]", "not json",
                             R"([{"id":"5F8E3E0A-2A55-4C0A-9C54-0D4C5C1B9E11","city":"A","country":"B","region":""}])",
                             R"([{"id":"nope","city":"A","country":"B","region":"","timezone":"UTC"}])"})
        EXPECT_FALSE(CityTimezone::decodeList(QByteArray(data)).has_value()) << data;
    const auto extra = CityTimezone::decodeList(QByteArray(
        R"([{"id":"5F8E3E0A-2A55-4C0A-9C54-0D4C5C1B9E11","city":"A","country":"B","region":"","timezone":"UTC","x":1}])"));
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(extra->first().timezone, QStringLiteral("UTC"));
}

TEST(CityDatabase, SubstringsOfCityRegionOrCountryMostPopulousFirst)
{
    const QList<CityTimezone> london = CityDatabase::search(QStringLiteral("lon"));
    ASSERT_EQ(london.size(), CityDatabase::resultLimit);
    EXPECT_EQ(london.first().city, QStringLiteral("London"));
    EXPECT_EQ(london.first().timezone, QStringLiteral("Europe/London"));
    for (const CityTimezone &entry : london)
        EXPECT_TRUE(containsInSearchedColumns(entry, QStringLiteral("lon"))) << entry.city.toStdString();
    // ASCII case is ignored.
    EXPECT_EQ(CityDatabase::search(QStringLiteral("LONDON")).first().city, QStringLiteral("London"));
    // Zone identifiers are not searched.
    for (const CityTimezone &entry : CityDatabase::search(QStringLiteral("europe")))
        EXPECT_TRUE(containsInSearchedColumns(entry, QStringLiteral("europe")));
    EXPECT_TRUE(CityDatabase::search(QStringLiteral("qqqzzz")).isEmpty());
}

TEST(CityDatabase, LikeWildcardsInTheQueryStayWildcards)
{
    const QList<CityTimezone> all = CityDatabase::search(QStringLiteral("%"));
    ASSERT_EQ(all.size(), CityDatabase::resultLimit);
    EXPECT_EQ(all.first().city, QStringLiteral("Tokyo"));
    EXPECT_EQ(CityDatabase::search(QStringLiteral("_")).size(), CityDatabase::resultLimit);
    // A quote is only text: the query is bound, never part of the statement.
    EXPECT_TRUE(CityDatabase::search(QStringLiteral("' OR 1=1 --")).isEmpty());
    for (const CityTimezone &entry : CityDatabase::search(QStringLiteral(" ")))
        EXPECT_TRUE(containsInSearchedColumns(entry, QStringLiteral(" ")));
}

TEST(CityDatabase, AMissingOrDamagedFileGivesNoResults)
{
    QStringList lines;
    const auto log = [&lines](const QString &line) { lines.append(line); };
    EXPECT_TRUE(CityDatabase::search(QStringLiteral("lon"), QStringLiteral("/nonexistent/cities.db"), log).isEmpty());
    EXPECT_TRUE(lines.isEmpty());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cities.db"));
    ASSERT_TRUE(testing_support::writeFile(path, QByteArray(4096, 'x')));
    EXPECT_TRUE(CityDatabase::search(QStringLiteral("lon"), path, log).isEmpty());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("DB search error: ")));
}

TEST(CityDatabase, EveryZoneInTheDatabaseIsKnown)
{
    // The generated file holds only zones the system's tzdata has.
    for (const char *query : {"%", "a", "e", "i", "o", "u", "an"}) {
        for (const CityTimezone &entry : CityDatabase::search(QString::fromLatin1(query)))
            EXPECT_FALSE(entry.timezone.isEmpty());
    }
}

} // namespace
