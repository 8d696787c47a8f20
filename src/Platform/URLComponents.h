#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// One query pair of a URL, percent-decoded; no value when the URL gave the name without "=".
struct URLQueryItem
{
    QString name;
    std::optional<QString> value;
    friend bool operator==(const URLQueryItem &, const URLQueryItem &) = default;
};

// An RFC 3986 URI reference taken apart, and put together again: the parser and builder the
// URL editor, DNS and WHOIS tools share (QUrl normalises and encodes in its own way).
//
// fromString() refuses a text outside the grammar: a character that may not appear in a URI
// (a blank, a non-ASCII letter, a double quote, "<", a second "#"...), a "%" without two
// hexadecimal digits, a port that is not digits, a first path segment with ":" and no valid
// scheme before it. The parts are kept as written (percent-encoded); the accessors without
// "percentEncoded" decode them (a decoding that is not UTF-8 gives the empty text).
//
// The setters take decoded texts and encode what the part does not allow; string() writes the
// URI, or nothing when the parts cannot form one (an invalid scheme, a negative port, a path
// starting with "//" without an authority, a relative path after an authority). Any thread.
class URLComponents final
{
public:
    URLComponents() = default;

    [[nodiscard]] static std::optional<URLComponents> fromString(QStringView text);

    // The host a user means by TEXT, for lookups: the host of a URL with an authority
    // ("https://example.com/x"), else of the text read as an authority ("example.com:80/x");
    // nothing when neither yields one. TEXT is trimmed first.
    [[nodiscard]] static std::optional<QString> hostName(QStringView text);

    [[nodiscard]] static bool isValidScheme(QStringView scheme);
    // Every "%XX" replaced by its byte, the bytes read as UTF-8; nothing for a malformed escape
    // or bytes that are not UTF-8. "+" stays "+".
    [[nodiscard]] static std::optional<QString> percentDecoded(QStringView text);

    [[nodiscard]] const std::optional<QString> &scheme() const { return m_scheme; }
    [[nodiscard]] std::optional<QString> user() const { return decoded(m_user); }
    [[nodiscard]] std::optional<QString> password() const { return decoded(m_password); }
    [[nodiscard]] std::optional<QString> host() const { return decoded(m_host); }
    [[nodiscard]] const std::optional<qint64> &port() const { return m_port; }
    [[nodiscard]] QString path() const { return decoded(m_path).value_or(QString()); }
    [[nodiscard]] std::optional<QString> query() const { return decoded(m_query); }
    [[nodiscard]] std::optional<QString> fragment() const { return decoded(m_fragment); }
    // Split at "&", each at its first "="; empty when there is no query or it is empty.
    [[nodiscard]] QList<URLQueryItem> queryItems() const;

    [[nodiscard]] const std::optional<QString> &percentEncodedUser() const { return m_user; }
    [[nodiscard]] const std::optional<QString> &percentEncodedPassword() const { return m_password; }
    [[nodiscard]] const std::optional<QString> &percentEncodedHost() const { return m_host; }
    [[nodiscard]] const QString &percentEncodedPath() const { return m_path; }
    [[nodiscard]] const std::optional<QString> &percentEncodedQuery() const { return m_query; }
    [[nodiscard]] const std::optional<QString> &percentEncodedFragment() const { return m_fragment; }

    void setScheme(const std::optional<QString> &scheme) { m_scheme = scheme; }
    // The user information as written (already percent-encoded), for a URL rebuilt from parts
    // that keeps what it was given.
    void setPercentEncodedUserInfo(const std::optional<QString> &user, const std::optional<QString> &password)
    {
        m_user = user;
        m_password = password;
    }
    void setHost(const std::optional<QString> &host);
    void setPort(const std::optional<qint64> &port) { m_port = port; }
    void setPath(const QString &path);
    // "&", "=" and "+" inside a name or value are escaped too, so the pairs read back as set;
    // an item without a value is written as a bare name.
    void setQueryItems(const std::optional<QList<URLQueryItem>> &items);
    void setFragment(const std::optional<QString> &fragment);

    [[nodiscard]] std::optional<QString> string() const;

private:
    [[nodiscard]] static std::optional<QString> decoded(const std::optional<QString> &part);

    std::optional<QString> m_scheme;
    std::optional<QString> m_user;
    std::optional<QString> m_password;
    std::optional<QString> m_host;
    std::optional<qint64> m_port;
    QString m_path;
    std::optional<QString> m_query;
    std::optional<QString> m_fragment;
};
