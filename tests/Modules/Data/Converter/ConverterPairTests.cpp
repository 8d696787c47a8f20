// Every pair of the five formats on one small document per input format.
#include "Modules/Data/Converter/ConverterFactory.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PairCase
{
    DataFormat from;
    DataFormat to;
    const char *input;
    const char *expected; // output, or the error prefixed with "ERROR "
};

[[maybe_unused]] static void PrintTo(const PairCase &c, std::ostream *os)
{
    *os << DataFormats::rawValue(c.from).toStdString() << " to " << DataFormats::rawValue(c.to).toStdString();
}

class EveryPair : public testing::TestWithParam<PairCase>
{
};

TEST_P(EveryPair, ConvertsTheSampleDocument)
{
    const PairCase &c = GetParam();
    auto result = ConverterFactory {c.from, c.to}.convertUtf8(c.input);
    const std::string got
        = result ? result.value() : "ERROR " + result.error().description.toStdString();
    EXPECT_EQ(got, c.expected);
}

using F = DataFormat;

const PairCase kPairs[] = {
    {F::json, F::json, R"({"name":"Ann","tags":["a","b"],"n":1})",
     "{\n  \"name\": \"Ann\",\n  \"tags\": [\n    \"a\",\n    \"b\"\n  ],\n  \"n\": 1\n}"},
    {F::json, F::yaml, R"({"name":"Ann","tags":["a","b"],"n":1})",
     "name: Ann\ntags:\n- a\n- b\nn: 1\n"},
    {F::json, F::xml, R"({"name":"Ann","tags":["a","b"],"n":1})",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<name>Ann</name>\n\t<tags>\n\t\t<item>a</item>\n\t\t<item>b</"
     "item>\n\t</tags>\n\t<n>1</n>\n</root>"},
    {F::json, F::toml, R"({"name":"Ann","tags":["a","b"],"n":1})",
     "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n"},
    {F::json, F::csv, R"({"name":"Ann","tags":["a","b"],"n":1})", "name,n\nAnn,1\n"},
    {F::yaml, F::json, "name: Ann\ntags:\n- a\n- b\nn: 1\n",
     "{\n  \"name\": \"Ann\",\n  \"tags\": [\n    \"a\",\n    \"b\"\n  ],\n  \"n\": 1\n}"},
    {F::yaml, F::yaml, "name: Ann\ntags:\n- a\n- b\nn: 1\n", "name: Ann\ntags:\n- a\n- b\nn: 1\n"},
    {F::yaml, F::xml, "name: Ann\ntags:\n- a\n- b\nn: 1\n",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<name>Ann</name>\n\t<tags>\n\t\t<item>a</item>\n\t\t<item>b</"
     "item>\n\t</tags>\n\t<n>1</n>\n</root>"},
    {F::yaml, F::toml, "name: Ann\ntags:\n- a\n- b\nn: 1\n",
     "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n"},
    {F::yaml, F::csv, "name: Ann\ntags:\n- a\n- b\nn: 1\n", "name,n\nAnn,1\n"},
    {F::xml, F::json, "<r><name>Ann</name><tags>a</tags><tags>b</tags><n>1</n></r>",
     "{\n  \"name\": \"Ann\",\n  \"tags\": [\n    \"a\",\n    \"b\"\n  ],\n  \"n\": \"1\"\n}"},
    {F::xml, F::yaml, "<r><name>Ann</name><tags>a</tags><tags>b</tags><n>1</n></r>",
     "name: Ann\ntags:\n- a\n- b\nn: '1'\n"},
    {F::xml, F::xml, "<r><name>Ann</name><tags>a</tags><tags>b</tags><n>1</n></r>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<name>Ann</name>\n\t<tags>\n\t\t<item>a</item>\n\t\t<item>b</"
     "item>\n\t</tags>\n\t<n>1</n>\n</root>"},
    {F::xml, F::toml, "<r><name>Ann</name><tags>a</tags><tags>b</tags><n>1</n></r>",
     "name = 'Ann'\ntags = ['a', 'b']\nn = '1'\n"},
    {F::xml, F::csv, "<r><name>Ann</name><tags>a</tags><tags>b</tags><n>1</n></r>",
     "name,n\nAnn,1\n"},
    {F::toml, F::json, "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n",
     "{\n  \"name\": \"Ann\",\n  \"tags\": [\n    \"a\",\n    \"b\"\n  ],\n  \"n\": 1\n}"},
    {F::toml, F::yaml, "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n",
     "name: Ann\ntags:\n- a\n- b\nn: 1\n"},
    {F::toml, F::xml, "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<name>Ann</name>\n\t<tags>\n\t\t<item>a</item>\n\t\t<item>b</"
     "item>\n\t</tags>\n\t<n>1</n>\n</root>"},
    {F::toml, F::toml, "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n",
     "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n"},
    {F::toml, F::csv, "name = 'Ann'\ntags = ['a', 'b']\nn = 1\n", "name,n\nAnn,1\n"},
    {F::csv, F::json, "name,n\nAnn,1\n",
     "[\n  {\n    \"name\": \"Ann\",\n    \"n\": \"1\"\n  }\n]"},
    {F::csv, F::yaml, "name,n\nAnn,1\n", "- name: Ann\n  n: '1'\n"},
    {F::csv, F::xml, "name,n\nAnn,1\n",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<item>\n\t\t<name>Ann</name>\n\t\t<n>1</n>\n\t</item>\n</"
     "root>"},
    {F::csv, F::toml, "name,n\nAnn,1\n", "ERROR Input must be a dictionary"},
    {F::csv, F::csv, "name,n\nAnn,1\n", "name,n\nAnn,1\n"},
};

INSTANTIATE_TEST_SUITE_P(Formats, EveryPair, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<PairCase> &info) {
                             const QString name = DataFormats::rawValue(info.param.from)
                                 + QStringLiteral("To") + DataFormats::rawValue(info.param.to);
                             return name.toStdString();
                         });

} // namespace
