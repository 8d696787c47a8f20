#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(DocumentTextMirror, FollowsEveryKindOfEdit)
{
    QPlainTextEdit view;
    DocumentTextMirror mirror(view.document());
    mirror.replaceDocumentText(QStringLiteral("first line\nsecond line\nthird"));
    QRandomGenerator random(11);
    QTextDocument *doc = view.document();
    for (int step = 0; step < 400; ++step) {
        QTextCursor cursor(doc);
        const int length = doc->characterCount() - 1;
        const int from = random.bounded(length + 1);
        const int to = std::min(length, from + random.bounded(15));
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        switch (random.bounded(6)) {
        case 0:
            cursor.insertText(QStringLiteral("a\nb"));
            break;
        case 1:
            cursor.removeSelectedText();
            break;
        case 2:
            cursor.insertText(QString(QChar(0x00A0)) + QChar(0x2028) + u'x');
            break;
        case 3:
            doc->undo();
            break;
        case 4:
            doc->redo();
            break;
        default:
            cursor.insertText(QStringLiteral("word "));
        }
        ASSERT_EQ(mirror.snapshot().toString(), DocumentTextMirror::documentText(doc)) << "step " << step;
    }
}

TEST(DocumentTextMirror, NormalisesLineBreaksAndKeepsOtherCharacters)
{
    QPlainTextEdit view;
    DocumentTextMirror mirror(view.document());
    const QString text = QStringLiteral("a\r\nb\rc") + QChar(0x2029) + u'd' + QChar(0x00A0) + QChar(0x2028) + u'e';
    mirror.replaceDocumentText(text);
    const QString expected = QStringLiteral("a\nb\nc\nd") + QChar(0x00A0) + QChar(0x2028) + u'e';
    EXPECT_EQ(mirror.snapshot().toString(), expected);
    EXPECT_EQ(DocumentTextMirror::documentText(view.document()), expected);
    EXPECT_EQ(view.document()->blockCount(), 4);
}

TEST(DocumentTextMirror, ReplacingTheTextClearsUndo)
{
    QPlainTextEdit view;
    DocumentTextMirror mirror(view.document());
    QTextCursor(view.document()).insertText(QStringLiteral("typed"));
    ASSERT_TRUE(view.document()->isUndoAvailable());
    mirror.replaceDocumentText(QStringLiteral("new"));
    EXPECT_FALSE(view.document()->isUndoAvailable());
    EXPECT_EQ(mirror.snapshot().toString(), QStringLiteral("new"));
}

} // namespace
