#include "App/LinkRouter.h"

#include "Extensions/NotificationNames.h"
#include "Modules/Network/DNS/DNSRequest.h"
#include "Platform/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>

namespace {

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) before the first ":".
std::optional<QString> schemeOf(const QString &url, qsizetype *end)
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        const char16_t c = url.at(i).unicode();
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!alpha && !(i > 0 && other))
            return std::nullopt;
    }
    *end = colon + 1;
    return url.left(colon);
}

// Percent-decodes TEXT as UTF-8; nothing when the bytes are not UTF-8. A plus stays a plus.
std::optional<QString> percentDecoded(QStringView text)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

struct Split
{
    std::optional<QString> scheme;
    std::optional<QString> authority; // set when "//" follows the scheme
    QString path;
    std::optional<QString> query;
};

Split split(const QString &url)
{
    Split result;
    qsizetype pos = 0;
    result.scheme = schemeOf(url, &pos);
    if (!result.scheme)
        pos = 0;
    qsizetype fragment = url.indexOf(QLatin1Char('#'), pos);
    if (fragment < 0)
        fragment = url.size();
    const QStringView rest = QStringView(url).mid(pos, fragment - pos);
    qsizetype cursor = 0;
    if (rest.startsWith(QLatin1String("//"))) {
        qsizetype authorityEnd = 2;
        while (authorityEnd < rest.size() && rest[authorityEnd] != QLatin1Char('/')
               && rest[authorityEnd] != QLatin1Char('?'))
            ++authorityEnd;
        result.authority = rest.mid(2, authorityEnd - 2).toString();
        cursor = authorityEnd;
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'), cursor);
    if (question >= 0) {
        result.path = rest.mid(cursor, question - cursor).toString();
        result.query = rest.mid(question + 1).toString();
    } else {
        result.path = rest.mid(cursor).toString();
    }
    return result;
}

QString hostOf(const QString &authority)
{
    QStringView host(authority);
    const qsizetype at = host.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        host = host.mid(at + 1);
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        host = close >= 0 ? host.left(close + 1) : host;
    } else {
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            host = host.left(colon);
    }
    return percentDecoded(host).value_or(host.toString());
}

// The extension of the last path component, lower-cased; a leading dot does not start one.
QString lowerExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

} // namespace

LinkRouter::LinkRouter(NotificationCenter &center) : m_center(center) { }

std::optional<LinkRouter::Link> LinkRouter::parseLink(const QString &url)
{
    const Split parts = split(url);
    if (!parts.scheme)
        return std::nullopt;
    Link link;
    link.scheme = parts.scheme->toLower();
    link.host = parts.authority ? hostOf(*parts.authority).toLower() : QString();
    if (!parts.query)
        return link;

    const std::array<std::pair<const char *, std::optional<QString> Link::*>, 8> names {{
        {"query", &Link::query},
        {"url", &Link::url},
        {"input", &Link::input},
        {"expression", &Link::expression},
        {"pattern", &Link::pattern},
        {"address", &Link::address},
        {"mode", &Link::mode},
        {"type", &Link::type},
    }};
    std::array<bool, 8> seen {};
    for (const QStringView item : QStringView(*parts.query).split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const std::optional<QString> name = percentDecoded(equals >= 0 ? item.left(equals) : item);
        if (!name)
            continue;
        for (size_t i = 0; i < names.size(); ++i) {
            if (seen[i] || *name != QLatin1String(names[i].first))
                continue;
            // The first item of a name decides, also when it has no value (which is missing).
            seen[i] = true;
            if (equals >= 0)
                link.*(names[i].second) = percentDecoded(item.mid(equals + 1));
        }
    }
    return link;
}

