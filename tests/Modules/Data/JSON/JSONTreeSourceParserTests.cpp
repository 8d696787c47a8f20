// The position-keeping parser: node order, ranges, keys, paths, slices and every error form.
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "JSONTestPrinters.h"

#include <gtest/gtest.h>

using Kind = JSONNodeSourceParserError::Kind;

namespace {

JSONTreeDocument parsed(const QString &text)
{
    auto result = JSONTreeSourceParser::parse(text);
    if (!result) {
        ADD_FAILURE() << "parse failed: " << result.error().description().toStdString();
        return {};
    }
    return std::move(result).value();
}

struct ErrorCase
{
    const char16_t *text;
    const char *expected; // the error's text form
};

void PrintTo(const ErrorCase &value, std::ostream *out)
{
    *out << QStringView(value.text).toString().toStdString();
}

class ParserErrors : public testing::TestWithParam<ErrorCase>
{
};

} // namespace

TEST_P(ParserErrors, ReportsTheCaseAndOffset)
{
    const auto result = JSONTreeSourceParser::parse(QStringView(GetParam().text).toString());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().description(), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserErrors,
    testing::Values(
        ErrorCase{u"", "unexpectedEnd"}, ErrorCase{u" \n\t\r ", "unexpectedEnd"},
        ErrorCase{u"1 2", "trailingContent(2)"}, ErrorCase{u"truex", "trailingContent(4)"},
        ErrorCase{u"[truex]", "expectedCommaOrTerminator(\"]\", 5)"},
        ErrorCase{u"[1,]", "invalidNumber(3)"}, ErrorCase{u"{\"a\":1,}", "expectedObjectKey(7)"},
        ErrorCase{u"{\"a\" 1}", "expectedColon(5)"}, ErrorCase{u"{\"a\"", "expectedColon(4)"},
        ErrorCase{u"{a:1}", "expectedObjectKey(1)"}, ErrorCase{u"{", "expectedObjectKey(1)"},
        ErrorCase{u"[1 2]", "expectedCommaOrTerminator(\"]\", 3)"},
        ErrorCase{u"{\"a\":1 \"b\":2}", "expectedCommaOrTerminator(\"}\", 7)"},
        ErrorCase{u"{\"a\":1", "expectedCommaOrTerminator(\"}\", 6)"},
        ErrorCase{u"[", "unexpectedEnd"}, ErrorCase{u"[1", "expectedCommaOrTerminator(\"]\", 2)"},
        ErrorCase{u"01", "invalidNumber(1)"}, ErrorCase{u"-", "unexpectedEnd"},
        ErrorCase{u"1.", "unexpectedEnd"}, ErrorCase{u"1e", "unexpectedEnd"},
        ErrorCase{u"1e+", "unexpectedEnd"}, ErrorCase{u"-x", "invalidNumber(1)"},
        ErrorCase{u"1.x", "invalidNumber(2)"}, ErrorCase{u"+1", "invalidNumber(0)"},
        ErrorCase{u"tru", "unexpectedToken(0)"}, ErrorCase{u"[nul]", "unexpectedToken(1)"},
        ErrorCase{u"[True]", "invalidNumber(1)"}, ErrorCase{u"fals", "unexpectedToken(0)"},
        ErrorCase{u"// c\n{}", "invalidNumber(0)"}, ErrorCase{u"\uFEFF{}", "invalidNumber(0)"},
        ErrorCase{u"'a'", "invalidNumber(0)"}, ErrorCase{u"\"abc", "unexpectedEnd"},
        ErrorCase{u"\"a\\", "unexpectedEnd"}, ErrorCase{u"\"\\u12", "unexpectedEnd"},
        ErrorCase{u"[\"\\u12\", \"x\"]", "expectedCommaOrTerminator(\"]\", 10)"},
        ErrorCase{u"{\"\\x\": 1}", "invalidString(1)"},
        ErrorCase{u" {\"a\nb\": 1}", "invalidString(2)"},
        ErrorCase{u"{\"\\ud800\": 1}", "invalidString(1)"},
        ErrorCase{u"{\"\\u00G0\": 1}", "invalidString(1)"},
        // A character outside the Basic Multilingual Plane counts two units.
        ErrorCase{u"[\"\U0001F600\",x]", "invalidNumber(6)"}));

TEST(JSONTreeSourceParser, ABareNumberIsOneNodeOverItsDigits)
{
    const auto document = parsed(QStringLiteral("  42 \n"));
    ASSERT_EQ(document.nodeCount(), 1);
    const JSONTreeNode node = document.node(0);
    EXPECT_EQ(node.type, JSONType::number);
    EXPECT_EQ(node.valueRange, (TextRange{2, 2}));
    EXPECT_FALSE(node.parentID || node.key || node.arrayIndex);
    EXPECT_EQ(document.path(0), QStringLiteral("$"));
}

