// The HTML highlighter's spans: which text takes which colour, in which order, and that the
// work stays inside the requested range.
#include "Components/HTMLSyntax/HTMLSyntaxHighlighter.h"

#include <gtest/gtest.h>

namespace {

enum class Role { tag, attribute, value, comment, doctype };

struct Expected
{
    const char16_t *text;
    Role role;
};

class Highlighter : public testing::Test
{
protected:
    Theme theme = [] {
        Theme t;
        t.name = QStringLiteral("test");
        t.colorMap.insert(QStringLiteral("entity.name.tag"), QColor(0x11, 0, 0));
        t.colorMap.insert(QStringLiteral("entity.other.attribute-name"), QColor(0x22, 0, 0));
        t.colorMap.insert(QStringLiteral("string"), QColor(0x33, 0, 0));
        t.colorMap.insert(QStringLiteral("comment"), QColor(0x44, 0, 0));
        t.colorMap.insert(QStringLiteral("constant"), QColor(0x55, 0, 0));
        t.foregroundColor = QColor(0x66, 0, 0);
        return t;
    }();
    HTMLSyntaxHighlighter highlighter {theme};

    QColor color(Role role) const
    {
        switch (role) {
        case Role::tag: return highlighter.tagColor();
        case Role::attribute: return highlighter.attributeColor();
        case Role::value: return highlighter.valueColor();
        case Role::comment: return highlighter.commentColor();
        case Role::doctype: return highlighter.doctypeColor();
        }
        return {};
    }

