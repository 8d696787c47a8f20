#include "Modules/Graphics/SVGEditor/SVGOperations.h"

#include "Components/TextPatterns/ICURegularExpression.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>

namespace {

// A rewrite runs to its end however large the text is; the limit only stops a runaway engine.
constexpr int kTimeLimitMs = 10 * 60 * 1000;

const ICURegularExpression &pattern(const QString &source, unsigned options = ICURegularExpression::NoOptions)
{
    // Patterns are fixed; each is compiled once per process.
    thread_local QHash<QString, std::shared_ptr<ICURegularExpression>> compiled;
    const QString key = QString::number(options) + u'|' + source;
    auto found = compiled.constFind(key);
    if (found == compiled.constEnd())
        found = compiled.insert(key, std::make_shared<ICURegularExpression>(
                                         *ICURegularExpression::compile(source, options)));
    return **found;
}

QString replaceAll(const QString &text, const ICURegularExpression &regex, QStringView replacement)
{
    const QList<TextRange> found = regex.matches(text);
    if (found.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    for (const TextRange &match : found) {
        result.append(QStringView(text).mid(at, match.location - at));
        result.append(replacement);
        at = match.location + match.length;
    }
    result.append(QStringView(text).mid(at));
    return result;
}

QString replaceAll(const QString &text, const QString &source, QStringView replacement = {})
{
    return replaceAll(text, pattern(source), replacement);
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// Deletes line feeds and tabs. A run of them between two word characters (the end of one name
// or number and the start of the next) becomes a space instead, since joining would make one
// name or number of the two; a number followed by a letter (a path's next command) joins.
QString deleteLineBreaksAndTabs(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\t') {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && (text.at(end) == u'\n' || text.at(end) == u'\t'))
            ++end;
        if (i > 0 && end < size) {
            const QChar before = text.at(i - 1);
            const QChar after = text.at(end);
            const bool words = isWordChar(before) && isWordChar(after);
            const bool numberThenCommand = (before.isDigit() || before == u'.') && after.isLetter();
            const bool valueThenName = (before == u'"' || before == u'\'') && after.isLetter();
            if ((words && !numberThenCommand) || valueThenName)
                result.append(u' ');
        }
        i = end;
    }
    return result;
}

struct XmlDocFree
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct XmlParserFree
{
    void operator()(xmlParserCtxt *context) const { xmlFreeParserCtxt(context); }
};

bool isBlankText(const xmlNode *node)
{
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode *>(node));
}

// Whether ELEMENT's xml:space says so, else INHERITED.
bool preservesSpace(const xmlNode *element, bool inherited)
{
    xmlChar *value = xmlGetNsProp(element, BAD_CAST "space", XML_XML_NAMESPACE);
    if (!value)
        return inherited;
    const bool preserve = xmlStrEqual(value, BAD_CAST "preserve");
    xmlFree(value);
    return preserve;
}

// The reader keeps white-space-only text; the writer indents only elements whose children are
// all markup, so that white space goes there (and stays in mixed content and preserved space).
void dropIndentation(xmlNode *parent, bool preserveInherited = false, int depth = 0)
{
    if (depth > 512)
        return;
    if (preservesSpace(parent, preserveInherited))
        return;
    for (const xmlNode *child = parent->children; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE && !isBlankText(child)) || child->type == XML_CDATA_SECTION_NODE
            || child->type == XML_ENTITY_REF_NODE)
            return; // mixed content keeps its white space, and so does everything inside it
    }
    for (xmlNode *child = parent->children; child;) {
        xmlNode *next = child->next;
        if (isBlankText(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            dropIndentation(child, false, depth + 1);
        }
        child = next;
    }
}

} // namespace

namespace SVGOperations {

std::optional<QString> format(const QString &text, QString *error)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<xmlParserCtxt, XmlParserFree> context(xmlNewParserCtxt());
    if (!context)
        return std::nullopt;
    // No NOENT and no DTDLOAD: entities stay references and no outside DTD is read.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlCtxtReadMemory(context.get(), bytes.constData(), int(bytes.size()), nullptr, "UTF-8", options));
    if (!doc || !context->wellFormed) {
        if (error) {
            const xmlError *last = xmlCtxtGetLastError(context.get());
            *error = last && last->message ? QString::fromUtf8(last->message).trimmed()
                                           : QStringLiteral("The text is not well-formed XML.");
            if (last && last->line > 0)
                *error += QStringLiteral(" (line %1)").arg(last->line);
        }
        return std::nullopt;
    }
    if (xmlNode *root = xmlDocGetRootElement(doc.get()))
        dropIndentation(root);

    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 4);
    const auto append = [](void *context, const char *data, int length) {
        static_cast<QByteArray *>(context)->append(data, length);
        return length;
    };
    xmlSaveCtxt *save = xmlSaveToIO(append, nullptr, &out, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    if (!save)
        return std::nullopt;
    xmlSaveDoc(save, doc.get());
    xmlSaveClose(save);
    doc.reset();
    const QString written = QString::fromUtf8(out);
    return replaceAll(written, QStringLiteral("^<\\?xml[^>]*\\?>\\s*")).trimmed();
}