std::optional<QString> LinkRouter::localFilePath(const QString &url)
{
    const Split parts = split(url);
    if (!parts.scheme) {
        if (url.isEmpty())
            return std::nullopt;
        return QFileInfo(url).absoluteFilePath();
    }
    if (parts.scheme->toLower() != QLatin1String("file"))
        return std::nullopt;
    if (parts.authority) {
        const QString host = hostOf(*parts.authority).toLower();
        if (!host.isEmpty() && host != QLatin1String("localhost"))
            return std::nullopt;
    }
    std::optional<QString> path = percentDecoded(parts.path);
    if (!path || !path->startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(*path);
}

DNSInspectorRequest LinkRouter::dnsRequest(const QString &query, const std::optional<QString> &mode,
                                           const std::optional<QString> &type)
{
    DNSInspectorRequest request;
    request.hostname = query;
    request.mode = mode == QStringLiteral("propagation") ? DNSInspectorMode::propagation
                                                         : DNSInspectorMode::lookup;
    const QString typeText = type.value_or(QString());
    std::optional<DNSQueryScope> match;
    for (DNSQueryScope scope : DNSQueryScope::allCases()) {
        if (scope.rawValue().compare(typeText, Qt::CaseInsensitive) == 0) {
            match = scope;
            break;
        }
    }
    if (request.mode == DNSInspectorMode::lookup)
        request.scope = match.value_or(DNSQueryScope::all);
    else // a propagation check asks one record type
        request.scope
            = (!match || *match == DNSQueryScope::all) ? DNSQueryScope(DNSQueryScope::a) : *match;
    return request;
}

void LinkRouter::handle(const QString &url)
{
    if (const std::optional<Link> link = parseLink(url); link && link->scheme == "brindlex") {
        routeLink(*link);
        return;
    }
    if (const std::optional<QString> path = localFilePath(url))
        routeFile(*path);
}

void LinkRouter::routeLink(const Link &link)
{
    struct Route
    {
        const char *host;
        Module module;
        std::optional<QString> Link::*item;
        const QString *notification;
    };
    const std::array<Route, 12> routes {{
        {"whois", Module::whois, &Link::query, &Notifications::whoisLookup},
        {"ip-location", Module::ipLookup, &Link::address, &Notifications::ipLookup},
        {"dns-inspector", Module::dnsInspector, &Link::query, &Notifications::dnsInspectorRequest},
        {"url-editor", Module::urlEditor, &Link::url, &Notifications::setURLEditorInput},
        {"time-inspector", Module::timeInspector, &Link::input,
         &Notifications::setTimeInspectorInput},
        {"cron-inspector", Module::cronInspector, &Link::expression,
         &Notifications::setCronInspectorExpression},
        {"regex", Module::regex, &Link::pattern, &Notifications::setRegexPattern},
        {"text-inspector", Module::textInspector, &Link::input,
         &Notifications::setTextInspectorInput},
        {"json", Module::json, &Link::input, &Notifications::jsonSetInput},
        {"markdown", Module::markdown, &Link::input, &Notifications::markdownSetInput},
        {"html", Module::htmlEditor, &Link::input, &Notifications::htmlSetInput},
        {"svg", Module::svgEditor, &Link::input, &Notifications::svgSetInput},
    }};
    for (const Route &route : routes) {
        if (link.host != QLatin1String(route.host))
            continue;
        m_center.post(Notifications::selectModule, QVariant::fromValue(route.module));
        const std::optional<QString> &value = link.*(route.item);
        if (!value || value->isEmpty())
            return;
        // When idle, so the tool view that selectModule just put on screen has subscribed.
        if (route.module == Module::dnsInspector) {
            m_center.postWhenIdle(*route.notification,
                                  QVariant::fromValue(dnsRequest(*value, link.mode, link.type)));
        } else {
            m_center.postWhenIdle(*route.notification, *value);
        }
        return;
    }
}

void LinkRouter::routeFile(const QString &path)
{
    const QString extension = lowerExtension(path);
    const QUrl file = QUrl::fromLocalFile(path);
    if (extension == QLatin1String("json"))
        openFile(file, Module::json, Notifications::jsonLoadFromFile);
    else if (extension == QLatin1String("csv"))
        openFile(file, Module::csvEditor, Notifications::csvLoadFromFile);
    else if (extension == QLatin1String("md") || extension == QLatin1String("markdown"))
        openFile(file, Module::markdown, Notifications::markdownLoadFromFile);
    else if (extension == QLatin1String("html") || extension == QLatin1String("htm"))
        openFile(file, Module::htmlEditor, Notifications::htmlLoadFromFile);
    else if (extension == QLatin1String("http"))
        openFile(file, Module::httpClient, Notifications::httpLoadFromFile);
}

void LinkRouter::openFile(const QUrl &file, Module module, const QString &notification)
{
    m_center.post(Notifications::selectModule, QVariant::fromValue(module));
    m_center.postNextTurn(notification, file);
}