    // The spans of the whole TEXT as (covered text, role) pairs, in list order.
    void expectSpans(const QString &text, std::initializer_list<Expected> expected,
                     std::optional<TextRange> range = std::nullopt) const
    {
        const QList<CodeEditorSpan> spans = highlighter.makeSpans(text, range.value_or(TextRange {0, text.size()}));
        ASSERT_EQ(spans.size(), qsizetype(expected.size())) << text.toStdString();
        qsizetype i = 0;
        for (const Expected &e : expected) {
            const CodeEditorSpan &span = spans[i++];
            EXPECT_EQ(text.mid(span.range.location, span.range.length), QString::fromUtf16(e.text))
                << text.toStdString() << " span " << i;
            EXPECT_EQ(span.color, color(e.role)) << QString::fromUtf16(e.text).toStdString();
            EXPECT_FALSE(span.font);
            EXPECT_FALSE(span.strikethroughStyle);
        }
    }
};

TEST_F(Highlighter, TakesItsColoursFromTheTheme)
{
    // The roles are distinct colours of this theme, so every check below tells them apart.
    const QList<QColor> colors {highlighter.tagColor(), highlighter.attributeColor(), highlighter.valueColor(),
                                highlighter.commentColor(), highlighter.doctypeColor()};
    for (qsizetype i = 0; i < colors.size(); ++i)
        for (qsizetype j = i + 1; j < colors.size(); ++j)
            EXPECT_NE(colors[i], colors[j]) << i << " " << j;
    EXPECT_EQ(highlighter.commentColor(), QColor(0x44, 0, 0));
}

TEST_F(Highlighter, ColoursTagsAttributesAndValuesInOrder)
{
    expectSpans(QStringLiteral("<div class=\"a\" id='b'>"),
                {{u"<", Role::tag}, {u"div", Role::tag}, {u"class", Role::attribute}, {u"=", Role::tag},
                 {u"id", Role::attribute}, {u"=", Role::tag}, {u"\"a\"", Role::value}, {u"'b'", Role::value},
                 {u">", Role::tag}});
    expectSpans(QStringLiteral("</p>"), {{u"</", Role::tag}, {u"p", Role::tag}, {u">", Role::tag}});
    expectSpans(QStringLiteral("< p"), {{u"<", Role::tag}, {u" p", Role::tag}});
    expectSpans(QStringLiteral("a > b"), {{u">", Role::tag}});
    expectSpans(QStringLiteral("<br/>"), {{u"<", Role::tag}, {u"br", Role::tag}, {u"/>", Role::tag}});
    expectSpans(QStringLiteral("<x data-v=1>"),
                {{u"<", Role::tag}, {u"x", Role::tag}, {u"data-v", Role::attribute}, {u"=", Role::tag},
                 {u">", Role::tag}});
    // A word inside a value is an attribute name first, then the value covers it.
    expectSpans(QStringLiteral("<a t=\"x y\">"),
                {{u"<", Role::tag}, {u"a", Role::tag}, {u"t", Role::attribute}, {u"=", Role::tag},
                 {u"y", Role::attribute}, {u"\"x y\"", Role::value}, {u">", Role::tag}});
}

TEST_F(Highlighter, EndsAttributesAtTheFirstGreaterThan)
{
    expectSpans(QStringLiteral("<a title='x > y'>"),
                {{u"<", Role::tag}, {u"a", Role::tag}, {u"title", Role::attribute}, {u"=", Role::tag},
                 {u">", Role::tag}, {u">", Role::tag}});
    // A quote without its partner before ">" gives no value span; one with a line break does.
    expectSpans(QStringLiteral("<a b=\"c>"),
                {{u"<", Role::tag}, {u"a", Role::tag}, {u"b", Role::attribute}, {u"=", Role::tag},
                 {u">", Role::tag}});
    expectSpans(QStringLiteral("<a b=\"c\nd\">"),
                {{u"<", Role::tag}, {u"a", Role::tag}, {u"b", Role::attribute}, {u"=", Role::tag},
                 {u"d", Role::attribute}, {u"\"c\nd\"", Role::value}, {u">", Role::tag}});
}

TEST_F(Highlighter, ColoursCommentsAndDocumentTypesLast)
{
    expectSpans(QStringLiteral("<!-- <b>x</b> -->"),
                {{u"<", Role::tag}, {u"b", Role::tag}, {u">", Role::tag}, {u"</", Role::tag}, {u"b", Role::tag},
                 {u">", Role::tag}, {u">", Role::tag}, {u"<!-- <b>x</b> -->", Role::comment}});
    expectSpans(QStringLiteral("<!--a\nb-->"), {{u">", Role::tag}, {u"<!--a\nb-->", Role::comment}});
    expectSpans(QStringLiteral("<!DOCTYPE html>"), {{u">", Role::tag}, {u"<!DOCTYPE html>", Role::doctype}});
    expectSpans(QStringLiteral("<!doctype html >"), {{u">", Role::tag}, {u"<!doctype html >", Role::doctype}});
    expectSpans(QStringLiteral("<!DOCTYPE>"), {{u">", Role::tag}});
}

TEST_F(Highlighter, StaysInsideTheRequestedRange)
{
    EXPECT_TRUE(highlighter.makeSpans(QString(), TextRange {0, 5}).isEmpty());
    EXPECT_TRUE(highlighter.makeSpans(QStringLiteral("<p>"), TextRange {1, 0}).isEmpty());
    EXPECT_TRUE(highlighter.makeSpans(QStringLiteral("<p>"), TextRange {10, 4}).isEmpty());
    // Clipped at the end of the text.
    expectSpans(QStringLiteral("<p>"), {{u"<", Role::tag}, {u"p", Role::tag}, {u">", Role::tag}}, TextRange {0, 99});
    // A comment that starts before the range is ordinary markup inside it.
    const QString text = QStringLiteral("<!-- a <b> -->");
    expectSpans(text, {{u"<", Role::tag}, {u"b", Role::tag}, {u">", Role::tag}, {u">", Role::tag}},
                TextRange {5, text.size() - 5});
    // The attributes' ">" is looked for past the range; spans stay inside it.
    const QString tag = QStringLiteral("<a href=\"x\" title=\"y\">");
    const QList<CodeEditorSpan> spans = highlighter.makeSpans(tag, TextRange {0, 12});
    for (const CodeEditorSpan &span : spans)
        EXPECT_LE(span.range.end(), 12);
    ASSERT_EQ(spans.size(), 5);
    EXPECT_EQ(tag.mid(spans[4].range.location, spans[4].range.length), QStringLiteral("\"x\""));
}

TEST_F(Highlighter, WorksOnEditorSnapshots)
{
    TextSnapshot snapshot(QStringLiteral("<p>"));
    snapshot.replace(3, 0, QStringLiteral("<i a=1>"));
    const QList<CodeEditorSpan> spans = highlighter.highlight(snapshot, TextRange {0, snapshot.length()}, {});
    ASSERT_EQ(spans.size(), 8);
    EXPECT_EQ(spans[5].range, (TextRange {6, 1}));
    EXPECT_EQ(spans[5].color, highlighter.attributeColor());
}

} // namespace
