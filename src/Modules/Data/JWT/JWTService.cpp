#include "Modules/Data/JWT/JWTService.h"

#include "Extensions/Base64.h"
#include "Extensions/JSONValueWriter.h"

#include <QJsonArray>
#include <QMutex>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <deque>
#include <memory>

namespace JWTService {

namespace {

const QString kInvalidToken = QStringLiteral("Invalid token");
const QString kInvalidTokenFormat = QStringLiteral("Invalid token format");
const QString kSignatureMismatch = QStringLiteral("Signature does not match");
const QString kInvalidPublicKey = QStringLiteral(
    "The public key must be a valid PEM-encoded RSA or EC key/certificate for the selected algorithm.");

const QStringList kAlgorithms = {
    QStringLiteral("HS256"), QStringLiteral("HS384"), QStringLiteral("HS512"),
    QStringLiteral("RS256"), QStringLiteral("RS384"), QStringLiteral("RS512"),
    QStringLiteral("ES256"), QStringLiteral("ES384"), QStringLiteral("ES512"),
    QStringLiteral("NONE"),
};

struct PKeyFree { void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); } };
struct BioFree { void operator()(BIO *bio) const { BIO_free(bio); } };
struct X509Free { void operator()(X509 *cert) const { X509_free(cert); } };
struct MDCtxFree { void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); } };
struct DecoderFree { void operator()(OSSL_DECODER_CTX *ctx) const { OSSL_DECODER_CTX_free(ctx); } };
struct SigFree { void operator()(ECDSA_SIG *sig) const { ECDSA_SIG_free(sig); } };
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;

bool isHMACAlgorithm(const QString &algorithm)
{
    return algorithm == u"HS256" || algorithm == u"HS384" || algorithm == u"HS512";
}

const char *digestName(const QString &algorithm)
{
    if (algorithm.endsWith(u"256"))
        return "SHA256";
    if (algorithm.endsWith(u"384"))
        return "SHA384";
    return "SHA512";
}

// Fetched once: looking a digest up by name on every signature costs as much as a P-256 check.
const EVP_MD *digest(const QString &algorithm)
{
    static const EVP_MD *sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    static const EVP_MD *sha384 = EVP_MD_fetch(nullptr, "SHA384", nullptr);
    static const EVP_MD *sha512 = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    if (algorithm.endsWith(u"256"))
        return sha256;
    if (algorithm.endsWith(u"384"))
        return sha384;
    return sha512;
}

const char *curveName(const QString &algorithm)
{
    if (algorithm == u"ES256")
        return "prime256v1";
    if (algorithm == u"ES384")
        return "secp384r1";
    return "secp521r1";
}

int coordinateSize(const QString &algorithm)
{
    if (algorithm == u"ES256")
        return 32;
    if (algorithm == u"ES384")
        return 48;
    return 66;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Object or array at the top level, as the platform's parser takes it by default.
std::optional<QJsonDocument> parseContainer(const QByteArray &bytes)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    return document;
}

// Any JSON value at the top level.
bool isJSONValue(const QByteArray &bytes)
{
    QJsonParseError error;
    QJsonDocument::fromJson(QByteArray("[") + bytes + QByteArray("]"), &error);
    return error.error == QJsonParseError::NoError;
}

QJsonValue documentValue(const QJsonDocument &document)
{
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

QByteArray compactJSON(const QJsonValue &value)
{
    return JSONValueWriter::write(value, JSONValueWriter::Style::compact).toUtf8();
}

// Every PEM read refuses a passphrase, so an encrypted key never prompts on a terminal.
int refusePassphrase(char *, int, int, void *)
{
    return -1;
}
int refuseDecoderPassphrase(char *, size_t, size_t *, const OSSL_PARAM[], void *)
{
    return 0;
}

PKey decodePEMKey(const QByteArray &pem, const char *keyType, int selection)
{
    EVP_PKEY *key = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> ctx(OSSL_DECODER_CTX_new_for_pkey(
        &key, "PEM", nullptr, keyType, selection, nullptr, nullptr));
    if (!ctx)
        return nullptr;
    OSSL_DECODER_CTX_set_passphrase_cb(ctx.get(), refuseDecoderPassphrase, nullptr);
    const auto *data = reinterpret_cast<const unsigned char *>(pem.constData());
    size_t length = size_t(pem.size());
    if (!OSSL_DECODER_from_data(ctx.get(), &data, &length)) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return PKey(key);
}

PKey certificateKey(const QByteArray &pem)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return nullptr;
    std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509(bio.get(), nullptr, refusePassphrase, nullptr));
    if (!cert)
        return nullptr;
    return PKey(X509_get_pubkey(cert.get()));
}

