#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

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

TEST(DocumentTextMirror, ATextNormalisedBeforehandGoesInAsTheScanWouldPutIt)
{
    const QString texts[] = {
        QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\rb\r"), QStringLiteral("a") + QChar(0x2029) + u'b',
        QString(QChar(0xFEFF)) + QStringLiteral("[1,\r\n2]"), QStringLiteral("plain\nlines\n"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString normalized = DocumentTextMirror::normalizedForDocument(text);
        QPlainTextEdit scanned;
        DocumentTextMirror scanning(scanned.document());
        scanning.replaceDocumentText(text);
        // Each kind of replacement takes the text as it is when told it is normalised.
        QPlainTextEdit whole, edit, windowed;
        DocumentTextMirror wholeMirror(whole.document()), editMirror(edit.document()), windowedMirror(windowed.document());
        windowedMirror.setAllowsWindow(true, 1, 64);
        wholeMirror.replaceDocumentText(normalized, true);
        editMirror.replaceDocumentTextAsEdit(normalized, true);
        windowedMirror.replaceDocumentText(normalized, true);
        for (const DocumentTextMirror *mirror : {&wholeMirror, &editMirror}) {
            EXPECT_EQ(mirror->snapshot().toString(), scanning.snapshot().toString());
            EXPECT_EQ(DocumentTextMirror::documentText(mirror->document()),
                      DocumentTextMirror::documentText(scanned.document()));
        }
        EXPECT_EQ(windowedMirror.snapshot().toString(), scanning.snapshot().toString());
        // Nothing to normalise: the same string, not a copy.
        if (!text.contains(u'\r') && !text.contains(QChar(0x2029))) {
            EXPECT_EQ(normalized.constData(), text.constData());
        }
    }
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


// A segmenting mirror with short segments, checked against a plain string that takes the same
// edits in true offsets: the document's blocks may be cut anywhere, the true text never changes
// by it, and undo and redo bring back both the text and the cuts.
class SegmentedMirror : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mirror = std::make_unique<DocumentTextMirror>(view.document());
        mirror->setSegmentsLongLines(true, 8);
    }

    // The document's text with the continuation boundaries dropped.
    [[nodiscard]] QString trueDocumentText() const
    {
        QString text;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            if (block.position() > 0 && !mirror->isContinuation(block))
                text += u'\n';
            text += block.text();
        }
        return text;
    }

    void expectConsistent(const QString &expected, const std::string &where) const
    {
        ASSERT_EQ(mirror->snapshot().toString().toStdString(), expected.toStdString()) << where;
        ASSERT_EQ(trueDocumentText().toStdString(), expected.toStdString()) << where;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            const qsizetype start = mirror->toTrue(block.position());
            // An emptied segment shares its true offset with the block after it.
            if (block.length() > 1) {
                ASSERT_EQ(mirror->toDisplay(start), block.position()) << where;
            }
            ASSERT_EQ(mirror->snapshot().mid(start, block.length() - 1).toStdString(), block.text().toStdString())
                << where;
        }
    }

    void runRandomEdits(quint32 seed);

    QPlainTextEdit view;
    std::unique_ptr<DocumentTextMirror> mirror;
};

TEST_F(SegmentedMirror, CutsLongLinesAndKeepsTheTrueText)
{
    const QString text = QStringLiteral("short\n0123456789abcdefghij\n\nxyz0123456789");
    mirror->replaceDocumentText(text);
    expectConsistent(text, "replace");
    QTextDocument *doc = view.document();
    // "0123456789abcdefghij" is held as three blocks, "xyz0123456789" as two.
    EXPECT_EQ(doc->blockCount(), 4 + 3);
    EXPECT_EQ(mirror->lineCount(), 4);
    EXPECT_EQ(mirror->cutsIn(0, text.size()), (std::vector<qsizetype>{14, 22, 36}));
    const QTextBlock third = doc->findBlock(int(mirror->toDisplay(14)));
    EXPECT_TRUE(mirror->isContinuation(third));
    EXPECT_EQ(third.text(), u"89abcdef"_qs);
    EXPECT_EQ(mirror->lineNumber(third), 2);
    EXPECT_EQ(mirror->lineNumber(doc->lastBlock()), 4);

    // A surrogate pair is never split: the cut moves before it.
    const QString emoji = QStringLiteral("abcdefg") + QString::fromUcs4(U"\U0001F600") + u"hijklmn"_qs;
    mirror->replaceDocumentText(emoji);
    expectConsistent(emoji, "surrogates");
    EXPECT_EQ(mirror->cutsIn(0, emoji.size()).front(), 7);

    // A cut moves back to just after a space or comma close before it.
    const QString words = QStringLiteral("abcdef,ghijklmnop");
    mirror->replaceDocumentText(words);
    expectConsistent(words, "words");
    EXPECT_EQ(mirror->cutsIn(0, words.size()).front(), 7);
}

