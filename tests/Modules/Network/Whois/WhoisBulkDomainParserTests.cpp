// Splitting, normalising, de-duplicating and validating pasted domain lists.
#include "Modules/Network/Whois/WhoisBulkDomainParser.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *name;
    QString input;
    QList<ParsedWhoisDomain> expected;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

ParsedWhoisDomain valid(const char *value)
{
    return {QString::fromUtf8(value), true};
}
ParsedWhoisDomain invalid(const char *value)
{
    return {QString::fromUtf8(value), false};
}

QString labels(int count, int length)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(QString(length, QLatin1Char('a' + i % 26)));
    return parts.join(QLatin1Char('.'));
}

class ParserTable : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParserTable, Parses)
{
    EXPECT_EQ(WhoisBulkDomainParser::parse(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTable,
    ::testing::Values(
        ParseCase {"empty", QString(), {}},
        ParseCase {"separators only", QStringLiteral(" ,;\n\t ;"), {}},
        ParseCase {"three separators", QStringLiteral(" Example.com ,\tfoo.org;\n bar.NET \t"),
                   {valid("example.com"), valid("foo.org"), valid("bar.net")}},
        ParseCase {"web address", QStringLiteral("https://WWW.Example.COM/path/x?q=1#f"),
                   {valid("www.example.com")}},
        ParseCase {"path without scheme", QStringLiteral("example.com/a/b"), {valid("example.com")}},
        ParseCase {"leading slashes", QStringLiteral("//example.com/a"), {valid("example.com")}},
        ParseCase {"outer dots", QStringLiteral("...example.com.. .foo.org"),
                   {valid("example.com"), valid("foo.org")}},
        ParseCase {"same name three ways", QStringLiteral("Example.com example.com. http://EXAMPLE.com/x"),
                   {valid("example.com")}},
        ParseCase {"repeated invalid once", QStringLiteral("nodot nodot NODOT"), {invalid("nodot")}},
        ParseCase {"double dot", QStringLiteral("a..com"), {invalid("a..com")}},
        ParseCase {"hyphen at edges", QStringLiteral("-a.com a-.com a-b.com"),
                   {invalid("-a.com"), invalid("a-.com"), valid("a-b.com")}},
        ParseCase {"underscore", QStringLiteral("a_b.com"), {invalid("a_b.com")}},
        ParseCase {"numeric top label", QStringLiteral("1.2"), {valid("1.2")}},
        ParseCase {"unicode", QStringLiteral("Bücher.DE münchen.рф"),
                   {valid("bücher.de"), valid("münchen.рф")}},
        ParseCase {"port without scheme", QStringLiteral("example.com:8080"),
                   {invalid("example.com:8080")}},
        ParseCase {"dots only", QStringLiteral("... ."), {}},
        ParseCase {"label 63", labels(1, 63) + QStringLiteral(".com"), {{labels(1, 63) + QStringLiteral(".com"), true}}},
        ParseCase {"label 64", labels(1, 64) + QStringLiteral(".com"), {{labels(1, 64) + QStringLiteral(".com"), false}}},
        // 4 labels of 62 and one of 1 with dots: 4*62 + 1 + 4 = 253.
        ParseCase {"name 253", labels(4, 62) + QStringLiteral(".z"), {{labels(4, 62) + QStringLiteral(".z"), true}}},
        ParseCase {"name 254", labels(4, 62) + QStringLiteral(".zz"), {{labels(4, 62) + QStringLiteral(".zz"), false}}}));

TEST(WhoisBulkDomainParser, NormalizeKeepsWhatItDoesNotRewrite)
{
    EXPECT_EQ(WhoisBulkDomainParser::normalize(QStringLiteral("  WWW.Example.com  ")),
              QStringLiteral("www.example.com"));
    EXPECT_EQ(WhoisBulkDomainParser::normalize(QStringLiteral("mailto:someone@example.com")),
              QStringLiteral("mailto:someone@example.com"));
    EXPECT_EQ(WhoisBulkDomainParser::normalize(QStringLiteral("ftp://user@Host.example:21/x")),
              QStringLiteral("host.example"));
    EXPECT_EQ(WhoisBulkDomainParser::normalize(QStringLiteral("/")), QStringLiteral("/"));
}

} // namespace
