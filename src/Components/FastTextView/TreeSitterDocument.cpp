#include "Components/FastTextView/TreeSitterDocument.h"

#include <algorithm>
#include <cstring>

namespace {

bool laterPatternsWin(TreeSitterGrammars::Syntax syntax)
{
    using Syntax = TreeSitterGrammars::Syntax;
    // The YAML, TOML and Markdown queries list general patterns first and refine them later;
    // the JSON and HTML queries put the specific patterns first.
    return syntax == Syntax::YAML || syntax == Syntax::TOML || syntax == Syntax::Markdown;
}

} // namespace

TreeSitterDocument::TreeSitterDocument(TreeSitterGrammars::Syntax syntax)
    : m_syntax(syntax), m_laterPatternsWin(laterPatternsWin(syntax))
{
    using Grammars = TreeSitterGrammars;
    m_query = TreeSitterQuery::shared(syntax, Grammars::QueryKind::Highlights);
    if (m_query)
        m_captureNames = m_query->captureNames();
    if (syntax == Grammars::Syntax::Markdown) {
        m_inlineQuery = TreeSitterQuery::shared(Grammars::Syntax::MarkdownInline, Grammars::QueryKind::Highlights);
        if (m_inlineQuery)
            m_captureNames += m_inlineQuery->captureNames();
    }
    m_noneCapture = static_cast<int>(m_captureNames.indexOf(QStringLiteral("none")));
    m_painted.assign(static_cast<size_t>(m_captureNames.size()), true);
    m_parser = ts_parser_new();
    ts_parser_set_language(m_parser, Grammars::language(syntax));
    m_regionParser = ts_parser_new();
    ts_parser_set_language(m_regionParser, Grammars::language(syntax));
    if (m_inlineQuery) {
        m_inlineParser = ts_parser_new();
        ts_parser_set_language(m_inlineParser, Grammars::language(Grammars::Syntax::MarkdownInline));
    }
}

TreeSitterDocument::~TreeSitterDocument()
{
    ts_parser_delete(m_parser);
    ts_parser_delete(m_regionParser);
    if (m_inlineParser)
        ts_parser_delete(m_inlineParser);
}

void TreeSitterDocument::setPaintedCaptures(std::vector<bool> painted)
{
    painted.resize(static_cast<size_t>(m_captureNames.size()), false);
    m_painted = std::move(painted);
}

void TreeSitterDocument::setCancellationFlag(const std::atomic<size_t> *flag)
{
    m_cancellation = flag;
}

void TreeSitterDocument::setText(QStringView text)
{
    m_buffer.setText(text);
    m_tree.reset();
    m_regionTree.reset();
    m_needsParse = true;
    m_needsFullParse = true;
    m_fullParseTimedOut = false;
}

void TreeSitterDocument::applyEdit(qsizetype position, qsizetype removed, QStringView inserted)
{
    const TSInputEdit edit = m_buffer.replace(position, removed, inserted);
    if (m_tree)
        ts_tree_edit(m_tree.get(), &edit);
    m_regionTree.reset();
    m_needsParse = true;
}

bool TreeSitterDocument::parse(const std::function<bool()> &shouldStop)
{
    if (!m_needsParse)
        return m_tree != nullptr;
    m_lastParseIncremental = false;
    const bool incremental = m_tree && !m_needsFullParse;
    if (!incremental && m_fullParseTimedOut)
        return false;
    TSTree *parsed = TreeSitterGrammars::parseWithin(m_parser, incremental ? m_tree.get() : nullptr,
                                                     m_buffer.input(), m_timeout, m_cancellation, shouldStop);
    if (!parsed) {
        const bool cancelled = (m_cancellation && m_cancellation->load() != 0) || (shouldStop && shouldStop());
        m_error = cancelled ? QStringLiteral("Parsing was cancelled.")
                            : TreeSitterGrammars::parseLimitMessage();
        if (!cancelled) {
            // Trying again on the same text would time out again.
            m_tree.reset();
            m_needsParse = false;
            m_needsFullParse = true;
            m_fullParseTimedOut = true;
        }
        return false;
    }
    m_tree.reset(parsed);
    m_regionTree.reset();
    m_needsParse = false;
    m_needsFullParse = false;
    m_fullParseTimedOut = false;
    m_lastParseIncremental = incremental;
    m_error.clear();
    return true;
}

