#include "FakeCredentialStore.h"

#include "Modules/Data/JWT/JWTDecodeViewModel.h"
#include "Modules/Data/JWT/JWTEncodeViewModel.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;
using JWTService::KeyInput;

namespace {

const QString secret32 = QStringLiteral("0123456789abcdef0123456789abcdef");

struct Fixture : testing::Test
{
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath("defaults.json")};
    std::shared_ptr<FakeCredentialStore> store = std::make_shared<FakeCredentialStore>();
    const QString window = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QString hs256(const QString &secret) const
    {
        return JWTService::encode(R"({"alg":"HS256"})", R"({"exp":1700000000})", secret).token;
    }
};

template<typename Model> void appear(Model &model)
{
    model.screenDidAppear();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoadingCredentials(); }));
}

using JWTDecodeModel = Fixture;

TEST_F(JWTDecodeModel, ANewWindowShowsInvalidToken)
{
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    EXPECT_EQ(model.headerError(), "Invalid token");
    EXPECT_EQ(model.payloadError(), "Invalid token");
    EXPECT_EQ(model.keyInputTitle(), "Verification Key");
    EXPECT_EQ(model.keyInputMessage(), "Token does not use a supported algorithm");
    EXPECT_TRUE(model.signatureError().isEmpty());
    EXPECT_FALSE(model.showsVerified());
}

TEST_F(JWTDecodeModel, StoredSecretVerifiesTheStoredToken)
{
    defaults.setString("jwt." + window + ".decode.token", hs256(secret32));
    store->items.insert("jwt." + window + ".decode.secret", secret32);
    defaults.setString("jwt." + window + ".decode.secret", "legacy");
    defaults.setString("jwt.decode.publicKey", "legacy");
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    EXPECT_EQ(model.keyInputTitle(), "Shared Secret");
    EXPECT_TRUE(model.showsVerified());
    EXPECT_FALSE(defaults.contains("jwt." + window + ".decode.secret"));
    EXPECT_FALSE(defaults.contains("jwt.decode.publicKey"));

    model.setSecret(secret32 + "x");
    EXPECT_EQ(model.signatureError(), "Signature does not match");
    EXPECT_FALSE(model.showsVerified());
}

TEST_F(JWTDecodeModel, AnUndecodableTokenClearsThePreviousBanner)
{
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    model.setToken(hs256(secret32));
    EXPECT_EQ(model.signatureError(), "Signature does not match");
    model.setToken("garbage");
    EXPECT_TRUE(model.signatureError().isEmpty());
    EXPECT_FALSE(model.isSignatureValid());
    EXPECT_EQ(model.headerError(), "Invalid token");
}

TEST_F(JWTDecodeModel, KeyKindFollowsTheTokenAndEachCredentialIsKept)
{
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    model.setToken(JWTService::base64URLEncode(R"({"alg":"hs512"})") + ".e30.c2ln");
    EXPECT_EQ(model.keyInput(), KeyInput::secret);
    model.setSecret("typed secret");
    model.setToken(JWTService::base64URLEncode(R"({"alg":"RS256"})") + ".e30.c2ln");
    EXPECT_EQ(model.keyInputTitle(), "Public Key");
    ASSERT_TRUE(waitUntil([&] { return !model.isVerifying(); }));
    EXPECT_EQ(model.signatureError(), "Public key cannot be empty when using an asymmetric algorithm.");
    model.setToken(JWTService::base64URLEncode(R"({"alg":"none"})") + ".e30.");
    EXPECT_EQ(model.keyInputMessage(), "No key required");
    EXPECT_EQ(model.signatureError(), "Invalid token format");
    EXPECT_EQ(model.secret(), "typed secret");
}

