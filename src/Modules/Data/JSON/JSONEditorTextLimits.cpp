#include "Modules/Data/JSON/JSONEditorTextLimits.h"

#include <cstring>

namespace JSONEditorTextLimits {

std::optional<QString> refusal(QByteArrayView utf8)
{
    const char *data = utf8.data();
    const qsizetype size = utf8.size();
    if (size <= maximumLineLength && size <= maximumNestingDepth)
        return std::nullopt;

    // Longest line, by line feeds; a UTF-8 text has at least as many bytes as characters.
    qsizetype start = 0;
    while (start < size) {
        const void *feed = std::memchr(data + start, '\n', size_t(size - start));
        const qsizetype end = feed ? static_cast<const char *>(feed) - data : size;
        if (end - start > maximumLineLength)
            return QStringLiteral("This text has a line of more than %1 million characters, "
                                  "which the editor cannot show. Break it into lines (a "
                                  "formatter does) or open it in a tool built for such files.")
                .arg(maximumLineLength / 1'000'000);
        start = end + 1;
    }

    // Bracket depth outside strings.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumNestingDepth)
                return QStringLiteral("This text nests brackets more than %L1 levels deep, which "
                                      "the editor cannot show without stalling.")
                    .arg(maximumNestingDepth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace JSONEditorTextLimits
