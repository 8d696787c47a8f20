// The HTML editor's own formatter and minifier, and the clean-up of the minifier service's
// result: token rules, layout, CSS that keeps its meaning, and scripts that are not JavaScript.
#include "Modules/Text/HTMLEditor/HTMLFormatter.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char16_t *input;
    const char16_t *expected;
};

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

void PrintTo(const Case &c, std::ostream *os)
{
    *os << text(c.input).toStdString();
}

class Format : public testing::TestWithParam<Case>
{
};

TEST_P(Format, LaysOutOneTokenPerLineByDepth)
{
    EXPECT_EQ(HTMLFormatter::format(text(GetParam().input)), text(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Format,
    testing::Values(
        Case {u"", u""}, Case {u"  \n\t ", u""},
        Case {u"<p>Hello <b>world</b></p>", u"<p>\n    Hello\n    <b>\n        world\n    </b>\n</p>"},
        Case {u"<br><img src=x /><input>", u"<br>\n<img src=x />\n<input>"},
        Case {u"<BR><p>x</p>", u"<BR>\n<p>\n    x\n</p>"},
        Case {u"</div></div><p>x", u"</div>\n</div>\n<p>\n    x"},
        Case {u"<!DOCTYPE html><!-- c --><?xml version='1.0'?><p>", u"<!DOCTYPE html>\n<!-- c -->\n<?xml version='1.0'?>\n<p>"},
        Case {u"<div><style>a{color:red;margin:0}</style></div>",
              u"<div>\n    <style>\n        a {\n        color:red;\n        margin:0\n        }\n    </style>\n</div>"},
        Case {u"<script src='a.js'></script>", u"<script src='a.js'>\n    \n</script>"},
        Case {u"<div><pre>\n  a\n    b\n</pre></div>", u"<div>\n    <pre>\n  a\n    b\n</pre>\n</div>"},
        Case {u"<script>\r\nlet a = 1;\r\n</script>", u"<script>\n    let a = 1;\n</script>"},
        Case {u"xpre   stuff", u"xpre   stuff"},
        Case {u"1 < 2 and 3 > 2", u"1\n< 2 and 3 >\n2"},
        // A "<" that starts no token is carried through.
        Case {u"a <", u"a\n<"},
        Case {u"<style>a{b:c}</style><style>d{e:f}</style>", u"<style>\n    a {\n    b:c\n    }\n</style>\n<style>\n    d {\n    e:f\n    }\n</style>"}));

class Minify : public testing::TestWithParam<Case>
{
};

TEST_P(Minify, MinifiesTokenByToken)
{
    EXPECT_EQ(HTMLFormatter::minify(text(GetParam().input)), text(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Minify,
    testing::Values(
        Case {u"<!-- c --><p>a   b</p>", u"<p>a b</p>"},
        // A quoted attribute value keeps its spaces; text and the tag around it do not.
        Case {u"<input value=\"a  b\">", u"<input value=\"a  b\">"},
        Case {u"<p title='x \t  y'   class=\"a  b\">t   u</p>", u"<p title='x \t  y' class=\"a  b\">t u</p>"},
        Case {u"<a href = \"x  y\">it's   \"a  b\"</a>", u"<a href = \"x  y\">it's \"a b\"</a>"},
        Case {u"<div>  <input value=\"  \">  </div>", u"<div> <input value=\"  \"> </div>"},
        Case {u"<!--[if IE]>  <p>x</p>  <![endif]-->", u"<!--[if IE]><p>x</p><![endif]-->"},
        Case {u"<!-- a\nb -->  <p>", u"<!-- a\nb --> <p>"},
        Case {u"<p>\n<b>x</b>\n</p>", u"<p>\n<b>x</b>\n</p>"},
        Case {u"<style> a { b : c } </style>", u"<style>a{b:c}</style>"},
        Case {u"<script> x = 1 </script>", u"<script>x = 1;</script>"},
        Case {u"<textarea>  a   b  </textarea><pre> x  y </pre>", u"<textarea>  a   b  </textarea><pre> x  y </pre>"},
        Case {u"xpre   stuff", u"xpre stuff"},
        Case {u"  <p>x</p>  ", u"<p>x</p>"},
        Case {u"a <  b", u"a < b"},
        // Script blocks that are not JavaScript get no ";".
        Case {u"<script type=\"application/ld+json\"> {\"a\": 1} </script>",
              u"<script type=\"application/ld+json\"> {\"a\": 1} </script>"},
        Case {u"<script type='text/template'><b>x</b></script>", u"<script type='text/template'><b>x</b></script>"},
        Case {u"<script type=module>f()</script>", u"<script type=module>f();</script>"}));

TEST(HTMLFormatterNormalize, MinifiesStylesAndClosesJavaScriptOnly)
{
    EXPECT_EQ(HTMLFormatter::normalizeInlineCode(
                  QStringLiteral("<p>  a  </p><style> a { b : c } </style><script>x()</script>")),
              QStringLiteral("<p>  a  </p><style>a{b:c}</style><script>x();</script>"));
    EXPECT_EQ(HTMLFormatter::normalizeInlineCode(QStringLiteral("<pre> a  </pre> ")),
              QStringLiteral("<pre> a  </pre> "));
    const QString jsonLD = QStringLiteral("<script type=\"application/ld+json\">{\"@type\":\"Thing\"}</script>");
    EXPECT_EQ(HTMLFormatter::normalizeInlineCode(jsonLD), jsonLD);
    const QString importMap = QStringLiteral("<script type=importmap>{\"imports\":{}}</script>");
    EXPECT_EQ(HTMLFormatter::normalizeInlineCode(importMap), importMap);
    EXPECT_EQ(HTMLFormatter::normalizeInlineCode(QStringLiteral("<script type=\"text/javascript; charset=utf-8\">a</script>")),
              QStringLiteral("<script type=\"text/javascript; charset=utf-8\">a;</script>"));
}

class CSSMinify : public testing::TestWithParam<Case>
{
};

TEST_P(CSSMinify, NeverChangesWhatValidCSSMeans)
{
    EXPECT_EQ(CSSFormatter::minify(text(GetParam().input)), text(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSSMinify,
    testing::Values(
        Case {u"a  >  b { color : red ; }", u"a>b{color:red;}"},
        Case {u"margin: 0 auto", u"margin:0 auto"},
        Case {u"content: ' a  b '", u"content:' a  b '"},
        Case {u"a/*x*/b", u"ab"}, Case {u"a /*x*/ b", u"a b"}, Case {u"a /* open", u"a"},
        // The media query keeps the space that separates "and" from "(".
        Case {u"screen and (max-width: 600px)", u"screen and (max-width:600px)"},
        Case {u"@media screen and (max-width : 600px) { a { b : c } }",
              u"@media screen and (max-width:600px){a{b:c}}"},
        Case {u"@supports not (display: grid) { a { b: c } }", u"@supports not (display:grid){a{b:c}}"},
        // Arithmetic in calc() needs its spaces.
        Case {u"a { width: calc(1px + 2px); height: calc( 100% - 3em ) }",
              u"a{width:calc(1px + 2px);height:calc(100% - 3em)}"},
        // The descendant space before a pseudo-class.
        Case {u"div :first-child { color: red }", u"div :first-child{color:red}"},
        Case {u"ul li :not( .a ) , p > a:hover { x: y }", u"ul li :not(.a),p>a:hover{x:y}"},
        Case {u"a { b: c } div :hover { d: e }", u"a{b:c}div :hover{d:e}"},
        // Strings and escapes stay whole.
        Case {u"a::after { content: \"a\\\"  b\" ; }", u"a::after{content:\"a\\\"  b\";}"},
        Case {u"a { content: 'it\\'s  ;  }' }", u"a{content:'it\\'s  ;  }'}"},
        Case {u".a\\:b { c: d }", u".a\\:b{c:d}"},
        Case {u"a { background: url(data:image/png;base64,AAA) no-repeat }",
              u"a{background:url(data:image/png;base64,AAA) no-repeat}"},
        Case {u"a { margin: 0 !important }", u"a{margin:0 !important}"},
        Case {u"", u""}));

TEST(CSSFormat, PutsOneConstructOnEachLine)
{
    EXPECT_EQ(CSSFormatter::format(u"a{color:red;margin:0}"), QStringLiteral("a {\ncolor:red;\nmargin:0\n}"));
    EXPECT_EQ(CSSFormatter::format(u"@media (x:y){a{b:c}}b{d:e}"),
              QStringLiteral("@media (x:y) {\na {\nb:c\n}\n}\nb {\nd:e\n}"));
    EXPECT_EQ(CSSFormatter::format(u"a{content:'x;{y}'}"), QStringLiteral("a {\ncontent:'x;{y}'\n}"));
}

TEST(JavaScriptFormatter, ClosesStatementsWithASemicolon)
{
    EXPECT_EQ(JavaScriptFormatter::normalizeSemicolons(u"let a = 1\n"), QStringLiteral("let a = 1;"));
    EXPECT_EQ(JavaScriptFormatter::normalizeSemicolons(u"  f() {}  "), QStringLiteral("f() {}"));
    EXPECT_EQ(JavaScriptFormatter::normalizeSemicolons(u"x;"), QStringLiteral("x;"));
    EXPECT_EQ(JavaScriptFormatter::normalizeSemicolons(u" \n "), QString());
}

TEST(JavaScriptFormatter, TellsJavaScriptBlocksFromOthers)
{
    EXPECT_TRUE(JavaScriptFormatter::isJavaScriptBlock(u"<script>"));
    EXPECT_TRUE(JavaScriptFormatter::isJavaScriptBlock(u"<script src=\"a.js\" defer>"));
    EXPECT_TRUE(JavaScriptFormatter::isJavaScriptBlock(u"<script type=\"\">"));
    EXPECT_TRUE(JavaScriptFormatter::isJavaScriptBlock(u"<script TYPE = 'Text/JavaScript'>"));
    EXPECT_TRUE(JavaScriptFormatter::isJavaScriptBlock(u"<script type=module>"));
    EXPECT_FALSE(JavaScriptFormatter::isJavaScriptBlock(u"<script type=\"application/ld+json\">"));
    EXPECT_FALSE(JavaScriptFormatter::isJavaScriptBlock(u"<script type=\"text/x-template\">"));
    EXPECT_FALSE(JavaScriptFormatter::isJavaScriptBlock(u"<script type=importmap>"));
    // "data-type" is another attribute.
    EXPECT_TRUE(JavaScriptFormatter::isJavaScriptBlock(u"<script data-type=\"x\">"));
}

TEST(HTMLTokens, FollowTheTokenRules)
{
    EXPECT_EQ(HTMLFormatter::tokenize(QStringLiteral("<p class=a>x<!-- <b> --><![CDATA[y]]></p>")),
              (QStringList {QStringLiteral("<p class=a>"), QStringLiteral("x"), QStringLiteral("<!-- <b> -->"),
                            QStringLiteral("<![CDATA[y]]>"), QStringLiteral("</p>")}));
    EXPECT_EQ(HTMLFormatter::tokenize(QStringLiteral("<SCRIPT>a<b>c</script>d")),
              (QStringList {QStringLiteral("<SCRIPT>a<b>c</script>"), QStringLiteral("d")}));
    // An unclosed raw block is an ordinary tag; "<prefix>" is no pre block.
    EXPECT_EQ(HTMLFormatter::tokenize(QStringLiteral("<style>a<prefix>b")),
              (QStringList {QStringLiteral("<style>"), QStringLiteral("a"), QStringLiteral("<prefix>"),
                            QStringLiteral("b")}));
    EXPECT_EQ(HTMLFormatter::tokenize(QStringLiteral("a<>b</>")),
              (QStringList {QStringLiteral("a"), QStringLiteral("<"), QStringLiteral(">b"), QStringLiteral("</>")}));
    EXPECT_EQ(HTMLFormatter::tagName(u"</DIV >"), QStringLiteral("div"));
    EXPECT_EQ(HTMLFormatter::tagName(u"<br/>"), QStringLiteral("br"));
    EXPECT_EQ(HTMLFormatter::tagName(u"< p>"), std::nullopt);
    EXPECT_TRUE(HTMLFormatter::isOpeningTag(u"<div class=x>"));
    EXPECT_FALSE(HTMLFormatter::isOpeningTag(u"<div/>"));
    EXPECT_FALSE(HTMLFormatter::isOpeningTag(u"<Img src=x>"));
    EXPECT_FALSE(HTMLFormatter::isOpeningTag(u"<?php x ?>"));
}

TEST(HTMLTokens, SplitsRawContentBlocks)
{
    const auto block = HTMLFormatter::rawContentBlock(u"<Style media=x> a </STYLE>");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->tag, QStringLiteral("style"));
    EXPECT_EQ(block->openingTag, QStringLiteral("<Style media=x>"));
    EXPECT_EQ(block->content, QStringLiteral(" a "));
    EXPECT_EQ(block->closingTag, QStringLiteral("</STYLE>"));
    EXPECT_FALSE(HTMLFormatter::rawContentBlock(u"<style>a"));
    EXPECT_FALSE(HTMLFormatter::rawContentBlock(u"</style>"));
    EXPECT_EQ(HTMLFormatter::formatRawContentBlock(u"<style>a", 1), QStringList {QStringLiteral("    <style>a")});
}

} // namespace
