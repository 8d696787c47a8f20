#include "Modules/Network/DNS/DNSRDataParser.h"

#include <gtest/gtest.h>

namespace {

using T = DNSRecordType;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Uncompressed wire form of a dotted name ("" is the root).
QByteArray wireName(const QByteArray &name)
{
    QByteArray out;
    for (const QByteArray &label : name.split('.')) {
        if (label.isEmpty())
            continue;
        out.append(char(label.size()));
        out.append(label);
    }
    out.append('\0');
    return out;
}

QByteArray u16(int v) { return bytes({(v >> 8) & 0xff, v & 0xff}); }
QByteArray u32(quint32 v) { return u16(int(v >> 16)) + u16(int(v & 0xffff)); }

QString parsed(const QByteArray &data, T type)
{
    const auto result = DNSRDataParser::parse(data, type);
    if (!result) {
        EXPECT_EQ(result.error().kind(), DNSResolverError::Kind::malformedResponse);
        return QStringLiteral("<malformed>");
    }
    return result.value();
}

struct ParseCase
{
    const char *what;
    T type;
    QByteArray data;
    QString expected;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.what;
}

class DNSRDataParserTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(DNSRDataParserTest, Parses)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(parsed(c.data, c.type), c.expected) << c.what;
}

const QByteArray kIPv6Long = bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});

INSTANTIATE_TEST_SUITE_P(
    Table, DNSRDataParserTest,
    testing::Values(
        ParseCase {"A", T::a, bytes({192, 0, 2, 1}), "192.0.2.1"},
        ParseCase {"A of 5 bytes", T::a, bytes({192, 0, 2, 1, 0}), "<malformed>"},
        ParseCase {"A of 3 bytes", T::a, bytes({192, 0, 2}), "<malformed>"},
        ParseCase {"AAAA compressed", T::aaaa, kIPv6Long, "2001:db8::1"},
        ParseCase {"AAAA zero", T::aaaa, QByteArray(16, '\0'), "::"},
        ParseCase {"AAAA mapped", T::aaaa,
                   bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1}),
                   "::ffff:192.0.2.1"},
        ParseCase {"AAAA of 15 bytes", T::aaaa, kIPv6Long.left(15), "<malformed>"},
        ParseCase {"NS", T::ns, wireName("ns1.example.com"), "ns1.example.com"},
        ParseCase {"CNAME with trailing bytes", T::cname, wireName("a.example") + "xyz",
                   "a.example"},
        ParseCase {"PTR", T::ptr, wireName("host.example"), "host.example"},
        ParseCase {"NS root", T::ns, wireName(""), "<malformed>"},
        ParseCase {"name without its zero byte", T::ns, wireName("a.b").chopped(1), "<malformed>"},
        ParseCase {"compression pointer", T::cname, bytes({0xc0, 0x0c}), "<malformed>"},
        ParseCase {"label past the end", T::ns, bytes({5, 'a', 'b'}), "<malformed>"},
        ParseCase {"MX", T::mx, u16(10) + wireName("mail.example.com"), "10 mail.example.com"},
        // A null MX (preference 0, root exchange) says the domain takes no mail.
        ParseCase {"null MX", T::mx, u16(0) + wireName(""), "0 "},
        ParseCase {"MX without exchange", T::mx, u16(10), "<malformed>"},
        ParseCase {"TXT two strings", T::txt, bytes({6}) + "v=spf1" + bytes({4}) + "-all",
                   "\"v=spf1\" \"-all\""},
        ParseCase {"TXT quote kept", T::txt, bytes({5}) + "a\"b\\c", "\"a\"b\\c\""},
        ParseCase {"TXT empty string", T::txt, bytes({0}), "\"\""},
        ParseCase {"TXT no data", T::txt, QByteArray(), "<malformed>"},
        ParseCase {"TXT string past the end", T::txt, bytes({4}) + "abc", "<malformed>"},
        ParseCase {"TXT invalid UTF-8 repaired", T::txt, bytes({2, 0xff, 'a'}),
                   QStringLiteral("\"\uFFFDa\"")},
        ParseCase {"SOA", T::soa,
                   wireName("ns.example") + wireName("admin.example") + u32(2024010101)
                       + u32(7200) + u32(3600) + u32(1209600) + u32(4294967295u),
                   "ns.example admin.example 2024010101 7200 3600 1209600 4294967295"},
        ParseCase {"SOA short", T::soa, wireName("ns.example") + wireName("a.example") + u32(1),
                   "<malformed>"},
        ParseCase {"CAA", T::caa, bytes({128, 5}) + "issue" + ";", "128 issue \";\""},
        // An empty value is a valid CAA record (no issuer allowed).
        ParseCase {"CAA empty value", T::caa, bytes({0, 5}) + "issue", "0 issue \"\""},
        ParseCase {"CAA empty tag", T::caa, bytes({0, 0}) + "x", "<malformed>"},
        ParseCase {"CAA tag past the end", T::caa, bytes({0, 9}) + "issue", "<malformed>"},
        ParseCase {"CAA one byte", T::caa, bytes({0}), "<malformed>"}),
    [](const testing::TestParamInfo<ParseCase> &info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(DNSByteReader, ReadsBigEndianAndStopsAtTheEnd)
{
    DNSByteReader reader(bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}));
    EXPECT_EQ(reader.readUInt16().value(), 0x0102);
    EXPECT_EQ(reader.readUInt32().value(), 0x03040506u);
    EXPECT_FALSE(reader.isAtEnd());
    EXPECT_FALSE(reader.readUInt16());
    EXPECT_FALSE(reader.readBytes(-1));
    EXPECT_FALSE(reader.readBytes(2));
    EXPECT_EQ(reader.readRemainingBytes(), bytes({0x07}));
    EXPECT_TRUE(reader.isAtEnd());
    EXPECT_FALSE(reader.readUInt8());
}

} // namespace
