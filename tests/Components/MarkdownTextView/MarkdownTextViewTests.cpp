#include "Components/CodeEditor/CodeEditorContainerView.h"
#include "Components/CodeEditor/CodeEditorGutterView.h"
#include "Components/MarkdownTextView/MarkdownTextView.h"
#include "TextViewTestSupport.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::spinEventLoop;
using text_view_testing::formatAt;

const QString document = QStringLiteral("# Title\n"
                                        "Some **bold** and `code`.\n"
                                        "```\n"
                                        "fenced *not italic*\n"
                                        "```\n"
                                        "- item\n"
                                        "> quote\n");

struct Fixture
{
    explicit Fixture(const QString &text, MarkdownTextView::Options options = {})
    {
        view = std::make_unique<MarkdownTextView>(text, options, env.themes.get(), &env.defaults);
        view->setOnTextChange([this](const QString &text) { bound = text; });
        text_view_testing::show(view.get());
    }
    [[nodiscard]] QTextCharFormat formatOf(const QString &what, int offset = 0) const
    {
        const int at = int(view->text().indexOf(what));
        EXPECT_GE(at, 0) << what.toStdString();
        return formatAt(view->textView(), at + offset);
    }
    [[nodiscard]] QColor colour(ThemeToken token) const { return env.themes->theme().color(token); }
    [[nodiscard]] int caret() const { return view->textView()->textCursor().position(); }

    text_view_testing::Environment env;
    QString bound;
    std::unique_ptr<MarkdownTextView> view;
};

TEST(MarkdownTextView, ColoursBlocksAndInlineSpansFromTheTheme)
{
    Fixture f(document);
    const QFont base = f.view->baseFont();
    EXPECT_EQ(f.formatOf(QStringLiteral("# ")).foreground().color(), f.colour(ThemeToken::type));
    EXPECT_EQ(f.formatOf(QStringLiteral("Title")).font().pointSizeF(), base.pointSizeF() + 6);
    EXPECT_TRUE(f.formatOf(QStringLiteral("Title")).font().bold());
    EXPECT_EQ(f.formatOf(QStringLiteral("**bold**")).foreground().color(),
              f.colour(ThemeToken::keyword));
    EXPECT_EQ(f.formatOf(QStringLiteral("`code`")).foreground().color(),
              f.colour(ThemeToken::string));
    EXPECT_EQ(f.formatOf(QStringLiteral("*not italic*")).foreground().color(),
              f.colour(ThemeToken::string));
    EXPECT_FALSE(f.formatOf(QStringLiteral("*not italic*")).font().italic());
    EXPECT_EQ(f.formatOf(QStringLiteral("- item")).foreground().color(),
              f.colour(ThemeToken::constant));
    EXPECT_EQ(f.formatOf(QStringLiteral("quote")).foreground().color(),
              f.colour(ThemeToken::comment));
    EXPECT_EQ(MarkdownTextView::headingFont(base, 3).pointSizeF(), base.pointSizeF() + 2);
    EXPECT_EQ(MarkdownTextView::headingFont(base, 5).pointSizeF(), base.pointSizeF());
}

TEST(MarkdownTextView, SmallEditsRecolourOnlyTheirLines)
{
    Fixture f(QStringLiteral("intro\nplain *a*\nafter *b*\n"));
    QTextCursor cursor = f.view->textView()->textCursor();
    cursor.setPosition(0);
    f.view->textView()->setTextCursor(cursor);
    QTest::keyClicks(f.view->textView(), QStringLiteral("```"));
    EXPECT_EQ(f.bound, f.view->text());
    // The typed fence line is code; the lines below wait for the next full pass.
    EXPECT_EQ(f.formatOf(QStringLiteral("```intro")).foreground().color(),
              f.colour(ThemeToken::string));
    EXPECT_TRUE(f.formatOf(QStringLiteral("*a*")).font().italic());

    // A paste over the limit recolours everything: now all of it is inside the open fence.
    QString large(600, u'x');
    cursor.setPosition(int(f.view->text().size()));
    cursor.insertText(large);
    EXPECT_EQ(f.formatOf(QStringLiteral("*a*")).foreground().color(), f.colour(ThemeToken::string));
    EXPECT_FALSE(f.formatOf(QStringLiteral("*a*")).font().italic());
}

TEST(MarkdownTextView, SplittingALineColoursBothHalves)
{
    Fixture f(QStringLiteral("one *a* two *b*\n"));
    QTextCursor cursor = f.view->textView()->textCursor();
    cursor.setPosition(int(f.view->text().indexOf(u" two")));
    f.view->textView()->setTextCursor(cursor);
    QTest::keyClick(f.view->textView(), Qt::Key_Return);
    EXPECT_TRUE(f.formatOf(QStringLiteral("*a*")).font().italic());
    EXPECT_TRUE(f.formatOf(QStringLiteral("*b*")).font().italic());
}