bool isOnCurve(EVP_PKEY *key, const char *curve)
{
    char group[64] = {};
    size_t length = 0;
    if (!EVP_PKEY_is_a(key, "EC")
        || !EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length))
        return false;
    return qstrcmp(group, curve) == 0;
}

// The key for ALGORITHM read from a public key or certificate text, or nothing.
PKey publicKeyFor(const QString &text, const QString &algorithm)
{
    const QByteArray pem = text.toUtf8();
    const bool isCertificate = text.contains(u"BEGIN CERTIFICATE");
    if (isRSAAlgorithm(algorithm)) {
        PKey key = isCertificate ? certificateKey(pem)
                                 : decodePEMKey(pem, "RSA", EVP_PKEY_PUBLIC_KEY);
        if (!key || !EVP_PKEY_is_a(key.get(), "RSA") || EVP_PKEY_get_bits(key.get()) < 2048)
            return nullptr;
        return key;
    }
    PKey key = isCertificate ? certificateKey(pem) : decodePEMKey(pem, "EC", EVP_PKEY_PUBLIC_KEY);
    if (!key || !isOnCurve(key.get(), curveName(algorithm)))
        return nullptr;
    return key;
}

PKey privateKeyFor(const QString &text, const QString &algorithm)
{
    const QByteArray pem = text.toUtf8();
    if (isRSAAlgorithm(algorithm)) {
        PKey key = decodePEMKey(pem, "RSA", EVP_PKEY_KEYPAIR);
        if (!key || !EVP_PKEY_is_a(key.get(), "RSA") || EVP_PKEY_get_bits(key.get()) < 2048)
            return nullptr;
        return key;
    }
    PKey key = decodePEMKey(pem, "EC", EVP_PKEY_KEYPAIR);
    if (!key || !isOnCurve(key.get(), curveName(algorithm)))
        return nullptr;
    return key;
}

// Reading a PEM key through OpenSSL's decoders costs far more than the signature itself, and a
// screen checks the same key on every edit of the token: the last few keys read are kept.
PKey cachedKey(const QString &text, const QString &algorithm, bool isPrivate)
{
    struct Entry
    {
        QString text;
        QString algorithm;
        bool isPrivate;
        PKey key;
    };
    static QMutex mutex;
    static std::deque<Entry> entries;
    constexpr std::size_t kCapacity = 8;
    {
        QMutexLocker lock(&mutex);
        for (const Entry &entry : entries)
            if (entry.isPrivate == isPrivate && entry.algorithm == algorithm && entry.text == text) {
                EVP_PKEY_up_ref(entry.key.get());
                return PKey(entry.key.get());
            }
    }
    PKey key = isPrivate ? privateKeyFor(text, algorithm) : publicKeyFor(text, algorithm);
    if (!key)
        return nullptr;
    QMutexLocker lock(&mutex);
    EVP_PKEY_up_ref(key.get());
    entries.push_front(Entry {text, algorithm, isPrivate, PKey(key.get())});
    if (entries.size() > kCapacity)
        entries.pop_back();
    return key;
}

QByteArray hmac(const QString &algorithm, const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    // A key of no bytes is the same HMAC key as one zero byte (keys are zero-padded).
    static const char zero = 0;
    const char *keyData = key.isEmpty() ? &zero : key.constData();
    const size_t keyLength = key.isEmpty() ? 1 : size_t(key.size());
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, digestName(algorithm), nullptr, keyData, keyLength,
                   reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
                   out, sizeof out, &length))
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), qsizetype(length));
}

