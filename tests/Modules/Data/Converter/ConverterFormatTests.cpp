// Each pair of formats through a table of documents and the exact text expected.
#include "Modules/Data/Converter/CSVDecoderBridge.h"
#include "Modules/Data/Converter/ConverterFactory.h"
#include "Modules/Data/Converter/JSONEncoderBridge.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {

struct Case
{
    const char *name;
    DataFormat from;
    DataFormat to;
    std::string input;
    std::string expected; // the output, or the error's description when failing
    bool fails = false;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ConversionTable : public testing::TestWithParam<Case>
{
};

TEST_P(ConversionTable, ConvertsAsExpected)
{
    const Case &c = GetParam();
    auto result = ConverterFactory {c.from, c.to}.convertUtf8(c.input);
    if (c.fails) {
        ASSERT_FALSE(result) << result.value();
        EXPECT_EQ(result.error().description.toStdString().substr(0, c.expected.size()),
                  c.expected);
    } else {
        ASSERT_TRUE(result) << result.error().description.toStdString();
        EXPECT_EQ(result.value(), c.expected);
    }
}

using F = DataFormat;

const Case kCases[] = {
    // JSON to JSON
    {"JsonKeepsTopLevelOrder", F::json, F::json, R"({"b":1,"a":2})",
     "{\n  \"b\": 1,\n  \"a\": 2\n}"},
    {"JsonKeepsTextOrderAtEveryLevel", F::json, F::json,
     R"({"x":{"name":1,"id":2},"id":3,"name":4})",
     "{\n  \"x\": {\n    \"name\": 1,\n    \"id\": 2\n  },\n  \"id\": 3,\n  \"name\": 4\n}"},
    {"JsonEscapedKeyKeepsItsPlace", F::json, F::json, R"({"\u00e9":1,"a":2})",
     "{\n  \"\xC3\xA9\": 1,\n  \"a\": 2\n}"},
    {"JsonNumbersShortest", F::json, F::json, R"([1.0,1e2,0.1,1e-7,12345678901234567890])",
     "[\n  1,\n  100,\n  0.1,\n  1e-07,\n  12345678901234567890\n]"},
    // Integers beyond 64 bits keep their digits where the target can hold them
    {"WideIntegerKeepsItsDigitsInYaml", F::json, F::yaml,
     R"({"bigId":12345678901234567890,"max":18446744073709551615})",
     "bigId: 12345678901234567890\nmax: 18446744073709551615\n"},
    {"WideIntegerKeepsItsDigitsInXml", F::json, F::xml, R"({"bigId":12345678901234567890})",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<bigId>12345678901234567890</bigId>\n</root>"},
    {"WideIntegerKeepsItsDigitsInCsv", F::json, F::csv, R"([{"bigId":12345678901234567890}])",
     "bigId\n12345678901234567890\n"},
    {"WideIntegersKeepTheirDigitsInJson", F::json, F::json,
     R"({"a":[18446744073709551615,-9223372036854775808,9223372036854775807]})",
     "{\n  \"a\": [\n    18446744073709551615,\n    -9223372036854775808,\n    "
     "9223372036854775807\n  ]\n}"},
    {"WideIntegerToTomlSaysItCannotBeKept", F::json, F::toml,
     R"({"ok":1,"ids":[{"bigId":12345678901234567890}]})",
     "The integer 12345678901234567890 at \"ids[0].bigId\" is beyond TOML's 64-bit integers, "
     "so it cannot be written exactly.",
     true},
    {"LargestTomlIntegerStillConverts", F::json, F::toml, R"({"a":9223372036854775807})",
     "a = 9223372036854775807\n"},
    {"JsonStringEscapes", F::json, F::json, R"(["a\\b\"c\nd\te\r\u0001/é"])",
     "[\n  \"a\\\\b\\\"c\\nd\\u0009e\\r\\u0001/é\"\n]"},
    {"JsonArrayOfScalars", F::json, F::json, "[1,2]", "[\n  1,\n  2\n]"},
    {"JsonEmptyContainers", F::json, F::json, R"({"a":{},"b":[]})",
     "{\n  \"a\": {\n    \n  },\n  \"b\": [\n    \n  ]\n}"},
    {"JsonRepeatedKeyKeepsFirstPlaceLastValue", F::json, F::json, R"({"a":1,"b":2,"a":3})",
     "{\n  \"a\": 3,\n  \"b\": 2\n}"},
    {"JsonBareScalarFails", F::json, F::json, "42", "The JSON text must have an object", true},
    {"JsonSyntaxErrorFails", F::json, F::yaml, "{\"a\":", "", true},
    // JSON to YAML
    {"JsonToYamlMapping", F::json, F::yaml, R"({"name":"Ann","age":30,"tags":["a","b"],"x":{}})",
     "name: Ann\nage: 30\ntags:\n- a\n- b\nx: {}\n"},
    {"JsonToYamlQuotesStringsThatReadAsOtherTypes", F::json, F::yaml,
     R"({"a":"true","b":"42","c":"null","d":"012","e":"no","f":"","g":"plain","1":"x"})",
     "a: 'true'\nb: '42'\nc: 'null'\nd: '012'\ne: 'no'\nf: ''\ng: plain\n'1': x\n"},
    {"JsonNullAndFloatsToYaml", F::json, F::yaml, R"([null,3.0,true,0.00001])",
     "- null\n- 3.0\n- true\n- 1e-05\n"},
    {"JsonNonAsciiToYamlIsEscaped", F::json, F::yaml, R"(["é"])", "- \"\\xE9\"\n"},
    // YAML to JSON
    {"YamlScalarTypes", F::yaml, F::json,
     "a: 1\nb: yes\nc: 012\nd: 09\ne:\nf: '42'\ng: 1_000\nh: 190:20:30\n",
     "{\n  \"a\": 1,\n  \"b\": true,\n  \"c\": 10,\n  \"d\": 9,\n  \"e\": null,\n  \"f\": "
     "\"42\",\n  \"g\": 1000,\n  \"h\": 685230\n}"},
    {"YamlBigIntegerIsAString", F::yaml, F::json, "a: 12345678901234567890\n",
     "{\n  \"a\": \"12345678901234567890\"\n}"},
    {"YamlNullsAndQuotedNull", F::yaml, F::json, "a: ~\nb: Null\nc: NULL\nd: 'null'\n",
     "{\n  \"a\": null,\n  \"b\": null,\n  \"c\": null,\n  \"d\": \"null\"\n}"},
    {"YamlTimestampBecomesDateText", F::yaml, F::json,
     "t: 2001-12-14t21:59:43.10-05:00\nd: 2001-12-14\n",
     "{\n  \"t\": \"2001-12-15 02:59:43 +0000\",\n  \"d\": \"2001-12-14 00:00:00 +0000\"\n}"},
    {"YamlKeysKeepTheirText", F::yaml, F::json, "1: a\nyes: b\n~: c\n",
     "{\n  \"1\": \"a\",\n  \"yes\": \"b\",\n  \"~\": \"c\"\n}"},
    {"YamlAliasIsExpanded", F::yaml, F::json, "a: &x {k: 1}\nb: *x\n",
     "{\n  \"a\": {\n    \"k\": 1\n  },\n  \"b\": {\n    \"k\": 1\n  }\n}"},
    {"YamlMergeKeyStaysAKey", F::yaml, F::json, "base: &b {k: 1}\nc:\n  <<: *b\n",
     "{\n  \"base\": {\n    \"k\": 1\n  },\n  \"c\": {\n    \"<<\": {\n      \"k\": 1\n    }\n  "
     "}\n}"},
    {"YamlInfinityToJsonIsAString", F::yaml, F::json, "- .inf\n- -.inf\n- .nan\n",
     "[\n  \"inf\",\n  \"-inf\",\n  \"nan\"\n]"},
    {"YamlBinaryIsItsByteCount", F::yaml, F::json, "b: !!binary aGVsbG8=\n",
     "{\n  \"b\": \"5 bytes\"\n}"},
    {"YamlCommentOnlyFails", F::yaml, F::json, "# nothing here\n", "Failed to parse YAML", true},
    {"YamlEmptyFails", F::yaml, F::json, "", "Failed to parse YAML", true},
    {"YamlTwoDocumentsFail", F::yaml, F::json, "a: 1\n---\nb: 2\n", "The YAML text holds more",
     true},
    {"YamlUnknownAliasFails", F::yaml, F::json, "a: *nope\n", "", true},
    {"YamlRepeatedKeyFails", F::yaml, F::json, "a: 1\na: 2\n", "The key \"a\" is repeated", true},
    {"YamlSyntaxErrorFails", F::yaml, F::json, "a: [1, 2\n", "YAML syntax error", true},
    {"YamlToYamlDropsStyles", F::yaml, F::yaml, "# c\na: &x '42'\nb: *x\n", "a: '42'\nb: '42'\n"},
    {"YamlInfinityToYaml", F::yaml, F::yaml, "- .inf\n- .nan\n", "- .inf\n- .nan\n"},
    // XML
    {"XmlRepeatedChildrenBecomeAnArray", F::xml, F::json,
     "<r><name>n</name><tag>a</tag><tag>b</tag></r>",
     "{\n  \"name\": \"n\",\n  \"tag\": [\n    \"a\",\n    \"b\"\n  ]\n}"},
    {"XmlRootTextIsABareString", F::xml, F::xml, "<r>hi</r>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<root>hi</root>"},
    {"XmlAttributesAndTextComeBack", F::xml, F::xml, "<r><e id=\"1\">t</e></r>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<root>\n\t<e "
     "id=\"1\">t</e>\n</root>"},
    {"XmlAttributesToJson", F::xml, F::json, "<r><e id=\"1\">t</e></r>",
     "{\n  \"e\": {\n    \"@attributes\": {\n      \"id\": \"1\"\n    },\n    \"#text\": \"t\"\n  "
     "}\n}"},
    {"XmlTextBeforeAChildIsDropped", F::xml, F::json, "<r>text<c>x</c>tail</r>",
     "{\n  \"c\": \"x\"\n}"},
    {"XmlBlankElementIsSelfClosing", F::xml, F::xml, "<r><e>  </e></r>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<root>\n\t<e />\n</root>"},
    {"XmlCdataIsText", F::xml, F::json, "<r><c><![CDATA[x]]></c><d>y</d></r>",
     "{\n  \"c\": \"x\",\n  \"d\": \"y\"\n}"},
    {"XmlCdataKeepsItsBlanksAndMarkup", F::xml, F::json,
     "<r><c>\n  <![CDATA[  <b>a & b</b>\n]]>  </c></r>",
     "{\n  \"c\": \"  <b>a & b</b>\\n\"\n}"},
    {"XmlCdataJoinsTheTextAroundIt", F::xml, F::json,
     "<r><c> one <![CDATA[two]]> three <![CDATA[four]]> </c></r>",
     "{\n  \"c\": \"one two three four\"\n}"},
    {"XmlEmptyCdataIsAnEmptyText", F::xml, F::json, "<r><c><![CDATA[]]></c></r>",
     "{\n  \"c\": \"\"\n}"},
    {"XmlCdataToXmlIsEscapedText", F::xml, F::xml, "<r><c><![CDATA[a<b]]></c></r>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<c>a&lt;b</c>\n</root>"},
    {"XmlNotWellFormedFails", F::xml, F::json, "<a><b></a>", "Failed to parse XML: ", true},
    {"XmlEmptyFails", F::xml, F::json, "", "Failed to parse XML: ", true},
    {"JsonArrayToXml", F::json, F::xml, "[1,2.5,true]",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<item>1</item>\n\t<item>2.5</item>\n\t<item>true</item>\n</"
     "root>"},
    {"JsonTextEscapedInXml", F::json, F::xml, R"({"s":"&<>'\"\n\r"})",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<s>&amp;&lt;&gt;&apos;&quot;&#10;&#13;</s>\n</root>"},
    {"JsonKeysThatAreNotXmlNamesAreEscaped", F::json, F::xml,
     R"({"":1,"first name":2,"1st":3,"#text":4,"ok-name.x":5})",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<_>1</_>\n\t<first_x0020_name>2</"
     "first_x0020_name>\n\t<_x0031_st>3</_x0031_st>\n\t<_x0023_text>4</"
     "_x0023_text>\n\t<ok-name.x>5</ok-name.x>\n</root>"},
    {"JsonControlCharacterCannotGoToXml", F::json, F::xml, R"({"s":"\u0001"})",
     "XML cannot hold the character U+0001", true},
    {"JsonNullToXmlIsAnEmptyElement", F::json, F::xml,
     R"({"n":null,"a":[null],"e":{"@attributes":{"id":null},"#text":null}})",
     "<?xml version=\"1.0\" encoding=\"utf-8\" "
     "standalone=\"no\"?>\n<root>\n\t<n />\n\t<a>\n\t\t<item />\n\t</a>\n\t<e id=\"\" "
     "/>\n</root>"},
    // TOML
    {"TomlKeepsTextOrder", F::toml, F::json,
     "b = 1\na = 2\n[server]\nz = 1\ny = 2\n[client]\nq = 3\n",
     "{\n  \"b\": 1,\n  \"a\": 2,\n  \"server\": {\n    \"z\": 1,\n    \"y\": 2\n  },\n  "
     "\"client\": {\n    \"q\": 3\n  }\n}"},
    {"TomlDatesBecomeText", F::toml, F::json,
     "a = 1979-05-27T00:32:00.999999-07:00\nb = 1979-05-27 07:32:00Z\nc = "
     "1979-05-27T07:32:00+00:00\nd = 1979-05-27\ne = 07:32:00.5\nf = 07:32:00\n",
     "{\n  \"a\": \"1979-05-27T00:32:00.999999-07:00\",\n  \"b\": \"1979-05-27T07:32:00Z\",\n  "
     "\"c\": \"1979-05-27T07:32:00Z\",\n  \"d\": \"1979-05-27\",\n  \"e\": \"07:32:00.5\",\n  "
     "\"f\": \"07:32:00\"\n}"},
    {"TomlInvalidFails", F::toml, F::json, "a = = 1\n", "Failed to parse TOML: ", true},
    {"JsonNestedToTomlSections", F::json, F::toml, R"({"a":{"b":{"c":1}}})",
     "\n[a]\n\n[a.b]\nc = 1\n"},
    {"JsonPlainEntriesFirst", F::json, F::toml,
     R"({"t":{"x":1},"v":true,"f":3.0,"i":3,"s":"it's","l":"plain"})",
     "v = true\nf = 3.0\ni = 3\ns = \"it's\"\nl = 'plain'\n\n[t]\nx = 1\n"},
    {"JsonArraysToToml", F::json, F::toml, R"({"a":[1,"x",{"k":1},[2]],"e":{}})",
     "a = [1, 'x', { k = 1 }, [2]]\n\n[e]\n"},
    {"JsonArrayOfObjectsToArrayOfTables", F::json, F::toml,
     R"({"name":"x","deps":[{"n":"a","v":1},{"n":"b","opt":{"x":true},"tags":[{"t":1}]}],"z":2})",
     "name = 'x'\nz = 2\n\n[[deps]]\nn = 'a'\nv = 1\n\n[[deps]]\nn = "
     "'b'\n\n[deps.opt]\nx = true\n\n[[deps.tags]]\nt = 1\n"},
    {"JsonObjectsInMixedOrNestedArraysAreInlineTables", F::json, F::toml,
     R"({"m":[{},1,{"a b":null,"in":{"k":[{"q":"it's"}]}}],"n":[[{"x":1}]],"e":[]})",
     "m = [{}, 1, { \"a b\" = '<null>', in = { k = [{ q = \"it's\" }] } }]\nn = [[{ x = 1 "
     "}]]\ne = []\n"},
    {"TomlArrayOfTablesComesBack", F::toml, F::toml,
     "name = 'x'\n\n[[bin]]\nname = 'a'\npath = 'src/a.rs'\n\n[[bin]]\nname = "
     "'b'\n\n[bin.meta]\nk = 1\n",
     "name = 'x'\n\n[[bin]]\nname = 'a'\npath = 'src/a.rs'\n\n[[bin]]\nname = "
     "'b'\n\n[bin.meta]\nk = 1\n"},
    {"TomlInlineTablesComeBack", F::toml, F::toml, "p = { x = 1, y = [{ z = 'w' }, 2] }\n",
     "\n[p]\nx = 1\ny = [{ z = 'w' }, 2]\n"},
    {"JsonNestedArraysToToml", F::json, F::toml, R"({"m":[[1,2],[],[["x"],[true,2.5]]]})",
     "m = [[1, 2], [], [['x'], [true, 2.5]]]\n"},
    {"TomlNestedArraysComeBack", F::toml, F::toml, "m = [[1, 2], ['a', [3]]]\n",
     "m = [[1, 2], ['a', [3]]]\n"},
    {"JsonKeysThatAreNotBareAreQuoted", F::json, F::toml, R"({"a b":1,"":2,"t.x":{"é":3}})",
     "\"a b\" = 1\n\"\" = 2\n\n[\"t.x\"]\n\"\xC3\xA9\" = 3\n"},
    {"JsonArrayToTomlFails", F::json, F::toml, "[1]", "Input must be a dictionary", true},
    {"CsvToTomlFails", F::csv, F::toml, "a\n1\n", "Input must be a dictionary", true},
    {"XmlTextRootToTomlFails", F::xml, F::toml, "<r>hi</r>", "Input must be a dictionary", true},
    {"YamlInfinityToToml", F::yaml, F::toml, "a: .inf\nb: -.inf\nc: .nan\nd: ~\n",
     "a = inf\nb = -inf\nc = nan\nd = '<null>'\n"},
    // CSV
    {"CsvRecordsBecomeObjectsOfStrings", F::csv, F::json, "name,age\nAnn,30\n",
     "[\n  {\n    \"name\": \"Ann\",\n    \"age\": \"30\"\n  }\n]"},
    {"CsvCrLf", F::csv, F::json, "name,age\r\nAnn,30\r\n",
     "[\n  {\n    \"name\": \"Ann\",\n    \"age\": \"30\"\n  }\n]"},
    {"CsvHeaderOnlyIsEmpty", F::csv, F::json, "a,b\n", "[\n  \n]"},
    {"CsvBlankIsEmpty", F::csv, F::json, "  \n\n\t\n", "[\n  \n]"},
    {"CsvShortAndLongRecordsAndRepeatedNames", F::csv, F::json, "a,a,c\n1,2\n3,4,5,6\n",
     "[\n  {\n    \"a\": \"2\"\n  },\n  {\n    \"a\": \"4\",\n    \"c\": \"5\"\n  }\n]"},
    {"CsvQuotedFieldsFollowRfc4180", F::csv, F::json,
     "a,b\n\"x, y\",\"she said \"\"hi\"\"\"\n\"line\r\nbreak\", \" padded \"\n",
     "[\n  {\n    \"a\": \"x, y\",\n    \"b\": \"she said \\\"hi\\\"\"\n  },\n  {\n    \"a\": "
     "\"line\\r\\nbreak\",\n    \"b\": \" padded \"\n  }\n]"},
    {"CsvQuotedLineBreaksKeepTheirBytes", F::csv, F::json,
     "a,b,c\r\n\"x\r\ny\",\"p\rq\",\"l\nm\"\r\n",
     "[\n  {\n    \"a\": \"x\\r\\ny\",\n    \"b\": \"p\\rq\",\n    \"c\": \"l\\nm\"\n  }\n]"},
    {"CsvQuotedLineBreaksRoundTrip", F::csv, F::csv, "a,b,c\n\"x\r\ny\",\"p\rq\",\"l\nm\"\n",
     "a,b,c\n\"x\r\ny\",\"p\rq\",\"l\nm\"\n"},
    {"CsvEmptyHeaderName", F::csv, F::json, ",b\n1,2\n",
     "[\n  {\n    \"\": \"1\",\n    \"b\": \"2\"\n  }\n]"},
    {"JsonToCsvUnionOfFlatKeys", F::json, F::csv,
     R"([{"a": 1, "b": {"c": 2}}, {"d": true, "a": 2.5}])", "a,d\n1,\n2.5,true\n"},
    {"JsonToCsvQuotes", F::json, F::csv,
     R"([{"x,y":"x,y","q":"she said \"hi\"","n":"a\nb","r":"a\rb","s":" s ","e":""}])",
     "\"x,y\",q,n,r,s,e\n\"x,y\",\"she said \"\"hi\"\"\",\"a\nb\",\"a\rb\",\" s \",\n"},
    {"JsonObjectToCsvIsOneRow", F::json, F::csv, R"({"a":1,"b":null})", "a,b\n1,\n"},
    {"JsonNestedOnlyObjectToCsv", F::json, F::csv, R"({"a":{"b":1}})", "\n\n"},
    {"JsonEmptyArrayToCsv", F::json, F::csv, "[]", "\n"},
    {"JsonScalarArrayToCsvFails", F::json, F::csv, "[1, 2]",
     "Input must be a dictionary or an array of dictionaries", true},
    {"CsvToCsvTrimsUnquotedText", F::csv, F::csv, "\" a \", b \n1,2\n", "\" a \",b\n1,2\n"},
    {"CsvLoneEmptyFieldSurvives", F::json, F::csv, R"([{"a":""},{"a":"x"}])", "a\n\"\"\nx\n"},
    {"FloatsInCsvKeepAPoint", F::yaml, F::csv, "- {a: 1.0, b: yes}\n", "a,b\n1.0,true\n"},
};

INSTANTIATE_TEST_SUITE_P(Pairs, ConversionTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// CSV to JSON skips the value tree; its text must be the tree's, whatever the records hold.
TEST(CsvToJson, WritesWhatTheValueTreeWould)
{
    const char *pieces[] = {"a", "b", ",", "\n", "\r\n", "\"", "\"\"", " ", "\t", "x y", "é",
                            "\\", "\x01", "12"};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = int(random() % 30);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        const auto tree = CSVDecoderBridge().decode(text);
        ASSERT_TRUE(tree);
        const auto direct = ConverterFactory {DataFormat::csv, DataFormat::json}.convertUtf8(text);
        ASSERT_TRUE(direct);
        ASSERT_EQ(direct.value(), JSONEncoderBridge().encode(tree.value()).value()) << text;
    }
}

} // namespace
