#include "Modules/Network/CertificateTool/CertificateToolService.h"

#include "Platform/URLComponents.h"

#include <QHostAddress>
#include <QMutex>

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

void X509Deleter::operator()(X509 *certificate) const
{
    X509_free(certificate);
}

namespace {

constexpr QLatin1StringView kBeginMarker("-----BEGIN CERTIFICATE-----");
constexpr QLatin1StringView kEndMarker("-----END CERTIFICATE-----");

struct StackDeleter
{
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using X509StackPointer = std::unique_ptr<STACK_OF(X509), StackDeleter>;

X509Pointer certificateFromDER(const QByteArray &der)
{
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *certificate = d2i_X509(nullptr, &cursor, der.size());
    // Trailing bytes after the certificate mean the bytes are not one certificate.
    if (certificate && cursor != reinterpret_cast<const unsigned char *>(der.constData()) + der.size()) {
        X509_free(certificate);
        return nullptr;
    }
    return X509Pointer(certificate);
}

QString asn1Text(const ASN1_STRING *string)
{
    unsigned char *utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, string);
    if (length < 0)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

QString objectIdentifier(const ASN1_OBJECT *object)
{
    char buffer[128];
    const int length = OBJ_obj2txt(buffer, sizeof buffer, object, 1);
    if (length <= 0)
        return {};
    return QString::fromLatin1(buffer, std::min<int>(length, int(sizeof buffer) - 1));
}

QString hexPairs(const unsigned char *bytes, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            text.append(u':');
        text.append(QLatin1Char(digits[bytes[i] >> 4]));
        text.append(QLatin1Char(digits[bytes[i] & 0xF]));
    }
    return text;
}

std::optional<QDateTime> dateValue(const ASN1_TIME *time)
{
    std::tm parts {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return std::nullopt;
    const qint64 seconds = qint64(timegm(&parts));
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QString distinguishedName(const X509_NAME *name)
{
    QStringList parts;
    const int count = name ? X509_NAME_entry_count(name) : 0;
    for (int i = 0; i < count; ++i) {
        const X509_NAME_ENTRY *entry = X509_NAME_get_entry(name, i);
        const QString value = asn1Text(X509_NAME_ENTRY_get_data(entry));
        if (value.isNull())
            continue;
        const QString label = CertificateParser::shortName(objectIdentifier(X509_NAME_ENTRY_get_object(entry)));
        parts.append(label.isEmpty() ? value : label + u'=' + value);
    }
    return parts.join(QStringLiteral(", "));
}

QString nameAttribute(const X509_NAME *name, int nid)
{
    const int index = name ? X509_NAME_get_index_by_NID(name, nid, -1) : -1;
    if (index < 0)
        return {};
    return asn1Text(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
}

QString addressText(const ASN1_OCTET_STRING *bytes)
{
    char buffer[INET6_ADDRSTRLEN] = {};
    const int length = ASN1_STRING_length(bytes);
    const unsigned char *data = ASN1_STRING_get0_data(bytes);
    if (length == 4 && inet_ntop(AF_INET, data, buffer, sizeof buffer))
        return QString::fromLatin1(buffer);
    if (length == 16 && inet_ntop(AF_INET6, data, buffer, sizeof buffer))
        return QString::fromLatin1(buffer);
    return hexPairs(data, length);
}

QStringList alternativeNames(X509 *certificate)
{
    QStringList names;
    auto *list = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (!list)
        return names;
    for (int i = 0; i < sk_GENERAL_NAME_num(list); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(list, i);
        switch (name->type) {
        case GEN_DNS:
        case GEN_EMAIL:
        case GEN_URI: names.append(asn1Text(name->d.ia5)); break;
        case GEN_IPADD: names.append(addressText(name->d.iPAddress)); break;
        default: break;
        }
    }
    GENERAL_NAMES_free(list);
    return names;
}

// What a person would call the subject when it has no common name.
QString subjectSummary(X509 *certificate, const QStringList &names)
{
    const X509_NAME *subject = X509_get_subject_name(certificate);
    for (int nid : {NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        const QString value = nameAttribute(subject, nid);
        if (!value.isEmpty())
            return value;
    }
    return names.isEmpty() ? QString() : names.first();
}

QString publicKeyDescription(X509 *certificate)
{
    EVP_PKEY *key = X509_get0_pubkey(certificate);
    if (!key)
        return QStringLiteral("Unknown");
    QString name;
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
    case EVP_PKEY_RSA_PSS: name = QStringLiteral("RSA"); break;
    case EVP_PKEY_EC: name = QStringLiteral("Elliptic Curve"); break;
    default: {
        const char *type = EVP_PKEY_get0_type_name(key);
        name = type ? QString::fromLatin1(type) : QStringLiteral("Unknown");
        break;
    }
    }
    const int bits = EVP_PKEY_get_bits(key);
    if (bits > 0)
        name += QStringLiteral(", ") + QString::number(bits) + QStringLiteral(" bit");
    return name;
}

QString sentence(const char *text)
{
    QString message = QString::fromUtf8(text);
    if (message.isEmpty())
        return QString::fromLatin1(CertificateInspectorService::kNotTrustedMessage);
    message[0] = message[0].toUpper();
    if (!message.endsWith(u'.'))
        message.append(u'.');
    return message;
}

QString storeKey()
{
    const char *file = std::getenv("SSL_CERT_FILE");
    const char *dir = std::getenv("SSL_CERT_DIR");
    return QString::fromLocal8Bit(file ? file : "") + QChar(0) + QString::fromLocal8Bit(dir ? dir : "");
}

} // namespace

namespace CertificateInspectorService {

ServiceResult<QString, CertificateInspectorError> normalizedHost(const QString &text)
{
    const CertificateInspectorError invalid {CertificateInspectorError::Kind::invalidHost, {}};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return invalid;
    const QString url = trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("https://") + trimmed;
    const auto parts = URLComponents::fromString(url);
    if (!parts)
        return invalid;
    const auto host = parts->host();
    if (!host)
        return invalid;
    qsizetype start = 0;
    qsizetype end = host->size();
    while (start < end && host->at(start) == u'.')
        ++start;
    while (end > start && host->at(end - 1) == u'.')
        --end;
    if (start == end)
        return invalid;
    return host->mid(start, end - start);
}

ServiceResult<quint16, CertificateInspectorError> parsedPort(const QString &text)
{
    const CertificateInspectorError invalid {CertificateInspectorError::Kind::invalidPort, {}};
    // A sign, then digits only; "-0" and "0" are no port either.
    const bool signedText = text.startsWith(u'+') || text.startsWith(u'-');
    const QStringView digits = QStringView(text).mid(signedText ? 1 : 0);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return invalid;
    quint32 value = 0;
    for (const QChar digit : digits) {
        value = value * 10 + quint32(digit.unicode() - u'0');
        if (value > 65535)
            return invalid;
    }
    if (value == 0 || text.startsWith(u'-'))
        return invalid;
    return quint16(value);
}

ServiceResult<std::vector<X509Pointer>, CertificateInspectorError> certificates(const QByteArray &bytes)
{
    const CertificateInspectorError unsupported {CertificateInspectorError::Kind::unsupportedFile, {}};
    std::vector<X509Pointer> list;
    const bool isText = bytes.contains(kBeginMarker.data()) && QUtf8StringView(bytes).isValidUtf8();
    if (isText) {
        qsizetype position = bytes.indexOf(kBeginMarker.data());
        while (position >= 0) {
            const qsizetype bodyStart = position + kBeginMarker.size();
            const qsizetype nextBegin = bytes.indexOf(kBeginMarker.data(), bodyStart);
            const qsizetype end = bytes.indexOf(kEndMarker.data(), bodyStart);
            position = nextBegin;
            // A block without its end marker before the next block is skipped.
            if (end < 0 || (nextBegin >= 0 && end > nextBegin))
                continue;
            QByteArray body;
            body.reserve(end - bodyStart);
            for (qsizetype i = bodyStart; i < end; ++i) {
                const char c = bytes.at(i);
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
                    body.append(c);
            }
            const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                continue;
            if (X509Pointer certificate = certificateFromDER(*decoded))
                list.push_back(std::move(certificate));
        }
        if (list.empty())
            return unsupported;
        return list;
    }
    X509Pointer certificate = certificateFromDER(bytes);
    if (!certificate)
        return unsupported;
    list.push_back(std::move(certificate));
    return list;
}

X509_STORE *systemStore()
{
    static QMutex mutex;
    static X509_STORE *store = nullptr;
    static QString loadedFor;
    QMutexLocker lock(&mutex);
    const QString key = storeKey();
    if (!store || key != loadedFor) {
        // An older store may still be in use by a running evaluation; it is kept, not freed.
        store = X509_STORE_new();
        X509_STORE_set_default_paths(store);
        loadedFor = key;
    }
    return store;
}

bool isAddressLiteral(const QString &host)
{
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    const QByteArray latin = bare.toLatin1();
    unsigned char buffer[16];
    return inet_pton(AF_INET, latin.constData(), buffer) == 1 || inet_pton(AF_INET6, latin.constData(), buffer) == 1;
}

CertificateTrustVerdict evaluateTrust(X509 *leaf, STACK_OF(X509) * intermediates,
                                      const std::optional<QString> &hostname)
{
    CertificateTrustVerdict verdict;
    X509_STORE_CTX *context = X509_STORE_CTX_new();
    if (!context || !leaf || X509_STORE_CTX_init(context, systemStore(), leaf, intermediates) != 1) {
        X509_STORE_CTX_free(context);
        verdict.message = QString::fromLatin1(kNoEvaluationMessage);
        if (leaf) {
            X509_up_ref(leaf);
            verdict.chain.push_back(X509Pointer(leaf));
        }
        return verdict;
    }
    if (hostname) {
        X509_STORE_CTX_set_purpose(context, X509_PURPOSE_SSL_SERVER);
        X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(context);
        QString bare = *hostname;
        if (bare.startsWith(u'[') && bare.endsWith(u']'))
            bare = bare.mid(1, bare.size() - 2);
        const QByteArray name = bare.toUtf8();
        if (isAddressLiteral(bare))
            X509_VERIFY_PARAM_set1_ip_asc(param, name.constData());
        else
            X509_VERIFY_PARAM_set1_host(param, name.constData(), size_t(name.size()));
    }
    const int ok = X509_verify_cert(context);
    verdict.isTrusted = ok == 1;
    verdict.message = verdict.isTrusted
                          ? QString::fromLatin1(kTrustedMessage)
                          : sentence(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context)));
    if (STACK_OF(X509) *built = X509_STORE_CTX_get0_chain(context)) {
        for (int i = 0; i < sk_X509_num(built); ++i) {
            X509 *certificate = sk_X509_value(built, i);
            X509_up_ref(certificate);
            verdict.chain.push_back(X509Pointer(certificate));
        }
    }
    X509_STORE_CTX_free(context);
    // A failed evaluation may stop before it has built anything: show what was presented.
    if (verdict.chain.empty()) {
        X509_up_ref(leaf);
        verdict.chain.push_back(X509Pointer(leaf));
        for (int i = 0; intermediates && i < sk_X509_num(intermediates); ++i) {
            X509 *certificate = sk_X509_value(intermediates, i);
            X509_up_ref(certificate);
            verdict.chain.push_back(X509Pointer(certificate));
        }
    }
    return verdict;
}

ServiceResult<CertificateInspectionResult, CertificateInspectorError> inspectLocal(const QByteArray &bytes,
                                                                                   const QString &source)
{
    auto list = certificates(bytes);
    if (!list)
        return list.error();
    if (list.value().empty())
        return CertificateInspectorError {CertificateInspectorError::Kind::unsupportedFile, {}};
    X509StackPointer others(sk_X509_new_null());
    for (size_t i = 1; i < list.value().size(); ++i)
        sk_X509_push(others.get(), list.value()[i].get());
    const CertificateTrustVerdict verdict = evaluateTrust(list.value().front().get(), others.get(), std::nullopt);
    // The stack only borrowed the certificates.
    while (sk_X509_num(others.get()) > 0)
        sk_X509_pop(others.get());
    CertificateInspectionResult result;
    result.source = source;
    result.inspectedAt = QDateTime::currentDateTimeUtc();
    result.isTrusted = verdict.isTrusted;
    result.trustMessage = verdict.message;
    for (const X509Pointer &certificate : list.value())
        result.certificates.append(CertificateParser::details(certificate.get()));
    return result;
}

ServiceResult<CertificateInspectionResult, CertificateInspectorError>
result(X509 *leaf, STACK_OF(X509) * intermediates, const QString &host, quint16 port)
{
    if (!leaf)
        return CertificateInspectorError {CertificateInspectorError::Kind::noCertificate, {}};
    const CertificateTrustVerdict verdict = evaluateTrust(leaf, intermediates, host);
    CertificateInspectionResult result;
    result.source = host + u':' + QString::number(port);
    result.isTrusted = verdict.isTrusted;
    result.trustMessage = verdict.message;
    result.inspectedAt = QDateTime::currentDateTimeUtc();
    for (const X509Pointer &certificate : verdict.chain)
        result.certificates.append(CertificateParser::details(certificate.get()));
    return result;
}

} // namespace CertificateInspectorService

namespace CertificateParser {

QString shortName(const QString &oid)
{
    static const QHash<QString, QString> names {
        {QStringLiteral("2.5.4.3"), QStringLiteral("CN")},  {QStringLiteral("2.5.4.10"), QStringLiteral("O")},
        {QStringLiteral("2.5.4.11"), QStringLiteral("OU")}, {QStringLiteral("2.5.4.6"), QStringLiteral("C")},
        {QStringLiteral("2.5.4.8"), QStringLiteral("ST")},  {QStringLiteral("2.5.4.7"), QStringLiteral("L")},
    };
    return names.value(oid, oid);
}

QString signatureAlgorithmName(const QString &oid)
{
    static const QHash<QString, QString> names {
        {QStringLiteral("1.2.840.113549.1.1.5"), QStringLiteral("SHA-1 with RSA")},
        {QStringLiteral("1.2.840.113549.1.1.11"), QStringLiteral("SHA-256 with RSA")},
        {QStringLiteral("1.2.840.113549.1.1.12"), QStringLiteral("SHA-384 with RSA")},
        {QStringLiteral("1.2.840.113549.1.1.13"), QStringLiteral("SHA-512 with RSA")},
        {QStringLiteral("1.2.840.10045.4.3.2"), QStringLiteral("ECDSA with SHA-256")},
        {QStringLiteral("1.2.840.10045.4.3.3"), QStringLiteral("ECDSA with SHA-384")},
        {QStringLiteral("1.2.840.10045.4.3.4"), QStringLiteral("ECDSA with SHA-512")},
    };
    return names.value(oid, oid);
}

CertificateDetails details(X509 *certificate)
{
    CertificateDetails details;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) == 1)
        details.sha256Fingerprint = hexPairs(digest, int(length));
    details.id = details.sha256Fingerprint;

