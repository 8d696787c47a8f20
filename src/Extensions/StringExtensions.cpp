#include "Extensions/StringExtensions.h"

#include <algorithm>

namespace StringExtensions {

QString formattedJSON(const QString &text)
{
    QString output;
    output.reserve(text.size() + text.size() / 4);
    int level = 0;
    bool inString = false;
    bool escaped = false;
    QChar previous; // the previous input character that was not dropped white space

    const auto lineBreak = [&] {
        output += QLatin1Char('\n');
        output += QString(std::max(0, level) * 2, QLatin1Char(' '));
    };

    for (const QChar c : text) {
        if (inString) {
            output += c;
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
            output += c;
            if (previous != QLatin1Char('\\'))
                inString = true;
            break;
        case '{':
        case '[':
            output += c;
            ++level;
            lineBreak();
            break;
        case '}':
        case ']':
            --level;
            lineBreak();
            output += c;
            break;
        case ',':
            output += c;
            lineBreak();
            break;
        case ':':
            output += QLatin1String(": ");
            break;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            continue; // dropped, and not counted as the previous character
        default:
            output += c;
            break;
        }
        previous = c;
    }
    return output;
}

} // namespace StringExtensions
