#include "Components/HTTPTextView/HTTPTextHighlighting.h"
#include "Components/TextPatterns/TextLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using HTTPTextHighlighting::Colouring;
using T = ThemeToken;

// What each unit of TEXT ends up with once the colourings are laid on in order.
struct Painted
{
    std::vector<std::optional<ThemeToken>> tokens;
    std::vector<bool> bold;
};

Painted paint(const QString &text)
{
    Painted painted{std::vector<std::optional<ThemeToken>>(size_t(text.size())),
                    std::vector<bool>(size_t(text.size()), false)};
    for (const Colouring &c : HTTPTextHighlighting::highlightLines(text, 0, text.size())) {
        for (qsizetype i = c.range.location; i < c.range.end(); ++i) {
            painted.tokens[size_t(i)] = c.token;
            if (c.bold)
                painted.bold[size_t(i)] = true;
        }
    }
    return painted;
}

// The token of the units of WHAT (its first occurrence at or after FROM) when they agree.
std::optional<ThemeToken> tokenOf(const QString &text, const Painted &painted, const QString &what, qsizetype from = 0)
{
    const qsizetype at = text.indexOf(what, from);
    EXPECT_GE(at, 0) << what.toStdString();
    if (at < 0)
        return std::nullopt;
    const std::optional<ThemeToken> first = painted.tokens[size_t(at)];
    for (qsizetype i = at; i < at + what.size(); ++i)
        EXPECT_EQ(painted.tokens[size_t(i)], first) << "inside " << what.toStdString();
    return first;
}

TEST(HTTPTextHighlighting, RecognisesOnlyRealRequestLines)
{
    const QString text = QStringLiteral("GET\nget /users\nGETX /a\n  GET /users HTTP/1.1\n");
    const Painted painted = paint(text);
    for (qsizetype i = 0; i < text.indexOf(u"  GET"); ++i)
        EXPECT_FALSE(painted.tokens[size_t(i)]) << i;
    const qsizetype method = text.indexOf(u"GET /users");
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("GET"), method), T::keyword);
    EXPECT_TRUE(painted.bold[size_t(method)]);
    EXPECT_FALSE(painted.tokens[size_t(method - 1)]);
    EXPECT_FALSE(tokenOf(text, painted, QStringLiteral("/users HTTP/1.1"), method));
}

TEST(HTTPTextHighlighting, HeaderBlocksEndAtABlankLineOrASeparator)
{
    const QString text = QStringLiteral(
        "POST /a\nAccept: text/plain\nnot a header\nX-Two: 2\n\nContent-Type: json\n"
        "### Next\nHost: h\nGET /b\nHost: h\n");
    const Painted painted = paint(text);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("Accept")), T::entityName);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral(":")), T::punctuation);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral(" text/plain")), T::string);
    EXPECT_FALSE(tokenOf(text, painted, QStringLiteral("not a header")));
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("X-Two")), T::entityName);
    EXPECT_FALSE(tokenOf(text, painted, QStringLiteral("Content-Type: json")));
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("###")), T::comment);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral(" Next")), T::type);
    EXPECT_FALSE(tokenOf(text, painted, QStringLiteral("Host: h")));
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("Host"), text.indexOf(u"GET /b")), T::entityName);
}

TEST(HTTPTextHighlighting, NameLinesAndComments)
{
    const QString text = QStringLiteral("#@name plain\n# @name\n# @name  login \n  # note\n");
    const Painted painted = paint(text);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("#@name plain")), T::comment);
    const qsizetype bare = text.indexOf(u"# @name\n");
    EXPECT_EQ(painted.tokens[size_t(bare)], T::comment);
    EXPECT_FALSE(painted.tokens[size_t(bare + 1)]);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("@name"), bare), T::keywordOther);
    const qsizetype named = text.indexOf(u"# @name  login");
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("login"), named), T::variable);
    EXPECT_FALSE(painted.tokens[size_t(named + 7)]); // the blanks between
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("  # note")), T::comment);
}

