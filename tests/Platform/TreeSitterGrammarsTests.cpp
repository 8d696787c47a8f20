#include "Platform/TreeSitterGrammars.h"
#include "support/TimeBudget.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using Syntax = TreeSitterGrammars::Syntax;
using QueryKind = TreeSitterGrammars::QueryKind;

namespace {

std::string text(QByteArrayView utf8, const TreeSitterCapture &capture)
{
    return std::string(utf8.data() + capture.startByte, capture.endByte - capture.startByte);
}

// Capture names on the Nth (from 0) occurrence of TOKEN in SOURCE: every capture whose node
// spans exactly that token.
std::set<std::string> namesOnToken(const std::vector<TreeSitterCapture> &captures,
                                   const QByteArray &source, const QByteArray &token,
                                   int occurrence)
{
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = source.indexOf(token, at + 1);
    std::set<std::string> names;
    if (at < 0)
        return names;
    for (const TreeSitterCapture &capture : captures) {
        if (capture.startByte == std::uint32_t(at)
            && capture.endByte == std::uint32_t(at + token.size()))
            names.insert(capture.name.toStdString());
    }
    return names;
}

std::vector<TreeSitterCapture> highlight(Syntax syntax, const QByteArray &source)
{
    const auto query = TreeSitterQuery::shared(syntax, QueryKind::Highlights);
    const auto tree = TreeSitterGrammars::parse(syntax, source);
    if (!query || !tree)
        return {};
    return query->captures(tree.get(), source);
}

} // namespace

TEST(TreeSitterGrammars, EveryLanguageLoadsIntoTheRuntime)
{
    for (Syntax syntax : TreeSitterGrammars::allSyntaxes) {
        SCOPED_TRACE(TreeSitterGrammars::name(syntax).toStdString());
        const TSLanguage *language = TreeSitterGrammars::language(syntax);
        ASSERT_NE(language, nullptr);
        EXPECT_GE(ts_language_version(language), std::uint32_t(TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION));
        EXPECT_LE(ts_language_version(language), std::uint32_t(TREE_SITTER_LANGUAGE_VERSION));
        TSParser *parser = ts_parser_new();
        EXPECT_TRUE(ts_parser_set_language(parser, language));
        ts_parser_delete(parser);
        EXPECT_EQ(TreeSitterGrammars::syntaxNamed(TreeSitterGrammars::name(syntax)), syntax);
    }
    EXPECT_EQ(TreeSitterGrammars::syntaxNamed(u"yml"), Syntax::YAML);
    EXPECT_EQ(TreeSitterGrammars::syntaxNamed(u"javascript"), std::nullopt);
    EXPECT_EQ(TreeSitterGrammars::syntaxNamed(u"JSON"), std::nullopt);
}

TEST(TreeSitterGrammars, EveryShippedQueryCompilesAgainstItsLanguage)
{
    const std::set<Syntax> withInjections{Syntax::HTML, Syntax::Markdown, Syntax::MarkdownInline};
    for (Syntax syntax : TreeSitterGrammars::allSyntaxes) {
        for (QueryKind kind : {QueryKind::Highlights, QueryKind::Injections}) {
            SCOPED_TRACE(TreeSitterGrammars::queryResourcePath(syntax, kind).toStdString());
            const bool shipped = kind == QueryKind::Highlights || withInjections.count(syntax);
            EXPECT_EQ(!TreeSitterGrammars::queryText(syntax, kind).isEmpty(), shipped);
            QString error;
            const auto query = TreeSitterQuery::shared(syntax, kind, &error);
            EXPECT_EQ(query != nullptr, shipped);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            if (query) {
                EXPECT_GT(query->patternCount(), 0u);
                // Cached: the same compiled query every time.
                EXPECT_EQ(TreeSitterQuery::shared(syntax, kind).get(), query.get());
            }
        }
    }
}