    const X509_NAME *subject = X509_get_subject_name(certificate);
    details.alternativeNames = alternativeNames(certificate);
    details.commonName = nameAttribute(subject, NID_commonName);
    if (details.commonName.isEmpty())
        details.commonName = subjectSummary(certificate, details.alternativeNames);
    if (details.commonName.isEmpty())
        details.commonName = QStringLiteral("Unknown");
    details.subject = distinguishedName(subject);
    if (details.subject.isEmpty())
        details.subject = details.commonName;
    details.issuer = distinguishedName(X509_get_issuer_name(certificate));
    if (details.issuer.isEmpty())
        details.issuer = QStringLiteral("Unknown");

    const ASN1_INTEGER *serial = X509_get0_serialNumber(certificate);
    if (serial && ASN1_STRING_length(serial) > 0)
        details.serialNumber = hexPairs(ASN1_STRING_get0_data(serial), ASN1_STRING_length(serial));
    else
        details.serialNumber = QStringLiteral("Unknown");

    details.validFrom = dateValue(X509_get0_notBefore(certificate));
    details.validUntil = dateValue(X509_get0_notAfter(certificate));
    details.publicKey = publicKeyDescription(certificate);

    const X509_ALGOR *algorithm = nullptr;
    X509_get0_signature(nullptr, &algorithm, certificate);
    const ASN1_OBJECT *object = nullptr;
    if (algorithm)
        X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    const QString oid = object ? objectIdentifier(object) : QString();
    details.signatureAlgorithm = oid.isEmpty() ? QStringLiteral("Unknown") : signatureAlgorithmName(oid);
    return details;
}

} // namespace CertificateParser
