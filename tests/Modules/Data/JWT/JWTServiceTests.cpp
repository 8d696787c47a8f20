#include "Modules/Data/JWT/JWTService.h"

#include <gtest/gtest.h>

namespace {

using namespace JWTService;

QString b64(const QByteArray &bytes)
{
    return base64URLEncode(bytes);
}

QString hs256Token(const QString &secret, const QByteArray &header = R"({"alg":"HS256","typ":"JWT"})",
                   const QByteArray &payload = R"({"sub":"1234567890","iat":1516239022})")
{
    const EncodeResult result = encode(QString::fromUtf8(header), QString::fromUtf8(payload), secret);
    return result.token;
}

const QString secret32 = QStringLiteral("0123456789abcdef0123456789abcdef");

TEST(JWTDecode, TokensWithFewerThanTwoPiecesAreInvalid)
{
    for (const QString &token : {QString(), QStringLiteral("abc"), QStringLiteral("..."), QStringLiteral(".abc.")}) {
        const DecodeResult result = decode(token, QString());
        EXPECT_FALSE(result.didDecodeToken);
        EXPECT_EQ(result.headerError, "Invalid token");
        EXPECT_EQ(result.payloadError, "Invalid token");
        EXPECT_TRUE(result.signatureError.isEmpty());
        EXPECT_TRUE(result.header.isEmpty());
    }
}

TEST(JWTDecode, PiecesThatAreNotBase64URL)
{
    const DecodeResult result = decode(QStringLiteral("a*b.c d"), QString());
    EXPECT_TRUE(result.didDecodeToken);
    EXPECT_EQ(result.headerError, "Invalid header");
    EXPECT_EQ(result.payloadError, "Invalid payload");
    EXPECT_TRUE(result.signature.isEmpty());
    EXPECT_EQ(result.signatureError, "Invalid token format");
}

TEST(JWTDecode, HeaderIsPrintedSortedWithSpacedColons)
{
    const QString token = b64(R"({"typ":"JWT","alg":"HS256","url":"a/b","n":"\u00e9"})") + '.'
                          + b64(R"({"list":[1,2.5,true,null,{}],"exp":1700000000})") + '.' + b64("x");
    const DecodeResult result = decode(token, QString());
    EXPECT_EQ(result.header, "{\n  \"alg\" : \"HS256\",\n  \"n\" : \"\u00e9\",\n  \"typ\" : \"JWT\",\n"
                             "  \"url\" : \"a\\/b\"\n}");
    EXPECT_EQ(result.payload, "{\n  \"exp\" : 1700000000,\n  \"list\" : [\n    1,\n    2.5,\n    true,\n"
                              "    null,\n    {}\n  ]\n}");
    EXPECT_EQ(result.signature, b64("x"));
}

TEST(JWTDecode, NonJSONPiecesAreShownAsText)
{
    const QString token = b64("just text") + '.' + b64("42") + '.' + b64("s");
    const DecodeResult result = decode(token, QString());
    EXPECT_EQ(result.header, "just text");
    EXPECT_TRUE(result.headerError.isEmpty());
    EXPECT_EQ(result.payload, "42");
}

TEST(JWTDecode, PiecesDecodeWithOrWithoutPaddingAndInEitherAlphabet)
{
    // "??>" encodes to "Pz8+" in Base64 and "Pz8-" in Base64url; "a" to "YQ==" or "YQ".
    EXPECT_EQ(base64URLDecode("Pz8-"), "?\?>");
    EXPECT_EQ(base64URLDecode("Pz8+"), "?\?>");
    EXPECT_EQ(base64URLDecode("YQ"), "a");
    EXPECT_EQ(base64URLDecode("YQ=="), "a");
    EXPECT_FALSE(base64URLDecode("Y\nQ"));
    EXPECT_FALSE(base64URLDecode("/w")); // the byte FF is not UTF-8
    EXPECT_EQ(base64URLDecodeBytes("/w"), QByteArray("\xff"));
}

TEST(JWTVerify, HS256VerifiesOnlyWithTheExactSecret)
{
    const QString token = hs256Token(secret32);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(validateSignature(token, secret32), (Verification {true, QString()}));
    EXPECT_EQ(validateSignature(token, secret32 + ' '), (Verification {false, "Signature does not match"}));
    EXPECT_EQ(validateSignature(token, QString::fromLatin1(secret32.toUtf8().toBase64())),
              (Verification {false, "Signature does not match"}));
    const DecodeResult result = decode(token, secret32);
    EXPECT_TRUE(result.isSignatureValid);
    EXPECT_TRUE(result.signatureError.isEmpty());
}

TEST(JWTVerify, AlgorithmNamesComparedExactlyForTheCheck)
{
    const QString lower = hs256Token(secret32, R"({"alg":"hs256"})");
    ASSERT_FALSE(lower.isEmpty());
    EXPECT_EQ(decodeKeyInput(algorithmFromToken(lower)), KeyInput::secret);
    EXPECT_EQ(validateSignature(lower, secret32), (Verification {false, "Signature does not match"}));
}

TEST(JWTVerify, UnsignedTokensAndOddShapes)
{
    const EncodeResult unsignedToken = encode(R"({"alg":"none"})", R"({"a":1})", QString());
    ASSERT_TRUE(unsignedToken.token.endsWith('.'));
    EXPECT_EQ(validateSignature(unsignedToken.token, QString()), (Verification {false, "Invalid token format"}));
    EXPECT_EQ(validateSignature(unsignedToken.token + "abc", QString()),
              (Verification {false, "Signature does not match"}));
    EXPECT_EQ(validateSignature(unsignedToken.token + "a*c", QString()),
              (Verification {false, "Invalid input data"}));

    // A doubled dot splits like a single one.
    const QString token = hs256Token(secret32);
    QString doubled = token;
    doubled.replace(doubled.indexOf('.'), 1, QStringLiteral(".."));
    EXPECT_EQ(validateSignature(doubled, secret32), (Verification {true, QString()}));
    EXPECT_EQ(validateSignature(token + ".extra", secret32), (Verification {false, "Invalid token format"}));
}

TEST(JWTVerify, RSAndESTokensAreLeftToTheAsymmetricCheck)
{
    const QString token = b64(R"({"alg":"RS256"})") + '.' + b64("{}") + '.' + b64("sig");
    const DecodeResult result = decode(token, secret32);
    EXPECT_FALSE(result.isSignatureValid);
    EXPECT_TRUE(result.signatureError.isEmpty());
    EXPECT_EQ(validateAsymmetricSignature(token, " \n\t"),
              (Verification {false, "Public key cannot be empty when using an asymmetric algorithm."}));
    EXPECT_EQ(validateAsymmetricSignature(token, "-----BEGIN PUBLIC KEY-----\nnope\n-----END PUBLIC KEY-----"),
              (Verification {false, "The public key must be a valid PEM-encoded RSA or EC key/certificate for the selected algorithm."}));
    EXPECT_EQ(validateAsymmetricSignature(hs256Token(secret32), "key"),
              (Verification {false, "The token does not use a supported asymmetric algorithm."}));
    EXPECT_EQ(validateAsymmetricSignature("a.b", "key"), (Verification {false, "Invalid token format"}));
}

TEST(JWTKeyInput, AlgorithmTable)
{
    struct Case
    {
        std::optional<QString> alg;
        KeyInput decodeKind, encodeKind;
    };
    const Case cases[] = {
        {"HS256", KeyInput::secret, KeyInput::secret},   {"HS384", KeyInput::secret, KeyInput::secret},
        {"HS512", KeyInput::secret, KeyInput::secret},   {"RS256", KeyInput::publicKey, KeyInput::privateKey},
        {"RS384", KeyInput::publicKey, KeyInput::privateKey}, {"RS512", KeyInput::publicKey, KeyInput::privateKey},
        {"ES256", KeyInput::publicKey, KeyInput::privateKey}, {"ES384", KeyInput::publicKey, KeyInput::privateKey},
        {"ES512", KeyInput::publicKey, KeyInput::privateKey}, {"NONE", KeyInput::none, KeyInput::none},
        {"PS256", KeyInput::none, KeyInput::none},       {"hs256", KeyInput::none, KeyInput::none},
        {std::nullopt, KeyInput::none, KeyInput::none},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decodeKeyInput(c.alg), c.decodeKind) << c.alg.value_or("(none)").toStdString();
        EXPECT_EQ(encodeKeyInput(c.alg), c.encodeKind) << c.alg.value_or("(none)").toStdString();
    }
    EXPECT_EQ(algorithmFromHeader(R"({"alg":"hs512"})"), "HS512");
    EXPECT_FALSE(algorithmFromHeader(R"([{"alg":"HS256"}])"));
    EXPECT_FALSE(algorithmFromHeader(R"({"alg":256})"));
    EXPECT_FALSE(algorithmFromHeader(R"({"alg":null})"));
    EXPECT_FALSE(algorithmFromHeader("not json"));
}

