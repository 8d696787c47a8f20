#include "Intents/BrindlexDeepLink.h"

#include <QByteArray>

#include <algorithm>

namespace BrindlexDeepLink {

namespace {

bool isHostCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
        || u == '.';
}

// Only the unreserved characters stay: every reader's split of a query then agrees.
QString encoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

} // namespace

std::optional<QString> url(const QString &host, const QList<QueryItem> &queryItems)
{
    if (host.isEmpty() || !std::all_of(host.begin(), host.end(), isHostCharacter))
        return std::nullopt;
    QString link = QStringLiteral("brindlex://") + host;
    if (queryItems.isEmpty())
        return link;
    link += u'?';
    bool first = true;
    for (const auto &[name, value] : queryItems) {
        if (!first)
            link += u'&';
        first = false;
        link += encoded(name);
        if (value)
            link += u'=' + encoded(*value);
    }
    return link;
}

} // namespace BrindlexDeepLink