std::optional<TextRange> TreeSitterDocument::region() const
{
    if (!m_regionTree)
        return std::nullopt;
    const qsizetype from = m_buffer.position(m_regionStart);
    return TextRange{from, m_buffer.position(m_regionEnd) - from};
}

bool TreeSitterDocument::parseRegion(TextRange range)
{
    const qsizetype length = m_buffer.length();
    const qsizetype from16 = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype to16 = std::clamp<qsizetype>(range.end(), from16, length);
    if (to16 <= from16)
        return false;
    auto start = static_cast<uint32_t>(m_buffer.byteOffset(from16));
    const auto end = static_cast<uint32_t>(m_buffer.byteOffset(to16));
    if (m_regionTree && m_regionStart <= start && end <= m_regionEnd)
        return true;
    // From the start of an unindented line when one is near, else of the nearest line: most
    // grammars read such a line's start as the start of a construct (YAML ends a document
    // that dedents past its first line). On a long line the region starts where it was asked.
    const QByteArray &bytes = m_buffer.bytes();
    const qsizetype searchFrom = std::max<qsizetype>(0, qsizetype(start) - RegionLineSearch);
    qsizetype lineStart = -1;
    for (qsizetype at = start; at > searchFrom;) {
        const qsizetype lineFeed = bytes.lastIndexOf('\n', at - 1);
        const qsizetype next = lineFeed < 0 ? 0 : lineFeed + 1;
        if (next < searchFrom)
            break;
        if (lineStart < 0)
            lineStart = next;
        if (next >= bytes.size() || (bytes[next] != ' ' && bytes[next] != '\t')) {
            lineStart = next;
            break;
        }
        if (lineFeed < 0)
            break;
        at = lineFeed;
    }
    if (lineStart >= 0)
        start = static_cast<uint32_t>(lineStart);
    const TSRange included{m_buffer.point(start), m_buffer.point(end), start, end};
    m_regionTree.reset();
    if (!ts_parser_set_included_ranges(m_regionParser, &included, 1))
        return false;
    TSTree *parsed = TreeSitterGrammars::parseWithin(m_regionParser, nullptr, m_buffer.input(),
                                                     RegionParseTimeout, m_cancellation);
    if (!parsed)
        return false;
    m_regionTree.reset(parsed);
    m_regionStart = start;
    m_regionEnd = end;
    return true;
}

void TreeSitterDocument::collectAt(const TreeSitterQuery &query, TSNode node, int captureOffset, uint32_t from,
                                   uint32_t to, std::vector<PaintedCapture> &out) const
{
    const std::vector<TreeSitterCapture> captures = query.captures(node, m_buffer.bytes(), from, to);
    const size_t first = out.size();
    for (const TreeSitterCapture &capture : captures) {
        const int index = captureOffset + static_cast<int>(capture.captureId);
        if (index != m_noneCapture
            && (index < 0 || size_t(index) >= m_painted.size() || !m_painted[size_t(index)]))
            continue;
        const PaintedCapture painted{capture.startByte, capture.endByte, index, capture.patternIndex};
        if (out.size() > first && out.back().start == painted.start && out.back().end == painted.end) {
            // The same node captured again: the query's convention decides.
            if (m_laterPatternsWin)
                out.back() = painted;
            continue;
        }
        out.push_back(painted);
    }
}

