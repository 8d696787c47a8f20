#pragma once

// Highlighters and helpers shared by the code editor's view tests.

#include "Components/CodeEditor/CodeEditorDefaults.h"
#include "Components/CodeEditor/CodeEditorHighlightingPipeline.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Platform/SerialQueue.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <atomic>

namespace editor_test {

// Colours every digit red and every letter blue; counts its calls; its cache remembers the
// length of the text it was made from.
class CountingHighlighter final : public SyntaxHighlighterOf<qsizetype>
{
public:
    mutable std::atomic<int> highlightCalls{0};
    mutable std::atomic<int> cacheCalls{0};
    mutable std::atomic<qsizetype> lastCacheLength{-1};
    bool fonts = false;
    QFont spanFont = QFont(QStringLiteral("Serif"), 20);

    bool usesFontAttributes() const override { return fonts; }
    qsizetype makeDocumentCache(const TextSnapshot &text) const override
    {
        ++cacheCalls;
        lastCacheLength = text.length();
        return text.length();
    }
    QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range, const qsizetype &) const override
    {
        ++highlightCalls;
        QList<CodeEditorSpan> spans;
        const QString part = text.mid(range.location, range.length);
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar ch = part.at(i);
            if (ch.isDigit())
                spans.append({{range.location + i, 1}, Qt::red, spanFont, std::nullopt});
            else if (ch.isLetter())
                spans.append({{range.location + i, 1}, Qt::blue, spanFont, std::nullopt});
        }
        return spans;
    }
};

// Holds a serial queue until released, so work queued behind it piles up.
class QueueGate
{
public:
    explicit QueueGate(SerialQueue &queue) : m_queue(queue)
    {
        m_queue.async([this] { m_semaphore.acquire(); });
    }
    ~QueueGate() { release(); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_semaphore.release();
            m_queue.drain();
        }
    }

private:
    SerialQueue &m_queue;
    QSemaphore m_semaphore;
    bool m_released = false;
};

// Runs the event loop until both queues and the main thread have nothing left to do.
inline void settle(CodeEditorView &editor)
{
    for (int i = 0; i < 20; ++i) {
        CodeEditorDefaults::cacheQueue().drain();
        CodeEditorDefaults::highlightingQueue().drain();
        testing_support::spinEventLoop(5);
    }
    testing_support::waitUntil([&] { return !editor.pipeline()->isCacheRebuildScheduled(); }, 2000);
    for (int i = 0; i < 5; ++i) {
        CodeEditorDefaults::cacheQueue().drain();
        CodeEditorDefaults::highlightingQueue().drain();
        testing_support::spinEventLoop(5);
    }
}

// The colour the layout gives the character at POSITION, if any.
inline QColor colourAt(QTextDocument *document, qsizetype position)
{
    const QTextBlock block = document->findBlock(static_cast<int>(position));
    const int inBlock = static_cast<int>(position) - block.position();
    QColor colour;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.start <= inBlock && inBlock < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
            colour = range.format.foreground().color();
    }
    return colour;
}

inline bool hasAnyFormats(QTextDocument *document, qsizetype from, qsizetype to)
{
    for (QTextBlock block = document->findBlock(static_cast<int>(from)); block.isValid() && block.position() < to;
         block = block.next()) {
        if (!block.layout()->formats().isEmpty())
            return true;
    }
    return false;
}

} // namespace editor_test
