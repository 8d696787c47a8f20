#include "Components/MarkdownRendering/MarkdownRenderer.h"

#include <QFile>
#include <QStringDecoder>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>


#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {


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
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    const QByteArray bytes = markdown.toUtf8();
    cmark_node *document = nullptr;
    {
        // cmark-gfm adds the extensions' special characters ("~" and the autolink triggers) to
        // one table shared by every parser for the length of a parse, and takes them out at its
        // end, so a parse on another thread would lose them midway: parses take turns.
        static std::mutex parsing;
        const std::lock_guard lock(parsing);
        cmark_parser_feed(parser, bytes.constData(), std::size_t(bytes.size()));
        document = cmark_parser_finish(parser);
    }

    const QStringList anchors = headingAnchorsOf(document);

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
    std::free(html);
    QString out = QString::fromUtf8(tagged);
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
