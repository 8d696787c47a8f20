#include "Modules/Network/CertificateTool/CertificateToolService.h"

#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace test_certificates;
namespace Service = CertificateInspectorService;

namespace {

struct HostCase
{
    const char *name;
    QString input;
    std::optional<QString> host;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const HostCase &c, std::ostream *os) { *os << c.name; }

class NormalizedHost : public testing::TestWithParam<HostCase> { };

TEST_P(NormalizedHost, TakesTheHostOutOfWhatWasTyped)
{
    const auto result = Service::normalizedHost(GetParam().input);
    if (GetParam().host) {
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value(), *GetParam().host);
    } else {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().errorDescription(), QStringLiteral("Enter a valid hostname."));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizedHost,
    testing::Values(HostCase {"SpacesAndTrailingDot", QStringLiteral("  example.com.\n"), QStringLiteral("example.com")},
                    HostCase {"FullAddress", QStringLiteral("https://user:pw@example.com:8443/a/b?q=1#frag"),
                              QStringLiteral("example.com")},
                    HostCase {"OtherScheme", QStringLiteral("ftp://files.example.org/pub"),
                              QStringLiteral("files.example.org")},
                    HostCase {"HostWithPortAndPath", QStringLiteral("example.com:443/path"),
                              QStringLiteral("example.com")},
                    HostCase {"AddressLiteral", QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
                    HostCase {"IPv6Literal", QStringLiteral("[::1]:443"), QStringLiteral("[::1]")},
                    HostCase {"DotsOnly", QStringLiteral("..."), std::nullopt},
                    HostCase {"Empty", QString(), std::nullopt},
                    HostCase {"WhiteSpaceOnly", QStringLiteral(" \t\n"), std::nullopt},
                    HostCase {"BlankInside", QStringLiteral("exa mple.com"), std::nullopt},
                    HostCase {"SchemeWithoutHost", QStringLiteral("https://"), std::nullopt}),
    [](const testing::TestParamInfo<HostCase> &info) { return std::string(info.param.name); });

struct PortCase
{
    const char *name;
    QString input;
    std::optional<quint16> port;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const PortCase &c, std::ostream *os) { *os << c.name; }

class ParsedPort : public testing::TestWithParam<PortCase> { };

TEST_P(ParsedPort, AcceptsOnlyADecimalPortInRange)
{
    const auto result = Service::parsedPort(GetParam().input);
    if (GetParam().port) {
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value(), *GetParam().port);
    } else {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().errorDescription(), QStringLiteral("Enter a port between 1 and 65535."));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParsedPort,
                         testing::Values(PortCase {"Plain", QStringLiteral("443"), 443},
                                         PortCase {"Plus", QStringLiteral("+443"), 443},
                                         PortCase {"LeadingZeros", QStringLiteral("00443"), 443},
                                         PortCase {"Highest", QStringLiteral("65535"), 65535},
                                         PortCase {"Zero", QStringLiteral("0"), std::nullopt},
                                         PortCase {"MinusZero", QStringLiteral("-0"), std::nullopt},
                                         PortCase {"TooLarge", QStringLiteral("65536"), std::nullopt},
                                         PortCase {"Huge", QStringLiteral("99999999999999999999"), std::nullopt},
                                         PortCase {"SpaceBefore", QStringLiteral(" 443"), std::nullopt},
                                         PortCase {"SpaceAfter", QStringLiteral("443 "), std::nullopt},
                                         PortCase {"SignOnly", QStringLiteral("+"), std::nullopt},
                                         PortCase {"Empty", QString(), std::nullopt}),
                         [](const testing::TestParamInfo<PortCase> &info) { return std::string(info.param.name); });

Certificate selfSigned(const QString &cn, KeyKind kind = KeyKind::ec256)
{
    Spec spec;
    spec.subject = {{QStringLiteral("CN"), cn}};
    return makeCertificate(spec, makeKey(kind));
}

