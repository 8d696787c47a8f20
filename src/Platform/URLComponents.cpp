#include "Platform/URLComponents.h"

#include <QByteArray>
#include <QStringDecoder>

#include <array>
#include <limits>

namespace {

enum CharClass : unsigned {
    Unreserved = 1u << 0, // ALPHA DIGIT - . _ ~
    SubDelim = 1u << 1, // ! $ & ' ( ) * + , ; =
    GenDelim = 1u << 2, // : / ? # [ ] @
    Percent = 1u << 3,
};

constexpr std::array<unsigned, 128> makeClasses()
{
    std::array<unsigned, 128> table {};
    for (char c = 'a'; c <= 'z'; ++c)
        table[std::size_t(c)] = Unreserved;
    for (char c = 'A'; c <= 'Z'; ++c)
        table[std::size_t(c)] = Unreserved;
    for (char c = '0'; c <= '9'; ++c)
        table[std::size_t(c)] = Unreserved;
    for (char c : {'-', '.', '_', '~'})
        table[std::size_t(c)] = Unreserved;
    for (char c : {'!', '$', '&', '\'', '(', ')', '*', '+', ',', ';', '='})
        table[std::size_t(c)] = SubDelim;
    for (char c : {':', '/', '?', '#', '[', ']', '@'})
        table[std::size_t(c)] = GenDelim;
    table[std::size_t('%')] = Percent;
    return table;
}

constexpr std::array<unsigned, 128> kClasses = makeClasses();

bool isClass(char16_t c, unsigned classes)
{
    return c < 128 && (kClasses[c] & classes) != 0;
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isPchar(char16_t c)
{
    return isClass(c, Unreserved | SubDelim | Percent) || c == ':' || c == '@';
}

bool allOf(QStringView text, bool (*accept)(char16_t))
{
    for (const QChar ch : text)
        if (!accept(ch.unicode()))
            return false;
    return true;
}

bool isPathChar(char16_t c)
{
    return isPchar(c) || c == '/';
}

bool isQueryChar(char16_t c)
{
    return isPchar(c) || c == '/' || c == '?';
}

bool isUserInfoChar(char16_t c)
{
    return isClass(c, Unreserved | SubDelim | Percent) || c == ':';
}

bool isRegNameChar(char16_t c)
{
    return isClass(c, Unreserved | SubDelim | Percent);
}

bool isIPLiteralChar(char16_t c)
{
    // IPv6 addresses, zone identifiers written "%25", and the "v1.x" future form.
    return isClass(c, Unreserved | SubDelim | Percent) || c == ':';
}

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Escapes every UTF-8 byte of TEXT that KEEP does not accept ("%" always).
QString encoded(const QString &text, bool (*keep)(char16_t))
{
    QString out;
    out.reserve(text.size());
    const QByteArray bytes = text.toUtf8();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 128 && b != '%' && keep(b)) {
            out.append(QChar(b));
        } else {
            out.append(u'%');
            out.append(QChar(kUpperHex[b >> 4]));
            out.append(QChar(kUpperHex[b & 0xF]));
        }
    }
    return out;
}

bool keepHost(char16_t c)
{
    return isClass(c, Unreserved | SubDelim);
}
bool keepPath(char16_t c)
{
    return isClass(c, Unreserved | SubDelim) || c == ':' || c == '@' || c == '/';
}
bool keepQueryPart(char16_t c)
{
    return (isClass(c, Unreserved | SubDelim) && c != '&' && c != '=' && c != '+') || c == ':'
           || c == '@' || c == '/' || c == '?';
}
bool keepFragment(char16_t c)
{
    return isClass(c, Unreserved | SubDelim) || c == ':' || c == '@' || c == '/' || c == '?';
}

bool isHexText(QStringView text)
{
    for (const QChar ch : text)
        if (hexValue(ch.unicode()) < 0 && ch != u':' && ch != u'.')
            return false;
    return true;
}

} // namespace

