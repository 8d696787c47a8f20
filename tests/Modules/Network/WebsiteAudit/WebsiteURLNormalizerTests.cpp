// The audit's one normal form of addresses, the start address from typed text, links resolved
// against their page, and the internal-host rule.
#include "Modules/Network/WebsiteAudit/WebsiteURLNormalizer.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

namespace N = WebsiteURLNormalizer;

struct StartCase
{
    const char *name;
    const char *typed;
    const char *expected; // nullptr: an error
    WebsiteAuditError::Kind error = WebsiteAuditError::Kind::invalidURL;
};
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class StartingURL : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(StartingURL, TypedTextBecomesTheStartAddressOrAnError)
{
    const StartCase &c = GetParam();
    const auto result = N::startingURL(QString::fromUtf8(c.typed));
    if (c.expected) {
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        EXPECT_EQ(std::get<QString>(result), QString::fromUtf8(c.expected));
    } else {
        ASSERT_TRUE(std::holds_alternative<WebsiteAuditError>(result));
        EXPECT_EQ(std::get<WebsiteAuditError>(result).kind, c.error);
    }
}

using K = WebsiteAuditError::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, StartingURL,
    ::testing::Values(
        StartCase{"surrounding_blanks", "  example.com/docs\n", "https://example.com/docs"},
        StartCase{"only_blanks", " \t\n ", nullptr, K::invalidURL},
        StartCase{"bare_host_gains_https", "example.com", "https://example.com/"},
        StartCase{"explicit_http_kept", "http://example.com", "http://example.com/"},
        StartCase{"capitals_lowered", "HTTPS://WWW.Example.COM/Path", "https://www.example.com/Path"},
        StartCase{"no_host_any_scheme", "ftp:///x", nullptr, K::invalidURL},
        StartCase{"no_host_http", "https:///path", nullptr, K::invalidURL},
        StartCase{"ftp_with_host", "ftp://example.com/file", nullptr, K::unsupportedScheme},
        StartCase{"scheme_marker_in_query", "/search?u=a://b", nullptr, K::invalidURL},
        StartCase{"default_port_dropped", "https://example.com:443/a#top", "https://example.com/a"},
        StartCase{"other_port_kept", "http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        StartCase{"non_ascii_path_encoded", "example.com/caf\xc3\xa9", "https://example.com/caf%C3%A9"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WebsiteURLNormalizer, NormalFormTouchesOnlySchemeHostPortFragmentAndEmptyPath)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://example.com:443/x", "https://example.com/x"},
        {"https://example.com:80/x", "https://example.com:80/x"},
        {"http://example.com:80/x", "http://example.com/x"},
        {"http://example.com:443/x", "http://example.com:443/x"},
        {"https://example.com", "https://example.com/"},
        {"https://example.com/Dir/", "https://example.com/Dir/"},
        {"https://example.com/a#", "https://example.com/a"},
        {"https://example.com/a?b=2&a=1#frag", "https://example.com/a?b=2&a=1"},
        {"HTTP://User:Pw@EXAMPLE.com/%7Ex", "http://User:Pw@example.com/%7Ex"},
    };
    for (const auto &[input, expected] : cases) {
        const auto normal = N::normalize(QString::fromUtf8(input));
        ASSERT_TRUE(normal) << input;
        EXPECT_EQ(*normal, QString::fromUtf8(expected)) << input;
        EXPECT_EQ(N::normalize(*normal), normal) << "already normal: " << expected;
    }
    EXPECT_FALSE(N::normalize(u"http://exa mple.com/"));
}

TEST(WebsiteURLNormalizer, LinksResolveAgainstTheirPage)
{
    const QString page = QStringLiteral("https://example.com/docs/guide/intro?x=1");
    const std::pair<const char *, const char *> cases[] = {
        {"#section", "https://example.com/docs/guide/intro?x=1"},
        {"?page=2", "https://example.com/docs/guide/intro?page=2"},
        {"//cdn.example.org/a.png", "https://cdn.example.org/a.png"},
        {"/about", "https://example.com/about"},
        {"next", "https://example.com/docs/guide/next"},
        {"../api/", "https://example.com/docs/api/"},
        {"../../../../up", "https://example.com/up"},
        {"  HTTP://Other.Example:80/Z  ", "http://other.example/Z"},
        {"a b.html", "https://example.com/docs/guide/a%20b.html"},
    };
    for (const auto &[href, expected] : cases) {
        const auto resolved = N::resolvedLink(QString::fromUtf8(href), page);
        ASSERT_TRUE(resolved) << href;
        EXPECT_EQ(*resolved, QString::fromUtf8(expected)) << href;
    }
    for (const char *dropped : {"mailto:a@example.com", "tel:+123", "javascript:void(0)",
                                "data:image/png;base64,AAAA", "ftp://example.com/x", "", "   "}) {
        EXPECT_FALSE(N::resolvedLink(QString::fromUtf8(dropped), page)) << dropped;
    }
}

TEST(WebsiteURLNormalizer, HostScopeComparesHostTexts)
{
    const auto internal = [](const char *candidate, const char *source, bool subdomains) {
        return N::isInternalHost(candidate ? std::optional(QString::fromUtf8(candidate)) : std::nullopt,
                                 source ? std::optional(QString::fromUtf8(source)) : std::nullopt,
                                 subdomains);
    };
    EXPECT_TRUE(internal("Example.COM", "example.com", false));
    EXPECT_FALSE(internal("www.example.com", "example.com", false));
    EXPECT_TRUE(internal("www.example.com", "example.com", true));
    EXPECT_TRUE(internal("a.b.example.com", "example.com", true));
    EXPECT_FALSE(internal("example.com", "www.example.com", true));
    EXPECT_FALSE(internal("badexample.com", "example.com", true));
    EXPECT_FALSE(internal(nullptr, "example.com", true));
    EXPECT_FALSE(internal("example.com", nullptr, true));
    EXPECT_EQ(N::host(u"https://WWW.Example.com:8443/x"), QStringLiteral("www.example.com"));
    EXPECT_FALSE(N::host(u"mailto:a@b"));
}

} // namespace