TEST_F(JWTDecodeModel, SecretsAreSavedHalfASecondAfterTypingOrWhenTheScreenGoes)
{
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    model.setSecret("s");
    model.setSecret("se");
    JWTCredentials::drain();
    EXPECT_EQ(store->writes, 0);
    ASSERT_TRUE(waitUntil([&] {
        JWTCredentials::drain();
        QMutexLocker lock(&store->mutex);
        return store->items.value("jwt." + window + ".decode.secret") == "se";
    }));
    model.setSecret("sec");
    model.screenWillDisappear();
    JWTCredentials::drain();
    EXPECT_EQ(store->items.value("jwt." + window + ".decode.secret"), "sec");
    // An empty field deletes its item.
    appear(model);
    model.setSecret(QString());
    model.screenWillDisappear();
    JWTCredentials::drain();
    EXPECT_FALSE(store->items.contains("jwt." + window + ".decode.secret"));
}

TEST_F(JWTDecodeModel, AFailedReadIsNeverWrittenOverUnlessEdited)
{
    const QString secretAccount = "jwt." + window + ".decode.secret";
    const QString keyAccount = "jwt." + window + ".decode.publicKey";
    store->items.insert(secretAccount, "kept");
    store->items.insert(keyAccount, "also kept");
    store->failing = {secretAccount, keyAccount};
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    EXPECT_TRUE(model.secret().isEmpty());
    model.setPublicKey("edited");
    model.screenWillDisappear();
    JWTCredentials::drain();
    EXPECT_EQ(store->items.value(secretAccount), "kept");
    EXPECT_EQ(store->items.value(keyAccount), "edited");
}

// Without a secret service a typed secret cannot outlive the screen: the user is told where
// it is typed, and only once there is something to lose.
TEST_F(JWTDecodeModel, WithoutASecretServiceTheSecretFieldSaysItCannotBeKept)
{
    store->unavailable = true;
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    EXPECT_TRUE(model.credentialsNotice().isEmpty()) << "nothing typed, nothing to lose";
    model.setSecret(secret32);
    EXPECT_TRUE(model.credentialsNotice().startsWith("No secret service is running"))
        << model.credentialsNotice().toStdString();
    model.screenWillDisappear();
    JWTCredentials::drain();
    appear(model);
    EXPECT_TRUE(model.secret().isEmpty());

    store->unavailable = false;
    JWTDecodeViewModel kept(window, store, defaults);
    appear(kept);
    kept.setSecret(secret32);
    EXPECT_TRUE(kept.credentialsNotice().isEmpty());
}

TEST_F(JWTDecodeModel, AStaleAsymmetricResultIsDropped)
{
    JWTDecodeViewModel model(window, store, defaults);
    appear(model);
    model.setToken(JWTService::base64URLEncode(R"({"alg":"ES256"})") + ".e30.c2ln");
    // Changed before the check answers: only the newest check may set the banner.
    model.setToken(hs256(secret32));
    spinEventLoop(200);
    EXPECT_EQ(model.signatureError(), "Signature does not match");
}

using JWTEncodeModel = Fixture;

TEST_F(JWTEncodeModel, WithoutASecretServiceTheKeyFieldSaysItCannotBeKept)
{
    store->unavailable = true;
    JWTEncodeViewModel model(window, store, defaults);
    appear(model);
    model.setSecret(secret32);
    EXPECT_TRUE(model.credentialsNotice().startsWith("No secret service is running"));
}

TEST_F(JWTEncodeModel, TheFirstScreenEverLoadsTheDemonstration)
{
    JWTEncodeViewModel model(window, store, defaults);
    appear(model);
    EXPECT_TRUE(model.header().contains("\"alg\": \"HS256\""));
    EXPECT_TRUE(model.payload().contains("\"sub\""));
    EXPECT_EQ(model.secret(), JWTEncodeViewModel::defaultDemoSecret);
    EXPECT_EQ(model.secret().toUtf8().size(), 56);
    EXPECT_FALSE(model.token().isEmpty());
    EXPECT_TRUE(defaults.boolValue("jwt.encode.didLoadDemo"));
    model.screenWillDisappear();
    JWTCredentials::drain();
    EXPECT_EQ(store->items.value("jwt." + window + ".encode.secret"), JWTEncodeViewModel::defaultDemoSecret);

    // A second window starts empty.
    JWTEncodeViewModel second("other-" + window, store, defaults);
    appear(second);
    EXPECT_TRUE(second.header().isEmpty());
    EXPECT_EQ(second.headerError(), "The header must be a valid JSON Object.");
    EXPECT_EQ(second.payloadError(), "The payload must be a valid JSON Object.");
    EXPECT_EQ(second.keyInputMessage(), "Select a supported algorithm");
    EXPECT_TRUE(second.token().isEmpty());
}

