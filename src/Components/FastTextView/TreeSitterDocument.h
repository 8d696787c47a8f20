#pragma once

#include "Components/FastTextView/TreeSitterTextBuffer.h"
#include "Components/TextViews/TextRange.h"
#include "Platform/TreeSitterGrammars.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

// One text parsed with a tree-sitter grammar and kept parsed as it is edited: edits go into
// the tree (ts_tree_edit) and the next parse reuses what they left untouched, so its cost
// follows the edit, not the text. Answers the colouring of a range as runs of capture names
// of the grammar's highlight query; Markdown adds its inline grammar, parsed inside the
// block grammar's inline nodes of the range asked for.
//
// Which capture wins where several name the same node follows the convention each shipped
// query is written for: the first pattern for the JSON and HTML queries, the last one for the
// YAML, TOML and Markdown queries. A nested node's capture wins over its parent's. Captures
// the caller does not paint (no colour in the theme) are left out before that choice, so they
// never hide a painted one; "none" paints the plain colour.
//
// Not thread-safe: one owner thread (the view's parse queue).
class TreeSitterDocument final
{
public:
    // A run of one capture, in UTF-16 positions; capture -1 is plain text.
    struct Span
    {
        TextRange range;
        int capture = -1;

        friend bool operator==(const Span &, const Span &) = default;
    };

    explicit TreeSitterDocument(TreeSitterGrammars::Syntax syntax);
    ~TreeSitterDocument();
    TreeSitterDocument(const TreeSitterDocument &) = delete;
    TreeSitterDocument &operator=(const TreeSitterDocument &) = delete;

    [[nodiscard]] TreeSitterGrammars::Syntax syntax() const { return m_syntax; }
    // Every capture name the colouring may name: the highlight query's, then (Markdown) the
    // inline query's.
    [[nodiscard]] const QStringList &captureNames() const { return m_captureNames; }
    // Which captures the caller paints, by index into captureNames(); all by default.
    void setPaintedCaptures(std::vector<bool> painted);

    // Replaces the whole text; the next parse starts afresh.
    void setText(QStringView text);
    // An edit of REMOVED units at POSITION replaced by INSERTED, as the text view made it.
    void applyEdit(qsizetype position, qsizetype removed, QStringView inserted);

    // Brings the tree up to date with the text. False when the text cannot be coloured: the
    // parse timed out, or the cancellation flag was raised or SHOULD_STOP answered true (then
    // the next call tries again). After a whole-text parse ran out of time, later calls fail
    // at once until setText(): every edit would run into the same limit again.
    bool parse(const std::function<bool()> &shouldStop = {});
    [[nodiscard]] bool hasTree() const { return m_tree != nullptr; }
    // Whether the next parse() reads the whole text afresh rather than reusing a tree.
    [[nodiscard]] bool needsFullParse() const { return m_needsParse && (m_needsFullParse || !m_tree); }

    // Parses RANGE alone (from the start of its first line, when that is near) into a stand-in
    // tree that colours what lies inside it while no tree of the whole text exists, as when
    // that parse takes long or ran out of time. Edits drop it. False when there is nothing to
    // parse or the parse failed; true at once when the last region already covers RANGE.
    bool parseRegion(TextRange range);
    // The range the stand-in tree covers, when there is one.
    [[nodiscard]] std::optional<TextRange> region() const;
    // The reason the last parse failed, empty after a successful one.
    [[nodiscard]] const QString &error() const { return m_error; }
    // Parses of the last parse() that reused a tree (for tests and measurements).
    [[nodiscard]] bool lastParseWasIncremental() const { return m_lastParseIncremental; }

    // How long a parse of a region may take; it covers about a screen.
    static constexpr std::chrono::milliseconds RegionParseTimeout{250};
    // How far back from a region's start its line's start is looked for.
    static constexpr qsizetype RegionLineSearch = 4096;

    // A node spanning more than this many bytes (or the window's size, if larger) is not
    // searched whole: its children around the range are, since the runtime's query cursor
    // walks every child of a node, even those far outside the range.
    static constexpr uint32_t QueryRootSpan = 65536;

    // Raised from another thread, makes a running parse return early.
    void setCancellationFlag(const std::atomic<size_t> *flag);
    void setParseTimeout(std::chrono::microseconds timeout) { m_timeout = timeout; }

    // The colouring of RANGE: runs in text order, covering RANGE (clamped to the text) with
    // no gaps; plain where nothing is captured or no tree exists.
    [[nodiscard]] QList<Span> highlight(TextRange range) const;

    [[nodiscard]] const TreeSitterTextBuffer &buffer() const { return m_buffer; }
    [[nodiscard]] qsizetype length() const { return m_buffer.length(); }
    [[nodiscard]] const TSTree *tree() const { return m_tree.get(); }

private:
    struct PaintedCapture
    {
        uint32_t start = 0;
        uint32_t end = 0;
        int capture = -1;
        uint32_t pattern = 0;
    };
    void collect(const TreeSitterQuery &query, const TSTree *tree, int captureOffset,
                 uint32_t from, uint32_t to, std::vector<PaintedCapture> &out) const;
    void collectAt(const TreeSitterQuery &query, TSNode node, int captureOffset, uint32_t from,
                   uint32_t to, std::vector<PaintedCapture> &out) const;
    void collectInline(const TSTree *tree, uint32_t from, uint32_t to, std::vector<PaintedCapture> &out) const;

    TreeSitterGrammars::Syntax m_syntax;
    bool m_laterPatternsWin = false;
    std::shared_ptr<const TreeSitterQuery> m_query;
    std::shared_ptr<const TreeSitterQuery> m_inlineQuery; // Markdown only
    QStringList m_captureNames;
    int m_noneCapture = -1;
    std::vector<bool> m_painted;

    TreeSitterTextBuffer m_buffer;
    TSParser *m_parser = nullptr;
    TSParser *m_inlineParser = nullptr;
    TreeSitterGrammars::TreePointer m_tree;
    TSParser *m_regionParser = nullptr;
    TreeSitterGrammars::TreePointer m_regionTree;
    uint32_t m_regionStart = 0; // bytes
    uint32_t m_regionEnd = 0;
    bool m_fullParseTimedOut = false;
    bool m_needsParse = true;
    bool m_needsFullParse = true;
    bool m_lastParseIncremental = false;
    QString m_error;
    const std::atomic<size_t> *m_cancellation = nullptr;
    std::chrono::microseconds m_timeout = TreeSitterGrammars::DefaultParseTimeout;
};