namespace {

// Visits, in text order, the nodes of TREE that overlap [FROM, TO) and that TAKE accepts;
// nodes it refuses are entered (their children that overlap the range are visited).
template<typename Take>
void forEachNodeAround(const TSTree *tree, uint32_t from, uint32_t to, Take take)
{
    const TSNode root = ts_tree_root_node(tree);
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    while (true) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        const uint32_t start = ts_node_start_byte(node);
        const uint32_t end = ts_node_end_byte(node);
        if (start >= to && !ts_node_eq(node, root) && end > start)
            break; // this node and everything after it lies past the range
        if (end > from && start < to) {
            if (take(node) || ts_node_child_count(node) == 0) {
                // taken, or a leaf: nothing below it to visit
            } else if (ts_tree_cursor_goto_first_child_for_byte(&cursor, from) >= 0) {
                continue;
            }
        }
        if (ts_tree_cursor_goto_next_sibling(&cursor))
            continue;
        bool moved = false;
        while (ts_tree_cursor_goto_parent(&cursor)) {
            if (ts_tree_cursor_goto_next_sibling(&cursor)) {
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }
    ts_tree_cursor_delete(&cursor);
}

} // namespace

void TreeSitterDocument::collect(const TreeSitterQuery &query, const TSTree *tree, int captureOffset,
                                 uint32_t from, uint32_t to, std::vector<PaintedCapture> &out) const
{
    const uint32_t limit = std::max(QueryRootSpan, 4 * (to - from));
    forEachNodeAround(tree, from, to, [&](TSNode node) {
        if (ts_node_end_byte(node) - ts_node_start_byte(node) > limit)
            return false;
        collectAt(query, node, captureOffset, from, to, out);
        return true;
    });
}

void TreeSitterDocument::collectInline(const TSTree *tree, uint32_t from, uint32_t to,
                                       std::vector<PaintedCapture> &out) const
{
    if (!m_inlineQuery || !tree)
        return;
    // The block grammar's inline nodes that reach into the range, in text order.
    std::vector<TSRange> ranges;
    qsizetype inlineBytes = 0;
    forEachNodeAround(tree, from, to, [&](TSNode node) {
        if (std::strcmp(ts_node_type(node), "inline") != 0)
            return false;
        const uint32_t start = ts_node_start_byte(node);
        const uint32_t end = ts_node_end_byte(node);
        ranges.push_back({ts_node_start_point(node), ts_node_end_point(node), start, end});
        inlineBytes += end - start;
        return true;
    });
    if (ranges.empty() || inlineBytes > TreeSitterGrammars::InlineParseLimit
        || !ts_parser_set_included_ranges(m_inlineParser, ranges.data(), static_cast<uint32_t>(ranges.size())))
        return;
    const TreeSitterGrammars::TreePointer inlineTree(
        TreeSitterGrammars::parseWithin(m_inlineParser, nullptr, m_buffer.input(), m_timeout, m_cancellation));
    if (!inlineTree)
        return;
    collect(*m_inlineQuery, inlineTree.get(), static_cast<int>(m_query ? m_query->captureNames().size() : 0),
            from, to, out);
}

QList<TreeSitterDocument::Span> TreeSitterDocument::highlight(TextRange range) const
{
    QList<Span> spans;
    const qsizetype length = m_buffer.length();
    const qsizetype from16 = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype to16 = std::clamp<qsizetype>(range.end(), from16, length);
    if (to16 <= from16)
        return spans;
    auto from = static_cast<uint32_t>(m_buffer.byteOffset(from16));
    auto to = static_cast<uint32_t>(m_buffer.byteOffset(to16));
    // The whole text's tree, else the region's where the range meets it.
    const TSTree *tree = m_tree.get();
    uint32_t paintFrom = from;
    uint32_t paintTo = to;
    if (!tree && m_regionTree && m_regionStart < to && from < m_regionEnd) {
        tree = m_regionTree.get();
        paintFrom = std::max(from, m_regionStart);
        paintTo = std::min(to, m_regionEnd);
    }
    if (!tree || !m_query) {
        spans.append({{from16, to16 - from16}, -1});
        return spans;
    }

    std::vector<PaintedCapture> captures;
    collect(*m_query, tree, 0, paintFrom, paintTo, captures);
    collectInline(tree, paintFrom, paintTo, captures);

    // Paint byte by byte: in capture order, a later (nested) capture wins over the earlier
    // (enclosing) one; inline captures come last and win over the block ones.
    std::vector<int> paint(to - from, -1);
    for (const PaintedCapture &capture : captures) {
        const uint32_t start = std::max(capture.start, from);
        const uint32_t end = std::min(capture.end, to);
        if (end <= start)
            continue;
        const int value = capture.capture == m_noneCapture ? -1 : capture.capture;
        std::fill(paint.begin() + (start - from), paint.begin() + (end - from), value);
    }

    // Runs of bytes, turned into UTF-16 runs by counting units along the way.
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_buffer.bytes().constData());
    qsizetype unit = m_buffer.position(from);
    size_t i = 0;
    const size_t count = paint.size();
    while (i < count) {
        const int value = paint[i];
        const qsizetype runStart = unit;
        while (i < count && paint[i] == value) {
            const unsigned char byte = bytes[from + i];
            if (byte < 0x80)
                unit += 1;
            else if ((byte & 0xC0) != 0x80)
                unit += byte >= 0xF0 ? 2 : 1;
            ++i;
        }
        if (unit > runStart) {
            if (!spans.isEmpty() && spans.back().capture == value)
                spans.back().range.length += unit - runStart;
            else
                spans.append({{runStart, unit - runStart}, value});
        }
    }
    return spans;
}
