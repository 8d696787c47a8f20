// Runs against a real gnome-keyring-daemon in a private D-Bus session (with-secret-service.sh).
#include "Services/KeychainStore.h"
#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

using Status = KeychainResult::Status;

namespace {

std::optional<QString> text(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

TEST(KeychainStore, StoresReplacesAndDeletes)
{
    const QString account = QStringLiteral("jwt.W1.decode.secret");
    EXPECT_EQ(KeychainStore::serviceName(), QStringLiteral("com.morvatel.brindlex"));
    EXPECT_EQ(KeychainStore::value(account), std::nullopt);
    EXPECT_FALSE(KeychainStore::has(account));

    ASSERT_TRUE(KeychainStore::set(QStringLiteral("first"), account).succeeded());
    ASSERT_TRUE(KeychainStore::set(QStringLiteral("second ✓"), account).succeeded());
    EXPECT_EQ(KeychainStore::value(account), text("second ✓"));
    EXPECT_TRUE(KeychainStore::has(account));

    EXPECT_TRUE(KeychainStore::remove(account).succeeded());
    EXPECT_EQ(KeychainStore::value(account), std::nullopt);
    EXPECT_TRUE(KeychainStore::remove(account).succeeded()); // again: no effect, no error
}

TEST(KeychainStore, AnEmptySecretReadsBackButDoesNotCount)
{
    const QString account = QStringLiteral("jwt.W2.encode.secret");
    ASSERT_TRUE(KeychainStore::set(QString(), account).succeeded());
    EXPECT_EQ(KeychainStore::value(account), text(""));
    EXPECT_FALSE(KeychainStore::has(account));
}

TEST(KeychainStore, AFailedReplacementKeepsTheEarlierSecretAndSaysSo)
{
    const QString account = QStringLiteral("tokenizer.anthropic");
    ASSERT_TRUE(KeychainStore::set(QStringLiteral("sk-old"), account).succeeded());
    // The secret service would cut this text short, so the layer refuses it.
    const KeychainResult failed = KeychainStore::set(QStringLiteral("sk-\u0000new"), account);
    EXPECT_FALSE(failed.succeeded());
    EXPECT_FALSE(failed.errorText.isEmpty());
    EXPECT_EQ(KeychainStore::value(account), text("sk-old"));
}

TEST(KeychainStore, AccountsAndServicesStayApart)
{
    const SecretServiceKeychain other(QStringLiteral("com.example.other"));
    const QString shared = QStringLiteral("jwt.W3.decode.publicKey");
    ASSERT_TRUE(other.write(shared, QStringLiteral("other service")).succeeded());
    ASSERT_TRUE(KeychainStore::set(QStringLiteral("ours"), shared).succeeded());
    ASSERT_TRUE(
        KeychainStore::set(QStringLiteral("window 4"), QStringLiteral("jwt.W4.decode.publicKey"))
            .succeeded());

    EXPECT_TRUE(KeychainStore::remove(shared).succeeded());
    EXPECT_EQ(other.read(shared).secret, QStringLiteral("other service"));
    EXPECT_EQ(KeychainStore::value(QStringLiteral("jwt.W4.decode.publicKey")), text("window 4"));
}

TEST(KeychainStore, ProviderKeysUseTheProvidersAccount)
{
    ASSERT_TRUE(KeychainStore::deleteKey(TokenProvider::anthropic).succeeded());
    ASSERT_TRUE(
        KeychainStore::setKey(QStringLiteral("AIza-key"), TokenProvider::google).succeeded());
    EXPECT_EQ(KeychainStore::value(QStringLiteral("tokenizer.google")), text("AIza-key"));
    EXPECT_EQ(KeychainStore::key(TokenProvider::google), text("AIza-key"));
    EXPECT_TRUE(KeychainStore::hasKey(TokenProvider::google));
    EXPECT_FALSE(KeychainStore::hasKey(TokenProvider::anthropic));
    EXPECT_TRUE(KeychainStore::deleteKey(TokenProvider::google).succeeded());
    EXPECT_EQ(KeychainStore::key(TokenProvider::google), std::nullopt);
}
