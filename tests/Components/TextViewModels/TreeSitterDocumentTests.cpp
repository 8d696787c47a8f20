#include "Components/FastTextView/TreeSitterDocument.h"
#include "support/TimeBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Syntax = TreeSitterGrammars::Syntax;
using Span = TreeSitterDocument::Span;

// The capture name over every unit of WHAT (its first occurrence after FROM); "plain" for none,
// "mixed" when the units disagree.
QString captureOf(const TreeSitterDocument &document, const QList<Span> &spans, const QString &text,
                  const QString &what, qsizetype from = 0)
{
    const qsizetype at = text.indexOf(what, from);
    if (at < 0)
        return QStringLiteral("missing");
    std::optional<int> capture;
    for (const Span &span : spans) {
        if (span.range.end() <= at || span.range.location >= at + what.size())
            continue;
        if (capture && *capture != span.capture)
            return QStringLiteral("mixed");
        capture = span.capture;
    }
    if (!capture || *capture < 0)
        return QStringLiteral("plain");
    return document.captureNames().value(*capture);
}

struct Parsed
{
    std::unique_ptr<TreeSitterDocument> document;
    QList<Span> spans;
};

Parsed parsed(Syntax syntax, const QString &text)
{
    Parsed result{std::make_unique<TreeSitterDocument>(syntax), {}};
    result.document->setText(text);
    EXPECT_TRUE(result.document->parse()) << result.document->error().toStdString();
    result.spans = result.document->highlight({0, text.size()});
    return result;
}

struct CaptureCase
{
    const char *name;
    Syntax syntax;
    QString text;
    std::vector<std::pair<QString, QString>> expected; // piece of text, capture name
};

[[maybe_unused]] static void PrintTo(const CaptureCase &c, std::ostream *os)
{
    *os << c.name;
}

class TreeSitterDocumentCaptures : public ::testing::TestWithParam<CaptureCase>
{
};