TEST_F(SegmentedMirror, FollowsRandomEditsUndoAndRedo)
{
    for (const quint32 seed : {23u, 5u, 77u, 1234u})
        runRandomEdits(seed);
}

void SegmentedMirror::runRandomEdits(quint32 seed)
{
    QString expected = QStringLiteral("a long first line of text\nshort\nanother line that is long");
    mirror->replaceDocumentText(expected);
    QTextDocument *doc = view.document();
    std::vector<QString> history{expected};
    std::size_t at = 0;
    QRandomGenerator random(seed);
    const QStringList pieces = {u"x"_qs, u"\n"_qs, u"0123456789012345678"_qs, u"ab\ncdefghijklmnopqrstu\nv"_qs, {}};
    for (int step = 0; step < 600; ++step) {
        const qsizetype length = expected.size();
        const qsizetype from = random.bounded(int(length + 1));
        const qsizetype to = std::min(length, from + random.bounded(20));
        const int action = random.bounded(9);
        const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " action "
                                  + std::to_string(action);
        if (action == 0 && doc->isUndoAvailable() && at > 0) {
            doc->undo();
            expected = history[--at];
        } else if (action == 1 && doc->isRedoAvailable() && at + 1 < history.size()) {
            doc->redo();
            expected = history[++at];
        } else if (action == 2) {
            // Plain removal of a display range, boundaries included.
            const int displayLength = doc->characterCount() - 1;
            const int a = random.bounded(displayLength + 1);
            const int b = std::min(displayLength, a + random.bounded(12));
            if (a == b)
                continue;
            const qsizetype trueFrom = mirror->toTrue(a);
            const qsizetype trueTo = mirror->toTrue(b);
            QTextCursor cursor(doc);
            cursor.setPosition(a);
            cursor.setPosition(b, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            expected.remove(trueFrom, trueTo - trueFrom);
            if (trueTo == trueFrom) {
                // Only boundaries went: no text changed, but the document made an undo step.
                history.resize(at + 1);
                history.push_back(expected);
                ++at;
                expectConsistent(expected, where);
                continue;
            }
            history.resize(at + 1);
            history.push_back(expected);
            ++at;
        } else if (action == 3) {
            // Typing as the plain text view does it, with the cursor's own character format.
            QTextCursor cursor(doc);
            cursor.setPosition(int(mirror->toDisplay(from)));
            cursor.insertText(u"y"_qs);
            expected.insert(from, u'y');
            history.resize(at + 1);
            history.push_back(expected);
            ++at;
        } else {
            const QString piece = pieces[random.bounded(int(pieces.size()))];
            if (piece.isEmpty() && from == to)
                continue;
            QTextCursor cursor(doc);
            cursor.setPosition(int(mirror->toDisplay(from)));
            cursor.setPosition(int(mirror->toDisplay(to)), QTextCursor::KeepAnchor);
            cursor.beginEditBlock();
            mirror->insertText(cursor, piece);
            cursor.endEditBlock();
            expected.replace(from, to - from, piece);
            history.resize(at + 1);
            history.push_back(expected);
            ++at;
        }
        expectConsistent(expected, where);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(SegmentedMirror, ReplacingAsAnEditCanBeUndone)
{
    const QString before = QStringLiteral("0123456789abcdefghij");
    mirror->replaceDocumentText(before);
    const QString after = QStringLiteral("one\ntwo three four five six\nseven");
    mirror->replaceDocumentTextAsEdit(after);
    expectConsistent(after, "edit");
    view.document()->undo();
    expectConsistent(before, "undo");
    view.document()->redo();
    expectConsistent(after, "redo");
}

} // namespace

namespace {

// A windowed mirror with short segments and a small window, checked against a plain string
// that takes the same edits: edits in the document, edits of true ranges anywhere (inside the
// window, across its edges, far outside it), window moves, and the mirror's own undo and redo.
class WindowedMirror : public SegmentedMirror
{
protected:
    void SetUp() override
    {
        SegmentedMirror::SetUp();
        mirror->setAllowsWindow(true, 64, 64);
    }

    void expectWindowConsistent(const QString &expected, const std::string &where) const
    {
        ASSERT_TRUE(mirror->isWindowed()) << where;
        mirror->waitForIndex();
        ASSERT_EQ(mirror->snapshot().toString().toStdString(), expected.toStdString()) << where;
        const TextRange window = mirror->window();
        ASSERT_LE(window.end(), expected.size()) << where;
        ASSERT_EQ(trueDocumentText().toStdString(), expected.mid(window.location, window.length).toStdString())
            << where;
        QTextDocument *doc = view.document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const qsizetype start = mirror->toTrue(block.position());
            ASSERT_EQ(mirror->snapshot().mid(start, block.length() - 1).toStdString(), block.text().toStdString())
                << where;
        }
        // The window starts and ends at block boundaries of the whole text.
        const std::vector<qsizetype> cuts = mirror->cutsIn(0, expected.size() + 1);
        const auto isBoundary = [&](qsizetype at) {
            return at == 0 || at == expected.size() || expected[at - 1] == u'\n' || expected[at] == u'\n'
                   || std::binary_search(cuts.begin(), cuts.end(), at);
        };
        ASSERT_TRUE(isBoundary(window.location)) << where;
        ASSERT_TRUE(isBoundary(window.end())) << where;
        // Emptied segments may leave a cut beside a line break (or the text's start), or two at
        // one place.
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            ASSERT_GE(cuts[i], 0) << where;
            ASSERT_LE(cuts[i], expected.size()) << where;
            if (i > 0) {
                ASSERT_LE(cuts[i - 1], cuts[i]) << where;
            }
        }
        ASSERT_EQ(mirror->lineCount(), expected.count(u'\n') + 1) << where;
        ASSERT_EQ(mirror->lineNumber(doc->begin()), expected.left(window.location).count(u'\n') + 1) << where;
        ASSERT_EQ(mirror->isContinuation(doc->begin()),
                  window.location > 0 && expected[window.location - 1] != u'\n')
            << where;
    }

    void runWindowedEdits(quint32 seed);
};

QString windowedSample()
{
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("line %1").arg(i);
        if (i % 7 == 3)
            text += QStringLiteral(" and a long tail that is cut into blocks %1").arg(i);
        text += u'\n';
    }
    return text + u"last"_qs;
}

