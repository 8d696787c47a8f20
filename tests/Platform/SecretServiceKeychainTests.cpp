// Runs against a real gnome-keyring-daemon in a private D-Bus session (with-secret-service.sh).
#include "Platform/SecretServiceKeychain.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <thread>
#include <vector>

namespace {

using Status = KeychainResult::Status;

const QString kService = QStringLiteral("com.morvatel.brindlex.tests");

TEST(SecretServiceKeychain, StoresReplacesAndRemovesASecret)
{
    const SecretServiceKeychain keychain(kService);
    const QString account = QStringLiteral("tokenizer.anthropic");

    EXPECT_EQ(keychain.read(account).status, Status::NotFound);

    ASSERT_TRUE(keychain.write(account, QStringLiteral("sk-first")).succeeded());
    KeychainResult read = keychain.read(account);
    ASSERT_EQ(read.status, Status::Success) << read.errorText.toStdString();
    EXPECT_EQ(read.secret, QStringLiteral("sk-first"));
    EXPECT_TRUE(read.errorText.isEmpty());

    ASSERT_TRUE(keychain.write(account, QStringLiteral("sk-second")).succeeded());
    EXPECT_EQ(keychain.read(account).secret, QStringLiteral("sk-second"));

    EXPECT_TRUE(keychain.remove(account).succeeded());
    read = keychain.read(account);
    EXPECT_EQ(read.status, Status::NotFound);
    EXPECT_TRUE(read.secret.isEmpty());
    // Removing what is not there is no error.
    EXPECT_TRUE(keychain.remove(account).succeeded());
}

TEST(SecretServiceKeychain, SecretsRoundTripUnchanged)
{
    const SecretServiceKeychain keychain(kService);
    const struct
    {
        QString account;
        QString secret;
    } cases[] = {
        {QStringLiteral("non-ascii"), QStringLiteral("пароль ✓ naïve 🔑 秘密")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("spaces"), QStringLiteral("  leading and trailing  ")},
        {QStringLiteral("pem"),
         QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg\n"
                        "-----END PRIVATE KEY-----\n")},
        {QStringLiteral("long"), QString(20000, QChar(u'x'))},
        {QStringLiteral("jwt.wïndow-7.decode.secret"), QStringLiteral("account is not ASCII")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        ASSERT_TRUE(keychain.write(c.account, c.secret).succeeded());
        const KeychainResult read = keychain.read(c.account);
        ASSERT_EQ(read.status, Status::Success) << read.errorText.toStdString();
        EXPECT_EQ(read.secret, c.secret);
    }
}

TEST(SecretServiceKeychain, AccountsAndServicesStayApart)
{
    const SecretServiceKeychain ours(kService);
    const SecretServiceKeychain other(QStringLiteral("org.example.other"));
    const QString one = QStringLiteral("jwt.1.encode.secret");
    const QString two = QStringLiteral("jwt.2.encode.secret");
    ASSERT_TRUE(ours.write(one, QStringLiteral("ours-1")).succeeded());
    ASSERT_TRUE(ours.write(two, QStringLiteral("ours-2")).succeeded());
    ASSERT_TRUE(other.write(one, QStringLiteral("other-1")).succeeded());

    EXPECT_EQ(ours.read(one).secret, QStringLiteral("ours-1"));
    EXPECT_EQ(ours.read(two).secret, QStringLiteral("ours-2"));
    EXPECT_EQ(other.read(one).secret, QStringLiteral("other-1"));
    EXPECT_EQ(other.read(two).status, Status::NotFound);

    ASSERT_TRUE(ours.remove(one).succeeded());
    EXPECT_EQ(ours.read(one).status, Status::NotFound);
    EXPECT_EQ(ours.read(two).secret, QStringLiteral("ours-2"));
    EXPECT_EQ(other.read(one).secret, QStringLiteral("other-1"));
}

TEST(SecretServiceKeychain, RefusesATextWithANulCharacter)
{
    const SecretServiceKeychain keychain(kService);
    const QString account = QStringLiteral("nul");
    ASSERT_TRUE(keychain.write(account, QStringLiteral("kept")).succeeded());
    const QString withNul = QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def");
    const KeychainResult write = keychain.write(account, withNul);
    EXPECT_EQ(write.status, Status::Failed);
    EXPECT_FALSE(write.errorText.isEmpty());
    // The earlier secret is not cut short or lost.
    EXPECT_EQ(keychain.read(account).secret, QStringLiteral("kept"));
}

// Worker threads without event loops and the main thread (whose loop is not running while it
// waits here) all get answers: nothing depends on the caller's event loop.
TEST(SecretServiceKeychain, WorksFromWorkerThreadsAndTheMainThread)
{
    const SecretServiceKeychain keychain(kService);
    constexpr int kThreads = 4;
    constexpr int kRounds = 5;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&keychain, &failures, t] {
            const QString account = QStringLiteral("thread.%1").arg(t);
            for (int round = 0; round < kRounds; ++round) {
                const QString secret = QStringLiteral("secret %1/%2").arg(t).arg(round);
                if (!keychain.write(account, secret).succeeded()
                    || keychain.read(account).secret != secret)
                    ++failures[t];
            }
        });
    }
    ASSERT_TRUE(keychain.write(QStringLiteral("main"), QStringLiteral("from main")).succeeded());
    EXPECT_EQ(keychain.read(QStringLiteral("main")).secret, QStringLiteral("from main"));
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// A locked keyring (no unlock prompt can appear here) refuses writes with a clear error, at once.
TEST(SecretServiceKeychain, ALockedKeyringRefusesAccess)
{
    const SecretServiceKeychain keychain(kService);
    ASSERT_TRUE(keychain.write(QStringLiteral("locked"), QStringLiteral("before")).succeeded());

    QDBusMessage lock = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    lock.setArguments({QVariant::fromValue(QList<QDBusObjectPath> {
        QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))})});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(lock, QDBus::Block, 5000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

    const KeychainResult write = keychain.write(QStringLiteral("locked"), QStringLiteral("after"));
    EXPECT_EQ(write.status, Status::AccessDenied);
    EXPECT_TRUE(write.errorText.startsWith(QStringLiteral("The keyring refused")))
        << write.errorText.toStdString();
    // The secret service hides locked items from reads, so a locked secret reads as missing.
    const KeychainResult read = keychain.read(QStringLiteral("locked"));
    EXPECT_NE(read.status, Status::Success);
    EXPECT_TRUE(read.secret.isEmpty());
}

} // namespace
