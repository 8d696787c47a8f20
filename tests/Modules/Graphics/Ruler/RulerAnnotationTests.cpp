#include "Modules/Graphics/Ruler/RulerAnnotation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QUuid fixedID = QUuid::fromString(QStringLiteral("8f14e45f-ceea-467a-9b3c-2a1f0e5d7c11"));

QJsonValue parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

QString encode(const RulerAnnotation &annotation)
{
    QString out;
    EXPECT_TRUE(RulerJSON::appendAnnotation(annotation, out));
    return out;
}

TEST(RulerAnnotation, DerivedLengthAndAngle)
{
    EXPECT_DOUBLE_EQ((DistanceMeasurement{fixedID, {0, 0}, {3, 4}, RulerColor::red}).distance(), 5);
    EXPECT_EQ((DistanceMeasurement{fixedID, {2, 2}, {2, 2}, RulerColor::red}).distance(), 0);
    struct Case
    {
        const char *name;
        QPointF first, vertex, second;
        double degrees;
    };
    const Case cases[] = {
        {"right angle", {10, 0}, {0, 0}, {0, 10}, 90},
        {"straight", {-5, 0}, {0, 0}, {7, 0}, 180},
        {"same direction", {5, 0}, {0, 0}, {9, 0}, 0},
        {"first on the vertex", {0, 0}, {0, 0}, {9, 3}, 0},
        {"second on the vertex", {4, 4}, {1, 1}, {1, 1}, 0},
        {"45 degrees", {10, 0}, {0, 0}, {10, 10}, 45},
    };
    for (const Case &c : cases) {
        const AngleMeasurement a{fixedID, c.first, c.vertex, c.second, RulerColor::blue};
        EXPECT_NEAR(a.degrees(), c.degrees, 1e-9) << c.name;
        EXPECT_FALSE(std::isnan(a.degrees())) << c.name;
        const AngleMeasurement swapped{fixedID, c.second, c.vertex, c.first, RulerColor::blue};
        EXPECT_DOUBLE_EQ(swapped.degrees(), a.degrees()) << c.name;
    }
}

TEST(RulerAnnotation, EqualityIsExactAndIncludesTheIdentifier)
{
    const DistanceMeasurement a{fixedID, {1, 2}, {3, 4}, RulerColor::red};
    DistanceMeasurement b = a;
    EXPECT_EQ(RulerAnnotation{a}, RulerAnnotation{b});
    b.end.setX(3 + 1e-13); // QPointF's own comparison would call this equal
    EXPECT_NE(a, b);
    b = a;
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
    b = a;
    b.color = RulerColor::blue;
    EXPECT_NE(a, b);
    const AngleMeasurement angle{fixedID, {1, 2}, {3, 4}, {5, 6}, RulerColor::red};
    EXPECT_NE(RulerAnnotation{a}, RulerAnnotation{angle});
    EXPECT_EQ(RulerAnnotation{angle}.id(), fixedID);
}

TEST(RulerAnnotation, WritesMembersInOrderWithUpperCaseIdentifiers)
{
    EXPECT_EQ(encode({DistanceMeasurement{fixedID, {10, 20.5}, {-3, 4}, RulerColor::red}}),
              QStringLiteral(R"({"distance":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","start":[10,20.5],"end":[-3,4],"color":"red"}}})"));
    EXPECT_EQ(encode({AngleMeasurement{fixedID, {1, 2}, {0.1, 0}, {5, 6}, RulerColor::indigo}}),
              QStringLiteral(R"({"angle":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","first":[1,2],"vertex":[0.1,0],"second":[5,6],"color":"indigo"}}})"));
    QString out;
    EXPECT_FALSE(RulerJSON::appendAnnotation(
        {DistanceMeasurement{fixedID, {std::numeric_limits<double>::infinity(), 0}, {0, 0}, RulerColor::red}}, out));
}

