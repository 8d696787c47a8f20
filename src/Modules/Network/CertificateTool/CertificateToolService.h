#pragma once

#include "Modules/Network/CertificateTool/CertificateToolModels.h"
#include "Services/ServiceResult.h"

#include <QByteArray>
#include <QList>
#include <vector>
#include <QString>

#include <memory>

typedef struct x509_st X509;
typedef struct x509_store_st X509_STORE;
struct stack_st_X509;

// Owning handles of OpenSSL objects.
struct X509Deleter
{
    void operator()(X509 *certificate) const;
};
using X509Pointer = std::unique_ptr<X509, X509Deleter>;

// The verdict of a trust evaluation and the chain it built (leaf first; the presented
// certificates when it built none).
struct CertificateTrustVerdict
{
    bool isTrusted = false;
    QString message;
    std::vector<X509Pointer> chain;
};

// Checks the host and port a user typed, reads certificates from file bytes, evaluates trust
// against the system's certificate store (OpenSSL's default paths, so SSL_CERT_FILE and
// SSL_CERT_DIR apply) and assembles results. Stateless apart from the cached store; any thread.
namespace CertificateInspectorService {

inline constexpr const char *kTrustedMessage = "Trusted by the system.";
inline constexpr const char *kNotTrustedMessage = "Not trusted by the system.";
inline constexpr const char *kNoEvaluationMessage = "Unable to create a trust evaluation.";

// The host of TEXT read as a URL (https:// put in front when it has no "://"), without dots at
// either end; IPv6 literals keep their brackets out.
[[nodiscard]] ServiceResult<QString, CertificateInspectorError> normalizedHost(const QString &text);
// 1 to 65535 written in decimal with an optional sign and nothing around it.
[[nodiscard]] ServiceResult<quint16, CertificateInspectorError> parsedPort(const QString &text);

// Every certificate block of a PEM text in file order, or the bytes as one DER certificate.
[[nodiscard]] ServiceResult<std::vector<X509Pointer>, CertificateInspectorError> certificates(const QByteArray &bytes);
[[nodiscard]] ServiceResult<CertificateInspectionResult, CertificateInspectorError>
inspectLocal(const QByteArray &bytes, const QString &source);

// With a host name: the TLS server policy for it (an address literal is matched as an
// address); without: the chain alone. The first certificate is the one evaluated, the others
// serve as intermediates.
[[nodiscard]] CertificateTrustVerdict evaluateTrust(X509 *leaf, stack_st_X509 *intermediates,
                                                    const std::optional<QString> &hostname);
// The result of a server's presented chain: trust for HOST first, then the evaluated chain.
[[nodiscard]] ServiceResult<CertificateInspectionResult, CertificateInspectorError>
result(X509 *leaf, stack_st_X509 *intermediates, const QString &host, quint16 port);

// The system store, loaded once per value of SSL_CERT_FILE and SSL_CERT_DIR; never null.
[[nodiscard]] X509_STORE *systemStore();

// True for an IPv4 or IPv6 address literal.
[[nodiscard]] bool isAddressLiteral(const QString &host);

} // namespace CertificateInspectorService

// Reads one certificate's fields into what the inspector shows; never fails.
namespace CertificateParser {

[[nodiscard]] CertificateDetails details(X509 *certificate);
// "SHA-256 with RSA" for a listed OID, the OID itself otherwise.
[[nodiscard]] QString signatureAlgorithmName(const QString &oid);
// "CN", "O", "OU", "C", "ST", "L" for those attribute OIDs; the OID otherwise.
[[nodiscard]] QString shortName(const QString &oid);

} // namespace CertificateParser