TEST_F(JWTEncodeModel, TheDemoSecretIsASetting)
{
    defaults.setString(JWTEncodeViewModel::demoSecretKey, secret32);
    JWTEncodeViewModel model(window, store, defaults);
    appear(model);
    EXPECT_EQ(model.secret(), secret32);
}

TEST_F(JWTEncodeModel, AStoredSecretPreventsTheDemonstration)
{
    store->items.insert("jwt." + window + ".encode.secret", secret32);
    defaults.setString("jwt.encode.secret", "legacy");
    JWTEncodeViewModel model(window, store, defaults);
    appear(model);
    EXPECT_TRUE(model.header().isEmpty());
    EXPECT_FALSE(defaults.boolValue("jwt.encode.didLoadDemo"));
    EXPECT_FALSE(defaults.contains("jwt.encode.secret"));
}

TEST_F(JWTEncodeModel, KeySectionFollowsTheHeader)
{
    defaults.setBool("jwt.encode.didLoadDemo", true);
    JWTEncodeViewModel model(window, store, defaults);
    appear(model);
    model.setPayload(R"({"a":1})");
    model.setHeader(R"({"alg":"none"})");
    EXPECT_EQ(model.keyInputTitle(), "Signing Key");
    EXPECT_EQ(model.keyInputMessage(), "No key required");
    EXPECT_TRUE(model.token().endsWith('.'));
    model.setHeader(R"({"alg":"PS256"})");
    EXPECT_EQ(model.keyInputMessage(), "Select a supported algorithm");
    model.setHeader(R"({"alg":"hs256"})");
    EXPECT_EQ(model.keyInputTitle(), "Shared Secret");
    model.setSecret(secret32);
    const QString hmacToken = model.token();
    EXPECT_FALSE(hmacToken.isEmpty());
    model.setHeader(R"({"alg":"RS256"})");
    EXPECT_EQ(model.keyInputTitle(), "Private Key");
    // Errors clear at once while the old token stays until signing ends.
    EXPECT_TRUE(model.secretError().isEmpty());
    EXPECT_EQ(model.token(), hmacToken);
    ASSERT_TRUE(waitUntil([&] { return !model.isSigning(); }));
    EXPECT_EQ(model.secretError(), "Private key cannot be empty when using an asymmetric algorithm.");
    EXPECT_TRUE(model.token().isEmpty());
    // A secret typed under an RSA header is kept but builds nothing.
    model.setSecret(secret32 + "zz");
    EXPECT_EQ(model.secretError(), "Private key cannot be empty when using an asymmetric algorithm.");
}

TEST_F(JWTEncodeModel, OnlyTheLatestPrivateKeyIsApplied)
{
    defaults.setBool("jwt.encode.didLoadDemo", true);
    JWTEncodeViewModel model(window, store, defaults);
    appear(model);
    model.setHeader(R"({"alg":"ES256"})");
    model.setPayload("{}");
    model.setPrivateKey("first");
    model.setPrivateKey("second");
    ASSERT_TRUE(waitUntil([&] { return !model.isSigning(); }));
    spinEventLoop(100);
    EXPECT_EQ(model.secretError(),
              "The private key must be a valid PEM-encoded RSA or EC key for the selected algorithm.");
    EXPECT_EQ(model.privateKey(), "second");
}

} // namespace