TEST(RulerAnnotation, RoundTripsEveryColourAndAwkwardNumbers)
{
    for (const RulerColor color : RulerColors::allCases) {
        const RulerAnnotation annotation{DistanceMeasurement{QUuid::createUuid(), {0.1 + 0.2, 1e-300}, {-1e21, 123456.789012345}, color}};
        const QString text = encode(annotation);
        const auto read = RulerJSON::readAnnotation(QJsonDocument::fromJson(text.toUtf8()).object());
        ASSERT_TRUE(std::holds_alternative<RulerAnnotation>(read)) << text.toStdString();
        EXPECT_EQ(std::get<RulerAnnotation>(read), annotation) << text.toStdString();
        EXPECT_EQ(RulerColors::fromRawValue(RulerColors::rawValue(color)), color);
    }
    const RulerAnnotation angle{AngleMeasurement{QUuid::createUuid(), {1.5, -2}, {0, 0}, {3, 1e10}, RulerColor::white}};
    const auto read = RulerJSON::readAnnotation(QJsonDocument::fromJson(encode(angle).toUtf8()).object());
    ASSERT_TRUE(std::holds_alternative<RulerAnnotation>(read));
    EXPECT_EQ(std::get<RulerAnnotation>(read), angle);
}

struct ReadCase
{
    const char *name;
    const char *json;
    std::optional<QString> error; // absent: reads
};

TEST(RulerAnnotation, ReadingAcceptsWhatThePlatformWroteAndRefusesTheRest)
{
    const ReadCase cases[] = {
        {"both cases", R"({"distance":{"_0":{}},"angle":{"_0":{}}})", RulerJSON::invalidKeyCount},
        {"no case", R"({"line":{"_0":{}}})", RulerJSON::invalidKeyCount},
        {"extra member", R"({"distance":{"_0":{"id":"8f14e45f-ceea-467a-9b3c-2a1f0e5d7c11","start":[0,0],"end":[1,1]}},"note":1})", std::nullopt},
        {"lower-case id", R"({"distance":{"_0":{"id":"8f14e45f-ceea-467a-9b3c-2a1f0e5d7c11","start":[0,0],"end":[1,1],"color":"red"}}})", std::nullopt},
        {"null colour", R"({"distance":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","start":[0,0],"end":[1,1],"color":null}}})", std::nullopt},
        {"extra point elements", R"({"distance":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","start":[0,0,9],"end":[1,1]}}})", std::nullopt},
        {"capitalised colour", R"({"distance":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","start":[0,0],"end":[1,1],"color":"Red"}}})", RulerJSON::wrongFormat},
        {"no _0", R"({"distance":{"value":{}}})", RulerJSON::missingValue},
        {"missing end", R"({"distance":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","start":[0,0]}}})", RulerJSON::missingValue},
        {"missing id", R"({"angle":{"_0":{"first":[0,0],"vertex":[0,0],"second":[0,0]}}})", RulerJSON::missingValue},
        {"bad id", R"({"angle":{"_0":{"id":"not-a-uuid","first":[0,0],"vertex":[0,0],"second":[0,0]}}})", RulerJSON::wrongFormat},
        {"short point", R"({"angle":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","first":[0],"vertex":[0,0],"second":[0,0]}}})", RulerJSON::wrongFormat},
        {"text point", R"({"angle":{"_0":{"id":"8F14E45F-CEEA-467A-9B3C-2A1F0E5D7C11","first":["0","1"],"vertex":[0,0],"second":[0,0]}}})", RulerJSON::wrongFormat},
        {"not an object", R"([1,2])", RulerJSON::wrongFormat},
    };
    for (const ReadCase &c : cases) {
        const auto read = RulerJSON::readAnnotation(parse(c.json));
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<RulerDecodeError>(read)) << c.name;
            EXPECT_EQ(std::get<RulerDecodeError>(read).description, *c.error) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<RulerAnnotation>(read)) << c.name;
            EXPECT_EQ(std::get<RulerAnnotation>(read).color(), RulerColor::red) << c.name;
            EXPECT_EQ(std::get<RulerAnnotation>(read).id(), fixedID) << c.name;
        }
    }
}

TEST(RulerAnnotation, ColourNamesAreExact)
{
    EXPECT_EQ(RulerColors::allCases.size(), 14u);
    EXPECT_EQ(RulerColors::rawValue(RulerColors::allCases.front()), QStringLiteral("red"));
    EXPECT_EQ(RulerColors::rawValue(RulerColors::allCases.back()), QStringLiteral("white"));
    EXPECT_FALSE(RulerColors::fromRawValue(u"Red"));
    EXPECT_FALSE(RulerColors::fromRawValue(u""));
    const QColor accent = RulerColors::color(RulerColor::red);
    EXPECT_NEAR(accent.redF(), 1.0, 1e-6);
    EXPECT_NEAR(accent.greenF(), 0.23, 1e-3);
    EXPECT_NEAR(accent.blueF(), 0.12, 1e-3);
}

} // namespace