TEST(HTTPTextHighlighting, FileVariables)
{
    const QString text = QStringLiteral("@host = example.com\n@ = value\n@nothing\n");
    const Painted painted = paint(text);
    EXPECT_EQ(painted.tokens[0], T::keywordOther);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("host")), T::variable);
    EXPECT_FALSE(tokenOf(text, painted, QStringLiteral(" = ")));
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("example.com")), T::string);
    const qsizetype empty = text.indexOf(u"@ = value");
    EXPECT_EQ(painted.tokens[size_t(empty)], T::keywordOther);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("value")), T::string);
    EXPECT_FALSE(tokenOf(text, painted, QStringLiteral("@nothing")));
}

TEST(HTTPTextHighlighting, ReferencesPaintOverHeadersAndComments)
{
    const QString text = QStringLiteral(
        "GET /{{path}}\nAuthorization: Bearer {{token}}{{x}}\nX: {{}} {{open\n\n# see {{ref}}\n");
    const Painted painted = paint(text);
    const qsizetype open = text.indexOf(u"{{token}}");
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral(" Bearer ")), T::string);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("{{"), open), T::variable);
    EXPECT_TRUE(painted.bold[size_t(open)]);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("token"), open), T::variable);
    EXPECT_FALSE(painted.bold[size_t(open + 2)]);
    EXPECT_TRUE(painted.bold[size_t(text.indexOf(u"{{x}}"))]);
    const qsizetype emptyRef = text.indexOf(u"{{}}");
    EXPECT_TRUE(painted.bold[size_t(emptyRef)] && painted.bold[size_t(emptyRef + 3)]);
    const qsizetype unclosed = text.indexOf(u"{{open");
    EXPECT_EQ(painted.tokens[size_t(unclosed)], T::string); // the header value only
    EXPECT_FALSE(painted.bold[size_t(unclosed)]);
    const qsizetype ref = text.indexOf(u"{{ref}}");
    EXPECT_EQ(painted.tokens[size_t(ref - 2)], T::comment);
    EXPECT_TRUE(painted.bold[size_t(ref)]);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("path")), T::variable);
}

TEST(HTTPTextHighlighting, PositionsAreUTF16UnitsAfterEmoji)
{
    const QString text = QStringLiteral("# \U0001F642\nGET /a\nHost: h\n");
    const Painted painted = paint(text);
    const qsizetype get = text.indexOf(u"GET");
    EXPECT_EQ(get, 5);
    EXPECT_EQ(painted.tokens[size_t(get)], T::keyword);
    EXPECT_FALSE(painted.tokens[size_t(get - 1)]);
    EXPECT_EQ(tokenOf(text, painted, QStringLiteral("Host")), T::entityName);
}

TEST(HTTPTextHighlighting, CRLFLeavesAnEmptyLineThatEndsTheHeaders)
{
    const QString text = QStringLiteral("GET /a\r\nHost: h\r\n");
    const Painted painted = paint(text);
    EXPECT_FALSE(tokenOf(text, painted, QStringLiteral("Host")));
}

TEST(HTTPTextHighlighting, ColouringsStayWithinTheStorage)
{
    const QString text = QStringLiteral("GET /a\nHost: h");
    for (const Colouring &c : HTTPTextHighlighting::highlightLines(text, 0, 5))
        EXPECT_LE(c.range.end(), 5);
}

TEST(HTTPTextHighlighting, IncrementalPassesStartAtTheRequestAbove)
{
    const QString text = QStringLiteral("@a = 1\nGET /a\nHost: h\nX: y\n### two\nB: c\n");
    EXPECT_EQ(HTTPTextHighlighting::incrementalPassStart(text, text.indexOf(u"X: y")), text.indexOf(u"GET"));
    EXPECT_EQ(HTTPTextHighlighting::incrementalPassStart(text, text.indexOf(u"B: c")), text.indexOf(u"###"));
    EXPECT_EQ(HTTPTextHighlighting::incrementalPassStart(text, text.indexOf(u"GET")), 0);
    const qsizetype host = text.indexOf(u"Host");
    EXPECT_EQ(TextLines::touchedLines(text, {host + 2, 0}), (TextRange{host, 8}));
    EXPECT_EQ(TextLines::touchedLines(text, {host + 2, 6}), (TextRange{host, 8}));
    EXPECT_EQ(TextLines::touchedLines(text, {host + 2, 7}), (TextRange{host, 13}));
}

} // namespace