struct TokenCase
{
    Syntax syntax;
    QByteArray source;
    QByteArray token;
    int occurrence;
    std::set<std::string> present;
    std::set<std::string> absent;
};

void PrintTo(const TokenCase &c, std::ostream *os)
{
    *os << TreeSitterGrammars::name(c.syntax).toStdString() << " " << c.token.toStdString();
}

class TreeSitterHighlightTokens : public testing::TestWithParam<TokenCase>
{};

TEST_P(TreeSitterHighlightTokens, GiveTheExpectedCaptures)
{
    const TokenCase &c = GetParam();
    const auto tree = TreeSitterGrammars::parse(c.syntax, c.source);
    ASSERT_TRUE(tree);
    EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
    const std::vector<TreeSitterCapture> captures = highlight(c.syntax, c.source);
    const std::set<std::string> names = namesOnToken(captures, c.source, c.token, c.occurrence);
    for (const std::string &name : c.present)
        EXPECT_TRUE(names.count(name)) << "missing @" << name;
    for (const std::string &name : c.absent)
        EXPECT_FALSE(names.count(name)) << "unexpected @" << name;
}

INSTANTIATE_TEST_SUITE_P(
    Syntaxes, TreeSitterHighlightTokens,
    testing::Values(
        TokenCase{Syntax::JSON, R"({"name": "value", "n": 1, "t": true})", R"("name")", 0,
                  {"string.special.key", "string"}, {}},
        TokenCase{Syntax::JSON, R"({"name": "value", "n": 1, "t": true})", R"("value")", 0,
                  {"string"}, {"string.special.key"}},
        TokenCase{Syntax::JSON, R"({"name": "value", "n": 1, "t": true})", "1", 0, {"number"}, {}},
        TokenCase{Syntax::JSON, R"({"name": "value", "n": 1, "t": true})", "true", 0,
                  {"constant.builtin"}, {}},
        TokenCase{Syntax::YAML, "key: value\nlist:\n  - 3\n", "key", 0, {"property"}, {}},
        TokenCase{Syntax::YAML, "key: value\nlist:\n  - 3\n", "value", 0, {"string"},
                  {"property"}},
        TokenCase{Syntax::YAML, "key: value\nlist:\n  - 3\n", "3", 0, {"number"}, {}},
        TokenCase{Syntax::HTML, R"(<a href="x">hi</a>)", "a", 0, {"tag"}, {}},
        TokenCase{Syntax::HTML, R"(<a href="x">hi</a>)", "href", 0, {"attribute"}, {"tag"}},
        TokenCase{Syntax::HTML, R"(<a href="x">hi</a>)", "</", 0, {"punctuation.bracket"}, {}},
        TokenCase{Syntax::HTML, "<!-- note -->", "<!-- note -->", 0, {"comment"}, {}},
        TokenCase{Syntax::TOML, "[server]\nport = 80\n", "server", 0, {"type"}, {"property"}},
        TokenCase{Syntax::TOML, "[server]\nport = 80\n", "[", 0, {"punctuation.bracket"}, {}},
        TokenCase{Syntax::TOML, "[server]\nport = 80\n", "80", 0, {"number"}, {}},
        TokenCase{Syntax::Markdown, "# Title\n\nSome text.\n", "Title", 0, {"text.title"}, {}},
        TokenCase{Syntax::Markdown, "# Title\n\nSome text.\n", "#", 0, {"punctuation.special"},
                  {}},
        TokenCase{Syntax::Markdown, "Some text.\n\n- item\n", "Some text.", 0, {},
                  {"text.title"}},
        TokenCase{Syntax::MarkdownInline, "Use `code` here", "`code`", 0, {"text.literal"}, {}},
        TokenCase{Syntax::MarkdownInline, "Use `code` here", "`", 0, {"punctuation.delimiter"},
                  {}},
        TokenCase{Syntax::MarkdownInline, "Use *this*", "*this*", 0, {"text.emphasis"}, {}}));

