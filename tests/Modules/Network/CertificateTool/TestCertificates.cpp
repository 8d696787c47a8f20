#include "TestCertificates.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace test_certificates {

namespace {

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray bytes(data, int(length));
    BIO_free(bio);
    return bytes;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    if (extension) {
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

} // namespace

QByteArray Key::pem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, pkey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return bioBytes(bio);
}

Key makeKey(KeyKind kind)
{
    EVP_PKEY *pkey = nullptr;
    switch (kind) {
    case KeyKind::rsa2048: pkey = EVP_RSA_gen(2048); break;
    case KeyKind::ec256: pkey = EVP_EC_gen("P-256"); break;
    case KeyKind::ec384: pkey = EVP_EC_gen("P-384"); break;
    case KeyKind::ed25519: pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); break;
    }
    return Key {std::shared_ptr<EVP_PKEY>(pkey, EVP_PKEY_free)};
}

QByteArray Certificate::pem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x509.get());
    return bioBytes(bio);
}

QByteArray Certificate::der() const
{
    unsigned char *out = nullptr;
    const int length = i2d_X509(x509.get(), &out);
    QByteArray bytes(reinterpret_cast<const char *>(out), length);
    OPENSSL_free(out);
    return bytes;
}

Certificate makeCertificate(const Spec &spec, const Key &key, const Certificate *issuer)
{
    X509 *certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), spec.serial);
    ASN1_TIME_set(X509_getm_notBefore(certificate), time_t(spec.notBefore.toSecsSinceEpoch()));
    ASN1_TIME_set(X509_getm_notAfter(certificate), time_t(spec.notAfter.toSecsSinceEpoch()));
    X509_set_pubkey(certificate, key.pkey.get());
    X509_NAME *name = X509_get_subject_name(certificate);
    for (const auto &[field, value] : spec.subject) {
        const QByteArray bytes = value.toUtf8();
        X509_NAME_add_entry_by_txt(name, field.toLatin1().constData(), MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char *>(bytes.constData()), -1, -1, 0);
    }
    X509 *issuerCertificate = issuer ? issuer->x509.get() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(issuerCertificate));
    if (spec.isCA) {
        addExtension(certificate, issuerCertificate, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, issuerCertificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, issuerCertificate, NID_basic_constraints, "CA:FALSE");
        addExtension(certificate, issuerCertificate, NID_ext_key_usage, "serverAuth");
    }
    addExtension(certificate, issuerCertificate, NID_subject_key_identifier, "hash");
    if (issuer)
        addExtension(certificate, issuerCertificate, NID_authority_key_identifier, "keyid");
    QStringList alternatives;
    for (const QString &dns : spec.dnsNames)
        alternatives.append(QStringLiteral("DNS:") + dns);
    for (const QString &ip : spec.ipAddresses)
        alternatives.append(QStringLiteral("IP:") + ip);
    if (!alternatives.isEmpty())
        addExtension(certificate, issuerCertificate, NID_subject_alt_name, alternatives.join(u',').toLatin1());

    const Key &signer = issuer ? issuer->key : key;
    const bool edwards = EVP_PKEY_get_base_id(signer.pkey.get()) == EVP_PKEY_ED25519;
    if (edwards) {
        X509_sign(certificate, signer.pkey.get(), nullptr);
    } else if (spec.digest == QLatin1String("pss")) {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_PKEY_CTX *pctx = nullptr;
        EVP_DigestSignInit(context, &pctx, EVP_sha256(), nullptr, signer.pkey.get());
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING);
        EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST);
        X509_sign_ctx(certificate, context);
        EVP_MD_CTX_free(context);
    } else {
        const EVP_MD *md = spec.digest == QLatin1String("sha1")     ? EVP_sha1()
                           : spec.digest == QLatin1String("sha384") ? EVP_sha384()
                                                                    : EVP_sha256();
        X509_sign(certificate, signer.pkey.get(), md);
    }
    return Certificate {std::shared_ptr<X509>(certificate, X509_free), key};
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

std::optional<QByteArray> runOpenSSL(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(5000))
        return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

TLSServer::TLSServer(const QString &certFile, const QString &keyFile, const QString &chainFile,
                     const QStringList &extraArguments)
{
    for (int attempt = 0; attempt < 3 && !m_listening; ++attempt) {
        m_port = freePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments {QStringLiteral("s_server"), QStringLiteral("-accept"),
                               QStringLiteral("127.0.0.1:") + QString::number(m_port), QStringLiteral("-cert"),
                               certFile, QStringLiteral("-key"), keyFile, QStringLiteral("-quiet")};
        if (!chainFile.isEmpty())
            arguments << QStringLiteral("-cert_chain") << chainFile;
        arguments << extraArguments;
        m_process.start(QStringLiteral("openssl"), arguments);
        if (!m_process.waitForStarted(5000))
            continue;
        // Listening once a connection is accepted; bounded.
        for (int i = 0; i < 100 && m_process.state() == QProcess::Running; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(100)) {
                probe.abort();
                m_listening = true;
                break;
            }
            QThread::msleep(30);
        }
        if (!m_listening) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

TLSServer::~TLSServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

} // namespace test_certificates