TEST(CertificateFiles, ReadsEveryCertificateBlockInFileOrderAndSkipsOtherBlocks)
{
    const Certificate a = selfSigned(QStringLiteral("first"));
    const Certificate b = selfSigned(QStringLiteral("second"));
    const Certificate c = selfSigned(QStringLiteral("third"));
    const QByteArray file = "preamble text\n" + a.pem() + b.key.pem() + b.pem() + "between\n" + c.pem();
    const auto result = Service::inspectLocal(file, QStringLiteral("bundle.pem"));
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().certificates.size(), 3);
    EXPECT_EQ(result.value().certificates[0].commonName, QStringLiteral("first"));
    EXPECT_EQ(result.value().certificates[1].commonName, QStringLiteral("second"));
    EXPECT_EQ(result.value().certificates[2].commonName, QStringLiteral("third"));
    EXPECT_EQ(result.value().source, QStringLiteral("bundle.pem"));
}

TEST(CertificateFiles, DropsBrokenBlocksAndFailsWhenNoneIsLeft)
{
    const Certificate good = selfSigned(QStringLiteral("good"));
    QByteArray corrupted = selfSigned(QStringLiteral("bad")).pem();
    corrupted.replace(70, 4, "!!!!");
    QByteArray truncatedBody = selfSigned(QStringLiteral("short")).pem();
    truncatedBody.replace(40, 200, "");
    const QByteArray noEnd = "-----BEGIN CERTIFICATE-----\nMIIB\n";

    EXPECT_FALSE(Service::certificates(corrupted).ok());
    EXPECT_FALSE(Service::certificates(truncatedBody).ok());
    const auto mixed = Service::certificates(corrupted + good.pem());
    ASSERT_TRUE(mixed.ok());
    EXPECT_EQ(mixed.value().size(), 1u);
    const auto missingEnd = Service::certificates(noEnd + good.pem());
    ASSERT_TRUE(missingEnd.ok());
    EXPECT_EQ(mixed.value().size(), 1u);

    for (const QByteArray &bytes : {QByteArray(), QByteArray("just some text\n"), corrupted, noEnd}) {
        const auto failed = Service::inspectLocal(bytes, QStringLiteral("x.pem"));
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().errorDescription(),
                  QStringLiteral("The file does not contain a supported certificate."));
    }
}

TEST(CertificateFiles, DecodesWindowsLineEndingsSpacesAndDER)
{
    const Certificate certificate = selfSigned(QStringLiteral("crlf"));
    QByteArray pem = certificate.pem();
    pem.replace("\n", " \r\n");
    const auto fromPem = Service::certificates(pem);
    ASSERT_TRUE(fromPem.ok());
    EXPECT_EQ(fromPem.value().size(), 1u);

    const auto fromDer = Service::certificates(certificate.der());
    ASSERT_TRUE(fromDer.ok());
    EXPECT_EQ(fromDer.value().size(), 1u);
    EXPECT_FALSE(Service::certificates(certificate.der() + "x").ok());
}

TEST(CertificateDetails, FingerprintMatchesOpenSSL)
{
    for (KeyKind kind : {KeyKind::rsa2048, KeyKind::ec256}) {
        const Certificate certificate = selfSigned(QStringLiteral("print"), kind);
        const auto output = runOpenSSL({QStringLiteral("x509"), QStringLiteral("-noout"),
                                        QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
                                       certificate.pem());
        ASSERT_TRUE(output);
        const QString expected = QString::fromLatin1(*output).trimmed().section(u'=', 1);
        const CertificateDetails details = CertificateParser::details(certificate.x509.get());
        EXPECT_EQ(details.sha256Fingerprint, expected);
        EXPECT_EQ(details.id, details.sha256Fingerprint);
        EXPECT_EQ(details.sha256Fingerprint.size(), 95);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"))
                        .match(details.sha256Fingerprint)
                        .hasMatch());
    }
}

struct AlgorithmCase
{
    const char *name;
    KeyKind key;
    const char *digest;
    const char *signature;
    const char *publicKey;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const AlgorithmCase &c, std::ostream *os) { *os << c.name; }

class SignatureAndKey : public testing::TestWithParam<AlgorithmCase> { };

