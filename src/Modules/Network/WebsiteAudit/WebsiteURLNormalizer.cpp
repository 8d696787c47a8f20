#include "Modules/Network/WebsiteAudit/WebsiteURLNormalizer.h"

#include "Platform/URLComponents.h"

namespace {

bool isURIChar(char16_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[':
    case ']': case '@': case '!': case '$': case '&': case '\'': case '(': case ')': case '*':
    case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Percent-encodes, as UTF-8, what a URI may not hold (blanks, non-ASCII letters, quotes, a
// stray "%", a second "#"), leaving every valid character and escape as written.
QString encodeForURI(QStringView text)
{
    bool clean = true;
    bool seenHash = false;
    for (qsizetype i = 0; i < text.size() && clean; ++i) {
        const QChar c = text[i];
        if (c == u'#') {
            clean = !seenHash;
            seenHash = true;
        } else if (c == u'%') {
            clean = i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
        } else {
            clean = isURIChar(c.unicode());
        }
    }
    if (clean)
        return text.toString();

    QString out;
    out.reserve(text.size() + 16);
    seenHash = false;
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto escape = [&](QStringView piece) {
        const QByteArray bytes = piece.toUtf8();
        for (const char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            out.append(u'%');
            out.append(QChar(digits[value >> 4]));
            out.append(QChar(digits[value & 0xF]));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'#' && !seenHash) {
            seenHash = true;
            out.append(c);
        } else if (c == u'%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.append(c);
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            escape(text.mid(i, 2));
            ++i;
        } else if (c != u'#' && c != u'%' && isURIChar(c.unicode())) {
            out.append(c);
        } else {
            escape(text.mid(i, 1));
        }
    }
    return out;
}

// RFC 3986 appendix B: the five parts of a reference, each absent or present (maybe empty).
struct Reference
{
    std::optional<QStringView> scheme, authority, query, fragment;
    QStringView path;
};

Reference split(QStringView text)
{
    Reference ref;
    QStringView rest = text;
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        ref.fragment = rest.mid(hash + 1);
        rest = rest.left(hash);
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        ref.query = rest.mid(question + 1);
        rest = rest.left(question);
    }
    const qsizetype colon = rest.indexOf(u':');
    const qsizetype slash = rest.indexOf(u'/');
    if (colon > 0 && (slash < 0 || colon < slash)) {
        ref.scheme = rest.left(colon);
        rest = rest.mid(colon + 1);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype end = rest.indexOf(u'/');
        ref.authority = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QStringView() : rest.mid(end);
    }
    ref.path = rest;
    return ref;
}

// RFC 3986 section 5.2.4.
QString removeDotSegments(QStringView path)
{
    if (!path.contains(u'.'))
        return path.toString();
    QString input = path.toString();
    QString output;
    while (!input.isEmpty()) {
        if (input.startsWith(u"../"))
            input.remove(0, 3);
        else if (input.startsWith(u"./"))
            input.remove(0, 2);
        else if (input.startsWith(u"/./"))
            input.remove(0, 2);
        else if (input == u"/.")
            input = QStringLiteral("/");
        else if (input.startsWith(u"/../") || input == u"/..") {
            input = input.size() == 3 ? QStringLiteral("/") : input.mid(3);
            const qsizetype last = output.lastIndexOf(u'/');
            output.truncate(last < 0 ? 0 : last);
        } else if (input == u"." || input == u"..") {
            input.clear();
        } else {
            const qsizetype next = input.indexOf(u'/', input.startsWith(u'/') ? 1 : 0);
            const qsizetype take = next < 0 ? input.size() : next;
            output.append(QStringView(input).left(take));
            input.remove(0, take);
        }
    }
    return output;
}

// RFC 3986 section 5.2.2, strict (a reference with a scheme stands alone).
QString resolve(QStringView referenceText, QStringView baseText)
{
    const Reference r = split(referenceText);
    if (r.scheme)
        return referenceText.toString();
    const Reference b = split(baseText);
    QString out;
    if (b.scheme) {
        out.append(*b.scheme);
        out.append(u':');
    }
    const auto appendAuthority = [&out](const std::optional<QStringView> &authority) {
        if (authority) {
            out.append(u"//");
            out.append(*authority);
        }
    };
    std::optional<QStringView> query;
    if (r.authority) {
        appendAuthority(r.authority);
        out.append(removeDotSegments(r.path));
        query = r.query;
    } else if (r.path.isEmpty()) {
        appendAuthority(b.authority);
        out.append(b.path);
        query = r.query ? r.query : b.query;
    } else {
        appendAuthority(b.authority);
        if (r.path.startsWith(u'/')) {
            out.append(removeDotSegments(r.path));
        } else {
            QString merged;
            if (b.authority && b.path.isEmpty()) {
                merged = QStringLiteral("/") + r.path.toString();
            } else {
                const qsizetype last = b.path.lastIndexOf(u'/');
                merged = b.path.left(last + 1).toString() + r.path.toString();
            }
            out.append(removeDotSegments(merged));
        }
        query = r.query;
    }
    if (query) {
        out.append(u'?');
        out.append(*query);
    }
    if (r.fragment) {
        out.append(u'#');
        out.append(*r.fragment);
    }
    return out;
}

std::optional<QString> normalizeParts(URLComponents parts)
{
    if (parts.scheme())
        parts.setScheme(parts.scheme()->toLower());
    if (const auto &encodedHost = parts.percentEncodedHost()) {
        if (encodedHost->contains(u'%')) {
            if (const auto decoded = URLComponents::percentDecoded(*encodedHost))
                parts.setHost(decoded->toLower());
        } else {
            parts.setHost(encodedHost->toLower());
        }
    }
    parts.setFragment(std::nullopt);
    if (parts.port()) {
        const QString scheme = parts.scheme().value_or(QString());
        if ((scheme == u"https" && *parts.port() == 443) || (scheme == u"http" && *parts.port() == 80))
            parts.setPort(std::nullopt);
    }
    if (parts.percentEncodedPath().isEmpty())
        parts.setPath(QStringLiteral("/"));
    return parts.string();
}

bool isWebScheme(const std::optional<QString> &scheme)
{
    if (!scheme)
        return false;
    const QString lower = scheme->toLower();
    return lower == u"http" || lower == u"https";
}

} // namespace

namespace WebsiteURLNormalizer {

std::variant<QString, WebsiteAuditError> startingURL(QStringView typed)
{
    QString text = typed.trimmed().toString();
    if (text.isEmpty())
        return WebsiteAuditError::invalidURL();
    if (!text.contains(u"://"))
        text.prepend(u"https://");
    const auto parts = URLComponents::fromString(encodeForURI(text));
    if (!parts || !parts->percentEncodedHost() || parts->percentEncodedHost()->isEmpty())
        return WebsiteAuditError::invalidURL();
    if (!parts->scheme())
        return WebsiteAuditError::unsupportedScheme();
    if (!isWebScheme(parts->scheme()))
        return WebsiteAuditError::unsupportedScheme();
    if (auto normal = normalizeParts(*parts))
        return *std::move(normal);
    return WebsiteAuditError::invalidURL();
}

std::optional<QString> resolvedLink(QStringView reference, QStringView baseURL)
{
    const QStringView trimmed = reference.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString encoded = encodeForURI(trimmed);
    const auto check = URLComponents::fromString(encoded);
    if (!check)
        return std::nullopt;
    if (check->scheme() && !isWebScheme(check->scheme()))
        return std::nullopt;
    const auto parts = URLComponents::fromString(resolve(encoded, baseURL));
    if (!parts || !isWebScheme(parts->scheme()))
        return std::nullopt;
    return normalizeParts(*parts);
}

std::optional<QString> normalize(QStringView url)
{
    const auto parts = URLComponents::fromString(url);
    if (!parts)
        return std::nullopt;
    return normalizeParts(*parts);
}

std::optional<QString> host(QStringView url)
{
    const auto parts = URLComponents::fromString(url);
    if (!parts || !parts->percentEncodedHost())
        return std::nullopt;
    return parts->host()->toLower();
}

bool isInternalHost(const std::optional<QString> &candidate,
                    const std::optional<QString> &sourceHost, bool crawlSubdomains)
{
    if (!candidate || !sourceHost)
        return false;
    const QString lower = candidate->toLower();
    if (lower == *sourceHost)
        return true;
    return crawlSubdomains && lower.endsWith(QStringLiteral(".") + *sourceHost);
}

} // namespace WebsiteURLNormalizer
