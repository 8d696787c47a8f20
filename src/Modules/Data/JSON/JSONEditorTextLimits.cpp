#include "Modules/Data/JSON/JSONEditorTextLimits.h"

namespace JSONEditorTextLimits {

std::optional<QString> refusal(QByteArrayView utf8)
{
    const char *data = utf8.data();
    const qsizetype size = utf8.size();
    if (size <= maximumNestingDepth)
        return std::nullopt;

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
