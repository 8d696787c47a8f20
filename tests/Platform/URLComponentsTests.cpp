#include "Platform/URLComponents.h"

#include <gtest/gtest.h>

namespace {

struct AcceptedCase
{
    const char *text;
    const char *scheme; // nullptr: none
    const char *host; // nullptr: none
    qint64 port; // -1: none
    const char *path;
    const char *query; // nullptr: none
    const char *fragment; // nullptr: none
};

std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

TEST(URLComponents, TakesApartTheTextsOfTheGrammar)
{
    const AcceptedCase cases[] = {
        {"https://example.com/a/b?x=1#top", "https", "example.com", -1, "/a/b", "x=1", "top"},
        {"ftp://localhost:21/pub", "ftp", "localhost", 21, "/pub", nullptr, nullptr},
        {"http://h:0443", "http", "h", 443, "", nullptr, nullptr},
        {"http://h:", "http", "h", -1, "", nullptr, nullptr},
        {"localhost/pub", nullptr, nullptr, -1, "localhost/pub", nullptr, nullptr},
        {"urn:isbn:123", "urn", nullptr, -1, "isbn:123", nullptr, nullptr},
        {"//localhost/pub", nullptr, "localhost", -1, "/pub", nullptr, nullptr},
        {"mailto:a@b.example", "mailto", nullptr, -1, "a@b.example", nullptr, nullptr},
        {"http://[::1]:8080/", "http", "[::1]", 8080, "/", nullptr, nullptr},
        {"http://user:pw@h/", "http", "h", -1, "/", nullptr, nullptr},
        {"http://h/a%20b", "http", "h", -1, "/a b", nullptr, nullptr},
        {"?q", nullptr, nullptr, -1, "", "q", nullptr},
        {"#f?/", nullptr, nullptr, -1, "", nullptr, "f?/"},
        {"", nullptr, nullptr, -1, "", nullptr, nullptr},
        {"http://h?", "http", "h", -1, "", "", nullptr},
    };
    for (const AcceptedCase &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = URLComponents::fromString(QString::fromUtf8(c.text));
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->scheme(), opt(c.scheme));
        EXPECT_EQ(parts->host(), opt(c.host));
        EXPECT_EQ(parts->port(), c.port < 0 ? std::nullopt : std::optional<qint64>(c.port));
        EXPECT_EQ(parts->path(), QString::fromUtf8(c.path));
        EXPECT_EQ(parts->query(), opt(c.query));
        EXPECT_EQ(parts->fragment(), opt(c.fragment));
    }
}

TEST(URLComponents, RefusesTextsOutsideTheGrammar)
{
    const char *const refused[] = {
        "http://exa mple.com",    "http://h/a b",      "http://h/%zz",   "http://h/%4",
        "1ftp://localhost",       "f_tp://localhost",  ":nothing",       "http://h:80a",
        "http://h:1:2",           "http://h/\"q\"",    "http://h/<a>",   "http://h/a#b#c",
        "http://[::1/",           "http://h/{x}",      "http://h/a|b",   "http://h/caf\xc3\xa9",
        "http://h/[x]",      "http://h:99999999999999999999",
        "http://h/\\",            "http://h/^",        "http://h/`",
    };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(URLComponents::fromString(QString::fromUtf8(text)));
    }
    // A relative path whose first segment holds ":" is not a scheme either.
    EXPECT_FALSE(URLComponents::fromString(u"1a:b"));
}

TEST(URLComponents, QueryItemsSplitAtAmpersandsAndTheFirstEquals)
{
    const auto parts = URLComponents::fromString(u"http://h/?a=1&a=2&flag&e=&=v&x=a=b&p=%2B+");
    ASSERT_TRUE(parts);
    const QList<URLQueryItem> expected = {
        {"a", QStringLiteral("1")}, {"a", QStringLiteral("2")}, {"flag", std::nullopt},
        {"e", QString()}, {"", QStringLiteral("v")}, {"x", QStringLiteral("a=b")},
        {"p", QStringLiteral("++")},
    };
    EXPECT_EQ(parts->queryItems(), expected);
    EXPECT_TRUE(URLComponents::fromString(u"http://h/")->queryItems().isEmpty());
}

