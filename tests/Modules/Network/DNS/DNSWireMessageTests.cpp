#include "Modules/Network/DNS/DNSWireResolver.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A response header: id 0x1234, the flags, one question for "example.com" A, and COUNT answers.
QByteArray header(quint16 flags, int answers, int questions = 1)
{
    QByteArray m;
    appendUInt16(m, 0x1234);
    appendUInt16(m, flags);
    appendUInt16(m, quint16(questions));
    appendUInt16(m, quint16(answers));
    appendUInt16(m, 0);
    appendUInt16(m, 0);
    for (int i = 0; i < questions; ++i)
        m.append(hex("07 6578616d706c65 03 636f6d 00 0001 0001"));
    return m;
}

// An answer whose owner is a pointer to the question's name (offset 12).
QByteArray answer(quint16 type, const QByteArray &data, quint32 ttl = 300, quint16 rclass = 1)
{
    QByteArray m = hex("c00c");
    appendUInt16(m, type);
    appendUInt16(m, rclass);
    appendUInt16(m, quint16(ttl >> 16));
    appendUInt16(m, quint16(ttl));
    appendUInt16(m, quint16(data.size()));
    m.append(data);
    return m;
}

QString parsed(const QByteArray &message)
{
    auto result = DNSMessage::parseResponse(message, 0x1234);
    if (!result)
        return QStringLiteral("error: ") + result.error().description();
    QStringList lines;
    for (const DNSRecord &r : result.value())
        lines.append(title(r.type) + QLatin1Char(' ') + r.name + QLatin1Char(' ') + r.value
                     + QLatin1Char(' ') + QString::number(r.ttl));
    return lines.join(QLatin1String(" | "));
}

TEST(DNSWireMessage, QueryBytes)
{
    const QByteArray expected = hex("1234 0100 0001 0000 0000 0000 07 6578616d706c65 03 636f6d 00 0001 0001");
    for (const QString &name : { QStringLiteral("example.com"), QStringLiteral("example.com."),
                                QStringLiteral("example..com") }) {
        auto query = DNSMessage::makeQuery(name, DNSRecordType::a, 0x1234);
        ASSERT_TRUE(query.ok());
        EXPECT_EQ(query.value(), expected) << name.toStdString();
        EXPECT_EQ(query.value().size(), 29);
    }
    auto root = DNSMessage::makeQuery(QString(), DNSRecordType::ns, 1);
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(root.value(), hex("0001 0100 0001 0000 0000 0000 00 0002 0001"));
    auto caa = DNSMessage::makeQuery(QStringLiteral("a.b"), DNSRecordType::caa, 7);
    ASSERT_TRUE(caa.ok());
    EXPECT_EQ(caa.value().right(4), hex("0101 0001"));
}

TEST(DNSWireMessage, LabelLengthIsCheckedInBytes)
{
    EXPECT_TRUE(DNSMessage::makeQuery(QString(63, QLatin1Char('a')) + ".com", DNSRecordType::a, 1).ok());
    auto tooLong = DNSMessage::makeQuery(QString(64, QLatin1Char('a')) + ".com", DNSRecordType::a, 1);
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().kind(), DNSResolverError::Kind::invalidName);
    // 22 three-byte characters are 66 bytes.
    EXPECT_FALSE(DNSMessage::makeQuery(QString(22, QChar(0x20AC)), DNSRecordType::a, 1).ok());
}

TEST(DNSWireMessage, TruncationAndHeaderChecks)
{
    EXPECT_FALSE(DNSMessage::isTruncated(hex("123481"), 0x1234).ok());
    auto tc = DNSMessage::isTruncated(hex("1234 8200"), 0x1234);
    ASSERT_TRUE(tc.ok());
    EXPECT_TRUE(tc.value());
    auto notTC = DNSMessage::isTruncated(header(0x8180, 0), 0x1234);
    ASSERT_TRUE(notTC.ok());
    EXPECT_FALSE(notTC.value());
    for (const QByteArray &bad : { header(0x0180, 0) /* QR clear */ }) {
        EXPECT_EQ(DNSMessage::isTruncated(bad, 0x1234).error().kind(), DNSResolverError::Kind::malformedResponse);
        EXPECT_EQ(parsed(bad), QStringLiteral("error: The DNS server returned a malformed response."));
    }
    EXPECT_EQ(DNSMessage::isTruncated(header(0x8180, 0), 0x1235).error().kind(),
              DNSResolverError::Kind::malformedResponse);
    EXPECT_FALSE(DNSMessage::parseResponse(header(0x8180, 0), 0x1235).ok());
}

struct ResponseCase
{
    const char *label;
    QByteArray message;
    QString expected;
};

[[maybe_unused]] static void PrintTo(const ResponseCase &c, std::ostream *os)
{
    *os << c.label;
}

class DNSWireResponse : public ::testing::TestWithParam<ResponseCase> { };

TEST_P(DNSWireResponse, Parses)
{
    EXPECT_EQ(parsed(GetParam().message), GetParam().expected) << GetParam().label;
}

const QString kMalformed = QStringLiteral("error: The DNS server returned a malformed response.");