QString minify(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString result = replaceAll(text, QStringLiteral("<!--.*?-->"));
    result = deleteLineBreaksAndTabs(result);
    result = replaceAll(result, QStringLiteral("\\s{2,}"), u" ");
    result = replaceAll(result, QStringLiteral(">\\s+<"), u"><");
    return result.trimmed();
}

QString makeResponsive(const QString &text)
{
    if (text.isEmpty())
        return text;
    const std::optional<TextRange> tag = pattern(QStringLiteral("(<svg[^>]*>)")).firstMatch(text);
    if (!tag)
        return text;
    QString edited = text.mid(tag->location, tag->length);
    edited = replaceAll(edited, QStringLiteral("\\s+width=[\"'][^\"']*[\"']"));
    edited = replaceAll(edited, QStringLiteral("\\s+height=[\"'][^\"']*[\"']"));
    QString result = text;
    result.replace(tag->location, tag->length, edited);
    return result;
}

QString setToCurrentColor(const QString &text)
{
    const ICURegularExpression &regex =
        pattern(QStringLiteral("(fill|stroke)\\s*=\\s*\"([^\"]*)\""), ICURegularExpression::CaseInsensitive);
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    regex.forEachMatch(text, kTimeLimitMs, [&](qsizetype, qsizetype, const auto &group) {
        const std::optional<TextRange> value = group(2);
        if (!value || QStringView(text).mid(value->location, value->length).compare(u"none", Qt::CaseInsensitive) == 0)
            return;
        result.append(QStringView(text).mid(at, value->location - at));
        result.append(u"currentColor");
        at = value->location + value->length;
    });
    result.append(QStringView(text).mid(at));
    return result;
}

QString cleanMetadata(const QString &text)
{
    static const QStringList steps = {
        QStringLiteral("<\\?xml[\\s\\S]*?\\?>"),
        QStringLiteral("<!DOCTYPE[\\s\\S]*?>"),
        QStringLiteral("<metadata>[\\s\\S]*?</metadata>"),
        QStringLiteral("<title>[\\s\\S]*?</title>"),
        QStringLiteral("<desc>[\\s\\S]*?</desc>"),
        QStringLiteral("\\s+enable-background=\"[^\"]*\""),
        QStringLiteral("\\s+data-name=\"[^\"]*\""),
        QStringLiteral("\\s+xml:space=\"[^\"]*\""),
    };
    QString result = text;
    for (const QString &step : steps)
        result = replaceAll(result, step);
    // The xlink declaration goes only when no xlink: name is left to need it.
    const QString withoutXlink = replaceAll(result, QStringLiteral("\\s+xmlns:xlink=\"[^\"]*\""));
    if (!withoutXlink.contains(QStringLiteral("xlink:")))
        result = withoutXlink;
    result = replaceAll(result, QStringLiteral("\\n\\s*\\n"), u"\n");
    return result.trimmed();
}

QString ensureSizeInSVG(const QString &text)
{
    if (text.contains(QStringLiteral("width=")) && text.contains(QStringLiteral("height=")))
        return text;
    QString result = text;
    if (const auto box = pattern(QStringLiteral("viewBox=\"([^\"]+)\"")).firstMatch(text)) {
        QString value = text.mid(box->location, box->length);
        value.remove(QStringLiteral("viewBox="));
        value.remove(u'"');
        const QStringList pieces = value.split(u' ', Qt::SkipEmptyParts);
        bool widthOK = false;
        bool heightOK = false;
        const double width = pieces.size() == 4 ? pieces[2].toDouble(&widthOK) : 0;
        const double height = pieces.size() == 4 ? pieces[3].toDouble(&heightOK) : 0;
        if (widthOK && heightOK) {
            const auto decimal = [](double v) {
                QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
                if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
                    s += QStringLiteral(".0");
                return s;
            };
            return result.replace(QStringLiteral("<svg"), QStringLiteral("<svg width=\"") + decimal(width)
                                                              + QStringLiteral("\" height=\"") + decimal(height)
                                                              + u'"');
        }
    }
    return result.replace(QStringLiteral("<svg"), QStringLiteral("<svg width=\"100\" height=\"100\""));
}

} // namespace SVGOperations
