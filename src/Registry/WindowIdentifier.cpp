#include "Registry/WindowIdentifier.h"

#include <QUuid>

namespace WindowIdentifier {

bool isValid(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
            continue;
        }
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')
                         || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

std::optional<QString> canonical(const QString &text)
{
    if (!isValid(text))
        return std::nullopt;
    return text.toUpper();
}

QString makeNew()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace WindowIdentifier