INSTANTIATE_TEST_SUITE_P(
    Cases, DNSWireResponse,
    ::testing::Values(
        ResponseCase { "no answers", header(0x8180, 0), "" },
        ResponseCase { "NXDOMAIN with answers", header(0x8183, 1) + answer(1, hex("c0000201")),
                       "error: The domain or hostname does not exist." },
        ResponseCase { "REFUSED", header(0x8185, 0), "error: The DNS server returned response code 5." },
        ResponseCase { "A", header(0x8180, 1) + answer(1, hex("c0000201")), "A example.com 192.0.2.1 300" },
        ResponseCase { "A of 5 bytes", header(0x8180, 1) + answer(1, hex("c000020101")), kMalformed },
        ResponseCase { "class 3 skipped", header(0x8180, 1) + answer(1, hex("c0000201"), 300, 3), "" },
        ResponseCase { "type 46 skipped", header(0x8180, 1) + answer(46, hex("00112233")), "" },
        ResponseCase { "skipped answer past the end",
                       QByteArray(header(0x8180, 1) + answer(46, hex("00112233"))).chopped(2), kMalformed },
        ResponseCase { "duplicate keeps the first TTL",
                       header(0x8180, 2) + answer(1, hex("c0000201"), 300) + answer(1, hex("c0000201"), 60),
                       "A example.com 192.0.2.1 300" },
        ResponseCase { "sorted as text, CNAME last",
                       header(0x8180, 3) + answer(5, hex("03777777 c00c")) + answer(1, hex("c0000209"))
                           + answer(1, hex("c000020a")),
                       "A example.com 192.0.2.10 300 | A example.com 192.0.2.9 300 | CNAME example.com www.example.com 300" },
        ResponseCase { "AAAA", header(0x8180, 1) + answer(28, hex("20010db8000000000000000000000001")),
                       "AAAA example.com 2001:db8::1 300" },
        ResponseCase { "AAAA of 15 bytes", header(0x8180, 1) + answer(28, hex("20010db80000000000000000000000")), kMalformed },
        ResponseCase { "TXT of two strings", header(0x8180, 1) + answer(16, hex("03616263 026465")),
                       "TXT example.com \"abc\" \"de\" 300" },
        ResponseCase { "TXT empty", header(0x8180, 1) + answer(16, QByteArray()), "TXT example.com  300" },
        ResponseCase { "TXT past its data", header(0x8180, 1) + answer(16, hex("05616263")), kMalformed },
        ResponseCase { "MX", header(0x8180, 1) + answer(15, hex("000a 046d61696c c00c")),
                       "MX example.com 10 mail.example.com 300" },
        ResponseCase { "null MX", header(0x8180, 1) + answer(15, hex("0000 00")), "MX example.com 0  300" },
        ResponseCase { "SOA", header(0x8180, 1) + answer(6, hex("026e73 c00c 02686d c00c 00000001 00000002 00000003 00000004 00000005")),
                       "SOA example.com ns.example.com hm.example.com 1 2 3 4 5 300" },
        ResponseCase { "CAA", header(0x8180, 1) + answer(257, hex("00 05 6973737565 6c652e6f7267")),
                       "CAA example.com 0 issue \"le.org\" 300" },
        ResponseCase { "CAA empty value", header(0x8180, 1) + answer(257, hex("80 05 6973737565")),
                       "CAA example.com 128 issue \"\" 300" },
        ResponseCase { "CAA tag past its data", header(0x8180, 1) + answer(257, hex("00 09 6973737565")), kMalformed },
        ResponseCase { "name reads past its data", header(0x8180, 1) + hex("c00c 0002 0001 0000012c 0001 c0 0c"), kMalformed },
        ResponseCase { "self-pointing owner", header(0x8180, 1) + hex("c01d 0001 0001 0000012c 0004 c0000201"), kMalformed },
        ResponseCase { "two pointers at each other",
                       header(0x8180, 1) + hex("c01f c01d 0001 0001 0000012c 0004 c0000201"), kMalformed },
        ResponseCase { "forward pointer", header(0x8180, 1) + hex("c02d 0001 0001 0000012c 0004 c0000201 016100"),
                       "A a 192.0.2.1 300" },
        ResponseCase { "length byte 0x40", header(0x8180, 1) + hex("40 00 0001 0001 0000012c 0004 c0000201"), kMalformed },
        ResponseCase { "length byte 0x80", header(0x8180, 1) + hex("80 00 0001 0001 0000012c 0004 c0000201"), kMalformed },
        ResponseCase { "label past the end", header(0x8180, 1) + hex("3f6161"), kMalformed },
        ResponseCase { "pointer past the end", header(0x8180, 1) + hex("c0ff 0001 0001 0000012c 0004 c0000201"), kMalformed },
        ResponseCase { "RDLENGTH past the end", header(0x8180, 1) + hex("c00c 0001 0001 0000012c 0040 c0000201"), kMalformed },
        ResponseCase { "header only", hex("1234 8180 0001"), kMalformed },
        ResponseCase { "answer count beyond the data", header(0x8180, 2) + answer(1, hex("c0000201")), kMalformed }));

TEST(DNSPacketReader, OffsetStopsAfterThePointer)
{
    const QByteArray m = header(0x8180, 0) + hex("03777777 c00c");
    DNSPacketReader reader(m);
    reader.setOffset(29);
    auto name = reader.readDomainName();
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(name.value(), QStringLiteral("www.example.com"));
    EXPECT_EQ(reader.offset(), 35);
}

} // namespace
