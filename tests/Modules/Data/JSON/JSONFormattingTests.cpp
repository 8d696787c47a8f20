// The Copy and Format texts: escaping, minifying and the smart formatter's layout rules.
#include "Modules/Data/JSON/JSONFormatting.h"
#include "Modules/Data/JSON/JSONSmartFormatter.h"
#include "JSONTestPrinters.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {

struct FormatCase
{
    const char *name;
    QString input;
    QString expected;
};

void PrintTo(const FormatCase &value, std::ostream *out)
{
    *out << value.name;
}

class SmartFormat : public testing::TestWithParam<FormatCase>
{
};

QString lines(std::initializer_list<const char *> parts)
{
    QStringList list;
    for (const char *part : parts)
        list.append(QString::fromUtf8(part));
    return list.join(u'\n');
}

} // namespace

TEST_P(SmartFormat, LaysOutAsExpected)
{
    EXPECT_EQ(JSONFormatting::smartFormatJSON(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SmartFormat,
    testing::Values(
        FormatCase{"FourScalarsStayOnOneLine", QStringLiteral("[1,2,3,4]"), QStringLiteral("[1, 2, 3, 4]")},
        FormatCase{"FiveElementsBreak", QStringLiteral("[1,2,3,4,5]"),
                   lines({"[", "  1,", "  2,", "  3,", "  4,", "  5", "]"})},
        FormatCase{"AnArrayValueIsNeverScalar", QStringLiteral("[[]]"), lines({"[", "  []", "]"})},
        FormatCase{"AnEmptyArrayMember", QStringLiteral("{\"a\":[]}"), lines({"{", "  \"a\": []", "}"})},
        FormatCase{"EmptyContainers", QStringLiteral("{ }"), QStringLiteral("{}")},
        FormatCase{"ABigObjectInsideAOneLineArray",
                   QStringLiteral("[{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5}]"),
                   lines({"[{", "  \"a\": 1,", "  \"b\": 2,", "  \"c\": 3,", "  \"d\": 4,",
                          "  \"e\": 5", "}]"})},
        FormatCase{"ContainersOfContainersBreak",
                   QStringLiteral("{\"a\":[1,2,3],\"b\":{\"c\":null}}"),
                   lines({"{", "  \"a\": [1, 2, 3],", "  \"b\": {\"c\": null}", "}"})},
        FormatCase{"DepthSixIsAlwaysMultiLine",
                   QStringLiteral("[[[[[[[1]]]]]]]"),
                   lines({"[", "  [", "    [", "      [", "        [", "          [",
                          "            [", "              1", "            ]", "          ]",
                          "        ]", "      ]", "    ]", "  ]", "]"})},
        FormatCase{"DepthFiveMayStayInline",
                   QStringLiteral("[[[[[[1]]]]]]"),
                   lines({"[", "  [", "    [", "      [", "        [", "          [1]",
                          "        ]", "      ]", "    ]", "  ]", "]"})},
        FormatCase{"MembersKeepSourceOrderAndDuplicates",
                   QStringLiteral("{\"b\":1,\"a\":2,\"b\":3}"),
                   QStringLiteral("{\"b\": 1, \"a\": 2, \"b\": 3}")},
        FormatCase{"NumbersKeepTheirSourceText",
                   QStringLiteral("[1.0, -0.50e+3, 12345678901234567890]"),
                   QStringLiteral("[1.0, -0.50e+3, 12345678901234567890]")},
        FormatCase{"Keywords", QStringLiteral("[true,false,null]"), QStringLiteral("[true, false, null]")},
        FormatCase{"StringsAreWrittenAnew",
                   QStringLiteral("[\"a\\/b\", \"\\u00e9\", \"\\b\", \"tab\\t \\\" \\\\ \\n\"]"),
                   QStringLiteral("[\"a/b\", \"é\", \"\\u0008\", \"tab\\t \\\" \\\\ \\n\"]")},
        FormatCase{"KeysAreQuotedTheSameWay", QStringLiteral("{\"\\u0001\\/\":1}"),
                   QStringLiteral("{\"\\u0001/\": 1}")},
        // Texts standard JSON refuses come back unchanged.
        FormatCase{"Comments", QStringLiteral("// x\n{\"a\":1}"), QStringLiteral("// x\n{\"a\":1}")},
        FormatCase{"TrailingComma", QStringLiteral("[1,2,]"), QStringLiteral("[1,2,]")},
        FormatCase{"TopLevelScalar", QStringLiteral(" 42 "), QStringLiteral(" 42 ")},
        FormatCase{"BadStringEscape", QStringLiteral("[\"\\x\"]"), QStringLiteral("[\"\\x\"]")},
        FormatCase{"RawControlCharacter", QStringLiteral("[\"a\tb\"]"), QStringLiteral("[\"a\tb\"]")}));

TEST(SmartFormatter, TheLineLimitCountsUserPerceivedCharacters)
{
    // {"k": "<s>"} with four members is inlineable; size the candidate to 200 and 201.
    const auto objectWithLength = [](qsizetype length) -> QString {
        // {"a": "…", "b": 1, "c": 2, "d": 3} = 30 characters around the string's content.
        const QString fixed = QStringLiteral("{\"a\": \"\", \"b\": 1, \"c\": 2, \"d\": 3}");
        return QStringLiteral("{\"a\": \"") + QString(length - fixed.size(), u'x')
               + QStringLiteral("\", \"b\": 1, \"c\": 2, \"d\": 3}");
    };
    EXPECT_EQ(JSONFormatting::smartFormatJSON(objectWithLength(200)), objectWithLength(200));
    EXPECT_TRUE(JSONFormatting::smartFormatJSON(objectWithLength(201)).contains(u'\n'));

    // 198 decomposed characters (e and a combining accent) make 200 with the brackets and quotes.
    QString accents;
    for (int i = 0; i < 196; ++i)
        accents += QStringLiteral("e\u0301");
    const QString text = QStringLiteral("[\"") + accents + QStringLiteral("\"]");
    EXPECT_EQ(text.size(), 396);
    EXPECT_EQ(JSONFormatting::smartFormatJSON(text), text);
    EXPECT_TRUE(JSONSmartFormatter::fitsInGraphemes(text, 200));
    EXPECT_FALSE(JSONSmartFormatter::fitsInGraphemes(text, 199));
}

TEST(SmartFormatter, QuotesControlCharactersWithFourHexDigits)
{
    EXPECT_EQ(JSONSmartFormatter::quote(QStringLiteral("a\nb\tc\"d\\e\u0001\r/é")),
              QStringLiteral("\"a\\nb\\tc\\\"d\\\\e\\u0001\\r/é\""));
}

TEST(JSONFormatting, CopyModes)
{
    const QString text = QStringLiteral("{\"a\": \"x\\\"y\",\r\n \"b\": [1, 2]}");
    EXPECT_EQ(JSONFormatting::copyText(JSONCopyMode::plain, text), text);
    // Backslashes are doubled before quotes are escaped: an escaped quote becomes three
    // backslashes and a quote; the carriage return stays.
    EXPECT_EQ(JSONFormatting::copyText(JSONCopyMode::escaped, text),
              QStringLiteral("{\\\"a\\\": \\\"x\\\\\\\"y\\\",\r\\n \\\"b\\\": [1, 2]}"));
    EXPECT_EQ(JSONFormatting::copyText(JSONCopyMode::minified, text),
              QStringLiteral("{\"a\":\"x\\\"y\",\"b\":[1,2]}"));
    EXPECT_EQ(JSONFormatting::copyText(JSONCopyMode::filtered, text), QString());
}

TEST(JSONFormatting, MinifyKeepsStringsWhole)
{
    struct Case
    {
        QString input;
        QString expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("{ \"a\" : \"x  y\" ,\n\t\"b\":[1, 2] }"), QStringLiteral("{\"a\":\"x  y\",\"b\":[1,2]}")},
        {QStringLiteral("[ \"ends in \\\\\" , \"b c\" ]"), QStringLiteral("[\"ends in \\\\\",\"b c\"]")},
        {QStringLiteral("[ \"unterminated  string"), QStringLiteral("[\"unterminated  string")},
        {QStringLiteral("not json at all"), QStringLiteral("notjsonatall")},
        {QStringLiteral("\u00a0[1,\u2003 2]"), QStringLiteral("[1,2]")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSONFormatting::minifyJSON(c.input), c.expected) << c.input.toStdString();
}

// The minify rule one unit at a time, to hold the faster form to.
static QString referenceMinify(const QString &text)
{
    QString result;
    bool inString = false;
    qsizetype backslashRun = 0;
    for (const QChar ch : text) {
        if (ch == u'"') {
            if ((backslashRun & 1) == 0)
                inString = !inString;
            result += ch;
        } else if (inString || !ch.isSpace()) {
            result += ch;
        }
        backslashRun = ch == u'\\' ? backslashRun + 1 : 0;
    }
    return result;
}

TEST(JSONFormatting, MinifyOfRandomTextsFollowsTheRuleUnitByUnit)
{
    const QString pieces[] = {QStringLiteral("{"),  QStringLiteral("}"),     QStringLiteral("\""),
                              QStringLiteral("\\"), QStringLiteral(" "),     QStringLiteral("\t\r\n"),
                              QStringLiteral("ab"), QStringLiteral("\u00a0"), QStringLiteral("\u00e9"),
                              QStringLiteral("\U0001F600"), QStringLiteral("\"a long string  value\"")};
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        ASSERT_EQ(JSONFormatting::minifyJSON(text), referenceMinify(text)) << text.toStdString();
    }
}
