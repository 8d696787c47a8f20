#include "Components/MarkdownRendering/MarkdownRenderer.h"

#include <QFile>
#include <QStringDecoder>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>


#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The memory of one render. cmark-gfm makes and frees a node, a buffer or a delimiter for nearly
// every piece of the text (millions for a large document), and the system allocator's
// bookkeeping for those, and their release one by one at the end, costs about as much as the
// parse. Small blocks come from large slabs, a freed one is kept for the next of its size, and
// the slabs go all at once when the render is done; larger blocks (the page's buffers, long
// paragraphs) stay with the system allocator.
class RenderArena final
{
public:
    RenderArena() { s_current = this; }
    ~RenderArena()
    {
        s_current = nullptr;
        for (char *slab : m_slabs)
            std::free(slab);
    }
    RenderArena(const RenderArena &) = delete;
    RenderArena &operator=(const RenderArena &) = delete;

    // cmark-gfm's allocator hooks take no context: they reach the render's arena through the
    // thread it runs on.
    static cmark_mem *allocator()
    {
        static cmark_mem hooks {&RenderArena::hookCalloc, &RenderArena::hookRealloc, &RenderArena::hookFree};
        return &hooks;
    }

private:
    // Every block is preceded by one word: its usable size, its lowest bit set when the system
    // allocator holds it. cmark-gfm's structures need no more than a word's alignment.
    using Word = std::size_t;
    static constexpr Word kOnHeap = 1;
    static constexpr std::size_t kGrain = sizeof(Word);
    static constexpr std::size_t kLargestSmall = 1024;
    static constexpr std::size_t kSlabSize = std::size_t(4) << 20;

    static Word &headerOf(void *block) { return static_cast<Word *>(block)[-1]; }
    static std::size_t rounded(std::size_t size) { return size == 0 ? kGrain : (size + kGrain - 1) & ~(kGrain - 1); }

    static void *heapBlock(std::size_t size, bool zeroed)
    {
        void *raw = zeroed ? std::calloc(1, sizeof(Word) + size) : std::malloc(sizeof(Word) + size);
        if (!raw)
            return nullptr;
        auto *header = static_cast<Word *>(raw);
        *header = rounded(size) | kOnHeap;
        return header + 1;
    }

    // A block of a small SIZE (rounded), not zeroed: a freed one of that size, or the next one
    // of the slab.
    void *smallBlock(std::size_t size)
    {
        void *&freed = m_freed[size / kGrain];
        if (freed) {
            void *block = freed;
            freed = *static_cast<void **>(block);
            return block;
        }
        if (m_slabs.empty() || kSlabSize - m_used < sizeof(Word) + size) {
            char *slab = static_cast<char *>(std::malloc(kSlabSize));
            if (!slab)
                return nullptr;
            m_slabs.push_back(slab);
            m_used = 0;
        }
        auto *header = reinterpret_cast<Word *>(m_slabs.back() + m_used);
        m_used += sizeof(Word) + size;
        *header = size;
        return header + 1;
    }

    // Whether BLOCK is the slab's last block, which can grow in place.
    bool isLast(void *block, std::size_t size) const
    {
        return !m_slabs.empty() && static_cast<char *>(block) + size == m_slabs.back() + m_used;
    }

    static void *hookCalloc(std::size_t count, std::size_t size)
    {
        if (size != 0 && count > std::size_t(-1) / 2 / size)
            return nullptr;
        const std::size_t total = rounded(count * size);
        if (total > kLargestSmall || !s_current)
            return heapBlock(total, true);
        void *block = s_current->smallBlock(total);
        if (block)
            std::memset(block, 0, total);
        return block;
    }

    static void *hookRealloc(void *block, std::size_t size)
    {
        RenderArena *arena = s_current;
        if (!block)
            return size > kLargestSmall || !arena ? heapBlock(size, false) : arena->smallBlock(rounded(size));
        const Word header = headerOf(block);
        if (header & kOnHeap) {
            void *raw = std::realloc(&headerOf(block), sizeof(Word) + size);
            if (!raw)
                return nullptr;
            auto *moved = static_cast<Word *>(raw);
            *moved = rounded(size) | kOnHeap;
            return moved + 1;
        }
        const std::size_t old = header;
        if (size <= old)
            return block;
        const std::size_t wanted = rounded(size);
        if (arena && wanted <= kLargestSmall && arena->isLast(block, old)
            && kSlabSize - arena->m_used >= wanted - old) {
            arena->m_used += wanted - old;
            headerOf(block) = wanted;
            return block;
        }
        void *moved = wanted > kLargestSmall || !arena ? heapBlock(wanted, false) : arena->smallBlock(wanted);
        if (!moved)
            return nullptr;
        std::memcpy(moved, block, old);
        hookFree(block);
        return moved;
    }

