#include "Components/CodeEditor/CodeEditorText.h"
#include "Components/CodeEditor/TextSnapshot.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(TextSnapshot, FollowsRandomEditsLikeAString)
{
    QRandomGenerator random(7);
    QString model = QStringLiteral("The quick brown fox\njumps over\nthe lazy dog.");
    for (int i = 0; i < 40; ++i)
        model += QStringLiteral(" line %1\n").arg(i);
    TextSnapshot snapshot(model);
    for (int step = 0; step < 3000; ++step) {
        const qsizetype from = random.bounded(static_cast<int>(model.size() + 1));
        const qsizetype count = random.bounded(std::min<int>(12, static_cast<int>(model.size() - from) + 1));
        QString inserted;
        const int kind = random.bounded(4);
        if (kind > 0) {
            const int length = kind == 3 ? random.bounded(3000) : random.bounded(5);
            for (int k = 0; k < length; ++k)
                inserted += QChar(u'a' + random.bounded(26));
        }
        model.replace(from, count, inserted);
        snapshot.replace(from, count, inserted);
        ASSERT_EQ(snapshot.length(), model.size()) << "step " << step;
        if (step % 97 == 0) {
            ASSERT_EQ(snapshot.toString(), model) << "step " << step;
            const qsizetype at = random.bounded(static_cast<int>(model.size()));
            EXPECT_EQ(snapshot.at(at), model.at(at));
            EXPECT_EQ(snapshot.mid(at, 50), model.mid(at, 50));
            EXPECT_EQ(snapshot.indexOf(u'\n', at), model.indexOf(u'\n', at));
            EXPECT_EQ(snapshot.lastIndexOf(u'\n', at), at == 0 ? -1 : model.lastIndexOf(u'\n', at - 1));
            // Bounded searches, across pieces: only [near, far) is looked at.
            const qsizetype near = random.bounded(static_cast<int>(at + 1));
            const qsizetype far = std::min(model.size(), at + random.bounded(200));
            const auto within = [&](qsizetype found) { return found >= near && found < far ? found : -1; };
            EXPECT_EQ(snapshot.indexOf(u'\n', near, far), within(model.indexOf(u'\n', near)));
            EXPECT_EQ(snapshot.lastIndexOf(u'\n', far, near),
                      far == 0 ? -1 : within(model.lastIndexOf(u'\n', far - 1)));
            EXPECT_TRUE(snapshot.equals(model));
            // Against another snapshot of other pieces: the same text, then one unit changed.
            TextSnapshot other(model.left(at));
            other.replace(at, 0, model.mid(at));
            EXPECT_TRUE(snapshot.equals(other));
            other.replace(at, 1, QStringLiteral("#"));
            EXPECT_FALSE(snapshot.equals(other));
        }
    }
    EXPECT_EQ(snapshot.toString(), model);
}

TEST(TextSnapshot, CopiesKeepTheirTextWhenTheOriginalChanges)
{
    TextSnapshot live(QStringLiteral("hello world"));
    const TextSnapshot before = live;
    live.replace(5, 1, QStringLiteral(", dear "));
    live.replace(0, 1, QStringLiteral("J"));
    EXPECT_EQ(before.toString(), QStringLiteral("hello world"));
    EXPECT_EQ(live.toString(), QStringLiteral("Jello, dear world"));
}

TEST(TextSnapshot, TypingInOnePlaceKeepsThePieceTableShort)
{
    TextSnapshot snapshot(QString(100000, u'x'));
    for (int i = 0; i < 1000; ++i)
        snapshot.replace(50000 + i, 0, QStringLiteral("y"));
    EXPECT_LE(snapshot.pieceCount(), 4u);
    EXPECT_EQ(snapshot.mid(50000, 1000), QString(1000, u'y'));
}

TEST(TextSnapshot, WholeTextIsSharedNotCopiedWhileUnedited)
{
    const QString text(1000, u'z');
    const TextSnapshot snapshot(text);
    EXPECT_TRUE(snapshot.toString().isSharedWith(text));
}

TEST(TextSnapshot, EqualsComparesAcrossPieces)
{
    TextSnapshot snapshot(QStringLiteral("abcdef"));
    snapshot.replace(3, 0, QStringLiteral("XYZ"));
    EXPECT_TRUE(snapshot.equals(u"abcXYZdef"));
    EXPECT_FALSE(snapshot.equals(u"abcXYZdeg"));
    EXPECT_FALSE(snapshot.equals(u"abcXYZde"));
}

struct OffsetCase
{
    const char16_t *text;
    int line;
    int column;
    std::optional<qsizetype> offset;
};

[[maybe_unused]] static void PrintTo(const OffsetCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << "\" line " << c.line << " column " << c.column;
}

class CharacterOffset : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(CharacterOffset, MapsLineAndColumn)
{
    const OffsetCase &c = GetParam();
    EXPECT_EQ(CodeEditorText::characterOffset(c.line, c.column, TextSnapshot(QString::fromUtf16(c.text))), c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterOffset,
    ::testing::Values(OffsetCase{u"a\nbc\ndef", 3, 1, 5}, OffsetCase{u"a\nbc\ndef", 1, 10, 8},
                      OffsetCase{u"a\nbc\ndef", 2, 2, 3}, OffsetCase{u"a\nb", 3, 1, 3},
                      OffsetCase{u"a\nb", 4, 1, std::nullopt}, OffsetCase{u"a\nb", 0, 1, std::nullopt},
                      OffsetCase{u"a\nb", 1, 0, std::nullopt}, OffsetCase{u"", 1, 1, 0},
                      OffsetCase{u"", 2, 1, std::nullopt}, OffsetCase{u"x\n", 2, 1, 2}));

TEST(LeadingIndentation, TakesTheRunOfBlanksFromTheLineStart)
{
    const TextSnapshot text(QStringLiteral("    four\n\t\ttabs\n \t mix\nnone\n"));
    EXPECT_EQ(CodeEditorText::leadingIndentation(text, 8), QStringLiteral("    "));
    EXPECT_EQ(CodeEditorText::leadingIndentation(text, 9), QStringLiteral("\t\t"));
    EXPECT_EQ(CodeEditorText::leadingIndentation(text, 20), QStringLiteral(" \t "));
    EXPECT_EQ(CodeEditorText::leadingIndentation(text, 25), QString());
    EXPECT_EQ(CodeEditorText::leadingIndentation(text, 0), QStringLiteral("    "));
}

} // namespace