TEST(TreeSitterQuery, CapturesAreOrderedAndKeptToTheAskedRange)
{
    const QByteArray source = R"({"first": 1, "second": 2})";
    const auto query = TreeSitterQuery::shared(Syntax::JSON, QueryKind::Highlights);
    const auto tree = TreeSitterGrammars::parse(Syntax::JSON, source);
    ASSERT_TRUE(query && tree);

    const auto all = query->captures(tree.get(), source);
    ASSERT_FALSE(all.empty());
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_LE(all[i - 1].startByte, all[i].startByte);
        if (all[i - 1].startByte == all[i].startByte) {
            EXPECT_GE(all[i - 1].endByte, all[i].endByte);
        }
    }
    // The key pattern comes before the plain-string pattern, on the same node.
    EXPECT_EQ(all[0].name, QStringLiteral("string.special.key"));
    EXPECT_EQ(all[1].name, QStringLiteral("string"));
    EXPECT_LT(all[0].patternIndex, all[1].patternIndex);

    const auto start = std::uint32_t(source.indexOf("\"second\""));
    const auto tail = query->captures(tree.get(), source, start, std::uint32_t(source.size()));
    ASSERT_FALSE(tail.empty());
    for (const TreeSitterCapture &capture : tail)
        EXPECT_GT(capture.endByte, start) << text(source, capture);
    EXPECT_EQ(namesOnToken(tail, source, "\"first\"", 0), std::set<std::string>{});
    EXPECT_TRUE(namesOnToken(tail, source, "\"second\"", 0).count("string.special.key"));
}

TEST(TreeSitterQuery, InlineMarkdownRunsInsideTheBlockInlines)
{
    const QByteArray source = "# Title with `code`\n\nPlain *text*.\n";
    const auto block = TreeSitterGrammars::parse(Syntax::Markdown, source);
    ASSERT_TRUE(block);
    // Collect the (inline) nodes the block grammar leaves to the inline grammar.
    std::vector<TSRange> ranges;
    std::vector<TSNode> pending{ts_tree_root_node(block.get())};
    while (!pending.empty()) {
        const TSNode node = pending.back();
        pending.pop_back();
        if (std::string_view(ts_node_type(node)) == "inline") {
            ranges.push_back({ts_node_start_point(node), ts_node_end_point(node),
                              ts_node_start_byte(node), ts_node_end_byte(node)});
            continue;
        }
        for (std::uint32_t i = ts_node_child_count(node); i-- > 0;)
            pending.push_back(ts_node_child(node, i));
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const TSRange &a, const TSRange &b) { return a.start_byte < b.start_byte; });
    ASSERT_EQ(ranges.size(), 2u);

    const auto inlineTree = TreeSitterGrammars::parse(Syntax::MarkdownInline, source, ranges);
    ASSERT_TRUE(inlineTree);
    const auto query = TreeSitterQuery::shared(Syntax::MarkdownInline, QueryKind::Highlights);
    const auto captures = query->captures(inlineTree.get(), source);
    EXPECT_TRUE(namesOnToken(captures, source, "`code`", 0).count("text.literal"));
    EXPECT_TRUE(namesOnToken(captures, source, "*text*", 0).count("text.emphasis"));
}

struct PredicateCase
{
    const char *label;
    QByteArray query;
    QByteArray source;
    std::vector<std::string> captured; // texts of the surviving captures, in order
};

void PrintTo(const PredicateCase &c, std::ostream *os)
{
    *os << c.label;
}

class TreeSitterQueryPredicates : public testing::TestWithParam<PredicateCase>
{};

TEST_P(TreeSitterQueryPredicates, FilterMatchesOnTheirText)
{
    const PredicateCase &c = GetParam();
    QString error;
    const auto query =
        TreeSitterQuery::compile(TreeSitterGrammars::language(Syntax::JSON), c.query, &error);
    ASSERT_TRUE(query) << error.toStdString();
    const auto tree = TreeSitterGrammars::parse(Syntax::JSON, c.source);
    std::vector<std::string> texts;
    for (const TreeSitterCapture &capture : query->captures(tree.get(), c.source))
        texts.push_back(text(c.source, capture));
    EXPECT_EQ(texts, c.captured);
}