TEST_P(SignatureAndKey, AreNamedOrShownAsTheirOID)
{
    Spec spec;
    spec.digest = QString::fromLatin1(GetParam().digest);
    const Certificate certificate = makeCertificate(spec, makeKey(GetParam().key));
    const CertificateDetails details = CertificateParser::details(certificate.x509.get());
    EXPECT_EQ(details.signatureAlgorithm, QString::fromLatin1(GetParam().signature));
    EXPECT_EQ(details.publicKey, QString::fromLatin1(GetParam().publicKey));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureAndKey,
    testing::Values(AlgorithmCase {"RSASHA256", KeyKind::rsa2048, "sha256", "SHA-256 with RSA", "RSA, 2048 bit"},
                    AlgorithmCase {"RSASHA1", KeyKind::rsa2048, "sha1", "SHA-1 with RSA", "RSA, 2048 bit"},
                    AlgorithmCase {"RSASHA384", KeyKind::rsa2048, "sha384", "SHA-384 with RSA", "RSA, 2048 bit"},
                    AlgorithmCase {"RSAPSS", KeyKind::rsa2048, "pss", "1.2.840.113549.1.1.10", "RSA, 2048 bit"},
                    AlgorithmCase {"ECDSA256", KeyKind::ec256, "sha256", "ECDSA with SHA-256",
                                   "Elliptic Curve, 256 bit"},
                    AlgorithmCase {"ECDSA384", KeyKind::ec384, "sha384", "ECDSA with SHA-384",
                                   "Elliptic Curve, 384 bit"},
                    AlgorithmCase {"Ed25519", KeyKind::ed25519, "sha256", "1.3.101.112", "ED25519, 256 bit"}),
    [](const testing::TestParamInfo<AlgorithmCase> &info) { return std::string(info.param.name); });

TEST(CertificateDetails, NamesAreWrittenInCertificateOrderWithShortLabels)
{
    Spec spec;
    spec.subject = {{QStringLiteral("C"), QStringLiteral("DE")},
                    {QStringLiteral("ST"), QStringLiteral("Berlin")},
                    {QStringLiteral("L"), QStringLiteral("Berlin")},
                    {QStringLiteral("O"), QStringLiteral("Brindlex Tests")},
                    {QStringLiteral("OU"), QStringLiteral("Certificates")},
                    {QStringLiteral("CN"), QStringLiteral("www.example.test")},
                    {QStringLiteral("emailAddress"), QStringLiteral("ops@example.test")}};
    spec.dnsNames = {QStringLiteral("www.example.test"), QStringLiteral("example.test")};
    spec.ipAddresses = {QStringLiteral("192.0.2.7")};
    spec.serial = 0x0A0B0C;
    const Certificate certificate = makeCertificate(spec, makeKey(KeyKind::ec256));
    const CertificateDetails details = CertificateParser::details(certificate.x509.get());
    EXPECT_EQ(details.subject, QStringLiteral("C=DE, ST=Berlin, L=Berlin, O=Brindlex Tests, OU=Certificates, "
                                              "CN=www.example.test, 1.2.840.113549.1.9.1=ops@example.test"));
    EXPECT_EQ(details.issuer, details.subject);
    EXPECT_EQ(details.commonName, QStringLiteral("www.example.test"));
    EXPECT_EQ(details.alternativeNames,
              QStringList({QStringLiteral("www.example.test"), QStringLiteral("example.test"),
                           QStringLiteral("192.0.2.7")}));
    EXPECT_EQ(details.serialNumber, QStringLiteral("0A:0B:0C"));
    ASSERT_TRUE(details.validFrom && details.validUntil);
    EXPECT_EQ(details.validUntil->toSecsSinceEpoch(), spec.notAfter.toSecsSinceEpoch());
}

TEST(CertificateDetails, FallsBackWithoutCommonNameOrAlternativeNames)
{
    Spec organisation;
    organisation.subject = {{QStringLiteral("O"), QStringLiteral("Only An Org")}};
    const CertificateDetails withOrg
        = CertificateParser::details(makeCertificate(organisation, makeKey(KeyKind::ec256)).x509.get());
    EXPECT_EQ(withOrg.commonName, QStringLiteral("Only An Org"));
    EXPECT_TRUE(withOrg.alternativeNames.isEmpty());

    Spec empty;
    empty.subject = {};
    const CertificateDetails bare = CertificateParser::details(makeCertificate(empty, makeKey(KeyKind::ec256)).x509.get());
    EXPECT_EQ(bare.commonName, QStringLiteral("Unknown"));
    EXPECT_EQ(bare.subject, QStringLiteral("Unknown"));
    EXPECT_EQ(bare.issuer, QStringLiteral("Unknown"));
}

