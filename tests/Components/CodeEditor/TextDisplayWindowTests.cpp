#include "Components/CodeEditor/TextDisplayWindow.h"

#include <gtest/gtest.h>

namespace {

// Every true offset in the window maps to display and back, in order, onto the same character.
void expectConsistent(const TextDisplayWindow &window, const QString &text)
{
    const TextRange range = window.trueRange();
    qsizetype previous = -1;
    for (qsizetype offset = range.location; offset <= range.end(); ++offset) {
        const auto display = window.toDisplay(offset);
        ASSERT_TRUE(display) << offset;
        ASSERT_GT(*display, previous) << offset;
        previous = *display;
        ASSERT_EQ(window.toTrue(*display), offset) << offset;
        if (offset < range.end() && text.at(offset) != u'\n') {
            ASSERT_EQ(window.displayText().at(*display), text.at(offset)) << offset;
        }
    }
    // Every display offset maps to a true one inside the window.
    for (qsizetype display = 0; display <= window.displayText().size(); ++display) {
        const qsizetype offset = window.toTrue(display);
        ASSERT_TRUE(window.contains(offset)) << display;
    }
}

TEST(TextDisplayWindow, AShortTextIsShownAsItIs)
{
    const QString text = QStringLiteral("{\n  \"a\": 1\n}\n");
    const TextDisplayWindow window(TextSnapshot(text), 64);
    EXPECT_EQ(window.displayText(), text);
    EXPECT_TRUE(window.cuts().empty());
    EXPECT_EQ(window.trueRange(), (TextRange{0, text.size()}));
    expectConsistent(window, text);
}

TEST(TextDisplayWindow, LongLinesAreCutIntoSegmentsCountedFromTheirLineStart)
{
    struct Case
    {
        const char *name;
        QString text;
        qsizetype segment;
        std::vector<qsizetype> cuts;
    };
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units
    const std::vector<Case> cases = {
        {"one long line", QStringLiteral("abcdefghij"), 4, {4, 8}},
        {"a line exactly two segments long", QStringLiteral("abcdefgh"), 4, {4}},
        {"cuts restart on every line", QStringLiteral("abcdef\nghijklmno\nxy"), 4, {4, 11, 15}},
        {"a surrogate pair is never split", QStringLiteral("abc") + pair + QStringLiteral("defgh"), 4, {3, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextDisplayWindow window(TextSnapshot(c.text), c.segment);
        EXPECT_EQ(window.cuts(), c.cuts);
        QString expected = c.text;
        for (auto cut = c.cuts.rbegin(); cut != c.cuts.rend(); ++cut)
            expected.insert(*cut, u'\n');
        EXPECT_EQ(window.displayText(), expected);
        expectConsistent(window, c.text);
    }
}

TEST(TextDisplayWindow, OffsetsAtACutAndRangesAcrossIt)
{
    const QString text = QStringLiteral("abcdefghij");
    const TextDisplayWindow window(TextSnapshot(text), 4); // "abcd\nefgh\nij"
    // The cut itself is the start of the next display line; the break's both ends map to it.
    EXPECT_EQ(window.toDisplay(4), 5);
    EXPECT_EQ(window.toTrue(4), 4);
    EXPECT_EQ(window.toTrue(5), 4);
    EXPECT_EQ(window.toDisplay(9), 11);

    struct Case
    {
        TextRange trueRange;
        TextRange display;
    };
    const std::vector<Case> cases = {
        {{2, 4}, {2, 5}},   // "cd|ef" across the first cut
        {{0, 4}, {0, 4}},   // a whole segment stops before its break
        {{4, 0}, {5, 0}},   // a caret at the cut
        {{3, 7}, {3, 9}},   // across both cuts to the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trueRange.location);
        EXPECT_EQ(window.toDisplay(c.trueRange), c.display);
        EXPECT_EQ(window.toTrue(c.display), c.trueRange);
        // What a copy of the display selection gives, breaks taken out, is the true text.
        EXPECT_EQ(window.displayText().mid(c.display.location, c.display.length).remove(u'\n'),
                  text.mid(c.trueRange.location, c.trueRange.length));
    }
}

TEST(TextDisplayWindow, AWindowAroundTheViewHoldsWholeLinesOrWholeSegments)
{
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("line %1\n").arg(i, 3, 10, QChar(u'0')); // 9 units a line
    const TextSnapshot snapshot(lines);

    const TextDisplayWindow window = TextDisplayWindow::around(snapshot, 900, 920, 30, 64);
    const TextRange range = window.trueRange();
    // Starts at a line start and ends at a line end, about the margin away.
    EXPECT_TRUE(range.location == 0 || lines.at(range.location - 1) == u'\n');
    EXPECT_TRUE(range.end() == lines.size() || lines.at(range.end()) == u'\n');
    EXPECT_LE(range.location, 870);
    EXPECT_GE(range.location, 870 - 9);
    EXPECT_GE(range.end(), 950);
    EXPECT_LE(range.end(), 950 + 9);
    EXPECT_EQ(window.displayText(), lines.mid(range.location, range.length));
    expectConsistent(window, lines);

    // Outside the window there is nothing to show; a range reaching out is clipped to it.
    EXPECT_FALSE(window.toDisplay(range.location - 1));
    EXPECT_FALSE(window.toDisplay(range.end() + 1));
    EXPECT_EQ(window.toDisplay(TextRange{0, range.location + 5}), (TextRange{0, 5}));
    EXPECT_FALSE(window.toDisplay(TextRange{0, range.location - 1}));
}

TEST(TextDisplayWindow, AWindowInsideOneLongLineStartsAndEndsAtItsCuts)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString line = QStringLiteral("[");
    while (line.size() < 100'000)
        line += QStringLiteral("\"abc\", ") + pair;
    line += QStringLiteral("]");
    const QString text = QStringLiteral("{\n") + line + QStringLiteral("\n}");
    const TextSnapshot snapshot(text);
    const qsizetype segment = 256;

    const TextDisplayWindow a = TextDisplayWindow::around(snapshot, 50'000, 50'100, 1'000, segment);
    const TextDisplayWindow b = TextDisplayWindow::around(snapshot, 50'400, 50'500, 1'000, segment);
    for (const TextDisplayWindow *window : {&a, &b}) {
        const TextRange range = window->trueRange();
        EXPECT_LE(range.length, 2'100 + 2 * segment + 1);
        EXPECT_GE(range.length, 2'100);
        // Both edges are cuts of the line, so no segment is cut differently in another window.
        EXPECT_EQ(TextDisplayWindow::cutAtOrBefore(snapshot, 2, 2 + line.size(), range.location, segment),
                  range.location);
        EXPECT_EQ(TextDisplayWindow::cutAtOrAfter(snapshot, 2, 2 + line.size(), range.end(), segment),
                  range.end());
        EXPECT_FALSE(text.at(range.location).isLowSurrogate());
        expectConsistent(*window, text);
    }
    // Two windows over the same place of the line agree on its cuts.
    for (const qsizetype cut : a.cuts()) {
        if (b.contains(cut) && cut != b.trueRange().location && cut != b.trueRange().end()) {
            EXPECT_NE(std::find(b.cuts().begin(), b.cuts().end(), cut), b.cuts().end()) << cut;
        }
    }
}

TEST(TextDisplayWindow, TheWindowReachesTheEndsOfTheText)
{
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const TextSnapshot snapshot(text);
    const TextDisplayWindow start = TextDisplayWindow::around(snapshot, 0, 0, 5, 8);
    EXPECT_EQ(start.trueRange().location, 0);
    EXPECT_EQ(start.trueRange().end(), 8);
    const TextDisplayWindow end = TextDisplayWindow::around(snapshot, 26, 26, 5, 8);
    EXPECT_EQ(end.trueRange().end(), 26);
    EXPECT_EQ(end.trueRange().location, 16);
    expectConsistent(end, text);
    const TextDisplayWindow empty = TextDisplayWindow::around(TextSnapshot(), 0, 0, 5, 8);
    EXPECT_EQ(empty.displayText(), QString());
    EXPECT_EQ(empty.toDisplay(0), 0);
    EXPECT_EQ(empty.toTrue(3), 0);
}

} // namespace
