#include "Components/ReadOnlyTextView/ReadOnlyTextView.h"
#include "TextViewTestSupport.h"

#include <QFontDatabase>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QFont monospaced()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(13);
    return font;
}

TEST(ReadOnlyTextView, ShowsTextTheUserCanSelectButNotChange)
{
    ReadOnlyTextView view(QStringLiteral("{\n  \"a\": 1\n}"), monospaced());
    text_view_testing::show(&view);
    QTest::keyClicks(&view, QStringLiteral("xyz"));
    EXPECT_EQ(view.text(), QStringLiteral("{\n  \"a\": 1\n}"));
    EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(view.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(view.isUndoRedoEnabled());
    // Without colours of its own it takes the platform's text and background colours.
    EXPECT_EQ(view.palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
}

TEST(ReadOnlyTextView, AnUpdateWithTheSameTextKeepsTheSelection)
{
    struct Case
    {
        const char *name;
        QString next;
        bool keepsSelection;
    };
    const Case cases[] = {
        {"same text", QStringLiteral("one\ntwo"), true},
        {"new text", QStringLiteral("three"), false},
    };
    for (const Case &c : cases) {
        ReadOnlyTextView view(QStringLiteral("one\ntwo"), monospaced());
        text_view_testing::show(&view);
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(1);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        view.update(c.next, monospaced(), QColor(Qt::darkGreen), QColor(Qt::black));
        EXPECT_EQ(view.text(), c.next) << c.name;
        EXPECT_EQ(view.textCursor().hasSelection(), c.keepsSelection) << c.name;
        EXPECT_EQ(view.palette().color(QPalette::Text), QColor(Qt::darkGreen)) << c.name;
        EXPECT_EQ(view.palette().color(QPalette::Base), QColor(Qt::black)) << c.name;
    }
}

} // namespace
