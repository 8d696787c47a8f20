#include "Modules/Generators/DataGenerator/DataGeneration.h"
#include "Modules/Generators/DataGenerator/FakeDataGenerator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace FieldSettings;
namespace DG = DataGeneration;

namespace {

Field field(const QString &name, FieldType type, FieldSettingsValue settings = None{})
{
    return Field{QUuid::createUuid(), name, type, settings};
}

QString generate(const QList<Field> &fields, qint64 rows, DG::OutputFormat format)
{
    FakeDataGenerator generator(FakeDataSet::english(), 42);
    return DG::render(fields, DG::generateRows(fields, rows, generator), format);
}

QJsonArray parsed(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return document.array();
}

TEST(DataGeneration, TheEnglishDataIsBundled)
{
    const FakeDataSet &data = FakeDataSet::english();
    ASSERT_FALSE(data.isEmpty());
    for (const char *list : {"firstNames", "lastNames", "cityNames", "states", "countries",
                             "loremWords", "domainSuffixes", "adjectives", "nouns"})
        EXPECT_NE(data.list(QString::fromLatin1(list)), nullptr) << list;
    EXPECT_EQ(data.list(QStringLiteral("states"))->size(), 50);
    for (const char *group : {"lastName", "city", "street", "streetAddress", "secondaryAddress",
                              "postcode"})
        EXPECT_NE(data.patterns(QString::fromLatin1(group)), nullptr) << group;
}

TEST(DataGeneration, ThePatternFillerFillsDigitsLettersAndNames)
{
    const auto data = FakeDataSet::fromJSON(QByteArray(
        R"({"lists":{"colours":["red"]},"patterns":{"code":[{"pattern":"#?-{colours}","weight":1}]}})"));
    ASSERT_TRUE(data.has_value());
    FakeDataGenerator generator(*data, 7);
    const QRegularExpression form(QStringLiteral("^[0-9][A-Z]-red$"));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(form.match(generator.fill(u"{code}")).hasMatch());
    EXPECT_EQ(generator.fill(u"{unknown} and {"), QStringLiteral(" and {"));
    EXPECT_FALSE(FakeDataSet::fromJSON(QByteArray("[]")).has_value());
}

TEST(DataGeneration, ValuesHaveTheirForms)
{
    struct Case
    {
        Field field;
        const char *pattern;
    };
    const Case cases[] = {
        {field(QStringLiteral("a"), FieldType::uuid),
         "^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"},
        {field(QStringLiteral("a"), FieldType::name, Name{NameFormat::full}), "^\\S+ \\S+$"},
        {field(QStringLiteral("a"), FieldType::email),
         "^[A-Za-z0-9._]+@[a-z-]+\\.[a-z]+$"},
        {field(QStringLiteral("a"), FieldType::boolean), "^(true|false)$"},
        {field(QStringLiteral("a"), FieldType::url), "^https://example\\.com/[a-z]+$"},
        {field(QStringLiteral("a"), FieldType::number, Number{-5, 5}), "^-?[0-5]$"},
        {field(QStringLiteral("a"), FieldType::location, Location{LocationFormat::zip}),
         "^[0-9]{5}(-[0-9]{4})?$"},
        {field(QStringLiteral("a"), FieldType::location, Location{LocationFormat::fullAddress}),
         "^[0-9]{3,5} .+ (Apt\\.|Suite) [0-9]{3}$"},
        {field(QStringLiteral("a"), FieldType::location,
               Location{LocationFormat::latitudeLongitude}),
         "^-?[0-9.e-]+, -?[0-9.e-]+$"},
        {field(QStringLiteral("a"), FieldType::date,
               Date{DateRange{757382400, 757382400 + 86400 * 3}, true}),
         "^2025-01-0[1-4] [0-9]{2}:[0-9]{2}:[0-9]{2}$"},
    };
    FakeDataGenerator generator(FakeDataSet::english(), 1);
    for (const Case &c : cases) {
        const QRegularExpression form(QString::fromLatin1(c.pattern));
        for (int i = 0; i < 50; ++i) {
            const auto value = DG::value(c.field, generator);
            ASSERT_TRUE(value.has_value());
            EXPECT_TRUE(form.match(*value).hasMatch())
                << FieldTypes::rawValue(c.field.type).toStdString() << ": "
                << value->toStdString();
        }
    }
}

TEST(DataGeneration, NumberAndDateEdges)
{
    FakeDataGenerator generator(FakeDataSet::english(), 3);
    EXPECT_EQ(DG::value(field({}, FieldType::number, Number{5, 5}), generator), QStringLiteral("5"));
    EXPECT_EQ(DG::value(field({}, FieldType::number, Number{10, 1}), generator), QStringLiteral("0"));
    EXPECT_EQ(DG::value(field({}, FieldType::number, None{}), generator), QStringLiteral("0"));
    const auto full = DG::value(field({}, FieldType::number,
                                      Number{std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()}),
                                generator);
    ASSERT_TRUE(full.has_value());
    bool ok = false;
    full->toLongLong(&ok);
    EXPECT_TRUE(ok);
    // An end before the start always gives the start (the tests run in UTC).
    const Field backwards
        = field({}, FieldType::date, Date{DateRange{757382400, 757382400 - 86400 * 30}, false});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(DG::value(backwards, generator), QStringLiteral("2025-01-01"));
    EXPECT_EQ(DG::value(field({}, FieldType::name, Location{}), generator), std::nullopt);
    EXPECT_EQ(DG::value(field({}, FieldType::date, None{}), generator), std::nullopt);
    // Settings of a type without any are ignored.
    EXPECT_TRUE(DG::value(field({}, FieldType::boolean, Number{1, 2}), generator).has_value());
}

TEST(DataGeneration, ShortestDoubles)
{
    EXPECT_EQ(DG::shortestDouble(45.0), QStringLiteral("45.0"));
    EXPECT_EQ(DG::shortestDouble(5e-05), QStringLiteral("5e-05"));
    EXPECT_EQ(DG::shortestDouble(-12.345678901234567), QStringLiteral("-12.345678901234567"));
    EXPECT_EQ(DG::shortestDouble(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(DG::shortestDouble(0.0), QStringLiteral("0.0"));
    EXPECT_EQ(DG::shortestDouble(0.0001), QStringLiteral("0.0001"));
}

TEST(DataGeneration, KeysFallBackToThePositionAndLaterFieldsWin)
{
    const QList<Field> fields{field(QStringLiteral("id"), FieldType::uuid),
                              field(QStringLiteral("Field3"), FieldType::number, Number{1, 1}),
                              field(QString(), FieldType::number, Number{2, 2}),
                              field(QStringLiteral("id"), FieldType::boolean)};
    EXPECT_EQ(DG::key(fields.at(2), 2), QStringLiteral("Field3"));
    EXPECT_EQ(DG::key(field(QStringLiteral("  "), FieldType::uuid), 0), QStringLiteral("  "));
    const QJsonArray rows = parsed(generate(fields, 4, DG::OutputFormat::json));
    ASSERT_EQ(rows.size(), 4);
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        EXPECT_EQ(object.size(), 2);
        EXPECT_EQ(object.value(u"Field3").toString(), QStringLiteral("2"));
        EXPECT_TRUE(object.value(u"id") == QStringLiteral("true")
                    || object.value(u"id") == QStringLiteral("false"));
    }
    const QStringList csv = generate(fields, 2, DG::OutputFormat::csv).split(u'\n');
    EXPECT_EQ(csv.at(0), QStringLiteral("id,Field3,Field3,id"));
    const QStringList cells = csv.at(1).split(u',');
    EXPECT_EQ(cells.at(0), cells.at(3));
    EXPECT_EQ(cells.at(1), QStringLiteral("2"));
}

TEST(DataGeneration, EmptyShapes)
{
    EXPECT_EQ(generate({field(QStringLiteral("a"), FieldType::uuid)}, 0, DG::OutputFormat::json),
              QStringLiteral("[\n  \n]"));
    EXPECT_EQ(generate({field(QStringLiteral("a"), FieldType::uuid)}, 0, DG::OutputFormat::csv),
              QStringLiteral("a"));
    EXPECT_EQ(generate({}, 3, DG::OutputFormat::json),
              QStringLiteral("[\n  {\n    \n  },\n  {\n    \n  },\n  {\n    \n  }\n]"));
    EXPECT_EQ(generate({}, 3, DG::OutputFormat::csv), QStringLiteral("\n\n\n"));
}

TEST(DataGeneration, JsonIsIndentedAndEscapesSlashes)
{
    const QList<Field> fields{field(QStringLiteral("link"), FieldType::url),
                              field(QStringLiteral("on"), FieldType::boolean)};
    const QString json = generate(fields, 2, DG::OutputFormat::json);
    EXPECT_TRUE(json.startsWith(QStringLiteral("[\n  {\n    \"link\": \"https:\\/\\/example.com\\/")));
    EXPECT_TRUE(json.endsWith(QStringLiteral("\"\n  }\n]")));
    const QJsonArray rows = parsed(json);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).toObject().value(u"link").toString().startsWith(
        QStringLiteral("https://example.com/")));
    const QString csv = generate(fields, 1, DG::OutputFormat::csv);
    EXPECT_TRUE(csv.split(u'\n').at(1).startsWith(QStringLiteral("https://example.com/")));
}

TEST(DataGeneration, CsvQuotesWhatNeedsQuoting)
{
    EXPECT_EQ(DG::csvField(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(DG::csvField(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
    EXPECT_EQ(DG::csvField(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(DG::csvField(QStringLiteral("two\nlines")), QStringLiteral("\"two\nlines\""));
    EXPECT_EQ(DG::csvField(QStringLiteral("cr\r")), QStringLiteral("\"cr\r\""));
    EXPECT_EQ(DG::csvField(QString()), QString());
    // A coordinate pair is one quoted cell, so every line has as many cells as the header.
    const QList<Field> fields{
        field(QStringLiteral("name, full"), FieldType::name, Name{NameFormat::full}),
        field(QStringLiteral("where"), FieldType::location,
              Location{LocationFormat::latitudeLongitude})};
    const QStringList lines = generate(fields, 3, DG::OutputFormat::csv).split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("\"name, full\",where"));
    const QRegularExpression line(QStringLiteral("^[^,\"]+,\"-?[0-9.e-]+, -?[0-9.e-]+\"$"));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(line.match(lines.at(i)).hasMatch()) << lines.at(i).toStdString();
}

TEST(DataGeneration, OnlyExactlyCsvRendersCsv)
{
    EXPECT_EQ(DG::outputFormatFor(u"CSV"), DG::OutputFormat::csv);
    EXPECT_EQ(DG::outputFormatFor(u"csv"), DG::OutputFormat::json);
    EXPECT_EQ(DG::outputFormatFor(u"XML"), DG::OutputFormat::json);
}

TEST(DataGeneration, TwoRunsDiffer)
{
    const QList<Field> fields{field(QStringLiteral("id"), FieldType::uuid)};
    FakeDataGenerator first;
    FakeDataGenerator second;
    EXPECT_NE(DG::renderJSON(DG::generateRows(fields, 3, first)),
              DG::renderJSON(DG::generateRows(fields, 3, second)));
}

} // namespace