TEST(MarkdownTextView, JumpsMoveTheCaretOncePerRequest)
{
    const QString text = QStringLiteral("ab\r\ncd\nef");
    struct Case
    {
        const char *name;
        int line;
        int column;
        std::optional<int> offset; // nothing: the caret stays
    };
    const Case cases[] = {
        {"first line", 1, 2, 1},
        {"after a carriage return and line feed", 2, 1, 3},
        {"third line", 3, 2, 7},
        {"column past its line's end", 2, 9, 8},
        {"one past the last line", 4, 1, 8},
        {"line that does not exist", 5, 1, std::nullopt},
        {"line 0", 0, 1, std::nullopt},
        {"column 0", 1, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        Fixture f(text);
        // The document keeps "\r\n" as one line break.
        ASSERT_EQ(f.view->text(), QStringLiteral("ab\ncd\nef"));
        QTextCursor cursor = f.view->textView()->textCursor();
        cursor.setPosition(5);
        f.view->textView()->setTextCursor(cursor);
        f.view->setJumpRequest(TextJumpRequest {QUuid::createUuid(), c.line, c.column});
        EXPECT_EQ(f.caret(), c.offset.value_or(5)) << c.name;
    }

    Fixture f(QStringLiteral("one\ntwo\n"));
    const TextJumpRequest request {QUuid::createUuid(), 2, 1};
    f.view->setJumpRequest(request);
    EXPECT_EQ(f.caret(), 4);
    QTextCursor cursor = f.view->textView()->textCursor();
    cursor.setPosition(0);
    f.view->textView()->setTextCursor(cursor);
    f.view->setJumpRequest(TextJumpRequest {request.id, 1, 3}); // the same id: done already
    EXPECT_EQ(f.caret(), 0);

    // A request that could not be carried out is tried again at the next update.
    const TextJumpRequest later {QUuid::createUuid(), 4, 1};
    f.view->setJumpRequest(later);
    EXPECT_EQ(f.caret(), 0);
    f.view->setText(QStringLiteral("one\ntwo\nthree\nfour"));
    f.view->setJumpRequest(later);
    EXPECT_EQ(f.caret(), 14);
}

TEST(MarkdownTextView, MarksOnlyRangesInsideTheText)
{
    Fixture f(QStringLiteral("abcdef"));
    const QColor yellow(Qt::yellow);
    f.view->setHighlightedRanges(
        {{{1, 2}, yellow}, {{4, 3}, yellow}, {{-1, 2}, yellow}, {{2, 0}, yellow}});
    const QList<QTextEdit::ExtraSelection> marks = f.view->textView()->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].cursor.selectionStart(), 1);
    EXPECT_EQ(marks[0].cursor.selectionEnd(), 3);
    EXPECT_EQ(marks[0].format.background().color(), yellow);
    f.view->setHighlightedRanges({});
    EXPECT_TRUE(f.view->textView()->extraSelections().isEmpty());
}

TEST(MarkdownTextView, ReplacedTextKeepsASelectionThatStillFits)
{
    struct Case
    {
        const char *name;
        int start;
        int end;
        QString replacement;
        int wantStart;
        int wantEnd;
    };
    const Case cases[] = {
        {"fits", 1, 3, QStringLiteral("abcdefgh"), 1, 3},
        {"cut at the new end", 2, 6, QStringLiteral("abc"), 2, 3},
        {"starts past the new end: dropped", 5, 6, QStringLiteral("abc"), -1, -1},
    };
    for (const Case &c : cases) {
        Fixture f(QStringLiteral("abcdef"));
        QTextCursor cursor = f.view->textView()->textCursor();
        cursor.setPosition(c.start);
        cursor.setPosition(c.end, QTextCursor::KeepAnchor);
        f.view->textView()->setTextCursor(cursor);
        f.bound.clear();
        f.view->setText(c.replacement);
        EXPECT_EQ(f.view->text(), c.replacement) << c.name;
        EXPECT_TRUE(f.bound.isEmpty()) << c.name;
        const QTextCursor now = f.view->textView()->textCursor();
        if (c.wantStart < 0) {
            EXPECT_FALSE(now.hasSelection()) << c.name;
            continue;
        }
        EXPECT_EQ(now.selectionStart(), c.wantStart) << c.name;
        EXPECT_EQ(now.selectionEnd(), c.wantEnd) << c.name;
    }
}

TEST(MarkdownTextView, WrappingAndLineNumbersFollowTheirSwitches)
{
    Fixture f(document, {true, false, false});
    EXPECT_EQ(f.view->textView()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(f.view->container()->gutterWidth(), 0);
    f.view->setWordWrap(true);
    f.view->setShowLineNumbers(true);
    spinEventLoop(10);
    EXPECT_EQ(f.view->textView()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(f.view->textView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(f.view->container()->gutterWidth(), 0);
    f.view->setEditable(false);
    EXPECT_TRUE(f.view->textView()->isReadOnly());
}

TEST(MarkdownTextView, AppearanceFollowsTheThemeByName)
{
    Fixture f(document);
    f.env.setDark(true);
    spinEventLoop(10);
    EXPECT_EQ(f.formatOf(QStringLiteral("**bold**")).foreground().color(),
              f.colour(ThemeToken::keyword));
    EXPECT_EQ(f.view->textView()->palette().color(QPalette::Text),
              f.env.themes->theme().foregroundColor.value_or(Theme::platformTextColor()));
}

} // namespace
