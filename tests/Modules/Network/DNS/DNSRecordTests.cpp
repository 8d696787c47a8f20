#include "Modules/Network/DNS/DNSRecord.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using T = DNSRecordType;

QString normalized(const QString &input, DNSQueryScope scope)
{
    const auto result = DNSInputNormalizer::normalize(input, scope);
    if (!result) {
        EXPECT_EQ(result.error().kind(), DNSResolverError::Kind::invalidName) << input.toStdString();
        return QStringLiteral("<invalid>");
    }
    return result.value();
}

TEST(DNSRecordType, CodesTitlesAndOrders)
{
    const std::vector<std::pair<T, std::pair<int, const char *>>> table {
        {T::a, {1, "A"}},     {T::ns, {2, "NS"}},   {T::cname, {5, "CNAME"}},
        {T::soa, {6, "SOA"}}, {T::ptr, {12, "PTR"}}, {T::mx, {15, "MX"}},
        {T::txt, {16, "TXT"}}, {T::aaaa, {28, "AAAA"}}, {T::caa, {257, "CAA"}}};
    ASSERT_EQ(DNSRecordTypes::allCases().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const auto &[type, expected] = table[i];
        EXPECT_EQ(DNSRecordTypes::allCases()[i], type);
        EXPECT_EQ(code(type), expected.first);
        EXPECT_EQ(title(type), QLatin1String(expected.second));
        EXPECT_EQ(DNSRecordTypes::fromCode(quint16(expected.first)), type);
    }
    EXPECT_EQ(DNSRecordTypes::fromCode(99), std::nullopt);
    EXPECT_EQ(DNSRecordTypes::fromCode(0), std::nullopt);
    const std::array<T, 9> display {T::a,  T::aaaa, T::cname, T::mx, T::txt,
                                    T::ns, T::soa,  T::caa,   T::ptr};
    EXPECT_EQ(DNSRecordTypes::displayOrder(), display);
}

TEST(DNSQueryScope, RawValuesAndRecordTypes)
{
    using S = DNSQueryScope;
    const std::vector<std::pair<S, QList<T>>> table {
        {S::all, {T::a, T::aaaa, T::cname, T::mx, T::txt, T::ns, T::soa, T::caa}},
        {S::a, {T::a}},         {S::aaaa, {T::aaaa}}, {S::cname, {T::cname}},
        {S::mx, {T::mx}},       {S::txt, {T::txt}},   {S::ns, {T::ns}},
        {S::soa, {T::soa}},     {S::caa, {T::caa}},   {S::ptr, {T::ptr}}};
    const QStringList raws {"All", "A", "AAAA", "CNAME", "MX", "TXT", "NS", "SOA", "CAA", "PTR"};
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(S::allCases()[i], table[i].first);
        EXPECT_EQ(table[i].first.rawValue(), raws[qsizetype(i)]);
        EXPECT_EQ(table[i].first.recordTypes(), table[i].second);
        EXPECT_EQ(S::fromRawValue(raws[qsizetype(i)]), table[i].first);
    }
    EXPECT_FALSE(S(S::all).recordTypes().contains(T::ptr));
    EXPECT_EQ(S::fromRawValue("all"), std::nullopt);
    EXPECT_EQ(S::fromRawValue("mx"), std::nullopt);
    EXPECT_EQ(S::fromRawValue(""), std::nullopt);
}

TEST(DNSRecord, IdentityLeavesTheTTLOut)
{
    const DNSRecord first {"example.com", T::a, "192.0.2.1", 300};
    const DNSRecord second {"example.com", T::a, "192.0.2.1", 60};
    EXPECT_EQ(first.id(), "1|example.com|192.0.2.1");
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
    EXPECT_EQ(first, (DNSRecord {"example.com", T::a, "192.0.2.1", 300}));
    EXPECT_NE(first, (DNSRecord {"Example.com", T::a, "192.0.2.1", 300}));
    EXPECT_EQ((DNSRecord {"x", T::caa, "0 issue \";\"", 1}).id(), "257|x|0 issue \";\"");
}