// R and S, each the curve's size, to the DER form OpenSSL verifies; nothing when the length is wrong.
QByteArray rawToDER(const QByteArray &raw, int size)
{
    if (raw.size() != 2 * size)
        return {};
    std::unique_ptr<ECDSA_SIG, SigFree> sig(ECDSA_SIG_new());
    BIGNUM *r = BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.constData()), size, nullptr);
    BIGNUM *s = BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.constData()) + size, size, nullptr);
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return {};
    }
    unsigned char *der = nullptr;
    const int length = i2d_ECDSA_SIG(sig.get(), &der);
    if (length <= 0)
        return {};
    QByteArray out(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return out;
}

QByteArray derToRaw(const QByteArray &der, int size)
{
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<ECDSA_SIG, SigFree> sig(d2i_ECDSA_SIG(nullptr, &data, long(der.size())));
    if (!sig)
        return {};
    const BIGNUM *r = nullptr;
    const BIGNUM *s = nullptr;
    ECDSA_SIG_get0(sig.get(), &r, &s);
    QByteArray out(2 * size, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (BN_bn2binpad(r, o, size) != size || BN_bn2binpad(s, o + size, size) != size)
        return {};
    return out;
}

bool verifyWithKey(EVP_PKEY *key, const QString &algorithm, const QByteArray &input,
                   const QByteArray &signature)
{
    QByteArray sig = signature;
    if (isECDSAAlgorithm(algorithm)) {
        sig = rawToDER(signature, coordinateSize(algorithm));
        if (sig.isEmpty())
            return false;
    }
    std::unique_ptr<EVP_MD_CTX, MDCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx
        || EVP_DigestVerifyInit(ctx.get(), nullptr, digest(algorithm), nullptr, key) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(sig.constData()),
                            size_t(sig.size()), reinterpret_cast<const unsigned char *>(input.constData()),
                            size_t(input.size()))
           == 1;
}

std::optional<QByteArray> signWithKey(EVP_PKEY *key, const QString &algorithm, const QByteArray &input)
{
    std::unique_ptr<EVP_MD_CTX, MDCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx
        || EVP_DigestSignInit(ctx.get(), nullptr, digest(algorithm), nullptr, key) != 1)
        return std::nullopt;
    const auto *data = reinterpret_cast<const unsigned char *>(input.constData());
    size_t length = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data, size_t(input.size())) != 1)
        return std::nullopt;
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, data,
                       size_t(input.size()))
        != 1)
        return std::nullopt;
    signature.truncate(qsizetype(length));
    if (isECDSAAlgorithm(algorithm)) {
        signature = derToRaw(signature, coordinateSize(algorithm));
        if (signature.isEmpty())
            return std::nullopt;
    }
    return signature;
}

struct Validated
{
    QString algorithm;
    QByteArray data;
    QList<EncodeError> errors;
};

Validated validateHeader(const QString &header, const QString &secret)
{
    const std::optional<QJsonDocument> document = parseContainer(header.toUtf8());
    if (!document)
        return {QString(), {}, {EncodeError {EncodeError::Kind::invalidHeader, {}}}};
    const QByteArray data = compactJSON(documentValue(*document));
    if (document->isObject()) {
        const QJsonValue typ = document->object().value(QStringLiteral("typ"));
        if (typ.isString() && typ.toString().toUpper() != u"JWT")
            return {QString(), {}, {EncodeError {EncodeError::Kind::invalidTypJWT, {}}}};
    }
    const QJsonValue alg = document->isObject() ? document->object().value(QStringLiteral("alg")) : QJsonValue();
    if (!alg.isString())
        return {QString(), {}, {EncodeError {EncodeError::Kind::missingAlgorithm, {}}}};
    const QString algorithm = alg.toString().toUpper();
    if (!kAlgorithms.contains(algorithm))
        return {QString(), {}, {EncodeError {EncodeError::Kind::unsupportedAlgorithm, {}}}};
    if (const auto weak = weakSecretError(secret.toUtf8(), algorithm))
        return {algorithm, {}, {*weak}};
    return {algorithm, data, {}};
}

