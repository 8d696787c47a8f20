// The contract every reader and writer shares: whatever a writer produces reads back with the
// same format's reader, round trips keep what the format can hold, and hostile input fails
// cleanly.
#include "Modules/Data/Converter/ConverterFactory.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

DataValue awkwardTree()
{
    DataObject inner {{"true", "true"},
                      {"42", "42"},
                      {"", "empty key"},
                      {"a b", " padded "},
                      {"quote\"s", "it's \"quoted\""},
                      {"line", "one\ntwo\r\nthree"},
                      {"unicode", "данные 東京 🙂"},
                      {"#text", "hash"},
                      {"@attributes", DataArray {1, 2}},
                      {"1st", 1.5},
                      {"n", DataNull {}},
                      {"big", std::int64_t(9007199254740993)},
                      {"neg", -0.0},
                      {"d", DataDate {0, 0}},
                      {"bin", DataBinary {"xyz"}},
                      {"tab", "a\tb"},
                      {"comma,semicolon;", "x,y;z"}};
    DataObject root {{"inner", inner},
                     {"list", DataArray {inner, "s", 1, true, DataNull {}}},
                     {"nested", DataObject {{"deeper", DataObject {{"k", "v"}}}}},
                     {"inf", std::numeric_limits<double>::infinity()}};
    return root;
}

TEST(ConverterConformance, EveryWriterProducesTextItsReaderAccepts)
{
    const DataValue tree = awkwardTree();
    for (DataFormat format : DataFormats::allCases) {
        auto written = ConverterFactory::makeEncoder(format)->encode(tree);
        ASSERT_TRUE(written) << DataFormats::rawValue(format).toStdString() << ": "
                             << written.error().description.toStdString();
        auto read = ConverterFactory::makeDecoder(format)->decode(written.value());
        EXPECT_TRUE(read) << DataFormats::rawValue(format).toStdString() << ": "
                          << read.error().description.toStdString() << "\n"
                          << written.value();
    }
}

TEST(ConverterConformance, JsonAndYamlRoundTripKeepEveryValueAndOrder)
{
    const std::string json
        = R"({"z":1,"a":[1,2.5,"x",true,null,{"q":"true","p":"012"}],"m":{"b":"","a":"line\nbreak"}})";
    for (DataFormat via : {DataFormat::json, DataFormat::yaml}) {
        auto there = ConverterFactory {DataFormat::json, via}.convertUtf8(json);
        ASSERT_TRUE(there);
        auto back = ConverterFactory {via, DataFormat::json}.convertUtf8(there.value());
        ASSERT_TRUE(back) << back.error().description.toStdString();
        auto direct = ConverterFactory {DataFormat::json, DataFormat::json}.convertUtf8(json);
        EXPECT_EQ(back.value(), direct.value()) << DataFormats::rawValue(via).toStdString();
    }
}

TEST(ConverterConformance, TomlRoundTripKeepsOrderAndTypes)
{
    const std::string toml = "title = 'x'\nn = 3\nf = 2.5\nok = true\nlist = [1, "
                             "2]\n\n[owner]\nname = \"it's\"\n\n[owner.deep]\nk = 'v'\n";
    auto json = ConverterFactory {DataFormat::toml, DataFormat::json}.convertUtf8(toml);
    ASSERT_TRUE(json);
    auto back = ConverterFactory {DataFormat::json, DataFormat::toml}.convertUtf8(json.value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), toml);
}

// Objects inside arrays are TOML tables, so their values and types come back through TOML.
TEST(ConverterConformance, TomlRoundTripKeepsObjectsInsideArrays)
{
    const std::string cases[] = {
        R"({"package":{"name":"brindlex"},"dependencies":[{"name":"a","features":["x"]},{"name":"b","optional":true,"source":{"git":"u","rev":[1,2]}}]})",
        R"({"mixed":[1,{"k":"v","n":2.5},"s",[{"deep":{"e":{}}}]],"grid":[[{"a":1},{"b":[]}],[]]})",
        R"({"t":[{"line":"one\r\ntwo","quote\"s":"it's","":"empty key","list":[{"x":false}]}]})",
    };
    for (const std::string &json : cases) {
        auto toml = ConverterFactory {DataFormat::json, DataFormat::toml}.convertUtf8(json);
        ASSERT_TRUE(toml) << toml.error().description.toStdString() << "\n" << json;
        auto back = ConverterFactory {DataFormat::toml, DataFormat::json}.convertUtf8(toml.value());
        ASSERT_TRUE(back) << back.error().description.toStdString() << "\n" << toml.value();
        auto direct = ConverterFactory {DataFormat::json, DataFormat::json}.convertUtf8(json);
        EXPECT_EQ(back.value(), direct.value()) << toml.value();
        auto again = ConverterFactory {DataFormat::toml, DataFormat::toml}.convertUtf8(toml.value());
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value(), toml.value());
    }
}