TEST(DNSRecord, JSONRoundTripAndRefusals)
{
    const DNSRecord record {"example.com", T::caa, "0 issue \"ca.example\"", 4294967295u};
    const QJsonObject json = record.toJson();
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              R"({"name":"example.com","ttl":4294967295,"type":257,"value":"0 issue \"ca.example\""})");
    EXPECT_EQ(DNSRecord::fromJson(json), record);

    const auto parse = [](const char *text) {
        return DNSRecord::fromJson(QJsonDocument::fromJson(text).object());
    };
    EXPECT_EQ(parse(R"({"name":"a","type":1,"value":"v","ttl":0,"extra":true})"),
              (DNSRecord {"a", T::a, "v", 0}));
    for (const char *bad : {R"({"name":"a","type":99,"value":"v","ttl":0})",
                            R"({"type":1,"value":"v","ttl":0})",
                            R"({"name":"a","value":"v","ttl":0})",
                            R"({"name":"a","type":1,"ttl":0})",
                            R"({"name":"a","type":1,"value":"v"})",
                            R"({"name":"a","type":"1","value":"v","ttl":0})",
                            R"({"name":"a","type":1,"value":"v","ttl":-1})",
                            R"({"name":"a","type":1,"value":"v","ttl":4294967296})",
                            R"({"name":"a","type":1,"value":"v","ttl":1.5})",
                            R"({"name":"a","type":1.5,"value":"v","ttl":1})"})
        EXPECT_EQ(parse(bad), std::nullopt) << bad;
}

TEST(DNSResolverError, Descriptions)
{
    using E = DNSResolverError;
    EXPECT_EQ(E::serviceError(-65537).description(),
              "The system DNS resolver returned error -65537.");
    EXPECT_EQ(E::serviceError(2).description(), "The system DNS resolver returned error 2.");
    EXPECT_EQ(E::other("Boom <b>").description(), "Boom <b>");
    EXPECT_EQ(E::invalidName().description(), "Enter a valid domain or hostname.");
    EXPECT_EQ(E::noSuchName().description(), "The domain or hostname does not exist.");
    EXPECT_EQ(E::timedOut().description(), "The DNS query timed out.");
    EXPECT_EQ(E::cancelled().description(), "The DNS query was cancelled.");
    EXPECT_EQ(E::malformedResponse().description(),
              "The DNS server returned a malformed response.");
}

struct NormalizeCase
{
    const char *input;
    DNSQueryScope::Case scope;
    const char *expected; // "<invalid>" for a rejection
};

// A readable, stable text for the test list: the input with unprintable bytes escaped.
void PrintTo(const NormalizeCase &c, std::ostream *os)
{
    for (const char *p = c.input; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch >= 0x21 && ch < 0x7f)
            *os << *p;
        else
            *os << "\\x" << std::hex << int(ch) << std::dec;
    }
    *os << " as " << DNSQueryScope(c.scope).rawValue().toStdString();
}

class DNSInputNormalizerTest : public testing::TestWithParam<NormalizeCase>
{
};

TEST_P(DNSInputNormalizerTest, Normalizes)
{
    const NormalizeCase &c = GetParam();
    EXPECT_EQ(normalized(QString::fromUtf8(c.input), c.scope), QString::fromUtf8(c.expected))
        << c.input;
}

using S = DNSQueryScope;
const QString kLabel63 = QString(63, u'a');