INSTANTIATE_TEST_SUITE_P(
    Json, TreeSitterQueryPredicates,
    testing::Values(
        PredicateCase{"MatchFiltersOut", R"(((string_content) @s (#match? @s "^[A-Z]")))",
                      R"(["Abc", "abc", "Zed"])", {"Abc", "Zed"}},
        PredicateCase{"MatchSearchesAnywhere", R"(((string_content) @s (#match? @s "b+c")))",
                      R"(["abbc", "cab"])", {"abbc"}},
        PredicateCase{"NotMatch", R"(((string_content) @s (#not-match? @s "^[A-Z]")))",
                      R"(["Abc", "abc"])", {"abc"}},
        PredicateCase{"MatchIsUnicodeAware", R"(((string_content) @s (#match? @s "^\\p{Lu}")))",
                      R"(["Émile", "émile"])", {"Émile"}},
        PredicateCase{"EqString", R"(((string_content) @s (#eq? @s "abc")))",
                      R"(["abc", "abcd"])", {"abc"}},
        PredicateCase{"NotEqString", R"(((string_content) @s (#not-eq? @s "abc")))",
                      R"(["abc", "abcd"])", {"abcd"}},
        PredicateCase{"EqCapture",
                      R"(((pair key: (string) @k value: (string) @v) (#eq? @k @v)))",
                      R"({"a": "a", "b": "c"})", {R"("a")", R"("a")"}},
        PredicateCase{"NotEqCapture",
                      R"(((pair key: (string) @k value: (string) @v) (#not-eq? @k @v)))",
                      R"({"a": "a", "b": "c"})", {R"("b")", R"("c")"}},
        PredicateCase{"AnyOf", R"(((string_content) @s (#any-of? @s "x" "y")))",
                      R"(["x", "y", "z"])", {"x", "y"}},
        PredicateCase{"NotAnyOf", R"(((string_content) @s (#not-any-of? @s "x" "y")))",
                      R"(["x", "y", "z"])", {"z"}},
        // One capture name on two nodes: #eq? needs both to pass, #any-eq? one of them.
        PredicateCase{"EqOnEveryNodeOfACapture",
                      R"(((pair key: (string) @s value: (string) @s) (#eq? @s "\"a\"")))",
                      R"({"a": "a", "b": "a", "c": "c"})", {R"("a")", R"("a")"}},
        PredicateCase{"AnyEqOnOneNodeOfACapture",
                      R"(((pair key: (string) @s value: (string) @s) (#any-eq? @s "\"a\"")))",
                      R"({"a": "a", "b": "a", "c": "c"})",
                      {R"("a")", R"("a")", R"("b")", R"("a")"}},
        PredicateCase{"AnyNotMatchOnOneNodeOfACapture",
                      R"(((pair key: (string) @s value: (string) @s) (#any-not-match? @s "a")))",
                      R"({"a": "a", "b": "a", "c": "c"})",
                      {R"("b")", R"("a")", R"("c")", R"("c")"}},
        PredicateCase{"DirectivesAreNoConditions",
                      R"(((number) @n (#set! priority "90") (#is? local) (#offset! @n 0 1 0 -1)))",
                      R"([1, 2])", {"1", "2"}}),
    [](const testing::TestParamInfo<PredicateCase> &info) { return info.param.label; });

TEST(TreeSitterQuery, SetDirectivesBecomePatternProperties)
{
    const auto query = TreeSitterQuery::shared(Syntax::HTML, QueryKind::Injections);
    ASSERT_TRUE(query);
    std::set<std::string> languages;
    for (std::uint32_t i = 0; i < query->patternCount(); ++i)
        languages.insert(query->properties(i).value(QStringLiteral("injection.language")).toStdString());
    EXPECT_EQ(languages, (std::set<std::string>{"css", "javascript"}));
    EXPECT_TRUE(query->properties(999).isEmpty());
}