TEST(ConverterConformance, XmlRoundTripOfAttributesTextAndRepeats)
{
    const std::string xml
        = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
          "<root>\n\t<e a=\"1\" b=\"x &amp; y\">t</e>\n\t<r>1</r>\n\t<r>2</r>\n</root>";
    auto json = ConverterFactory {DataFormat::xml, DataFormat::json}.convertUtf8(xml);
    ASSERT_TRUE(json);
    auto back = ConverterFactory {DataFormat::json, DataFormat::xml}.convertUtf8(json.value());
    ASSERT_TRUE(back);
    // Repeated children come back under an element of their own name holding "item"s.
    auto again = ConverterFactory {DataFormat::xml, DataFormat::json}.convertUtf8(back.value());
    ASSERT_TRUE(again);
    EXPECT_NE(again.value().find("\"x & y\""), std::string::npos);
}

TEST(ConverterConformance, CsvRoundTripKeepsQuotedText)
{
    const std::string csv = "a,b\n\"x, y\",\"she said \"\"hi\"\"\"\n\"multi\nline\",\" pad \"\n";
    auto json = ConverterFactory {DataFormat::csv, DataFormat::json}.convertUtf8(csv);
    ASSERT_TRUE(json);
    auto back = ConverterFactory {DataFormat::json, DataFormat::csv}.convertUtf8(json.value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), csv);
}

std::string repeated(const std::string &piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(ConverterConformance, HostileInputFailsCleanly)
{
    struct Hostile
    {
        DataFormat format;
        std::string text;
    };
    const Hostile cases[] = {
        {DataFormat::json, repeated("[", 100000) + repeated("]", 100000)},
        {DataFormat::yaml, repeated("[", 100000) + repeated("]", 100000)},
        {DataFormat::xml, repeated("<a>", 100000) + repeated("</a>", 100000)},
        {DataFormat::toml, "a = " + repeated("[", 100000) + repeated("]", 100000)},
        {DataFormat::toml, repeated("a.", 100000) + "b = 1\n"},
        // Nested aliases that would expand to a billion values.
        {DataFormat::yaml,
         "a: &a [x, x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
         "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c, "
         "*c, *c]\n"
         "e: &e [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\nf: &f [*e, *e, *e, *e, *e, *e, *e, *e, "
         "*e, *e]\n"
         "g: &g [*f, *f, *f, *f, *f, *f, *f, *f, *f, *f]\nh: &h [*g, *g, *g, *g, *g, *g, *g, *g, "
         "*g, *g]\n"
         "i: [*h, *h, *h, *h, *h, *h, *h, *h, *h, *h]\n"},
        {DataFormat::json, std::string("{\"a\":\"\xff\"}")},
        {DataFormat::xml, "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>"},
    };
    for (const auto &hostile : cases) {
        auto result = ConverterFactory::makeDecoder(hostile.format)->decode(hostile.text);
        if (result) {
            // An external entity must never be read.
            auto json = ConverterFactory::makeEncoder(DataFormat::json)->encode(result.value());
            EXPECT_EQ(json.value().find("root:"), std::string::npos);
        } else {
            EXPECT_FALSE(result.error().description.isEmpty());
        }
    }
}

// Few values, but long ones: the alias budget counts bytes as well as values.
TEST(ConverterConformance, YamlAliasesMayAddOnlyAFewMegabytes)
{
    const auto expanding = [](int copies) {
        std::string text = "a: &a \"" + std::string(1000, 'x') + "\"\nb: &b [";
        for (int i = 0; i < 100; ++i)
            text += i ? ", *a" : "*a";
        text += "]\nc: [";
        for (int i = 0; i < copies; ++i)
            text += i ? ", *b" : "*b";
        return text + "]\n";
    };
    const auto decoder = ConverterFactory::makeDecoder(DataFormat::yaml);
    // About 1 MB of expansion is an ordinary document.
    EXPECT_TRUE(decoder->decode(expanding(10)));
    // About 30 MB from a text of 1 KB is not.
    const auto refused = decoder->decode(expanding(300));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().description.contains(QStringLiteral("aliases")));
}

TEST(ConverterConformance, ConvertTakesTheWholeQString)
{
    auto result = ConverterFactory {DataFormat::json, DataFormat::yaml}.convert(
        QStringLiteral("{\"k\": \"Stra\u00dfe\"}"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), QStringLiteral("k: \"Stra\\xDFe\"\n"));
    auto failed
        = ConverterFactory {DataFormat::toml, DataFormat::json}.convert(QStringLiteral("= x"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().description.startsWith(QStringLiteral("Failed to parse TOML: ")));
}

} // namespace