INSTANTIATE_TEST_SUITE_P(
    Table, DNSInputNormalizerTest,
    testing::Values(
        NormalizeCase {"", S::all, "<invalid>"}, NormalizeCase {" \n\t \r\n", S::a, "<invalid>"},
        NormalizeCase {"Example.COM.", S::all, "example.com"},
        NormalizeCase {"..example.com...", S::a, "example.com"},
        NormalizeCase {"  www.example.com \n", S::all, "www.example.com"},
        NormalizeCase {"https://User:Pw@WWW.Example.com:8443/a/b?q=1#top", S::all,
                       "www.example.com"},
        NormalizeCase {"user@Mail.Example.org:25/x?y", S::mx, "mail.example.org"},
        NormalizeCase {"example.com/path", S::a, "example.com"},
        // A scheme and a path without "//": no host, and no second try behind "https://".
        NormalizeCase {"mailto:someone@example.com", S::all, "<invalid>"},
        NormalizeCase {"http:///path", S::all, "<invalid>"},
        NormalizeCase {"exa..mple.com", S::all, "<invalid>"},
        NormalizeCase {"exa mple.com", S::all, "<invalid>"},
        NormalizeCase {"_dmarc.Example.com", S::txt, "_dmarc.example.com"},
        NormalizeCase {"-a-.b-", S::a, "-a-.b-"},
        NormalizeCase {"Bücher.DE", S::all, "bücher.de"},
        NormalizeCase {"ΑΒΓ.gr", S::all, "αβγ.gr"},
        NormalizeCase {"192.0.2.1", S::a, "192.0.2.1"},
        NormalizeCase {"2001:db8::1", S::a, "<invalid>"},
        NormalizeCase {"2001:db8::1", S::aaaa, "<invalid>"},
        NormalizeCase {"192.0.2.1", S::ptr, "1.2.0.192.in-addr.arpa"},
        NormalizeCase {" 10.0.0.255 ", S::ptr, "255.0.0.10.in-addr.arpa"},
        NormalizeCase {"2001:db8::1", S::ptr,
                       "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa"},
        NormalizeCase {"http://[2001:db8::1]/", S::ptr,
                       "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa"},
        NormalizeCase {"https://192.0.2.7/x", S::ptr, "7.2.0.192.in-addr.arpa"},
        NormalizeCase {"192.0.2.01", S::ptr, "192.0.2.01"},
        NormalizeCase {"192.0.2.256", S::ptr, "192.0.2.256"},
        NormalizeCase {"192.0.2.+1", S::ptr, "192.0.2.+1"},
        NormalizeCase {"1.2.0.192.in-addr.arpa.", S::ptr, "1.2.0.192.in-addr.arpa"},
        // Behind "https://" a bracketed address is the URL's host, and is reversed then.
        NormalizeCase {"[2001:db8::1]", S::ptr,
                       "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa"},
        NormalizeCase {"fe80::1%eth0", S::ptr, "<invalid>"},
        NormalizeCase {"a:b", S::all, "<invalid>"}, NormalizeCase {"a?b", S::all, "a"},
        NormalizeCase {"a#b?c", S::all, "a"}));

TEST(DNSInputNormalizer, LengthLimits)
{
    // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 bytes.
    const QString name253 = kLabel63 + u'.' + kLabel63 + u'.' + kLabel63 + u'.' + QString(61, u'b');
    ASSERT_EQ(name253.toUtf8().size(), 253);
    EXPECT_EQ(normalized(name253, S::a), name253);
    EXPECT_EQ(normalized(name253 + u'c', S::a), "<invalid>");
    EXPECT_EQ(normalized(kLabel63 + u'a' + QStringLiteral(".com"), S::a), "<invalid>");
    EXPECT_EQ(normalized(kLabel63 + QStringLiteral(".com"), S::a), kLabel63 + QStringLiteral(".com"));
    // Bytes, not characters: 22 three-byte letters make a 66-byte label.
    EXPECT_EQ(normalized(QString(22, QChar(0x20AC)) + QStringLiteral(".com"), S::a), "<invalid>");
    EXPECT_EQ(normalized(QString(21, QChar(0x20AC)) + QStringLiteral(".com"), S::a),
              QString(21, QChar(0x20AC)) + QStringLiteral(".com"));
}

TEST(DNSInputNormalizer, OnlyEverRejectsWithInvalidName)
{
    for (const char *input : {"", "a b", "mailto:x", "x..y", "::1", "a/b"}) {
        for (DNSQueryScope scope : DNSQueryScope::allCases()) {
            const auto result = DNSInputNormalizer::normalize(QString::fromUtf8(input), scope);
            if (!result) {
                EXPECT_EQ(result.error().kind(), DNSResolverError::Kind::invalidName) << input;
            }
        }
    }
}

} // namespace