Validated validatePayload(const QString &payload)
{
    const std::optional<QJsonDocument> document = parseContainer(payload.toUtf8());
    if (!document)
        return {QString(), {}, {EncodeError {EncodeError::Kind::invalidPayload, {}}}};
    return {QString(), compactJSON(documentValue(*document)), {}};
}

} // namespace

QString EncodeError::message() const
{
    switch (kind) {
    case Kind::weakSecret:
        return QStringLiteral("A key of %1 bits or larger must be used with %2.")
            .arg(algorithm.mid(2), algorithm);
    case Kind::invalidHeader: return QStringLiteral("The header must be a valid JSON Object.");
    case Kind::invalidPayload: return QStringLiteral("The payload must be a valid JSON Object.");
    case Kind::invalidTypJWT:
        return QStringLiteral("The \"typ\" header value must be \"JWT\" if present.");
    case Kind::missingAlgorithm: return QStringLiteral("The \"alg\" header field is required.");
    case Kind::unsupportedAlgorithm:
        return QStringLiteral("Unsupported algorithm. Only HS256, HS384, HS512, RS256, RS384, "
                              "RS512, ES256, ES384, ES512, and none are supported.");
    case Kind::emptyPrivateKey:
        return QStringLiteral("Private key cannot be empty when using an asymmetric algorithm.");
    case Kind::encryptedPrivateKey: return QStringLiteral("Encrypted private keys are not supported.");
    case Kind::invalidPrivateKey:
        return QStringLiteral("The private key must be a valid PEM-encoded RSA or EC key for the "
                              "selected algorithm.");
    case Kind::signingFailed: break;
    }
    return QStringLiteral("The token could not be signed with the provided private key.");
}

EncodeError::Slot EncodeError::slot() const
{
    switch (kind) {
    case Kind::invalidHeader:
    case Kind::invalidTypJWT:
    case Kind::missingAlgorithm:
    case Kind::unsupportedAlgorithm: return Slot::header;
    case Kind::invalidPayload: return Slot::payload;
    default: return Slot::secret;
    }
}

QStringList splitToken(const QString &token)
{
    return token.split(u'.', Qt::SkipEmptyParts);
}

QString base64URLToBase64(const QString &piece)
{
    QString text = piece;
    text.replace(u'-', u'+').replace(u'_', u'/');
    return text;
}

std::optional<QByteArray> base64URLDecodeBytes(const QString &piece)
{
    QString text = base64URLToBase64(piece);
    if (const qsizetype remainder = text.size() % 4)
        text.append(QString(4 - remainder, u'='));
    return Base64::decodeStrict(text);
}

std::optional<QString> base64URLDecode(const QString &piece)
{
    const std::optional<QByteArray> bytes = base64URLDecodeBytes(piece);
    if (!bytes)
        return std::nullopt;
    return strictUtf8(*bytes);
}