TEST_P(TreeSitterDocumentCaptures, NamesTheExpectedCaptures)
{
    const CaptureCase &c = GetParam();
    const Parsed p = parsed(c.syntax, c.text);
    for (const auto &[piece, capture] : c.expected)
        EXPECT_EQ(captureOf(*p.document, p.spans, c.text, piece), capture) << c.name << ": " << piece.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Grammars, TreeSitterDocumentCaptures,
    ::testing::Values(
        CaptureCase{"json", Syntax::JSON,
                    QStringLiteral("{\"key\": \"value\", \"n\": -1.5, \"b\": true, \"z\": null}"),
                    {{QStringLiteral("\"key\""), QStringLiteral("string.special.key")},
                     {QStringLiteral("\"value\""), QStringLiteral("string")},
                     {QStringLiteral("-1.5"), QStringLiteral("number")},
                     {QStringLiteral("true"), QStringLiteral("constant.builtin")},
                     {QStringLiteral("null"), QStringLiteral("constant.builtin")},
                     {QStringLiteral(": "), QStringLiteral("plain")}}},
        CaptureCase{"yaml", Syntax::YAML, QStringLiteral("name: value\ncount: 3\nok: true\n# note\n- &a x\n"),
                    {{QStringLiteral("name"), QStringLiteral("property")},
                     {QStringLiteral("value"), QStringLiteral("string")},
                     {QStringLiteral("3"), QStringLiteral("number")},
                     {QStringLiteral("true"), QStringLiteral("boolean")},
                     {QStringLiteral("# note"), QStringLiteral("comment")},
                     {QStringLiteral(":"), QStringLiteral("punctuation.delimiter")}}},
        CaptureCase{"toml", Syntax::TOML, QStringLiteral("[server]\nport = 8080\nname = \"x\" # c\n"),
                    {{QStringLiteral("["), QStringLiteral("punctuation.bracket")},
                     {QStringLiteral("8080"), QStringLiteral("number")},
                     {QStringLiteral("\"x\""), QStringLiteral("string")},
                     {QStringLiteral("="), QStringLiteral("operator")},
                     {QStringLiteral("# c"), QStringLiteral("comment")}}},
        CaptureCase{"html", Syntax::HTML, QStringLiteral("<p class=\"wide\">text</p><!-- note -->"),
                    {{QStringLiteral("p"), QStringLiteral("tag")},
                     {QStringLiteral("class"), QStringLiteral("attribute")},
                     {QStringLiteral("wide"), QStringLiteral("string")},
                     {QStringLiteral("<"), QStringLiteral("punctuation.bracket")},
                     {QStringLiteral("text"), QStringLiteral("plain")},
                     {QStringLiteral("<!-- note -->"), QStringLiteral("comment")}}},
        CaptureCase{"xml through html", Syntax::HTML, QStringLiteral("<?xml version=\"1.0\"?><root a=\"1\"/>"),
                    {{QStringLiteral("root"), QStringLiteral("tag")}, {QStringLiteral("a="), QStringLiteral("mixed")}}},
        CaptureCase{"markdown", Syntax::Markdown,
                    QStringLiteral("# Title\n\nSome *em* and `code` [l](http://x)\n\n- item\n"),
                    {{QStringLiteral("#"), QStringLiteral("punctuation.special")},
                     {QStringLiteral("Title"), QStringLiteral("text.title")},
                     {QStringLiteral("`code`").mid(1, 4), QStringLiteral("text.literal")},
                     {QStringLiteral("em"), QStringLiteral("text.emphasis")},
                     {QStringLiteral("http://x"), QStringLiteral("text.uri")},
                     {QStringLiteral("- "), QStringLiteral("punctuation.special")}}}),
    [](const ::testing::TestParamInfo<CaptureCase> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(TreeSitterDocument, AnEditReparsesIncrementallyToTheSameColours)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("{\"id\": %1, \"name\": \"n%1\", \"ok\": true},\n").arg(i);
    text = u'[' + text + QStringLiteral("0]");
    TreeSitterDocument document(Syntax::JSON);
    document.setText(text);
    ASSERT_TRUE(document.parse());
    EXPECT_FALSE(document.lastParseWasIncremental());

    // Turn a number into a string: the colours of that value change, the rest stay.
    const qsizetype at = text.indexOf(u"\"id\": 100") + 6;
    document.applyEdit(at, 3, QStringLiteral("\"s\""));
    text.replace(at, 3, QStringLiteral("\"s\""));
    ASSERT_TRUE(document.parse());
    EXPECT_TRUE(document.lastParseWasIncremental());

    TreeSitterDocument fresh(Syntax::JSON);
    fresh.setText(text);
    ASSERT_TRUE(fresh.parse());
    EXPECT_EQ(document.highlight({0, text.size()}), fresh.highlight({0, text.size()}));
    EXPECT_EQ(captureOf(document, document.highlight({at - 10, 20}), text, QStringLiteral("\"s\"")),
              QStringLiteral("string"));
}

TEST(TreeSitterDocument, YAMLIndentationSurvivesIncrementalEdits)
{
    QString text = QStringLiteral("a:\n  b: 1\n  c: 2\nd: 3\n");
    TreeSitterDocument document(Syntax::YAML);
    document.setText(text);
    ASSERT_TRUE(document.parse());
    const qsizetype at = text.indexOf(u"c:");
    document.applyEdit(at, 0, QStringLiteral("x: \u00E9\n  "));
    text.insert(at, QStringLiteral("x: \u00E9\n  "));
    ASSERT_TRUE(document.parse());
    TreeSitterDocument fresh(Syntax::YAML);
    fresh.setText(text);
    ASSERT_TRUE(fresh.parse());
    EXPECT_EQ(document.highlight({0, text.size()}), fresh.highlight({0, text.size()}));
}

TEST(TreeSitterDocument, ARangeIsColouredOnItsOwn)
{
    const QString text = QStringLiteral("{\"a\": \"xxxxxxxx\", \"b\": 2}");
    const Parsed p = parsed(Syntax::JSON, text);
    const QList<Span> part = p.document->highlight({8, 12});
    ASSERT_FALSE(part.isEmpty());
    EXPECT_EQ(part.front().range.location, 8);
    EXPECT_EQ(part.back().range.end(), 20);
    qsizetype covered = 0;
    for (const Span &span : part)
        covered += span.range.length;
    EXPECT_EQ(covered, 12);
}

TEST(TreeSitterDocument, UnpaintedCapturesNeverHideAPaintedOne)
{
    const QString text = QStringLiteral("{\"key\": 1}");
    TreeSitterDocument document(Syntax::JSON);
    std::vector<bool> painted(size_t(document.captureNames().size()), true);
    painted[size_t(document.captureNames().indexOf(QStringLiteral("string.special.key")))] = false;
    document.setPaintedCaptures(painted);
    document.setText(text);
    ASSERT_TRUE(document.parse());
    EXPECT_EQ(captureOf(document, document.highlight({0, text.size()}), text, QStringLiteral("\"key\"")),
              QStringLiteral("string"));
}

TEST(TreeSitterDocument, DeepNestingWithAnErrorIsColoured)
{
    // 70,000 unclosed objects and a stray token: error recovery over a parse stack that deep.
    const QString text = QStringLiteral(R"({"a": )").repeated(70000) + QStringLiteral("@ 1");
    TreeSitterDocument document(Syntax::JSON);
    document.setText(text);
    ASSERT_TRUE(document.parse()) << document.error().toStdString();
    // The unclosed objects are one error to the grammar: their keys are coloured as strings.
    auto colouredAsString = [&](TextRange range) {
        const QList<Span> spans = document.highlight(range);
        return std::any_of(spans.begin(), spans.end(), [&](const Span &span) {
            return span.capture >= 0 && document.captureNames().value(span.capture).startsWith(u"string");
        });
    };
    EXPECT_TRUE(colouredAsString({0, 100}));
    // An edit deep inside reparses incrementally.
    document.applyEdit(text.size() / 2, 0, QStringLiteral(" "));
    ASSERT_TRUE(document.parse());
    EXPECT_TRUE(document.lastParseWasIncremental());
    EXPECT_TRUE(colouredAsString({text.size() / 2 - 50, 100}));
}

TEST(TreeSitterDocument, ACancelledParseIsTriedAgain)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("- key%1: [1, 2, {a: b}]\n").arg(i);
    TreeSitterDocument document(Syntax::YAML);
    std::atomic<size_t> cancel{1};
    document.setCancellationFlag(&cancel);
    document.setText(text);
    EXPECT_FALSE(document.parse());
    cancel = 0;
    EXPECT_TRUE(document.parse());
    EXPECT_TRUE(document.hasTree());
}

} // namespace

