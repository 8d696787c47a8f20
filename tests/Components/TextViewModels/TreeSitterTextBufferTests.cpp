#include "Components/FastTextView/TreeSitterTextBuffer.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Reference answers computed the slow way from the whole text.
qsizetype naiveByteOffset(const QString &text, qsizetype position)
{
    return text.left(position).toUtf8().size();
}

TSPoint naivePoint(const QByteArray &bytes, qsizetype byte)
{
    const QByteArray before = bytes.left(byte);
    const qsizetype lastLineFeed = before.lastIndexOf('\n');
    return {static_cast<uint32_t>(before.count('\n')), static_cast<uint32_t>(byte - lastLineFeed - 1)};
}

void expectConsistent(const TreeSitterTextBuffer &buffer, const QString &text)
{
    ASSERT_EQ(buffer.bytes(), text.toUtf8());
    ASSERT_EQ(buffer.length(), text.size());
    for (qsizetype p = 0; p <= text.size(); p += 7) {
        if (p > 0 && p < text.size() && text[p].isLowSurrogate())
            continue;
        const qsizetype byte = naiveByteOffset(text, p);
        ASSERT_EQ(buffer.byteOffset(p), byte) << p;
        ASSERT_EQ(buffer.position(byte), p) << byte;
        const TSPoint point = buffer.point(byte);
        const TSPoint expected = naivePoint(buffer.bytes(), byte);
        ASSERT_EQ(point.row, expected.row) << byte;
        ASSERT_EQ(point.column, expected.column) << byte;
    }
}

TEST(TreeSitterTextBuffer, ConvertsPositionsInMixedText)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1 caf\u00E9 \u6771\u4EAC \U0001F642\n").arg(i);
    TreeSitterTextBuffer buffer;
    buffer.setText(text);
    expectConsistent(buffer, text);
    // Inside a surrogate pair and inside a multi-byte character both go to the start.
    const qsizetype emoji = text.indexOf(QStringLiteral("\U0001F642"));
    EXPECT_EQ(buffer.byteOffset(emoji + 1), naiveByteOffset(text, emoji));
    const qsizetype eByte = naiveByteOffset(text, text.indexOf(QChar(0x00E9)));
    EXPECT_EQ(buffer.position(eByte + 1), text.indexOf(QChar(0x00E9)));
}

TEST(TreeSitterTextBuffer, EditsKeepTheIndexRightAndReportTreeSitterEdits)
{
    QRandomGenerator random(7);
    QString text = QStringLiteral("{\"a\": [1, 2, 3]}\n");
    TreeSitterTextBuffer buffer;
    buffer.setText(text);
    const QStringList pieces{QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("\u00E9\u00E9"),
                             QStringLiteral("\U0001F44D\n\n"), QString(3000, u'y'), QString()};
    for (int step = 0; step < 300; ++step) {
        const qsizetype position = random.bounded(int(text.size() + 1));
        qsizetype removed = random.bounded(int(std::min<qsizetype>(40, text.size() - position) + 1));
        if (step % 50 == 49)
            removed = text.size() - position; // sometimes everything after the position
        const QString inserted = pieces[random.bounded(int(pieces.size()))];
        // Never cut a surrogate pair.
        if (position > 0 && position < text.size() && text[position].isLowSurrogate())
            continue;
        if (position + removed < text.size() && text[position + removed].isLowSurrogate())
            continue;
        const qsizetype startByte = naiveByteOffset(text, position);
        const qsizetype oldEndByte = naiveByteOffset(text, position + removed);
        const TSPoint start = naivePoint(text.toUtf8(), startByte);
        const TSInputEdit edit = buffer.replace(position, removed, inserted);
        text.replace(position, removed, inserted);
        EXPECT_EQ(edit.start_byte, startByte);
        EXPECT_EQ(edit.old_end_byte, oldEndByte);
        EXPECT_EQ(edit.new_end_byte, startByte + inserted.toUtf8().size());
        EXPECT_EQ(edit.start_point.row, start.row);
        EXPECT_EQ(edit.start_point.column, start.column);
        const TSPoint newEnd = naivePoint(text.toUtf8(), edit.new_end_byte);
        EXPECT_EQ(edit.new_end_point.row, newEnd.row);
        EXPECT_EQ(edit.new_end_point.column, newEnd.column);
        if (step % 25 == 0)
            expectConsistent(buffer, text);
    }
    expectConsistent(buffer, text);
}

} // namespace