QString base64URLEncode(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString formatDecodedJSON(const QString &text)
{
    const std::optional<QJsonDocument> document = parseContainer(text.toUtf8());
    if (!document)
        return text;
    return JSONValueWriter::write(documentValue(*document), JSONValueWriter::Style::prettySpacedColon);
}

bool isRSAAlgorithm(const QString &algorithm)
{
    return algorithm == u"RS256" || algorithm == u"RS384" || algorithm == u"RS512";
}

bool isECDSAAlgorithm(const QString &algorithm)
{
    return algorithm == u"ES256" || algorithm == u"ES384" || algorithm == u"ES512";
}

bool isAsymmetricAlgorithm(const QString &algorithm)
{
    return isRSAAlgorithm(algorithm) || isECDSAAlgorithm(algorithm);
}

std::optional<QString> algorithmFromHeader(const QString &header)
{
    const std::optional<QJsonDocument> document = parseContainer(header.toUtf8());
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonValue alg = document->object().value(QStringLiteral("alg"));
    if (!alg.isString())
        return std::nullopt;
    return alg.toString().toUpper();
}

std::optional<QString> algorithmFromToken(const QString &token)
{
    const QStringList pieces = splitToken(token);
    if (pieces.isEmpty())
        return std::nullopt;
    const std::optional<QString> header = base64URLDecode(pieces.first());
    if (!header)
        return std::nullopt;
    return algorithmFromHeader(*header);
}

KeyInput decodeKeyInput(const std::optional<QString> &algorithm)
{
    if (!algorithm)
        return KeyInput::none;
    if (isHMACAlgorithm(*algorithm))
        return KeyInput::secret;
    if (isAsymmetricAlgorithm(*algorithm))
        return KeyInput::publicKey;
    return KeyInput::none;
}

KeyInput encodeKeyInput(const std::optional<QString> &algorithm)
{
    if (!algorithm)
        return KeyInput::none;
    if (isHMACAlgorithm(*algorithm))
        return KeyInput::secret;
    if (isAsymmetricAlgorithm(*algorithm))
        return KeyInput::privateKey;
    return KeyInput::none;
}

DecodeResult decode(const QString &token, const QString &secret)
{
    DecodeResult result;
    const QStringList pieces = splitToken(token);
    if (pieces.size() < 2) {
        result.headerError = kInvalidToken;
        result.payloadError = kInvalidToken;
        return result;
    }
    result.didDecodeToken = true;
    if (const auto header = base64URLDecode(pieces.at(0)))
        result.header = formatDecodedJSON(*header);
    else
        result.headerError = QStringLiteral("Invalid header");
    if (const auto payload = base64URLDecode(pieces.at(1)))
        result.payload = formatDecodedJSON(*payload);
    else
        result.payloadError = QStringLiteral("Invalid payload");
    if (pieces.size() >= 3)
        result.signature = pieces.at(2);
    const Verification verification = validateSignature(token, secret);
    result.isSignatureValid = verification.isValid;
    result.signatureError = verification.error;
    return result;
}

Verification validateSignature(const QString &token, const QString &secret)
{
    const QStringList pieces = splitToken(token);
    if (pieces.size() != 3)
        return {false, kInvalidTokenFormat};
    QString algorithm;
    if (const auto header = base64URLDecodeBytes(pieces.at(0))) {
        if (const auto document = parseContainer(*header); document && document->isObject()) {
            const QJsonValue alg = document->object().value(QStringLiteral("alg"));
            if (alg.isString())
                algorithm = alg.toString();
        }
    }
    if (isAsymmetricAlgorithm(algorithm))
        return {false, QString()};
    const QByteArray input = QString(pieces.at(0) + u'.' + pieces.at(1)).toUtf8();
    const std::optional<QByteArray> signature = base64URLDecodeBytes(pieces.at(2));
    if (!signature)
        return {false, QStringLiteral("Invalid input data")};
    const QByteArray expected = isHMACAlgorithm(algorithm) ? hmac(algorithm, secret.toUtf8(), input) : QByteArray();
    if (!expected.isEmpty() && expected == *signature)
        return {true, QString()};
    return {false, kSignatureMismatch};
}

Verification validateAsymmetricSignature(const QString &token, const QString &publicKey)
{
    const QStringList pieces = splitToken(token);
    if (pieces.size() != 3)
        return {false, kInvalidTokenFormat};
    const std::optional<QString> algorithm = algorithmFromToken(token);
    if (!algorithm || !isAsymmetricAlgorithm(*algorithm))
        return {false, QStringLiteral("The token does not use a supported asymmetric algorithm.")};
    if (publicKey.trimmed().isEmpty())
        return {false, QStringLiteral("Public key cannot be empty when using an asymmetric algorithm.")};
    const PKey key = cachedKey(publicKey, *algorithm, false);
    if (!key)
        return {false, kInvalidPublicKey};
    const std::optional<QByteArray> signature = base64URLDecodeBytes(pieces.at(2));
    const QByteArray input = QString(pieces.at(0) + u'.' + pieces.at(1)).toUtf8();
    if (!signature || !verifyWithKey(key.get(), *algorithm, input, *signature))
        return {false, kSignatureMismatch};
    // The payload is read as any JSON value once the signature holds.
    const std::optional<QByteArray> payload = base64URLDecodeBytes(pieces.at(1));
    if (!payload || !isJSONValue(*payload))
        return {false, kSignatureMismatch};
    return {true, QString()};
}

std::optional<EncodeError> weakSecretError(const QByteArray &secret, const QString &algorithm)
{
    const qsizetype minimum = algorithm == u"HS256"   ? 32
                              : algorithm == u"HS384" ? 48
                              : algorithm == u"HS512" ? 64
                                                      : 0;
    if (secret.size() < minimum)
        return EncodeError {EncodeError::Kind::weakSecret, algorithm};
    return std::nullopt;
}

EncodeResult encodeResult(const QList<EncodeError> &errors)
{
    EncodeResult result;
    for (const EncodeError &error : errors) {
        switch (error.slot()) {
        case EncodeError::Slot::header: result.headerError = error.message(); break;
        case EncodeError::Slot::payload: result.payloadError = error.message(); break;
        case EncodeError::Slot::secret: result.secretError = error.message(); break;
        }
    }
    return result;
}

EncodeResult encode(const QString &header, const QString &payload, const QString &secret)
{
    const Validated h = validateHeader(header, secret);
    const Validated p = validatePayload(payload);
    QList<EncodeError> errors = h.errors + p.errors;
    if (const auto weak = weakSecretError(secret.toUtf8(), h.algorithm))
        errors.append(*weak);
    if (!errors.isEmpty())
        return encodeResult(errors);
    if (isAsymmetricAlgorithm(h.algorithm))
        return encodeResult({EncodeError {EncodeError::Kind::signingFailed, {}}});
    const QString input = base64URLEncode(h.data) + u'.' + base64URLEncode(p.data);
    EncodeResult result;
    if (h.algorithm == u"NONE")
        result.token = input + u'.';
    else
        result.token = input + u'.' + base64URLEncode(hmac(h.algorithm, secret.toUtf8(), input.toUtf8()));
    return result;
}

EncodeResult encodeAsymmetric(const QString &header, const QString &payload, const QString &privateKey)
{
    const Validated h = validateHeader(header, privateKey);
    const Validated p = validatePayload(payload);
    if (!h.errors.isEmpty() || !p.errors.isEmpty())
        return encodeResult(h.errors + p.errors);
    auto refuse = [](EncodeError::Kind kind) { return encodeResult({EncodeError {kind, {}}}); };
    if (!isAsymmetricAlgorithm(h.algorithm))
        return refuse(EncodeError::Kind::unsupportedAlgorithm);
    if (privateKey.trimmed().isEmpty())
        return refuse(EncodeError::Kind::emptyPrivateKey);
    if (privateKey.contains(u"ENCRYPTED PRIVATE KEY") || privateKey.contains(u"Proc-Type: 4,ENCRYPTED"))
        return refuse(EncodeError::Kind::encryptedPrivateKey);
    // The written header keeps every member and gains "typ" when it has no text one.
    const std::optional<QJsonDocument> headerDocument = parseContainer(h.data);
    if (!headerDocument || !headerDocument->isObject())
        return refuse(EncodeError::Kind::signingFailed);
    QJsonObject headerObject = headerDocument->object();
    if (!headerObject.value(QStringLiteral("typ")).isString())
        headerObject.insert(QStringLiteral("typ"), QStringLiteral("JWT"));
    const PKey key = cachedKey(privateKey, h.algorithm, true);
    if (!key)
        return refuse(EncodeError::Kind::invalidPrivateKey);
    const QString input = base64URLEncode(compactJSON(headerObject)) + u'.' + base64URLEncode(p.data);
    const std::optional<QByteArray> signature = signWithKey(key.get(), h.algorithm, input.toUtf8());
    if (!signature)
        return refuse(EncodeError::Kind::signingFailed);
    EncodeResult result;
    result.token = input + u'.' + base64URLEncode(*signature);
    return result;
}

} // namespace JWTService
