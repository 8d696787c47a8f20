#pragma once

#include "Components/CodeEditor/SyntaxHighlighter.h"
#include "Components/TextViews/TextRange.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class DocumentTextMirror;
class QTextBlock;
class QTextDocument;

// Colours a document of any size without blocking typing: the beginning of a new text at
// once, then a window around the visible characters on the highlighting queue, with the
// highlighter's document cache rebuilt on the cache queue once typing pauses. Results that a
// newer request has overtaken are dropped by generation counters.
//
// Colours (and fonts, for highlighters that ask for them) are laid onto the blocks' text
// layouts as formats: they never enter the document, so they make no undo steps and no
// change notifications. Blocks whose formats already match are not touched, so typing
// re-lays out only the edited line.
//
// Owned by one editor; main thread only.
class CodeEditorHighlightingPipeline final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype initialColouringLength = 12000;
    static constexpr qsizetype skipMargin = 4000;
    static constexpr qsizetype windowMargin = 12000;
    static constexpr int cacheRebuildDelayMs = 300;
    // A line longer than this (a whole minified document, say) carries colours only near the
    // characters on screen: the text layout splits a line at every colour change, at a cost
    // that grows with the line's length.
    static constexpr qsizetype longLineLength = 10000;
    static constexpr qsizetype longLineMargin = 300;
    // A colouring reaches the lines this close to the view at once and the rest of its window
    // as the view comes to them: a window can span thousands of short lines, most of which are
    // never looked at before the next keystroke colours them again.
    static constexpr qsizetype immediateMargin = 1500;

    explicit CodeEditorHighlightingPipeline(DocumentTextMirror *text, QObject *parent = nullptr);
    ~CodeEditorHighlightingPipeline() override;

    // The highlighter used from the next colouring on; the document cache is kept.
    void setHighlighter(std::shared_ptr<const SyntaxHighlighter> highlighter);
    [[nodiscard]] const std::shared_ptr<const SyntaxHighlighter> &highlighter() const { return m_highlighter; }
    // Answers the characters currently on screen (empty when none are).
    void setVisibleRangeProvider(std::function<TextRange()> provider);

    // Colours the first characters of the text synchronously, with a cache built from them
    // alone, then schedules the first visible-range colouring.
    void performInitialHighlight();
    void scheduleInitialVisibleHighlight();
    // Forgets which range is coloured, so the next request colours again.
    void invalidateVisibleHighlight();
    void scheduleVisibleHighlight(bool forceRefresh);
    void rebuildDocumentCache();
    // Rebuilds the cache once the text has been left alone for 0.3 seconds.
    void scheduleCacheRebuild();
    // Drops the cache and any build in progress (the text was replaced from outside).
    void resetDocumentCache();
    // The document holds another window of a windowed text: its lines carry no colours yet.
    void windowDidMove();

    [[nodiscard]] std::optional<TextRange> visibleHighlightRange() const { return m_visibleHighlightRange; }
    [[nodiscard]] quint64 highlightGeneration() const { return m_highlightGeneration; }
    [[nodiscard]] quint64 cacheGeneration() const { return m_cacheGeneration; }
    [[nodiscard]] bool hasDocumentCache() const { return m_documentCache != nullptr; }
    [[nodiscard]] bool isCacheRebuildScheduled() const { return m_cacheRebuildTimer.isActive(); }
    // Visible-range results applied and dropped as stale, since creation.
    [[nodiscard]] int appliedColouringCount() const { return m_appliedCount; }
    [[nodiscard]] int droppedColouringCount() const { return m_droppedCount; }

    [[nodiscard]] static TextRange expandedRange(TextRange range, qsizetype totalLength,
                                                 qsizetype padding = windowMargin);
    [[nodiscard]] static bool contains(TextRange outer, TextRange inner);
    // The parts of WHOLE outside REMOVED, in text order (none, one or two).
    [[nodiscard]] static QList<TextRange> subtract(TextRange removed, TextRange whole);

    // Compiled colouring of a range: per line, the runs of one style each. Built off the main
    // thread from a highlighter's spans.
    struct Style
    {
        QColor color;
        std::optional<QFont> font;
        bool strikethrough = false;
    };
    struct Run
    {
        int start = 0; // in the line
        int length = 0;
        int style = 0;
    };
    struct LineColouring
    {
        qsizetype lineStart = 0;
        int clipFrom = 0; // the part of the line the colouring covers
        int clipTo = 0;
        // The line's runs: [firstRun, firstRun + runCount) of the colouring's runs.
        std::size_t firstRun = 0;
        std::size_t runCount = 0;
        // Identifies the runs and the part of the line they cover; the editor keeps it in the
        // block's user state, so a line coloured the same way again is passed over unread.
        int signature = 0;
    };
    struct Colouring
    {
        TextRange range;
        std::vector<Style> styles;
        std::vector<LineColouring> lines;
        // All lines' runs in one buffer: a window holds a thousand lines or more, and one
        // allocation each would cost more to make and free than the colouring itself.
        std::vector<Run> runs;
        [[nodiscard]] std::span<const Run> runsOf(const LineColouring &line) const
        {
            return std::span<const Run>(runs).subspan(line.firstRun, line.runCount);
        }
    };
    // CUTS: the sorted true offsets inside RANGE where a line continues in another block; the
    // colouring's lines are the blocks.
    [[nodiscard]] static Colouring compile(const TextSnapshot &text, TextRange range, qsizetype firstLineStart,
                                           const QList<CodeEditorSpan> &spans, bool useFonts,
                                           const std::vector<qsizetype> &cuts = {});

Q_SIGNALS:
    void visibleHighlightApplied(TextRange window);
    void documentCacheInstalled();

private:
    void finishVisibleHighlight(const std::shared_ptr<const Colouring> &colouring);
    // Lays the colouring's lines that meet PART (all of them when absent) onto the blocks.
    void applyColouring(const Colouring &colouring, std::optional<TextRange> part = std::nullopt);
    void applyDeferredColouring(TextRange visible);
    void clearColouring(TextRange range);
    void applyLongLine(const QTextBlock &block, const LineColouring &line, std::span<const Run> runs,
                       const std::vector<QTextCharFormat> &formats,
                       TextRange visible);
    void followEdit(int position, int charsRemoved, int charsAdded);
    [[nodiscard]] QTextCharFormat formatFor(const Style &style);
    [[nodiscard]] QTextDocument *document() const;

    QPointer<DocumentTextMirror> m_text;
    std::shared_ptr<const SyntaxHighlighter> m_highlighter;
    std::function<TextRange()> m_visibleRange;
    std::shared_ptr<const SyntaxDocumentCache> m_documentCache;
    std::optional<TextRange> m_visibleHighlightRange;
    // The window of the colouring under way, which the skip test counts as coloured.
    std::optional<TextRange> m_pendingWindow;
    // The last applied colouring while the text is unchanged, and the part of it already on
    // the blocks; the rest of its window is laid on as the view reaches it.
    std::shared_ptr<const Colouring> m_deferredColouring;
    std::optional<TextRange> m_deferredApplied;
    // The last long line coloured, and the part of it that carries colours.
    std::optional<TextRange> m_longLine;
    std::optional<TextRange> m_longLineArea;
    quint64 m_highlightGeneration = 0;
    quint64 m_cacheGeneration = 0;
    bool m_cacheBuildInFlight = false;
    QTimer m_cacheRebuildTimer;
    QHash<QString, QTextCharFormat> m_formats;
    int m_blockCount = 1;
    int m_appliedCount = 0;
    int m_droppedCount = 0;
};