TEST_F(WindowedMirror, HoldsAWindowAndMovesIt)
{
    const QString text = windowedSample();
    mirror->replaceDocumentText(text);
    expectWindowConsistent(text, "replace");
    EXPECT_EQ(mirror->window().location, 0);
    EXPECT_LT(mirror->window().length, text.size());
    EXPECT_FALSE(view.document()->isUndoRedoEnabled());
    for (const qsizetype focus : {qsizetype(300), text.size(), qsizetype(0), text.size() / 2, qsizetype(151)}) {
        mirror->moveWindow(focus);
        expectWindowConsistent(text, "focus " + std::to_string(focus));
        const TextRange window = mirror->window();
        EXPECT_LE(window.location, focus);
        EXPECT_GE(window.end(), std::min(text.size(), focus));
    }
    // A small text is held whole again, with Qt's own history.
    mirror->replaceDocumentText(u"small"_qs);
    EXPECT_FALSE(mirror->isWindowed());
    EXPECT_TRUE(view.document()->isUndoRedoEnabled());
    EXPECT_EQ(view.document()->toPlainText(), u"small"_qs);
}

TEST_F(WindowedMirror, TypingIsOneStepAndFarEditsAreUndone)
{
    QString text = windowedSample();
    mirror->replaceDocumentText(text);
    QTextCursor cursor(view.document());
    cursor.setPosition(int(mirror->toDisplay(5)));
    for (const QChar ch : u"abc"_qs)
        cursor.insertText(QString(ch));
    text.insert(5, u"abc"_qs);
    expectWindowConsistent(text, "typed");
    // An edit far outside the window lands in the text; the window moves to it.
    const qsizetype far = text.size() - 10;
    mirror->replaceText({far, 3}, u"XYZ\nW"_qs);
    QString edited = text;
    edited.replace(far, 3, u"XYZ\nW"_qs);
    expectWindowConsistent(edited, "far edit");
    EXPECT_GE(mirror->window().end(), far);
    EXPECT_EQ(mirror->undo(), far + 3);
    expectWindowConsistent(text, "undo far");
    EXPECT_EQ(mirror->undo(), 5);
    expectWindowConsistent(windowedSample(), "undo typing");
    EXPECT_FALSE(mirror->canUndo());
    EXPECT_EQ(mirror->redo(), 8);
    EXPECT_EQ(mirror->redo(), far + 5);
    expectWindowConsistent(edited, "redo");
    EXPECT_FALSE(mirror->canRedo());

    // A replacement of the whole text as an edit is one step, and so is taking it back.
    const QString formatted = windowedSample().replace(u"line"_qs, u"row"_qs);
    mirror->replaceDocumentTextAsEdit(formatted);
    expectWindowConsistent(formatted, "whole");
    mirror->undo();
    expectWindowConsistent(edited, "whole undone");
}