    static void hookFree(void *block)
    {
        if (!block)
            return;
        const Word header = headerOf(block);
        if (header & kOnHeap) {
            std::free(&headerOf(block));
            return;
        }
        if (RenderArena *arena = s_current) {
            void *&freed = arena->m_freed[header / kGrain];
            *static_cast<void **>(block) = freed;
            freed = block;
        }
    }

    static thread_local RenderArena *s_current;
    std::vector<char *> m_slabs;
    std::size_t m_used = 0;
    // The freed blocks of each small size, each holding the next.
    std::array<void *, kLargestSmall / kGrain + 1> m_freed {};
};

thread_local RenderArena *RenderArena::s_current = nullptr;


void appendPlainText(cmark_node *node, QString &out)
{
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        switch (cmark_node_get_type(child)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
            out += QString::fromUtf8(cmark_node_get_literal(child));
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            out += u' ';
            break;
        default:
            appendPlainText(child, out);
            break;
        }
    }
}

// The identities of DOCUMENT's headings in document order. Headings are blocks, found only at
// the top or inside block quotes, lists and items, so the walk never enters a paragraph's
// inlines (the bulk of the nodes); it climbs by parent links, so deep nesting needs no stack.
QStringList headingAnchorsOf(cmark_node *document)
{
    QStringList anchors;
    cmark_node *node = cmark_node_first_child(document);
    while (node) {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_HEADING) {
            QString text;
            appendPlainText(node, text);
            anchors << MarkdownRenderer::headingAnchor(text);
        }
        const bool container = type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_LIST || type == CMARK_NODE_ITEM;
        if (container && cmark_node_first_child(node)) {
            node = cmark_node_first_child(node);
            continue;
        }
        while (node != document && !cmark_node_next(node))
            node = cmark_node_parent(node);
        node = node == document ? nullptr : cmark_node_next(node);
    }
    return anchors;
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The body's HTML as UTF-8, every heading given its identity; ANCHORS receives them. The
// render's memory is gone by the time it returns, before the page is decoded.
QByteArray taggedHtml(const QString &markdown, QStringList &anchors)
{
    cmark_gfm_core_extensions_ensure_registered();
    const RenderArena arena;
    cmark_mem *const memory = RenderArena::allocator();
    cmark_parser *parser = cmark_parser_new_with_mem(CMARK_OPT_DEFAULT, memory);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    QByteArray bytes = markdown.toUtf8();
    cmark_node *document = nullptr;
    {
        // cmark-gfm adds the extensions' special characters ("~" and the autolink triggers) to
        // one table shared by every parser for the length of a parse, and takes them out at its
        // end, so a parse on another thread would lose them midway: parses take turns.
        static std::mutex parsing;
        const std::lock_guard lock(parsing);
        cmark_parser_feed(parser, bytes.constData(), std::size_t(bytes.size()));
        bytes = QByteArray(); // the parser holds its own copy of the lines
        document = cmark_parser_finish(parser);
    }

    anchors = headingAnchorsOf(document);

    // Raw HTML is left out (the safe default), so every heading tag below is one of ours, in
    // document order.
    char *html = cmark_render_html(document, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
    cmark_node_free(document);
    cmark_parser_free(parser);

    // The identities go in while the page is still UTF-8 bytes: one pass, no second copy.
    const std::size_t length = std::strlen(html);
    QByteArray tagged;
    tagged.reserve(qsizetype(length) + anchors.size() * 24);
    const char *cursor = html;
    const char *copied = html;
    const char *const end = html + length;
    qsizetype index = 0;
    while (cursor < end) {
        const char *open = static_cast<const char *>(std::memchr(cursor, '<', std::size_t(end - cursor)));
        if (!open)
            break;
        cursor = open + 1;
        if (end - open >= 4 && open[1] == 'h' && open[2] >= '1' && open[2] <= '6' && open[3] == '>') {
            tagged.append(copied, open - copied);
            const QString anchor = index < anchors.size() ? anchors[index++] : QString();
            tagged.append("<h", 2);
            tagged.append(open[2]);
            tagged.append(" id=\"", 5);
            tagged.append(escaped(anchor).toUtf8());
            tagged.append("\">", 2);
            copied = cursor = open + 4;
        }
    }
    tagged.append(copied, end - copied);
    memory->free(html);
    return tagged;
}

} // namespace

