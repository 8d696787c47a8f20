#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// Keys and certificates made for a test with OpenSSL, and an `openssl s_server` on loopback.
namespace test_certificates {

enum class KeyKind { rsa2048, ec256, ec384, ed25519 };

struct Key
{
    std::shared_ptr<EVP_PKEY> pkey;
    [[nodiscard]] QByteArray pem() const;
};

[[nodiscard]] Key makeKey(KeyKind kind);

struct Spec
{
    // Attributes in order: {"CN", "leaf"}, {"O", "Brindlex Tests"}...
    QList<std::pair<QString, QString>> subject {{QStringLiteral("CN"), QStringLiteral("localhost")}};
    QStringList dnsNames;
    QStringList ipAddresses;
    QDateTime notBefore = QDateTime::currentDateTimeUtc().addDays(-1);
    QDateTime notAfter = QDateTime::currentDateTimeUtc().addDays(365);
    bool isCA = false;
    // "sha256", "sha1", "sha384", "pss" (RSA-PSS with SHA-256); ignored for Ed25519.
    QString digest = QStringLiteral("sha256");
    long serial = 0x1234;
};

struct Certificate
{
    std::shared_ptr<X509> x509;
    Key key;
    [[nodiscard]] QByteArray pem() const;
    [[nodiscard]] QByteArray der() const;
};

// Signed by ISSUER, or self-signed without one.
[[nodiscard]] Certificate makeCertificate(const Spec &spec, const Key &key, const Certificate *issuer = nullptr);

// Writes BYTES to PATH; false on failure.
bool write(const QString &path, const QByteArray &bytes);

// The output of `openssl ARGS` with BYTES on its input; nothing when it fails.
[[nodiscard]] std::optional<QByteArray> runOpenSSL(const QStringList &arguments, const QByteArray &input = {});

// A free TCP port on 127.0.0.1 at the time of the call.
[[nodiscard]] quint16 freePort();

// `openssl s_server` on 127.0.0.1, presenting CERT_FILE with KEY_FILE and the certificates of
// CHAIN_FILE after it; stopped when destroyed.
class TLSServer
{
public:
    TLSServer(const QString &certFile, const QString &keyFile, const QString &chainFile = {},
              const QStringList &extraArguments = {});
    ~TLSServer();
    [[nodiscard]] bool isListening() const { return m_listening; }
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    bool m_listening = false;
};

} // namespace test_certificates
