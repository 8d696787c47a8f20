#include "Modules/Data/JSON/JSONTextPosition.h"

#include <algorithm>

namespace JSONTextPosition {

JSONLineColumn lineColumn(const QString &text, qsizetype offset)
{
    const qsizetype clamped = std::clamp<qsizetype>(offset, 0, text.size());
    qsizetype line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < clamped; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // The pair ends one line; an offset between its two units stays on that line.
            if (i + 1 >= clamped)
                break;
            ++i;
        } else if (unit != u'\n' && unit != u'\r' && unit != 0x85 && unit != 0x2028 && unit != 0x2029) {
            continue;
        }
        ++line;
        lineStart = i + 1;
    }
    return {line, clamped - lineStart + 1};
}

} // namespace JSONTextPosition
