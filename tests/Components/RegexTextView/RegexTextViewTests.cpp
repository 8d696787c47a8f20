#include "Components/RegexTextView/RegexTextView.h"
#include "TextViewTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;
using text_view_testing::formatAt;

struct Fixture
{
    explicit Fixture(const QString &text, RegexTheme theme = RegexTheme::light)
        : view(
            text, true, std::nullopt, theme, [this] { changes.append(written); },
            [this] { ++clicks; })
    {
        view.setOnTextWrite([this](const QString &text) { written = text; });
        text_view_testing::show(&view, QSize(400, 120));
    }
    RegexTextView view;
    QString written;
    QList<QString> changes; // the bound text as each onTextChange saw it
    int clicks = 0;
};

TEST(RegexTextView, ColoursThePatternInEitherTheme)
{
    for (const RegexTheme theme : {RegexTheme::light, RegexTheme::dark}) {
        Fixture f(QStringLiteral("^(\\d{3})-[a-z]+$"), theme);
        QPlainTextEdit *text = f.view.textView();
        EXPECT_EQ(text->palette().color(QPalette::Text), RegexThemes::foreground(theme));
        EXPECT_EQ(formatAt(text, 0).foreground().color(), RegexThemes::beginEnd(theme));
        EXPECT_EQ(formatAt(text, 1).background().color(),
                  RegexThemes::parenthesisBackground(theme));
        EXPECT_EQ(formatAt(text, 3).foreground().color(), RegexThemes::shorthand(theme));
        EXPECT_EQ(formatAt(text, 3).background().color(), RegexThemes::escapeBackground(theme));
        EXPECT_EQ(formatAt(text, 5).foreground().color(), RegexThemes::quantifier(theme));
        EXPECT_FALSE(formatAt(text, 8).hasProperty(QTextFormat::ForegroundBrush)); // the hyphen
        EXPECT_EQ(formatAt(text, 10).foreground().color(), RegexThemes::foreground(theme));
        EXPECT_EQ(formatAt(text, 10).background().color(), RegexThemes::bracketBackground(theme));
    }
}

TEST(RegexTextView, TypingWritesTheBindingOnTheNextTurnThenTellsTheCaller)
{
    Fixture f(QStringLiteral("a"));
    QTest::keyClick(f.view.textView(), Qt::Key_End);
    QTest::keyClicks(f.view.textView(), QStringLiteral("+"));
    EXPECT_TRUE(f.changes.isEmpty()); // not inside the text system's own notification
    ASSERT_TRUE(waitUntil([&] { return !f.changes.isEmpty(); }));
    EXPECT_EQ(f.changes, QList<QString> {QStringLiteral("a+")});
    EXPECT_EQ(formatAt(f.view.textView(), 1).foreground().color(),
              RegexThemes::quantifier(RegexTheme::light));

    // The caller's update with the same text keeps the caret; its own text is not echoed.
    f.view.update(f.written, RegexTheme::dark, true);
    f.view.update(QStringLiteral("b*"), RegexTheme::dark, false);
    spinEventLoop(20);
    EXPECT_EQ(f.changes.size(), 1);
    EXPECT_EQ(f.view.text(), QStringLiteral("b*"));
    EXPECT_TRUE(f.view.textView()->isReadOnly());
    EXPECT_EQ(formatAt(f.view.textView(), 1).foreground().color(),
              RegexThemes::quantifier(RegexTheme::dark));
}

TEST(RegexTextView, AClickTellsTheCallerAndStillPlacesTheCaret)
{
    Fixture f(QStringLiteral("abcdef"));
    QPlainTextEdit *text = f.view.textView();
    QTextCursor at4(text->document());
    at4.setPosition(4);
    const QPoint point = text->cursorRect(at4).center();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(text->textCursor().position(), 4);
}

TEST(RegexTextView, CopyPutsOnlyThePlainText)
{
    Fixture f(QStringLiteral("(a)\n[b]"));
    f.view.textView()->selectAll();
    f.view.textView()->copy();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("(a)\n[b]"));
    EXPECT_FALSE(data->hasHtml());
}

} // namespace