namespace {

// A window deep inside a long flat list is coloured like the same text at the start: the
// search starts at the nodes around the window, not at the list that holds everything.
TEST(TreeSitterDocument, AWindowInsideALongListIsColoured)
{
    const struct
    {
        Syntax syntax;
        QString item;
        QString open;
        QString close;
    } cases[] = {
        {Syntax::JSON, QStringLiteral("{\"k\": \"v\", \"n\": 1},"), QStringLiteral("["), QStringLiteral("0]")},
        {Syntax::YAML, QStringLiteral("- k: v\n  n: 1\n"), QString(), QString()},
    };
    for (const auto &c : cases) {
        QString text = c.open;
        for (int i = 0; i < 20000; ++i)
            text += c.item;
        text += c.close;
        TreeSitterDocument document(c.syntax);
        document.setText(text);
        ASSERT_TRUE(document.parse());
        const qsizetype middle = c.open.size() + c.item.size() * 10000;
        const QList<Span> inside = document.highlight({middle, c.item.size()});
        const QList<Span> first = document.highlight({c.open.size(), c.item.size()});
        ASSERT_EQ(inside.size(), first.size());
        for (qsizetype i = 0; i < inside.size(); ++i) {
            EXPECT_EQ(inside[i].capture, first[i].capture);
            EXPECT_EQ(inside[i].range.length, first[i].range.length);
        }
        EXPECT_GT(inside.size(), 3);
    }
}

} // namespace

namespace {

// A long YAML list; the window asked for lies in its middle.
QString longYaml()
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("- name: user%1\n  count: %1\n").arg(i);
    return text;
}

TEST(TreeSitterDocument, ARegionIsColouredWithoutTheWholeTextsTree)
{
    const QString text = longYaml();
    TreeSitterDocument document(Syntax::YAML);
    document.setText(text);
    const qsizetype at = text.indexOf(QStringLiteral("name: user2000"));
    // Asked from inside a line: the region starts at that line's start.
    ASSERT_TRUE(document.parseRegion({at + 3, 400}));
    EXPECT_FALSE(document.hasTree());
    ASSERT_TRUE(document.region());
    EXPECT_EQ(document.region()->location, at - 2);
    const QList<Span> spans = document.highlight({at, 200});
    EXPECT_EQ(captureOf(document, spans, text, QStringLiteral("name"), at), QStringLiteral("property"));
    EXPECT_EQ(captureOf(document, spans, text, QStringLiteral("2000"), at + 20), QStringLiteral("number"));
    // Outside the region the text stays plain; an edit drops the region.
    const QList<Span> far = document.highlight({0, 50});
    ASSERT_EQ(far.size(), 1);
    EXPECT_EQ(far[0].capture, -1);
    document.applyEdit(0, 0, QStringLiteral("# c\n"));
    EXPECT_FALSE(document.region());
    // The whole text's tree replaces the region's.
    ASSERT_TRUE(document.parse());
    EXPECT_FALSE(document.region());
    EXPECT_EQ(captureOf(document, document.highlight({0, 50}), QStringLiteral("# c\n") + text, QStringLiteral("name")),
              QStringLiteral("property"));
}

TEST(TreeSitterDocument, AWholeParseOutOfTimeLeavesRegionsToColour)
{
    const QString text = longYaml();
    TreeSitterDocument document(Syntax::YAML);
    document.setParseTimeout(std::chrono::microseconds(1));
    document.setText(text);
    EXPECT_FALSE(document.parse());
    EXPECT_EQ(document.error(), TreeSitterGrammars::parseLimitMessage());
    // Edits do not run into the same limit again, until a new text is given.
    document.applyEdit(0, 0, QStringLiteral("#\n"));
    EXPECT_FALSE(document.parse());
    const QString edited = QStringLiteral("#\n") + text;
    const qsizetype at = edited.indexOf(QStringLiteral("count: 3999"));
    ASSERT_TRUE(document.parseRegion({at, 100}));
    EXPECT_EQ(captureOf(document, document.highlight({at, 100}), edited, QStringLiteral("3999"), at),
              QStringLiteral("number"));
    document.setParseTimeout(TreeSitterGrammars::DefaultParseTimeout
                             * testing_support::kTimeBudgetScale);
    document.setText(text);
    EXPECT_TRUE(document.parse());
}

} // namespace