TEST(JSONTreeSourceParser, AnEmptyObjectCoversBothBraces)
{
    const auto document = parsed(QStringLiteral("{ }"));
    ASSERT_EQ(document.nodeCount(), 1);
    EXPECT_EQ(document.node(0).valueRange, (TextRange{0, 3}));
    EXPECT_FALSE(document.node(0).hasChildren());
    EXPECT_EQ(document.childCount(0), 0);
}

TEST(JSONTreeSourceParser, NodesFollowPreOrderWithDuplicateKeysKept)
{
    const QString text = QStringLiteral("{\"a\": [1, {\"b\": null}], \"a\": true}");
    const auto document = parsed(text);
    ASSERT_EQ(document.nodeCount(), 6);
    const std::vector<JSONType> types{JSONType::object, JSONType::array,  JSONType::number,
                                      JSONType::object, JSONType::null,   JSONType::boolean};
    for (qint64 id = 0; id < 6; ++id)
        EXPECT_EQ(document.type(id), types[std::size_t(id)]) << id;
    EXPECT_EQ(document.children(0), (QList<qint64>{1, 5}));
    EXPECT_EQ(document.children(1), (QList<qint64>{2, 3}));
    EXPECT_EQ(document.children(3), (QList<qint64>{4}));
    EXPECT_EQ(document.key(1), QStringLiteral("a"));
    EXPECT_EQ(document.key(5), QStringLiteral("a"));
    EXPECT_EQ(document.arrayIndex(3), 1);
    EXPECT_FALSE(document.key(3));
    EXPECT_EQ(document.parentID(4), 3);
    EXPECT_EQ(document.path(4), QStringLiteral("$.a[1].b"));
    EXPECT_EQ(document.sourceText(document.valueRange(1)), QStringLiteral("[1, {\"b\": null}]"));
    EXPECT_EQ(document.sourceText(document.valueRange(0)), text);
    EXPECT_EQ(document.collectNodeIds(1), (QSet<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(document.collectNodeIds(99), QSet<qint64>());

    const JSONTreeNode record = document.node(2);
    EXPECT_EQ(record.id, 2);
    EXPECT_EQ(record.parentID, 1);
    EXPECT_EQ(record.arrayIndex, 0);
    EXPECT_EQ(record.valueRange, (TextRange{7, 1}));
}

TEST(JSONTreeSourceParser, StringValuesAreScannedNotDecoded)
{
    // An escaped quote does not end the value; a bad escape or a raw control character in a
    // value is accepted as written, unlike in a key.
    const QString text = QStringLiteral("[\"a\\\"b\", \"\\x\", \"tab\there\", \"\\u12\\\"\"]");
    const auto document = parsed(text);
    ASSERT_EQ(document.nodeCount(), 5);
    EXPECT_EQ(document.sourceText(document.valueRange(1)), QStringLiteral("\"a\\\"b\""));
    EXPECT_EQ(document.sourceText(document.valueRange(2)), QStringLiteral("\"\\x\""));
    EXPECT_EQ(document.sourceText(document.valueRange(3)), QStringLiteral("\"tab\there\""));
}

TEST(JSONTreeSourceParser, KeysAreDecodedAndShared)
{
    const auto document = parsed(QStringLiteral(
        "[{\"\\u0041\\n\": 1, \"\\ud83d\\ude00\": 2}, {\"A\\n\": 3, \"x\": -1.5e-3}]"));
    EXPECT_EQ(document.key(2), QStringLiteral("A\n"));
    EXPECT_EQ(document.key(3), QStringLiteral("\U0001F600"));
    EXPECT_EQ(document.key(5), QStringLiteral("A\n"));
    EXPECT_EQ(document.type(6), JSONType::number);
    EXPECT_EQ(document.sourceText(document.valueRange(6)), QStringLiteral("-1.5e-3"));
}

TEST(JSONTreeSourceParser, PathsQuoteKeysThatAreNotIdentifiers)
{
    struct Case
    {
        QString key;
        QString component;
    };
    const std::vector<Case> cases{
        {QStringLiteral("items"), QStringLiteral(".items")},
        {QStringLiteral("_x9"), QStringLiteral("._x9")},
        {QStringLiteral("two words"), QStringLiteral("[\"two words\"]")},
        {QStringLiteral("9lives"), QStringLiteral("[\"9lives\"]")},
        {QStringLiteral("a.b"), QStringLiteral("[\"a.b\"]")},
        {QStringLiteral("café"), QStringLiteral("[\"café\"]")},
        {QString(), QStringLiteral("[\"\"]")},
        {QStringLiteral("q\"b\\"), QStringLiteral("[\"q\\\"b\\\\\"]")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSONTreeDocument::objectPathComponent(c.key), c.component) << c.key.toStdString();

    const auto document = parsed(QStringLiteral("{\"items\": [0, 1, {\"a b\": [true]}]}"));
    EXPECT_EQ(document.path(4), QStringLiteral("$.items[2]"));
    EXPECT_EQ(document.path(6), QStringLiteral("$.items[2][\"a b\"][0]"));
    EXPECT_EQ(document.path(-1), QStringLiteral("$"));
    EXPECT_EQ(document.path(100), QStringLiteral("$"));
}

TEST(JSONTreeSourceParser, SlicesClampTheirRanges)
{
    const auto document = parsed(QStringLiteral("\"abcdefgh\""));
    EXPECT_EQ(document.sourcePreview({0, 10}, 4), QStringLiteral("\"abc..."));
    EXPECT_EQ(document.sourcePreview({0, 10}, 10), QStringLiteral("\"abcdefgh\""));
    EXPECT_EQ(document.sourceText({8, 50}), QStringLiteral("h\""));
    EXPECT_EQ(document.sourceText({-3, 4}), QStringLiteral("\"abc"));
    EXPECT_EQ(document.sourceText({20, 4}), QString());
    EXPECT_EQ(document.sourcePreview({3, 0}, 4), QString());
}

TEST(JSONTreeSourceParser, BoundsTheNestingDepth)
{
    const int limit = JSONTreeSourceParser::maximumNestingDepth;
    const QString atLimit = QString(limit, u'[') + QString(limit, u']');
    EXPECT_TRUE(JSONTreeSourceParser::parse(atLimit).ok());

    const QString beyond = QString(limit + 1, u'[') + QString(limit + 1, u']');
    const auto failed = JSONTreeSourceParser::parse(beyond);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, Kind::nestingTooDeep);
    EXPECT_EQ(failed.error().offset, limit);

    // Hostile depth is refused without recursion.
    QString hostile;
    for (int i = 0; i < 200000; ++i)
        hostile += QStringLiteral("{\"a\":");
    EXPECT_EQ(JSONTreeSourceParser::parse(hostile).error().kind, Kind::nestingTooDeep);
}

TEST(JSONTreeSourceParser, ValuePatchesShiftRangesWithoutAParse)
{
    const QString text = QStringLiteral("{\"x\": 0, \"list\": [1, 22, 3], \"y\": 9}");
    const auto document = parsed(text);
    // The second element (22, node 4) becomes a longer text.
    const TextRange old = document.valueRange(4);
    const QString replacement = QStringLiteral("\"longer\"");
    const auto patched = document.replacingValue(4, old, replacement,
                                                 {old.location, replacement.size()},
                                                 JSONType::string);
    ASSERT_TRUE(patched);
    const qsizetype difference = replacement.size() - old.length;
    EXPECT_EQ(patched->source(), QStringLiteral("{\"x\": 0, \"list\": [1, \"longer\", 3], \"y\": 9}"));
    EXPECT_EQ(patched->valueRange(1), document.valueRange(1));     // before the value
    EXPECT_EQ(patched->valueRange(3), document.valueRange(3));     // the first element
    EXPECT_EQ(patched->valueRange(5).location, document.valueRange(5).location + difference);
    EXPECT_EQ(patched->valueRange(6).location, document.valueRange(6).location + difference);
    EXPECT_EQ(patched->valueRange(2).length, document.valueRange(2).length + difference);
    EXPECT_EQ(patched->valueRange(0).length, document.valueRange(0).length + difference);
    EXPECT_EQ(patched->type(4), JSONType::string);
    // Every patched range still slices its value out of the edited source.
    EXPECT_EQ(patched->sourceText(patched->valueRange(5)), QStringLiteral("3"));
    EXPECT_EQ(patched->sourceText(patched->valueRange(6)), QStringLiteral("9"));
    const auto reparsed = parsed(patched->source());
    for (qint64 id = 0; id < reparsed.nodeCount(); ++id)
        EXPECT_EQ(patched->valueRange(id), reparsed.valueRange(id)) << id;

    // A shorter value moves the following nodes back.
    const auto shorter = document.replacingValue(4, old, QStringLiteral("7"), {old.location, 1},
                                                 JSONType::number);
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->valueRange(5).location, document.valueRange(5).location - 1);

    EXPECT_FALSE(document.replacingValue(99, old, replacement, old, JSONType::string));
    EXPECT_FALSE(document.replacingValue(4, {text.size() - 1, 5}, replacement, old, JSONType::string));
}
