#include "Modules/Data/JSON/JSONSmartFormatter.h"

#include "Modules/Data/JSON/JSONTreeSourceParser.h"

#include <QTextBoundaryFinder>

namespace {

constexpr char16_t hexDigits[] = u"0123456789abcdef";

// True when a string literal needs no decoding: quote(decoded) gives it back unchanged.
bool isPlainLiteral(QStringView literal)
{
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        const char16_t unit = literal[i].unicode();
        if (unit == u'\\' || unit < 0x20)
            return false;
    }
    return true;
}

} // namespace

class JSONSmartFormatter::Run final
{
public:
    Run(const Settings &settings, const JSONTreeDocument &document)
        : m_settings(settings), m_document(document), m_source(document.source())
    {
        // Keys repeat: each distinct key is quoted once.
        m_quotedKeys.reserve(document.keyPool().size());
        for (const QString &key : document.keyPool())
            m_quotedKeys.append(JSONSmartFormatter::quote(key) + QStringLiteral(": "));
    }

    void formatValue(qint64 id, int depth, QString &out) const
    {
        switch (m_document.type(id)) {
        case JSONType::object:
        case JSONType::array:
            formatContainer(id, depth, out);
            return;
        case JSONType::string:
            appendString(m_document.valueRange(id), out);
            return;
        default: {
            // Numbers and keywords keep their source text.
            const TextRange range = m_document.valueRange(id);
            out.append(m_source.mid(range.location, range.length));
            return;
        }
        }
    }

private:
    [[nodiscard]] bool isScalar(qint64 id) const
    {
        const JSONType type = m_document.type(id);
        return type != JSONType::object && type != JSONType::array;
    }

    [[nodiscard]] bool isInlineableObject(qint64 id) const
    {
        bool inlineable = true;
        m_document.forEachChild(id, [&](qint64 child) { inlineable = inlineable && isScalar(child); });
        return inlineable;
    }

    [[nodiscard]] bool isInlineableArray(qint64 id) const
    {
        bool inlineable = true;
        m_document.forEachChild(id, [&](qint64 child) {
            if (!inlineable)
                return;
            if (isScalar(child))
                return;
            inlineable = m_document.type(child) == JSONType::object && isInlineableObject(child);
        });
        return inlineable;
    }

    void formatContainer(qint64 id, int depth, QString &out) const
    {
        const bool isObject = m_document.type(id) == JSONType::object;
        const qint64 count = m_document.childCount(id);
        if (count == 0) {
            out.append(isObject ? u"{}" : u"[]");
            return;
        }
        // The shape and the count decide before the candidate is built; the outcome is the same
        // as building it first, without formatting a deep document once per level above it.
        const bool shapeAllows = isObject ? isInlineableObject(id) : isInlineableArray(id);
        if (shapeAllows && depth <= m_settings.maxInlineDepth && count <= m_settings.maxInlineItems) {
            // The one-line candidate is written in place and taken back when it is too long.
            const qsizetype mark = out.size();
            out.append(isObject ? u'{' : u'[');
            bool first = true;
            m_document.forEachChild(id, [&](qint64 child) {
                if (!first)
                    out.append(u", ");
                first = false;
                if (isObject)
                    appendKey(child, out);
                formatValue(child, depth, out);
            });
            out.append(isObject ? u'}' : u']');
            if (fitsInGraphemes(QStringView(out).mid(mark), m_settings.maxLineLength))
                return;
            out.truncate(mark);
        }
        out.append(isObject ? u'{' : u'[');
        out.append(u'\n');
        bool first = true;
        m_document.forEachChild(id, [&](qint64 child) {
            if (!first)
                out.append(u",\n");
            first = false;
            appendIndent(depth + 1, out);
            if (isObject)
                appendKey(child, out);
            formatValue(child, depth + 1, out);
        });
        out.append(u'\n');
        appendIndent(depth, out);
        out.append(isObject ? u'}' : u']');
    }

    void appendIndent(int depth, QString &out) const
    {
        for (int i = 0; i < depth; ++i)
            out.append(m_settings.indentUnit);
    }

    void appendKey(qint64 id, QString &out) const
    {
        if (const auto index = m_document.keyPoolIndex(id))
            out.append(m_quotedKeys.at(*index));
        else
            out.append(u"\"\": ");
    }

    void appendString(TextRange range, QString &out) const
    {
        const QStringView literal = QStringView(m_source).mid(range.location, range.length);
        if (isPlainLiteral(literal)) {
            out.append(literal);
            return;
        }
        const auto decoded = JSONTreeSourceParser::decodeStringLiteral(literal);
        out.append(decoded ? JSONSmartFormatter::quote(*decoded) : literal.toString());
    }

    const Settings &m_settings;
    const JSONTreeDocument &m_document;
    const QString &m_source;
    QStringList m_quotedKeys;
};

QString JSONSmartFormatter::format(const JSONTreeDocument &document) const
{
    if (document.nodeCount() == 0)
        return {};
    QString out;
    out.reserve(document.source().size() + document.source().size() / 2);
    Run(m_settings, document).formatValue(JSONTreeDocument::rootID, 0, out);
    return out;
}

QString JSONSmartFormatter::quote(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'"');
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case u'\\': out.append(u"\\\\"); break;
        case u'"': out.append(u"\\\""); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\r': out.append(u"\\r"); break;
        case u'\t': out.append(u"\\t"); break;
        default:
            if (unit < 0x20) {
                out.append(u"\\u00");
                out.append(QChar(hexDigits[unit >> 4]));
                out.append(QChar(hexDigits[unit & 0xF]));
            } else {
                out.append(ch);
            }
        }
    }
    out.append(u'"');
    return out;
}

bool JSONSmartFormatter::fitsInGraphemes(QStringView text, qsizetype limit)
{
    // A character is at least one unit.
    if (text.size() <= limit)
        return true;
    const auto countUpTo = [limit](QStringView sample) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, sample.toString());
        qsizetype count = 0;
        while (count <= limit && finder.toNextBoundary() >= 0)
            ++count;
        return count;
    };
    // Boundaries inside a prefix are those of the whole text, so a prefix that already holds
    // more than LIMIT characters settles it without reading a long candidate whole.
    constexpr qsizetype prefixUnits = 8192;
    if (text.size() > prefixUnits && countUpTo(text.first(prefixUnits)) > limit)
        return false;
    return countUpTo(text) <= limit;
}