namespace MarkdownRenderer {

std::optional<QString> bundledDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}


QString headingAnchor(const QString &plainText)
{
    QStringList pieces;
    QString piece;
    const QList<uint> points = plainText.toUcs4();
    for (const uint c : points) {
        const char32_t point = char32_t(c);
        if (QChar::isLetterOrNumber(point) || QChar::isMark(point)) {
            piece += QString::fromUcs4(&point, 1).toLower();
        } else {
            pieces << piece;
            piece.clear();
        }
    }
    pieces << piece;
    return pieces.join(u'-');
}

QString renderBody(const QString &markdown, QStringList *headingAnchors)
{
    QStringList anchors;
    QString out = QString::fromUtf8(taggedHtml(markdown, anchors));
    if (headingAnchors)
        *headingAnchors = anchors;
    return out;
}

QString styleSheet(const PageStyle &style)
{
    const QString text = style.isDark ? QStringLiteral("#e6e6e6") : QStringLiteral("#1f2328");
    const QString background = style.isDark ? QStringLiteral("#1e1e1e") : QStringLiteral("#ffffff");
    const QString muted = style.isDark ? QStringLiteral("#9da5ae") : QStringLiteral("#59636e");
    const QString codeBackground = style.isDark ? QStringLiteral("rgba(255,255,255,0.08)") : QStringLiteral("rgba(0,0,0,0.05)");
    const QString link = style.isDark ? QStringLiteral("#4493f8") : QStringLiteral("#0969da");
    const QString css = QStringLiteral(
        "html,body{margin:0;padding:0;background:%1;color:%2;}"
        "body{font:%3px -apple-system,'Segoe UI','Noto Sans','DejaVu Sans',sans-serif;line-height:1.5;padding:12px 16px;}"
        "a{color:%4;text-decoration:none;} a:hover{text-decoration:underline;}"
        "h1,h2,h3,h4,h5,h6{margin:1.2em 0 0.5em;font-weight:600;line-height:1.25;}"
        "h1{font-size:1.6em;} h2{font-size:1.3em;} h3{font-size:1.1em;}"
        "code{font-family:'DejaVu Sans Mono',monospace;font-size:0.9em;background:%5;padding:0.1em 0.3em;border-radius:4px;}"
        "pre{background:%5;padding:8px 12px;border-radius:6px;overflow:auto;} pre code{background:none;padding:0;}"
        "table{border-collapse:collapse;margin:0 0 %6px 0;%7}"
        "th,td{border:1px solid %8;padding:4px 8px;text-align:left;vertical-align:top;}"
        "th{font-weight:600;} ul,ol{padding-left:1.6em;} li input{margin-right:0.4em;}"
        "del{color:%9;} .muted{color:%9;}"
        "blockquote{margin:0 0 1em 0;padding:0 1em;border-left:0.25em solid rgba(128,128,128,0.4);color:%9;}"
        "hr{border:0;border-top:1px solid rgba(128,128,128,0.35);margin:1.5em 0;}")
                            .arg(background, text, QString::number(style.fontSize), link, codeBackground,
                                 QString::number(style.tableBottomPadding),
                                 style.tableBackground.isEmpty() ? QString()
                                                                 : QStringLiteral("background:") + style.tableBackground + u';',
                                 style.tableBorder, muted);
    return css + style.overrideCSS;
}

QString renderPage(const QString &markdown, const PageStyle &style, const QString &prefixHTML)
{
    return pageShell(style, prefixHTML + renderBody(markdown));
}

QString pageShell(const PageStyle &style, const QString &bodyHTML)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>") + styleSheet(style)
        + QStringLiteral("</style></head><body>") + bodyHTML + QStringLiteral("</body></html>");
}

} // namespace MarkdownRenderer