TEST(URLComponents, PercentDecodingReadsUtf8AndKeepsPlus)
{
    EXPECT_EQ(URLComponents::percentDecoded(u"a%20b+c"), QStringLiteral("a b+c"));
    EXPECT_EQ(URLComponents::percentDecoded(u"%C3%A9%c3%a9"), QStringLiteral("\u00e9\u00e9"));
    EXPECT_FALSE(URLComponents::percentDecoded(u"%FF"));
    EXPECT_FALSE(URLComponents::percentDecoded(u"%4"));
    EXPECT_FALSE(URLComponents::percentDecoded(u"%g0"));
    EXPECT_EQ(URLComponents::percentDecoded(u"\u00e9%41"), QStringLiteral("\u00e9A"));
}

TEST(URLComponents, BuildsEncodedURIs)
{
    URLComponents parts;
    parts.setScheme(QStringLiteral("https"));
    parts.setHost(QStringLiteral("exa mple.com"));
    parts.setPort(8443);
    parts.setPath(QStringLiteral("/a b/\u00e9"));
    parts.setQueryItems(QList<URLQueryItem> {{"n m", QStringLiteral("v&w=x+y")}, {"bare", std::nullopt}});
    parts.setFragment(QStringLiteral("sec 1"));
    EXPECT_EQ(parts.string(),
              QStringLiteral("https://exa%20mple.com:8443/a%20b/%C3%A9?n%20m=v%26w%3Dx%2By&bare#sec%201"));

    URLComponents noHost;
    noHost.setScheme(QStringLiteral("urn"));
    noHost.setPath(QStringLiteral("/isbn:123"));
    EXPECT_EQ(noHost.string(), QStringLiteral("urn:/isbn:123"));

    URLComponents bareHost;
    bareHost.setHost(QStringLiteral("localhost"));
    bareHost.setPath(QStringLiteral("/pub"));
    EXPECT_EQ(bareHost.string(), QStringLiteral("//localhost/pub"));

    URLComponents ipv6;
    ipv6.setScheme(QStringLiteral("http"));
    ipv6.setHost(QStringLiteral("[::1]"));
    EXPECT_EQ(ipv6.string(), QStringLiteral("http://[::1]"));
}

TEST(URLComponents, RefusesPartsThatFormNoURI)
{
    URLComponents doubleSlash;
    doubleSlash.setPath(QStringLiteral("//x"));
    EXPECT_FALSE(doubleSlash.string());

    URLComponents negative;
    negative.setHost(QStringLiteral("h"));
    negative.setPort(-1);
    EXPECT_FALSE(negative.string());

    URLComponents badScheme;
    badScheme.setScheme(QStringLiteral("f_tp"));
    EXPECT_FALSE(badScheme.string());

    URLComponents relative;
    relative.setHost(QStringLiteral("h"));
    relative.setPath(QStringLiteral("p"));
    EXPECT_FALSE(relative.string());
}

TEST(URLComponents, HostNameOfWhatAUserTypesForALookup)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://Example.com/path", "Example.com"},
        {"  example.com  ", "example.com"},
        {"example.com:8080/x?y", "example.com"},
        {"http://[2001:db8::1]/", "[2001:db8::1]"},
        {"user@mail.example.org", "mail.example.org"},
        {"192.0.2.1", "192.0.2.1"},
    };
    for (const auto &[text, host] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(URLComponents::hostName(QString::fromUtf8(text)), QString::fromUtf8(host));
    }
    EXPECT_FALSE(URLComponents::hostName(u""));
    EXPECT_FALSE(URLComponents::hostName(u"   "));
    EXPECT_FALSE(URLComponents::hostName(u"exa mple.com"));
    EXPECT_FALSE(URLComponents::hostName(u"file:///etc/hosts"));
}

TEST(URLComponents, SchemeGrammarIsAsciiLetterFirst)
{
    for (const char *good : {"a", "http", "svn+ssh", "x-y.z", "A1"})
        EXPECT_TRUE(URLComponents::isValidScheme(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "1ftp", "f_tp", "ftp:", "+a", "\xc3\xa9t"})
        EXPECT_FALSE(URLComponents::isValidScheme(QString::fromUtf8(bad))) << bad;
}

} // namespace