TEST(TreeSitterQuery, MalformedQueriesFailWithAMessage)
{
    struct Case
    {
        QByteArray source;
        const char *inMessage;
    };
    const Case cases[] = {
        {"(no_such_node) @x", "unknown node type"},
        {"(string", "line 1"},
        {"(array)\n(pair key: (string) @k) (nosuch)", "line 2, column 26"},
        {R"(((string) @s (#match? @s "[")))", "Invalid regular expression"},
        {R"(((string) @s (#eq? @s)))", "Wrong arguments to #eq?"},
        {R"(((string) @s (#match? @s @s)))", "Wrong arguments to #match?"},
        {R"(((string) @s (#any-of? @s)))", "Wrong arguments to #any-of?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        QString error;
        EXPECT_EQ(TreeSitterQuery::compile(TreeSitterGrammars::language(Syntax::JSON), c.source,
                                           &error),
                  nullptr);
        EXPECT_TRUE(error.contains(QLatin1String(c.inMessage))) << error.toStdString();
    }
    EXPECT_EQ(TreeSitterQuery::compile(nullptr, "(string) @s"), nullptr);
}

TEST(TreeSitterQuery, SharedQueriesServeSeveralThreadsAtOnce)
{
    const QByteArray source = R"({"a": [1, 2, {"b": null}], "c": "d"})";
    const auto expected = highlight(Syntax::JSON, source);
    ASSERT_FALSE(expected.empty());
    std::vector<std::vector<TreeSitterCapture>> results(8);
    std::vector<std::thread> threads;
    for (auto &result : results) {
        threads.emplace_back([&result, &source] {
            for (int i = 0; i < 20; ++i)
                result = highlight(Syntax::JSON, source);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const auto &result : results)
        EXPECT_EQ(result, expected);
}

TEST(TreeSitterQuery, HostileTextStaysInsideItsBytes)
{
    const QByteArray garbage = QByteArray("\xff\xfe{[[<a =\"\x80 ```\n# [x](").repeated(50);
    for (Syntax syntax : TreeSitterGrammars::allSyntaxes) {
        SCOPED_TRACE(TreeSitterGrammars::name(syntax).toStdString());
        for (const TreeSitterCapture &capture : highlight(syntax, garbage)) {
            EXPECT_LE(capture.startByte, capture.endByte);
            EXPECT_LE(capture.endByte, std::uint32_t(garbage.size()));
        }
    }
    // A tree judged against shorter text than it was parsed from: predicates see clipped text.
    const QByteArray source = R"(["abc"])";
    const auto query = TreeSitterQuery::compile(TreeSitterGrammars::language(Syntax::JSON),
                                                R"(((string_content) @s (#eq? @s "abc")))");
    const auto tree = TreeSitterGrammars::parse(Syntax::JSON, source);
    EXPECT_TRUE(query->captures(tree.get(), QByteArrayView(source).first(3)).empty());
}

TEST(TreeSitterGrammars, DeepNestingIsParsedOrTimedOutButNeverFatal)
{
    // The YAML and Markdown scanners save one entry per open level; past about 250 levels
    // that would overrun the runtime's state buffer. Far deeper texts, most with errors to
    // recover from, meet the runtime's own parse stack.
    auto repeat = [](const QByteArray &unit, int times) { return unit.repeated(times); };
    QByteArray yamlIndents;
    for (int i = 0; i < 600; ++i)
        yamlIndents += QByteArray(i, ' ') + "k:\n";
    QByteArray lists;
    for (int i = 0; i < 400; ++i)
        lists += QByteArray(i * 2, ' ') + "- a\n";
    struct Case
    {
        Syntax syntax;
        QByteArray source;
        bool mustParse;
    };
    const Case cases[] = {
        {Syntax::Markdown, QByteArray(3000, '>') + " x\n", true},
        {Syntax::Markdown, lists, true},
        {Syntax::YAML, yamlIndents, true},
        {Syntax::YAML, QByteArray(2000, '['), true},
        {Syntax::JSON, QByteArray(5000, '['), true},
        {Syntax::JSON, QByteArray(100000, '['), true},
        {Syntax::JSON, repeat(R"({"a": )", 70000) + "@", true},
        {Syntax::JSON, repeat("[", 70000) + "1" + repeat("]", 70000), true},
        {Syntax::YAML, repeat("{a: ", 30000), false},
        {Syntax::YAML, repeat("- ", 70000), false},
        {Syntax::TOML, "a = " + repeat("{b = ", 30000), false},
        {Syntax::HTML, repeat("<div>", 70000), false},
        {Syntax::HTML, repeat("<div></p>", 70000), false},
        {Syntax::Markdown, QByteArray(70000, '>') + " x\n", false},
        {Syntax::MarkdownInline, repeat("*a ", 70000), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(TreeSitterGrammars::name(c.syntax).toStdString() + " "
                     + c.source.left(12).toStdString());
        QString error;
        const int scale = c.mustParse ? testing_support::kTimeBudgetScale : 1;
        const auto tree = TreeSitterGrammars::parse(
            c.syntax, c.source, {}, TreeSitterGrammars::DefaultParseTimeout * scale, &error);
        if (c.mustParse) {
            EXPECT_TRUE(tree) << error.toStdString();
        }
        if (tree) {
            EXPECT_LE(ts_node_end_byte(ts_tree_root_node(tree.get())), std::uint32_t(c.source.size()));
            for (const TreeSitterCapture &capture : highlight(c.syntax, c.source))
                EXPECT_LE(capture.endByte, std::uint32_t(c.source.size()));
        } else {
            EXPECT_EQ(error, TreeSitterGrammars::parseLimitMessage());
        }
    }
}

TEST(TreeSitterGrammars, AParseStopsAtItsTimeLimit)
{
    // Error recovery over thousands of unclosed YAML flow mappings is slow; a tight limit
    // ends it with a message instead of a tree.
    QString error;
    const auto tree = TreeSitterGrammars::parse(Syntax::YAML, QByteArray("{a: ").repeated(30000), {},
                                                std::chrono::milliseconds(20), &error);
    EXPECT_FALSE(tree);
    EXPECT_EQ(error, TreeSitterGrammars::parseLimitMessage());
}

TEST(TreeSitterGrammars, LargeFlatDocumentsParse)
{
    const std::pair<Syntax, QByteArray> cases[] = {
        {Syntax::JSON, "[" + QByteArray(R"({"k": [1, {"s": "]]]"}]}, )").repeated(30000) + "1]"},
        {Syntax::JSON, R"([")" + QByteArray(20000, '[') + R"("])"},
        {Syntax::YAML, QByteArray("- [a, {b: ']]'}]  # [[[\n").repeated(20000)},
        {Syntax::TOML, QByteArray("k = [1, {a = \"]]\"}] # [[[\n").repeated(20000)},
        {Syntax::HTML, QByteArray("<ul><li>a<li>b</ul><p>x<p>y<br><img src=\"/>\"><!-- <div> -->")
                           .repeated(20000)},
        {Syntax::HTML, "<script>" + QByteArray("<div>").repeated(20000) + "</script>"},
        {Syntax::Markdown, QByteArray("- item with *emphasis*\n> quote\n\n").repeated(20000)},
    };
    for (const auto &[syntax, source] : cases) {
        SCOPED_TRACE(TreeSitterGrammars::name(syntax).toStdString());
        QString error;
        const auto budget = TreeSitterGrammars::DefaultParseTimeout * testing_support::kTimeBudgetScale;
        EXPECT_TRUE(TreeSitterGrammars::parse(syntax, source, {}, budget, &error))
            << error.toStdString();
    }
}

TEST(TreeSitterGrammars, LongYamlDocumentsParseWithoutErrors)
{
    // The YAML scanner's row and column counters used to be 16 bits wide.
    const QByteArray source = QByteArray("- id: 1\n  tags:\n    - a\n").repeated(12000) + "- "
                              + QByteArray(40000, 'x') + "\n- last: [a, b]\n";
    const auto tree = TreeSitterGrammars::parse(Syntax::YAML, source);
    ASSERT_TRUE(tree);
    EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
    // The lines in view, as the views ask: one query over the whole list may reach its limit.
    const auto query = TreeSitterQuery::shared(Syntax::YAML, QueryKind::Highlights);
    ASSERT_TRUE(query);
    const auto captures = query->captures(tree.get(), source, std::uint32_t(source.lastIndexOf("- last")),
                                          std::uint32_t(source.size()));
    EXPECT_TRUE(namesOnToken(captures, source, "last", 0).count("property"));
}

TEST(TreeSitterGrammars, SlowParsesStopAtTheTimeout)
{
    // Error recovery over unmatched emphasis is quadratic in the runtime.
    const QByteArray source = QByteArray("*a ").repeated(20000);
    QString error;
    const auto tree = TreeSitterGrammars::parse(Syntax::MarkdownInline, source, {},
                                                std::chrono::milliseconds(5), &error);
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(error, TreeSitterGrammars::parseLimitMessage());
}

TEST(Utf8OffsetMap, MapsBytesToUtf16AndBack)
{
    const QString text = QStringLiteral("aé😀\n") + QString(100, u'x') + QStringLiteral("€😀z");
    const QByteArray utf8 = text.toUtf8();
    const Utf8OffsetMap map(utf8);
    EXPECT_EQ(map.utf8Size(), utf8.size());
    EXPECT_EQ(map.utf16Size(), text.size());

    // Every character boundary maps exactly, both ways.
    qsizetype byte = 0;
    for (qsizetype unit = 0; unit <= text.size();) {
        EXPECT_EQ(map.utf16Offset(byte), unit) << "byte " << byte;
        EXPECT_EQ(map.utf8Offset(unit), byte) << "unit " << unit;
        EXPECT_EQ(Utf8OffsetMap::utf16OffsetIn(utf8, byte), unit);
        if (unit == text.size())
            break;
        const bool pair = text.at(unit).isHighSurrogate();
        byte += QStringView(text).sliced(unit, pair ? 2 : 1).toUtf8().size();
        unit += pair ? 2 : 1;
    }

    struct Case
    {
        qsizetype from;
        qsizetype expected;
    };
    // Inside a character: its start. Past either end: clamped.
    for (const Case &c : {Case{2, 1}, Case{4, 2}, Case{6, 2}, Case{-5, 0}, Case{9999, text.size()}})
        EXPECT_EQ(map.utf16Offset(c.from), c.expected) << "byte " << c.from;
    for (const Case &c : {Case{3, 3}, Case{-1, 0}, Case{9999, utf8.size()}})
        EXPECT_EQ(map.utf8Offset(c.from), c.expected) << "unit " << c.from;

    // A capture found in the bytes lands on the same characters of the QString.
    const QByteArray json = QStringLiteral(u"{\"é😀\": \"x\"}").toUtf8();
    const auto captures = highlight(Syntax::JSON, json);
    ASSERT_FALSE(captures.empty());
    const Utf8OffsetMap jsonMap(json);
    const QString jsonText = QString::fromUtf8(json);
    const qsizetype start = jsonMap.utf16Offset(captures[0].startByte);
    const qsizetype end = jsonMap.utf16Offset(captures[0].endByte);
    EXPECT_EQ(jsonText.mid(start, end - start), QStringLiteral(u"\"é😀\""));

    const Utf8OffsetMap empty{QByteArray()};
    EXPECT_EQ(empty.utf16Offset(3), 0);
    EXPECT_EQ(empty.utf8Offset(3), 0);
}
