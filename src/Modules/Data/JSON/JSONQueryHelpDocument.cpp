#include "Modules/Data/JSON/JSONQueryHelpDocument.h"

#include <QFile>
#include <QStringDecoder>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>

namespace JSONQueryHelpDocument {

std::optional<QString> loadBundledMarkdown(const QString &name)
{
    QFile file(QStringLiteral(":/JSON/") + name + QStringLiteral(".md"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString helpText()
{
    return loadBundledMarkdown(QStringLiteral("JSONPathHelp")).value_or(QStringLiteral("Help content not found"));
}

QString renderHTML(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "autolink", "strikethrough"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    const QByteArray bytes = markdown.toUtf8();
    cmark_parser_feed(parser, bytes.constData(), std::size_t(bytes.size()));
    cmark_node *document = cmark_parser_finish(parser);
    // Raw HTML in the document is not passed through (CMARK_OPT_SAFE is the default).
    char *html = cmark_render_html(document, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
    const QString result = QString::fromUtf8(html);
    std::free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return result;
}

} // namespace JSONQueryHelpDocument