TEST(JWTEncode, WeakSecretsPerAlgorithm)
{
    const QString payload = R"({"a":1})";
    EXPECT_EQ(encode(R"({"alg":"HS256"})", payload, QString(31, 'x')).secretError,
              "A key of 256 bits or larger must be used with HS256.");
    EXPECT_FALSE(encode(R"({"alg":"HS256"})", payload, QString(32, 'x')).token.isEmpty());
    EXPECT_FALSE(encode(R"({"alg":"HS256"})", payload, QString(16, QChar(0xe9))).token.isEmpty());
    EXPECT_EQ(encode(R"({"alg":"HS384"})", payload, QString(47, 'x')).secretError,
              "A key of 384 bits or larger must be used with HS384.");
    const EncodeResult empty512 = encode(R"({"alg":"HS512"})", payload, QString());
    EXPECT_EQ(empty512.secretError, "A key of 512 bits or larger must be used with HS512.");
    EXPECT_TRUE(empty512.token.isEmpty());
}

TEST(JWTEncode, HeaderAndPayloadErrorsGoToTheirSlots)
{
    struct Case
    {
        const char *header, *payload;
        const char *headerError, *payloadError, *secretError;
    };
    const char *notObject = "The header must be a valid JSON Object.";
    const char *noAlg = "The \"alg\" header field is required.";
    const char *typ = "The \"typ\" header value must be \"JWT\" if present.";
    const char *unsupported = "Unsupported algorithm. Only HS256, HS384, HS512, RS256, RS384, RS512, "
                              "ES256, ES384, ES512, and none are supported.";
    const char *badPayload = "The payload must be a valid JSON Object.";
    const Case cases[] = {
        {"not json", "nor this", notObject, badPayload, ""},
        {"", "", notObject, badPayload, ""},
        {"[1]", "{}", noAlg, "", ""},
        {"{}", "{}", noAlg, "", ""},
        {R"({"alg":256})", "{}", noAlg, "", ""},
        {R"({"typ":"JWS"})", "{}", typ, "", ""},
        {R"({"alg":"HS256","typ":"jwt"})", "{}", "", "", ""},
        {R"({"alg":"HS256","typ":7})", "{}", "", "", ""},
        {R"({"alg":"PS256"})", "{}", unsupported, "", ""},
        {R"({"alg":"HS256"})", "42", "", badPayload, ""},
        {R"({"alg":"HS256"})", "[1,2]", "", "", ""},
        {R"({"alg":"RS256"})", "{}", "", "", "The token could not be signed with the provided private key."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.header) + " / " + c.payload);
        const EncodeResult result = encode(c.header, c.payload, secret32);
        EXPECT_EQ(result.headerError, c.headerError);
        EXPECT_EQ(result.payloadError, c.payloadError);
        EXPECT_EQ(result.secretError, c.secretError);
        EXPECT_EQ(result.token.isEmpty(), *c.headerError || *c.payloadError || *c.secretError);
    }
}

