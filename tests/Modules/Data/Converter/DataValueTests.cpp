#include "Modules/Data/Converter/DataValue.h"
#include "Modules/Data/Converter/YAMLScalarResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DataObject, SettingAPresentKeyKeepsItsPositionAndANewKeyGoesLast)
{
    DataObject object;
    object.set("b", 1);
    object.set("a", 2);
    object.set("b", 3);
    ASSERT_EQ(object.size(), 2u);
    EXPECT_EQ(object.at(0).first, "b");
    EXPECT_EQ(object.at(0).second, DataValue(3));
    EXPECT_EQ(object.at(1).first, "a");
}

TEST(DataObject, OrderIsPartOfEquality)
{
    EXPECT_NE(DataValue(DataObject {{"a", 1}, {"b", 2}}),
              DataValue(DataObject {{"b", 2}, {"a", 1}}));
    EXPECT_EQ(DataValue(DataObject {{"a", DataArray {1, "x"}}}),
              DataValue(DataObject {{"a", DataArray {1, "x"}}}));
}

TEST(DataText, RoundTripForm)
{
    const std::pair<double, const char *> cases[] = {
        {3.0, "3.0"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1e100, "1e+100"},
        {-2.5, "-2.5"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.0, "0.0"},
        {1.0 / 3, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(DataText::roundTrip(value), text) << text;
}

TEST(DataText, ShortestFormReadsBackAsTheSameDouble)
{
    const std::pair<double, const char *> cases[] = {
        {1.0, "1"},
        {100.0, "100"},
        {0.1, "0.1"},
        {1e-7, "1e-07"},
        {1e16, "1e+16"},
        {0.00001, "1e-05"},
        {123456.789, "123456.789"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(DataText::shortest(value), text);
        EXPECT_EQ(std::strtod(DataText::shortest(value).c_str(), nullptr), value);
    }
}

TEST(DataText, DateAndByteCountTexts)
{
    EXPECT_EQ(DataText::dateText(DataDate {1008367183, 500}), "2001-12-14 21:59:43 +0000");
    EXPECT_EQ(DataText::byteCountText(DataBinary {"abcdefghijkl"}), "12 bytes");
}

TEST(YAMLScalarResolver, PlainScalarTags)
{
    using YAMLScalarResolver::Tag;
    const std::pair<const char *, Tag> cases[] = {
        {"yes", Tag::boolean},
        {"No", Tag::boolean},
        {"OFF", Tag::boolean},
        {"y", Tag::str},
        {"1", Tag::integer},
        {"012", Tag::integer},
        {"0o17", Tag::integer},
        {"0x1F", Tag::integer},
        {"0b101", Tag::integer},
        {"1_000", Tag::integer},
        {"190:20:30", Tag::integer},
        {"-42", Tag::integer},
        {"09", Tag::floating},
        {"1.5", Tag::floating},
        {"1e3", Tag::floating},
        {".5", Tag::floating},
        {"-.inf", Tag::floating},
        {".NaN", Tag::floating},
        {"190:20:30.15", Tag::floating},
        {"<<", Tag::merge},
        {"", Tag::null},
        {"~", Tag::null},
        {"Null", Tag::null},
        {"nULL", Tag::str},
        {"2001-12-14", Tag::timestamp},
        {"2001-12-14t21:59:43.10-05:00", Tag::timestamp},
        {"2001-12-14 21:59:43.10 -5", Tag::timestamp},
        {"=", Tag::value},
        {"12:30 pm", Tag::str},
        {"inf", Tag::str},
        {"1.2.3", Tag::str},
    };
    for (const auto &[text, tag] : cases)
        EXPECT_EQ(YAMLScalarResolver::resolvePlain(text), tag) << text;
}

TEST(YAMLScalarResolver, Construction)
{
    using YAMLScalarResolver::Tag;
    EXPECT_EQ(*YAMLScalarResolver::construct(Tag::integer, "012", true), DataValue(10));
    EXPECT_EQ(*YAMLScalarResolver::construct(Tag::integer, "190:20:30", true), DataValue(685230));
    EXPECT_EQ(*YAMLScalarResolver::construct(Tag::integer, "-0x10", true), DataValue(-16));
    EXPECT_EQ(*YAMLScalarResolver::construct(Tag::integer, "-9223372036854775808", true),
              DataValue(std::numeric_limits<std::int64_t>::min()));
    EXPECT_FALSE(YAMLScalarResolver::construct(Tag::integer, "12345678901234567890", true));
    EXPECT_EQ(*YAMLScalarResolver::construct(Tag::floating, "09", true), DataValue(9.0));
    EXPECT_TRUE(
        std::isinf(YAMLScalarResolver::construct(Tag::floating, "-.Inf", true)->floating()));
    EXPECT_EQ(*YAMLScalarResolver::construct(Tag::timestamp, "2001-12-14t21:59:43.10-05:00", false),
              DataValue(DataDate {1008385183, 100000000}));
    EXPECT_EQ(*YAMLScalarResolver::construct(Tag::binary, "aGVs\nbG8=", false),
              DataValue(DataBinary {"hello"}));
    EXPECT_FALSE(YAMLScalarResolver::construct(Tag::integer, "12", false));
}