bool URLComponents::isValidScheme(QStringView scheme)
{
    if (scheme.isEmpty())
        return false;
    const char16_t first = scheme.front().unicode();
    if (!(first < 128 && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z')))
        return false;
    for (const QChar ch : scheme) {
        const char16_t c = ch.unicode();
        const bool letter = c < 128 && (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (!letter && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::optional<QString> URLComponents::percentDecoded(QStringView text)
{
    const qsizetype first = text.indexOf(u'%');
    if (first < 0)
        return text.toString();
    QByteArray bytes = text.left(first).toUtf8();
    bytes.reserve(bytes.size() + (text.size() - first) * 3);
    qsizetype i = first;
    while (i < text.size()) {
        if (text[i] == u'%') {
            const int high = i + 1 < text.size() ? hexValue(text[i + 1].unicode()) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2].unicode()) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high << 4 | low));
            i += 3;
            continue;
        }
        qsizetype next = text.indexOf(u'%', i);
        if (next < 0)
            next = text.size();
        bytes.append(text.mid(i, next - i).toUtf8());
        i = next;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

std::optional<QString> URLComponents::decoded(const std::optional<QString> &part)
{
    if (!part)
        return std::nullopt;
    return percentDecoded(*part).value_or(QString());
}

std::optional<URLComponents> URLComponents::fromString(QStringView text)
{
    // Every character must be one a URI may hold, and every escape complete.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isClass(c, Unreserved | SubDelim | GenDelim | Percent))
            return std::nullopt;
        if (c == '%'
            && (i + 2 >= text.size() || hexValue(text[i + 1].unicode()) < 0
                || hexValue(text[i + 2].unicode()) < 0))
            return std::nullopt;
    }

    URLComponents parts;
    QStringView rest = text;
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        const QStringView fragment = rest.mid(hash + 1);
        if (!allOf(fragment, isQueryChar))
            return std::nullopt;
        parts.m_fragment = fragment.toString();
        rest = rest.left(hash);
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        const QStringView query = rest.mid(question + 1);
        if (!allOf(query, isQueryChar))
            return std::nullopt;
        parts.m_query = query.toString();
        rest = rest.left(question);
    }
    // A ":" before the first "/" ends a scheme, which must then be a valid one.
    const qsizetype colon = rest.indexOf(u':');
    const qsizetype slash = rest.indexOf(u'/');
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        const QStringView scheme = rest.left(colon);
        if (!isValidScheme(scheme))
            return std::nullopt;
        parts.m_scheme = scheme.toString();
        rest = rest.mid(colon + 1);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype end = rest.indexOf(u'/');
        QStringView authority = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QStringView() : rest.mid(end);
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
            const QStringView userInfo = authority.left(at);
            if (!allOf(userInfo, isUserInfoChar))
                return std::nullopt;
            const qsizetype split = userInfo.indexOf(u':');
            parts.m_user = (split < 0 ? userInfo : userInfo.left(split)).toString();
            if (split >= 0)
                parts.m_password = userInfo.mid(split + 1).toString();
            authority = authority.mid(at + 1);
        }
        QStringView portText;
        bool hasPort = false;
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            const QStringView literal = authority.mid(1, close - 1);
            if (literal.isEmpty() || !allOf(literal, isIPLiteralChar))
                return std::nullopt;
            parts.m_host = authority.left(close + 1).toString();
            const QStringView after = authority.mid(close + 1);
            if (!after.isEmpty()) {
                if (after.front() != u':')
                    return std::nullopt;
                hasPort = true;
                portText = after.mid(1);
            }
        } else {
            const qsizetype portColon = authority.indexOf(u':');
            const QStringView host = portColon < 0 ? authority : authority.left(portColon);
            if (!allOf(host, isRegNameChar))
                return std::nullopt;
            parts.m_host = host.toString();
            if (portColon >= 0) {
                hasPort = true;
                portText = authority.mid(portColon + 1);
            }
        }
        if (hasPort && !portText.isEmpty()) {
            qint64 port = 0;
            for (const QChar ch : portText) {
                if (ch < u'0' || ch > u'9')
                    return std::nullopt;
                if (port > (std::numeric_limits<qint64>::max() - 9) / 10)
                    return std::nullopt;
                port = port * 10 + (ch.unicode() - '0');
            }
            parts.m_port = port;
        }
    } else if (!parts.m_scheme && rest.left(rest.indexOf(u'/')).contains(u':')) {
        return std::nullopt;
    }
    if (!allOf(rest, isPathChar))
        return std::nullopt;
    parts.m_path = rest.toString();
    return parts;
}

