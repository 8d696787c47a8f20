#include "Modules/Data/JSON/JSONFormatting.h"

#include "Modules/Data/JSON/JSONSmartFormatter.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"

namespace JSONFormatting {

QString copyText(JSONCopyMode mode, const QString &text)
{
    switch (mode) {
    case JSONCopyMode::plain: return text;
    case JSONCopyMode::escaped: return escapedForCopy(text);
    case JSONCopyMode::minified: return minifyJSON(text);
    case JSONCopyMode::filtered: break;
    }
    return {};
}

QString escapedForCopy(const QString &text)
{
    QString result = text;
    result.replace(u'\\', QStringLiteral("\\\\"));
    result.replace(u'"', QStringLiteral("\\\""));
    result.replace(u'\n', QStringLiteral("\\n"));
    return result;
}

QString minifyJSON(const QString &text)
{
    // Written through a pointer into a buffer as long as the text: the result is never longer.
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    QChar *const begin = out;
    bool inString = false;
    qsizetype backslashRun = 0;
    const QChar *units = text.constData();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar ch = units[i];
        const char16_t unit = ch.unicode();
        if (unit == u'"') {
            if ((backslashRun & 1) == 0)
                inString = !inString;
            *out++ = ch;
        } else if (inString || (unit > u' ' && unit < 0x80) || !ch.isSpace()) {
            *out++ = ch;
        }
        backslashRun = unit == u'\\' ? backslashRun + 1 : 0;
    }
    result.truncate(out - begin);
    return result;
}

QString smartFormatJSON(const QString &text)
{
    const auto parsed = JSONTreeSourceParser::parse(text);
    if (!parsed)
        return text;
    const JSONTreeDocument &document = parsed.value();
    const JSONType rootType = document.type(JSONTreeDocument::rootID);
    if (rootType != JSONType::object && rootType != JSONType::array)
        return text;
    // Standard JSON also decodes every string; the tree only scans string values.
    for (qint64 id = 0; id < document.nodeCount(); ++id) {
        if (document.type(id) != JSONType::string)
            continue;
        const TextRange range = document.valueRange(id);
        const QStringView literal = QStringView(document.source()).mid(range.location, range.length);
        bool plain = true;
        for (const QChar ch : literal.mid(1, literal.size() - 2))
            plain = plain && ch != u'\\' && ch.unicode() >= 0x20 && !ch.isSurrogate();
        if (!plain && !JSONTreeSourceParser::decodeStringLiteral(literal))
            return text;
    }
    return JSONSmartFormatter().format(document);
}

} // namespace JSONFormatting
