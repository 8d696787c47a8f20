// Every algorithm both ways against the openssl command: tokens it signs verify here, and
// tokens signed here verify with it.
#include "Modules/Data/JWT/JWTService.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/ecdsa.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace JWTService;

QByteArray runOpenSSL(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

int coordinate(const QString &alg)
{
    return alg == "ES256" ? 32 : alg == "ES384" ? 48 : 66;
}

QByteArray derToRaw(const QByteArray &der, int size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    ECDSA_SIG *sig = d2i_ECDSA_SIG(nullptr, &p, der.size());
    if (!sig)
        return {};
    QByteArray raw(2 * size, 0);
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char *>(raw.data()), size);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char *>(raw.data()) + size, size);
    ECDSA_SIG_free(sig);
    return raw;
}

QByteArray rawToDer(const QByteArray &raw)
{
    const int size = int(raw.size() / 2);
    ECDSA_SIG *sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.constData()), size, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.constData()) + size, size, nullptr));
    unsigned char *der = nullptr;
    const int length = i2d_ECDSA_SIG(sig, &der);
    QByteArray out(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    return out;
}

QString digestOption(const QString &alg)
{
    return QStringLiteral("-sha") + alg.right(3);
}

class JWTWithOpenSSL : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        auto generate = [](const QString &name, const QStringList &options) {
            const QString key = dir->filePath(name + ".key");
            runOpenSSL(QStringList {"genpkey", "-out", key} + options);
            runOpenSSL({"pkey", "-in", key, "-pubout", "-out", dir->filePath(name + ".pub")});
            runOpenSSL({"req", "-x509", "-new", "-key", key, "-subj", "/CN=brindlex test", "-days", "1",
                        "-out", dir->filePath(name + ".crt")});
        };
        generate("rsa", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"});
        generate("rsa-other", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"});
        generate("p256", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"});
        generate("p384", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-384"});
        generate("p521", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-521"});
        generate("p256-other", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"});
        // A short RSA key, the traditional forms, and an encrypted key.
        runOpenSSL({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-out", dir->filePath("rsa1024.key")});
        runOpenSSL({"pkey", "-in", dir->filePath("rsa1024.key"), "-pubout", "-out", dir->filePath("rsa1024.pub")});
        runOpenSSL({"pkey", "-in", dir->filePath("rsa.key"), "-traditional", "-out", dir->filePath("rsa-pkcs1.key")});
        runOpenSSL({"pkey", "-in", dir->filePath("p256.key"), "-traditional", "-out", dir->filePath("p256-sec1.key")});
        runOpenSSL({"rsa", "-in", dir->filePath("rsa.key"), "-RSAPublicKey_out", "-out",
                    dir->filePath("rsa-pkcs1.pub")}, {});
        runOpenSSL({"pkey", "-in", dir->filePath("rsa.key"), "-aes256", "-passout", "pass:secret", "-out",
                    dir->filePath("rsa-encrypted.key")});
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static QString text(const QString &name) { return QString::fromUtf8(readFile(dir->filePath(name))); }
    static QString keyFor(const QString &alg)
    {
        return alg.startsWith("RS") ? "rsa" : alg == "ES256" ? "p256" : alg == "ES384" ? "p384" : "p521";
    }

    // A token signed by the openssl command.
    static QString opensslToken(const QString &alg, const QString &keyName)
    {
        const QString input = base64URLEncode(QByteArray(R"({"alg":")") + alg.toUtf8() + R"(","typ":"JWT"})") + '.'
                              + base64URLEncode(R"({"sub":"openssl","exp":1})");
        QByteArray signature = runOpenSSL({"dgst", digestOption(alg), "-sign", dir->filePath(keyName + ".key"), "-binary"},
                                          input.toUtf8());
        if (alg.startsWith("ES"))
            signature = derToRaw(signature, coordinate(alg));
        return input + '.' + base64URLEncode(signature);
    }

    // Whether the openssl command accepts TOKEN's signature with the public key file.
    static bool opensslVerifies(const QString &token, const QString &alg, const QString &keyName)
    {
        const QStringList pieces = token.split('.');
        QByteArray signature = base64URLDecodeBytes(pieces[2]).value_or(QByteArray());
        if (alg.startsWith("ES"))
            signature = rawToDer(signature);
        const QString sigPath = dir->filePath("sig.bin");
        writeFile(sigPath, signature);
        QProcess process;
        process.start("openssl", {"dgst", digestOption(alg), "-verify", dir->filePath(keyName + ".pub"),
                                  "-signature", sigPath});
        process.write((pieces[0] + '.' + pieces[1]).toUtf8());
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return process.exitCode() == 0 && process.readAllStandardOutput().contains("Verified OK");
    }

    static inline QTemporaryDir *dir = nullptr;
};

const QStringList asymmetric = {"RS256", "RS384", "RS512", "ES256", "ES384", "ES512"};

TEST_F(JWTWithOpenSSL, TokensSignedByOpenSSLVerifyWithKeyAndCertificate)
{
    for (const QString &alg : asymmetric) {
        SCOPED_TRACE(alg.toStdString());
        const QString token = opensslToken(alg, keyFor(alg));
        EXPECT_EQ(validateAsymmetricSignature(token, text(keyFor(alg) + ".pub")), (Verification {true, QString()}));
        EXPECT_EQ(validateAsymmetricSignature(token, text(keyFor(alg) + ".crt")), (Verification {true, QString()}));
        // A valid key of another pair.
        const QString other = alg.startsWith("RS") ? "rsa-other" : "p256-other";
        if (alg.startsWith("RS") || alg == "ES256") {
            EXPECT_EQ(validateAsymmetricSignature(token, text(other + ".pub")).error, "Signature does not match");
        }
        // A tampered payload.
        QStringList pieces = token.split('.');
        pieces[1] = base64URLEncode(R"({"sub":"mallory","exp":1})");
        EXPECT_EQ(validateAsymmetricSignature(pieces.join('.'), text(keyFor(alg) + ".pub")).error,
                  "Signature does not match");
    }
}

TEST_F(JWTWithOpenSSL, TokensSignedHereVerifyWithOpenSSL)
{
    for (const QString &alg : asymmetric) {
        SCOPED_TRACE(alg.toStdString());
        const EncodeResult result = encodeAsymmetric(QStringLiteral(R"({"alg":"%1","kid":"k/1"})").arg(alg),
                                                     R"({"sub":"brindlex","n":[1,2]})", text(keyFor(alg) + ".key"));
        ASSERT_TRUE(result.secretError.isEmpty()) << result.secretError.toStdString();
        ASSERT_FALSE(result.token.isEmpty());
        EXPECT_TRUE(opensslVerifies(result.token, alg, keyFor(alg)));
        EXPECT_EQ(validateAsymmetricSignature(result.token, text(keyFor(alg) + ".pub")), (Verification {true, QString()}));
        // The written header keeps its members and gains "typ".
        EXPECT_EQ(base64URLDecode(result.token.split('.')[0]),
                  QStringLiteral(R"({"alg":"%1","kid":"k\/1","typ":"JWT"})").arg(alg));
    }
}

TEST_F(JWTWithOpenSSL, HMACBothWays)
{
    const QString secret = QString(64, 'k');
    for (const QString &alg : {QStringLiteral("HS256"), QStringLiteral("HS384"), QStringLiteral("HS512")}) {
        SCOPED_TRACE(alg.toStdString());
        const QString input = base64URLEncode(QByteArray(R"({"alg":")") + alg.toUtf8() + R"("})") + '.'
                              + base64URLEncode(R"({"a":1})");
        const QByteArray mac = runOpenSSL({"dgst", digestOption(alg), "-mac", "HMAC", "-macopt",
                                           "key:" + secret, "-binary"}, input.toUtf8());
        const QString token = input + '.' + base64URLEncode(mac);
        EXPECT_EQ(validateSignature(token, secret), (Verification {true, QString()}));
        EXPECT_EQ(encode(QStringLiteral(R"({"alg":"%1"})").arg(alg), R"({"a":1})", secret).token, token);
    }
    // An empty key is the same HMAC key as one zero byte, which the command can take.
    const QString input = base64URLEncode(R"({"alg":"HS256"})") + '.' + base64URLEncode(R"({"a":1})");
    const QByteArray mac = runOpenSSL({"dgst", "-sha256", "-mac", "HMAC", "-macopt", "hexkey:00", "-binary"}, input.toUtf8());
    EXPECT_EQ(validateSignature(input + '.' + base64URLEncode(mac), QString()), (Verification {true, QString()}));
    EXPECT_EQ(validateSignature(input + '.' + base64URLEncode(mac), " ").error, "Signature does not match");
}

TEST_F(JWTWithOpenSSL, KeysThatDoNotFitTheAlgorithm)
{
    const QString invalidPublic
        = "The public key must be a valid PEM-encoded RSA or EC key/certificate for the selected algorithm.";
    const QString invalidPrivate = "The private key must be a valid PEM-encoded RSA or EC key for the selected algorithm.";
    const QString rs256 = opensslToken("RS256", "rsa");
    const QString es384 = opensslToken("ES384", "p384");
    EXPECT_EQ(validateAsymmetricSignature(rs256, text("rsa1024.pub")).error, invalidPublic);
    EXPECT_EQ(validateAsymmetricSignature(rs256, text("p256.pub")).error, invalidPublic);
    EXPECT_EQ(validateAsymmetricSignature(rs256, text("p256.crt")).error, invalidPublic);
    EXPECT_EQ(validateAsymmetricSignature(es384, text("p256.pub")).error, invalidPublic);
    EXPECT_EQ(validateAsymmetricSignature(es384, text("rsa.pub")).error, invalidPublic);
    // The PKCS#1 public key form reads too.
    EXPECT_TRUE(validateAsymmetricSignature(rs256, text("rsa-pkcs1.pub")).isValid);

    EXPECT_EQ(encodeAsymmetric(R"({"alg":"ES384"})", "{}", text("p256.key")).secretError, invalidPrivate);
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"RS256"})", "{}", text("p256.key")).secretError, invalidPrivate);
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"RS256"})", "{}", text("rsa1024.key")).secretError, invalidPrivate);
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"RS256"})", "{}", text("rsa-encrypted.key")).secretError,
              "Encrypted private keys are not supported.");
    // PKCS#1 and SEC 1 private keys sign.
    EXPECT_TRUE(opensslVerifies(encodeAsymmetric(R"({"alg":"RS256"})", "{}", text("rsa-pkcs1.key")).token, "RS256", "rsa"));
    EXPECT_TRUE(opensslVerifies(encodeAsymmetric(R"({"alg":"ES256"})", "{}", text("p256-sec1.key")).token, "ES256", "p256"));
}

TEST_F(JWTWithOpenSSL, ClaimsAreShownNeverEnforced)
{
    // "exp" of 1 is long past; the signature alone decides.
    const QString token = opensslToken("ES256", "p256");
    EXPECT_TRUE(validateAsymmetricSignature(token, text("p256.crt")).isValid);
}

} // namespace