TEST_F(WindowedMirror, FollowsRandomEditsMovesUndoAndRedo)
{
    for (const quint32 seed : {3u, 19u, 404u, 8080u, 99u, 7u})
        runWindowedEdits(seed);
}

void WindowedMirror::runWindowedEdits(quint32 seed)
{
    QString expected = windowedSample();
    mirror->replaceDocumentText(expected);
    QTextDocument *doc = view.document();
    std::vector<QString> history{expected};
    std::size_t at = 0;
    auto took = [&] {
        history.resize(at + 1);
        history.push_back(expected);
        ++at;
    };
    QRandomGenerator random(seed);
    const QStringList pieces = {u"x"_qs, u"\n"_qs, u"0123456789012345678"_qs, u"ab\ncdefghijklmnopqrstu\nv"_qs, {}};
    int partial = 0;
    for (int step = 0; step < 500; ++step) {
        const qsizetype length = expected.size();
        const int action = random.bounded(10);
        const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " action "
                                  + std::to_string(action);
        const TextRange window = mirror->window();
        if (action == 0 && mirror->canUndo()) {
            ASSERT_GT(at, 0u) << where;
            mirror->undo();
            expected = history[--at];
        } else if (action == 1 && mirror->canRedo()) {
            ASSERT_LT(at + 1, history.size()) << where;
            mirror->redo();
            expected = history[++at];
        } else if (action == 2) {
            mirror->moveWindow(random.bounded(int(length + 1)));
        } else if (action == 3) {
            // A display range of the document removed, boundaries included.
            const int displayLength = doc->characterCount() - 1;
            const int a = random.bounded(displayLength + 1);
            const int b = std::min(displayLength, a + random.bounded(12));
            const qsizetype trueFrom = mirror->toTrue(a);
            const qsizetype trueTo = mirror->toTrue(b);
            if (a == b)
                continue;
            mirror->beginUndoGroup();
            QTextCursor cursor(doc);
            cursor.setPosition(a);
            cursor.setPosition(b, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            mirror->endUndoGroup();
            expected.remove(trueFrom, trueTo - trueFrom);
            if (trueTo > trueFrom)
                took();
        } else if (action <= 5) {
            // Inside the window, through the document.
            const qsizetype from = window.location + random.bounded(int(window.length + 1));
            const qsizetype to = std::min(window.end(), from + random.bounded(20));
            const QString piece = pieces[random.bounded(int(pieces.size()))];
            // A text replaced by itself may make no step.
            if (expected.mid(from, to - from) == piece)
                continue;
            mirror->beginUndoGroup();
            QTextCursor cursor(doc);
            cursor.setPosition(int(mirror->toDisplay(from)));
            cursor.setPosition(int(mirror->toDisplay(to)), QTextCursor::KeepAnchor);
            cursor.beginEditBlock();
            mirror->insertText(cursor, piece);
            cursor.endEditBlock();
            mirror->endUndoGroup();
            expected.replace(from, to - from, piece);
            took();
        } else {
            // Anywhere in the text, through the true offsets.
            const qsizetype from = random.bounded(int(length + 1));
            const qsizetype to = std::min(length, from + random.bounded(action == 9 ? 60 : 12));
            const QString piece = pieces[random.bounded(int(pieces.size()))];
            if (expected.mid(from, to - from) == piece)
                continue;
            mirror->replaceText({from, to - from}, piece);
            expected.replace(from, to - from, piece);
            took();
        }
        expectWindowConsistent(expected, where);
        if (HasFatalFailure())
            return;
        if (mirror->window().length < expected.size())
            ++partial;
    }
    // The text stayed larger than the window most of the time, or the run proved little.
    EXPECT_GT(partial, 250) << "seed " << seed;
}

} // namespace