TEST(CertificateDetails, TheSameCertificateTwiceHasOneIdentity)
{
    const Certificate certificate = selfSigned(QStringLiteral("twice"));
    const auto result = Service::inspectLocal(certificate.pem() + certificate.pem(), QStringLiteral("twice.pem"));
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().certificates.size(), 2);
    EXPECT_EQ(result.value().certificates[0].id, result.value().certificates[1].id);
}

class FileTrust : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Spec caSpec;
        caSpec.subject = {{QStringLiteral("CN"), QStringLiteral("Brindlex Test Root")}};
        caSpec.isCA = true;
        m_root = makeCertificate(caSpec, makeKey(KeyKind::ec256));
        Spec intermediateSpec = caSpec;
        intermediateSpec.subject = {{QStringLiteral("CN"), QStringLiteral("Brindlex Test Intermediate")}};
        m_intermediate = makeCertificate(intermediateSpec, makeKey(KeyKind::ec256), &m_root);
        Spec leafSpec;
        leafSpec.dnsNames = {QStringLiteral("localhost")};
        m_leaf = makeCertificate(leafSpec, makeKey(KeyKind::rsa2048), &m_intermediate);
        const QString anchors = m_dir.filePath(QStringLiteral("anchors.pem"));
        ASSERT_TRUE(write(anchors, m_root.pem()));
        qputenv("SSL_CERT_FILE", anchors.toLocal8Bit());
        qputenv("SSL_CERT_DIR", m_dir.filePath(QStringLiteral("none")).toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("SSL_CERT_FILE");
        qunsetenv("SSL_CERT_DIR");
    }

    QTemporaryDir m_dir;
    Certificate m_root;
    Certificate m_intermediate;
    Certificate m_leaf;
};

TEST_F(FileTrust, AChainToATrustedRootIsTrustedByTheSystem)
{
    const auto result = Service::inspectLocal(m_leaf.pem() + m_intermediate.pem(), QStringLiteral("chain.pem"));
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().isTrusted);
    EXPECT_EQ(result.value().trustMessage, QStringLiteral("Trusted by the system."));
    EXPECT_EQ(result.value().certificates.size(), 2);
}

TEST_F(FileTrust, AChainToNoTrustedAnchorCarriesTheReason)
{
    const auto missingIntermediate = Service::inspectLocal(m_leaf.pem(), QStringLiteral("leaf.pem"));
    ASSERT_TRUE(missingIntermediate.ok());
    EXPECT_FALSE(missingIntermediate.value().isTrusted);
    EXPECT_EQ(missingIntermediate.value().trustMessage, QStringLiteral("Unable to get local issuer certificate."));

    const auto selfSignedResult = Service::inspectLocal(selfSigned(QStringLiteral("alone")).pem(), QStringLiteral("s.pem"));
    ASSERT_TRUE(selfSignedResult.ok());
    EXPECT_FALSE(selfSignedResult.value().isTrusted);
    EXPECT_EQ(selfSignedResult.value().trustMessage, QStringLiteral("Self-signed certificate."));
}

TEST_F(FileTrust, AnExpiredLeafIsNotTrusted)
{
    Spec spec;
    spec.notBefore = QDateTime::currentDateTimeUtc().addDays(-30);
    spec.notAfter = QDateTime::currentDateTimeUtc().addDays(-2);
    const Certificate expired = makeCertificate(spec, makeKey(KeyKind::ec256), &m_intermediate);
    const auto result = Service::inspectLocal(expired.pem() + m_intermediate.pem(), QStringLiteral("old.pem"));
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value().isTrusted);
    EXPECT_EQ(result.value().trustMessage, QStringLiteral("Certificate has expired."));
    EXPECT_EQ(result.value().certificates.first().validity(), CertificateValidity::expired);
}

} // namespace
