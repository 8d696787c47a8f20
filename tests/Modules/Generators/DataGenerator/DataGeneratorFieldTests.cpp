#include "Modules/Generators/DataGenerator/DataGeneratorField.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace FieldSettings;

namespace {

TEST(DataGeneratorField, TypesAndFormatsHaveTheirLabels)
{
    QStringList types;
    for (FieldType type : FieldTypes::allCases)
        types.append(FieldTypes::rawValue(type));
    EXPECT_EQ(types, (QStringList{"UUID", "Name", "Email", "Boolean", "URL", "Number", "Date",
                                  "Location"}));
    QStringList withSettings;
    for (FieldType type : FieldTypes::allCases)
        if (FieldTypes::hasSettings(type))
            withSettings.append(FieldTypes::rawValue(type));
    EXPECT_EQ(withSettings, (QStringList{"Name", "Number", "Date", "Location"}));
    EXPECT_EQ(rawValue(LocationFormat::zip), QStringLiteral("ZIP Code"));
    EXPECT_EQ(rawValue(LocationFormat::latitudeLongitude), QStringLiteral("Latitude/Longitude"));
    EXPECT_EQ(nameFormatFromRawValue(u"full name"), std::nullopt);
}

TEST(DataGeneratorField, DefaultsFollowTheType)
{
    EXPECT_EQ(defaultFor(FieldType::name), FieldSettingsValue(Name{NameFormat::full}));
    EXPECT_EQ(defaultFor(FieldType::number), FieldSettingsValue(Number{1, 100}));
    EXPECT_EQ(defaultFor(FieldType::location),
              FieldSettingsValue(Location{LocationFormat::fullAddress}));
    EXPECT_EQ(defaultFor(FieldType::email), FieldSettingsValue(None{}));
    const auto date = std::get<Date>(defaultFor(FieldType::date, 1000.5));
    EXPECT_EQ(date.range.start, 1000.5);
    EXPECT_EQ(date.range.end, 1000.5 + 7 * 86400);
    EXPECT_FALSE(date.includeTime);
    const Field field = Field::make(QStringLiteral("n"), FieldType::number);
    EXPECT_FALSE(field.id.isNull());
    EXPECT_EQ(field.settings, FieldSettingsValue(Number{1, 100}));
}

TEST(DataGeneratorField, TheDateDefaultKeepsTheClockTimeAcrossADaylightSavingChange)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    ::tzset();
    // 22:00 local on 2024-03-09, the day before clocks go forward.
    const QDateTime start(QDate(2024, 3, 9), QTime(22, 0));
    const double now = double(start.toSecsSinceEpoch()) - kReferenceDateUnixSeconds;
    const auto date = std::get<Date>(defaultFor(FieldType::date, now));
    const QDateTime end = QDateTime::fromSecsSinceEpoch(
        qint64(date.range.end + kReferenceDateUnixSeconds));
    EXPECT_EQ(end.time(), QTime(22, 0));
    EXPECT_EQ(end.date(), QDate(2024, 3, 16));
    EXPECT_EQ(date.range.end - date.range.start, 7 * 86400 - 3600);
    qputenv("TZ", previous);
    ::tzset();
}

TEST(DataGeneratorField, AListRoundTripsWithFreshIdentifiers)
{
    const QList<Field> fields{
        Field{QUuid::createUuid(), QStringLiteral("id"), FieldType::uuid, None{}},
        Field{QUuid::createUuid(), QString(), FieldType::name, Name{NameFormat::last}},
        Field{QUuid::createUuid(), QStringLiteral("signup"), FieldType::date,
              Date{DateRange{757382400.25, 757987200.25}, true}},
        Field{QUuid::createUuid(), QStringLiteral("big"), FieldType::number,
              Number{std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max()}},
        Field{QUuid::createUuid(), QStringLiteral("where"), FieldType::location,
              Location{LocationFormat::latitudeLongitude}},
    };
    const QByteArray bytes = FieldListJSON::encode(fields);
    const auto first = FieldListJSON::decode(bytes);
    const auto second = FieldListJSON::decode(bytes);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->size(), fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(first->at(i).name, fields.at(i).name);
        EXPECT_EQ(first->at(i).type, fields.at(i).type);
        EXPECT_EQ(first->at(i).settings, fields.at(i).settings) << i;
        EXPECT_NE(first->at(i).id, fields.at(i).id);
        EXPECT_NE(first->at(i).id, second->at(i).id);
    }
}

TEST(DataGeneratorField, TheStoredFormHasTheDocumentedKeys)
{
    const QUuid id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-4d2e-883f-0016d3cca427"));
    const QList<Field> fields{Field{id, QStringLiteral("signup"), FieldType::date,
                                    Date{DateRange{757382400.25, 757987200.25}, false}}};
    const QJsonArray array = QJsonDocument::fromJson(FieldListJSON::encode(fields)).array();
    const QJsonObject object = array.at(0).toObject();
    EXPECT_EQ(object.value(u"id").toString(),
              QStringLiteral("1B4E28BA-2FA1-4D2E-883F-0016D3CCA427"));
    EXPECT_EQ(object.value(u"type").toString(), QStringLiteral("Date"));
    const QJsonObject settings = object.value(u"settings").toObject();
    EXPECT_EQ(settings.value(u"type").toString(), QStringLiteral("date"));
    EXPECT_EQ(settings.value(u"range").toObject().value(u"start").toDouble(), 757382400.25);
    EXPECT_FALSE(settings.value(u"includeTime").toBool(true));
    // Compact: no white space between tokens.
    EXPECT_FALSE(FieldListJSON::encode(fields).contains(' '));
}

TEST(DataGeneratorField, WhatLoadsAndWhatFailsAsAWhole)
{
    struct Case
    {
        const char *json;
        bool loads;
    };
    const Case cases[] = {
        {R"([{"id":"x","name":"n","type":"Number","settings":{"type":"none"}}])", true},
        {R"([{"name":"n","type":"Name","settings":{"type":"location","format":"City"}}])", true},
        {R"([])", true},
        {R"([{"name":"a","type":"UUID","settings":{"type":"none"}},
             {"name":"b","type":"Text","settings":{"type":"none"}}])", false},
        {R"([{"name":"a","type":"Name","settings":{"type":"name","format":"full name"}}])", false},
        {R"([{"name":"a","type":"Date","settings":{"type":"date","range":{"start":1,"end":2}}}])", false},
        {R"([{"name":"a","type":"Number","settings":{"type":"number","min":1.5,"max":2}}])", false},
        {R"([{"name":"a","type":"Number","settings":{"type":"number","min":1,"max":1e30}}])", false},
        {R"([{"name":"a","type":"Number","settings":{"type":"number","min":"1","max":2}}])", false},
        {R"([{"name":1,"type":"UUID","settings":{"type":"none"}}])", false},
        {R"([{"type":"UUID","settings":{"type":"none"}}])", false},
        {R"([{"name":"a","type":"UUID"}])", false},
        {R"({"name":"a"})", false},
        {"", false},
        {"not json", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FieldListJSON::decode(QByteArray(c.json)).has_value(), c.loads) << c.json;
    const auto mismatched = FieldListJSON::decode(QByteArray(
        R"([{"name":"n","type":"Name","settings":{"type":"location","format":"City"}}])"));
    EXPECT_EQ(mismatched->at(0).settings, FieldSettingsValue(Location{LocationFormat::city}));
}

} // namespace