TEST(JWTEncode, TokensCarryTheCompactRewrite)
{
    const EncodeResult result = encode("{\n  \"alg\" : \"hs256\",\n  \"x\" : \"a/b\"\n}", "{ \"n\" : [ 1 , 2 ] }", secret32);
    const QStringList pieces = result.token.split('.');
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(base64URLDecode(pieces[0]), R"({"alg":"hs256","x":"a\/b"})");
    EXPECT_EQ(base64URLDecode(pieces[1]), R"({"n":[1,2]})");
    EXPECT_FALSE(pieces[0].contains('='));

    const EncodeResult none = encode(R"({"alg":"None"})", "{}", QString());
    EXPECT_TRUE(none.token.endsWith('.'));
    EXPECT_EQ(base64URLDecode(none.token.split('.')[0]), R"({"alg":"None"})");
    // An HMAC header gains no "typ".
    EXPECT_EQ(base64URLDecode(encode(R"({"alg":"HS256"})", "{}", secret32).token.split('.')[0]),
              R"({"alg":"HS256"})");
}

TEST(JWTEncodeAsymmetric, RefusalsBeforeAnyKeyIsRead)
{
    const EncodeResult hmacHeader = encodeAsymmetric(R"({"alg":"HS256"})", "{}", secret32);
    EXPECT_EQ(hmacHeader.headerError, "Unsupported algorithm. Only HS256, HS384, HS512, RS256, RS384, RS512, "
                                      "ES256, ES384, ES512, and none are supported.");
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"HS256"})", "{}", "short").secretError,
              "A key of 256 bits or larger must be used with HS256.");
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"RS256"})", "{}", " \n ").secretError,
              "Private key cannot be empty when using an asymmetric algorithm.");
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"RS256"})", "{}",
                               "-----BEGIN ENCRYPTED PRIVATE KEY-----\nAAAA\n-----END ENCRYPTED PRIVATE KEY-----")
                  .secretError,
              "Encrypted private keys are not supported.");
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"ES256"})", "{}",
                               "-----BEGIN EC PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n\nAAAA\n-----END EC PRIVATE KEY-----")
                  .secretError,
              "Encrypted private keys are not supported.");
    EXPECT_EQ(encodeAsymmetric(R"({"alg":"ES256"})", "{}", "garbage").secretError,
              "The private key must be a valid PEM-encoded RSA or EC key for the selected algorithm.");
    const EncodeResult both = encodeAsymmetric("nope", "nope", "key");
    EXPECT_FALSE(both.headerError.isEmpty());
    EXPECT_FALSE(both.payloadError.isEmpty());
}

TEST(JWTEncodeResult, LaterErrorsOfASlotReplaceEarlierOnes)
{
    using K = EncodeError::Kind;
    const EncodeResult result = encodeResult({{K::invalidHeader, {}}, {K::missingAlgorithm, {}}, {K::weakSecret, "HS384"}});
    EXPECT_EQ(result.headerError, "The \"alg\" header field is required.");
    EXPECT_EQ(result.secretError, "A key of 384 bits or larger must be used with HS384.");
    EXPECT_TRUE(result.token.isEmpty());
}

} // namespace
