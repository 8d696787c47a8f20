#include "Modules/Data/JSON/JSONFormatting.h"

#include "Modules/Data/JSON/JSONSmartFormatter.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"

#include "Extensions/Utf16Scan.h"

#include <cstring>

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
    auto *out = reinterpret_cast<char16_t *>(result.data());
    char16_t *const begin = out;
    bool inString = false;
    qsizetype backslashRun = 0;
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        if (inString) {
            // Everything up to the next quotation mark or backslash stays as it is.
            const qsizetype stop = Utf16Scan::findQuoteOrBackslash(units, i, length);
            if (stop > i) {
                std::memcpy(out, units + i, std::size_t(stop - i) * sizeof(char16_t));
                out += stop - i;
                backslashRun = 0;
                i = stop;
                continue;
            }
        }
        const char16_t unit = units[i];
        if (unit == u'"') {
            if ((backslashRun & 1) == 0)
                inString = !inString;
            *out++ = unit;
        } else if (inString || (unit > u' ' && unit < 0x80) || !QChar::isSpace(unit)) {
            *out++ = unit;
        }
        backslashRun = unit == u'\\' ? backslashRun + 1 : 0;
        ++i;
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
