#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

// JSON Web Tokens (RFC 7519) in the compact JWS form (RFC 7515) with the algorithms of
// RFC 7518: taking a token apart and checking its signature, and building and signing one.
// Every outcome is a value whose error texts are fixed English sentences, an empty text meaning
// success. HMAC, RSASSA-PKCS1-v1_5 and ECDSA (raw R and S) run on OpenSSL's EVP calls; a PEM
// read never asks for a passphrase. Stateless: the synchronous calls run on the caller's thread,
// and the screens run validateAsymmetricSignature() and encodeAsymmetric() on a worker.
namespace JWTService {

// The kind of key an algorithm needs.
enum class KeyInput { secret, privateKey, publicKey, none };

struct DecodeResult
{
    bool didDecodeToken = false;
    QString header;
    QString headerError;
    QString payload;
    QString payloadError;
    QString signature;
    QString signatureError;
    bool isSignatureValid = false;
    friend bool operator==(const DecodeResult &, const DecodeResult &) = default;
};

struct Verification
{
    bool isValid = false;
    QString error;
    friend bool operator==(const Verification &, const Verification &) = default;
};

struct EncodeResult
{
    QString token;
    QString headerError;
    QString payloadError;
    QString secretError;
    friend bool operator==(const EncodeResult &, const EncodeResult &) = default;
};

// Why a token is not built; each reason has its message and the slot it is shown in.
struct EncodeError
{
    enum class Kind {
        weakSecret,
        invalidHeader,
        invalidPayload,
        invalidTypJWT,
        missingAlgorithm,
        unsupportedAlgorithm,
        emptyPrivateKey,
        encryptedPrivateKey,
        invalidPrivateKey,
        signingFailed,
    };
    enum class Slot { header, payload, secret };

    Kind kind;
    QString algorithm; // the upper-case name a weakSecret was raised for

    [[nodiscard]] QString message() const;
    [[nodiscard]] Slot slot() const;
    friend bool operator==(const EncodeError &, const EncodeError &) = default;
};

// The upper-cased "alg" member of a header object, or nothing.
[[nodiscard]] std::optional<QString> algorithmFromHeader(const QString &header);
[[nodiscard]] std::optional<QString> algorithmFromToken(const QString &token);
[[nodiscard]] KeyInput decodeKeyInput(const std::optional<QString> &algorithm);
[[nodiscard]] KeyInput encodeKeyInput(const std::optional<QString> &algorithm);

[[nodiscard]] DecodeResult decode(const QString &token, const QString &secret);
// HMAC only; RSA and ECDSA tokens answer false with no error text.
[[nodiscard]] Verification validateSignature(const QString &token, const QString &secret);
// RSA and ECDSA with a PEM public key or certificate; slow, so callers keep it off the main thread.
[[nodiscard]] Verification validateAsymmetricSignature(const QString &token, const QString &publicKey);

// HMAC and unsigned tokens.
[[nodiscard]] EncodeResult encode(const QString &header, const QString &payload, const QString &secret);
// RSA and ECDSA with a PEM private key; slow, so callers keep it off the main thread.
[[nodiscard]] EncodeResult encodeAsymmetric(const QString &header, const QString &payload,
                                            const QString &privateKey);

// The pieces shared by both sides, exposed for tests.
[[nodiscard]] QStringList splitToken(const QString &token);
[[nodiscard]] QString base64URLToBase64(const QString &piece);
[[nodiscard]] std::optional<QByteArray> base64URLDecodeBytes(const QString &piece);
[[nodiscard]] std::optional<QString> base64URLDecode(const QString &piece);
[[nodiscard]] QString base64URLEncode(const QByteArray &bytes);
// Pretty printed with sorted keys and " : " when TEXT is a JSON object or array; else TEXT.
[[nodiscard]] QString formatDecodedJSON(const QString &text);
[[nodiscard]] bool isRSAAlgorithm(const QString &algorithm);
[[nodiscard]] bool isECDSAAlgorithm(const QString &algorithm);
[[nodiscard]] bool isAsymmetricAlgorithm(const QString &algorithm);
[[nodiscard]] std::optional<EncodeError> weakSecretError(const QByteArray &secret, const QString &algorithm);
[[nodiscard]] EncodeResult encodeResult(const QList<EncodeError> &errors);

} // namespace JWTService