std::optional<QString> URLComponents::hostName(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto parts = fromString(trimmed); parts && parts->m_host && !parts->m_host->isEmpty())
        return parts->host();
    if (!trimmed.contains(u"://")) {
        const QString asAuthority = QStringLiteral("//") + trimmed.toString();
        if (const auto parts = fromString(asAuthority); parts && parts->m_host && !parts->m_host->isEmpty())
            return parts->host();
    }
    return std::nullopt;
}

QList<URLQueryItem> URLComponents::queryItems() const
{
    QList<URLQueryItem> items;
    if (!m_query || m_query->isEmpty())
        return items;
    for (const QStringView pair : QStringView(*m_query).split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        URLQueryItem item;
        item.name = percentDecoded(equals < 0 ? pair : pair.left(equals)).value_or(QString());
        if (equals >= 0)
            item.value = percentDecoded(pair.mid(equals + 1)).value_or(QString());
        items.append(std::move(item));
    }
    return items;
}

void URLComponents::setHost(const std::optional<QString> &host)
{
    if (!host) {
        m_host.reset();
        return;
    }
    // A bracketed address literal is written as it is.
    if (host->size() > 2 && host->startsWith(u'[') && host->endsWith(u']')
        && isHexText(QStringView(*host).mid(1, host->size() - 2))) {
        m_host = *host;
        return;
    }
    m_host = encoded(*host, keepHost);
}

void URLComponents::setPath(const QString &path)
{
    m_path = encoded(path, keepPath);
}

void URLComponents::setQueryItems(const std::optional<QList<URLQueryItem>> &items)
{
    if (!items) {
        m_query.reset();
        return;
    }
    QString query;
    bool first = true;
    for (const URLQueryItem &item : *items) {
        if (!first)
            query.append(u'&');
        first = false;
        query.append(encoded(item.name, keepQueryPart));
        if (item.value) {
            query.append(u'=');
            query.append(encoded(*item.value, keepQueryPart));
        }
    }
    m_query = query;
}

void URLComponents::setFragment(const std::optional<QString> &fragment)
{
    if (!fragment) {
        m_fragment.reset();
        return;
    }
    m_fragment = encoded(*fragment, keepFragment);
}

std::optional<QString> URLComponents::string() const
{
    if (m_scheme && !isValidScheme(*m_scheme))
        return std::nullopt;
    if (m_port && *m_port < 0)
        return std::nullopt;
    const bool hasAuthority = m_host || m_port || m_user || m_password;
    if (hasAuthority && !m_path.isEmpty() && !m_path.startsWith(u'/'))
        return std::nullopt;
    if (!hasAuthority && m_path.startsWith(u"//"))
        return std::nullopt;
    if (!hasAuthority && !m_scheme && m_path.left(m_path.indexOf(u'/')).contains(u':'))
        return std::nullopt;

    QString out;
    if (m_scheme) {
        out.append(*m_scheme);
        out.append(u':');
    }
    if (hasAuthority) {
        out.append(u"//");
        if (m_user || m_password) {
            out.append(m_user.value_or(QString()));
            if (m_password) {
                out.append(u':');
                out.append(*m_password);
            }
            out.append(u'@');
        }
        out.append(m_host.value_or(QString()));
        if (m_port) {
            out.append(u':');
            out.append(QString::number(*m_port));
        }
    }
    out.append(m_path);
    if (m_query) {
        out.append(u'?');
        out.append(*m_query);
    }
    if (m_fragment) {
        out.append(u'#');
        out.append(*m_fragment);
    }
    return out;
}
