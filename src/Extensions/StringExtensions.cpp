#include "Extensions/StringExtensions.h"

#include <algorithm>
#include <string>

namespace StringExtensions {

QString formattedJSON(const QString &text)
{
    // Built as UTF-16 units in a standard string: appending one unit there is inline, which
    // makes a large document several times faster than QString's appends.
    std::u16string output;
    output.reserve(std::size_t(text.size() + text.size() / 4));
    int level = 0;
    bool inString = false;
    bool escaped = false;
    QChar previous; // the previous input character that was not dropped white space

    const auto lineBreak = [&] {
        output += u'\n';
        output.append(std::size_t(std::max(0, level) * 2), u' ');
    };

    for (const QChar c : text) {
        if (inString) {
            output += c.unicode();
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            previous = c;
            continue;
        }
        switch (c.unicode()) {
        case '"':
            output += c.unicode();
            if (previous != QLatin1Char('\\'))
                inString = true;
            break;
        case '{':
        case '[':
            output += c.unicode();
            ++level;
            lineBreak();
            break;
        case '}':
        case ']':
            --level;
            lineBreak();
            output += c.unicode();
            break;
        case ',':
            output += c.unicode();
            lineBreak();
            break;
        case ':':
            output += u": ";
            break;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            continue; // dropped, and not counted as the previous character
        default:
            output += c.unicode();
            break;
        }
        previous = c;
    }
    return QString::fromUtf16(output.data(), qsizetype(output.size()));
}

} // namespace StringExtensions
