#include "Modules/Network/CertificateTool/CertificateToolModel.h"
#include "Modules/Network/CertificateTool/RemoteCertificateTool.h"

#include "TestCertificates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

using namespace test_certificates;
using testing_support::waitUntil;

namespace {

// Collects completions from any thread.
struct Outcomes
{
    std::mutex mutex;
    std::condition_variable arrived;
    QList<CertificateCaptureResult> list;
    QList<int> tags;

    CertificateChainCapturing::Completion receiver(int tag)
    {
        return [this, tag](CertificateCaptureResult outcome) {
            std::lock_guard lock(mutex);
            list.append(std::move(outcome));
            tags.append(tag);
            arrived.notify_all();
        };
    }
    bool waitFor(qsizetype count, int ms)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return list.size() >= count; });
    }
    qsizetype size()
    {
        std::lock_guard lock(mutex);
        return list.size();
    }
};

class RemoteCapture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Spec rootSpec;
        rootSpec.subject = {{QStringLiteral("CN"), QStringLiteral("Capture Root")}};
        rootSpec.isCA = true;
        m_root = makeCertificate(rootSpec, makeKey(KeyKind::ec256));
        Spec intermediateSpec = rootSpec;
        intermediateSpec.subject = {{QStringLiteral("CN"), QStringLiteral("Capture Intermediate")}};
        m_intermediate = makeCertificate(intermediateSpec, makeKey(KeyKind::rsa2048), &m_root);
        ASSERT_TRUE(write(path("root.pem"), m_root.pem()));
        ASSERT_TRUE(write(path("intermediate.pem"), m_intermediate.pem()));
        qputenv("SSL_CERT_FILE", path("root.pem").toLocal8Bit());
        qputenv("SSL_CERT_DIR", path("none").toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("SSL_CERT_FILE");
        qunsetenv("SSL_CERT_DIR");
    }

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A server presenting a leaf made from SPEC under the intermediate.
    std::unique_ptr<TLSServer> serve(const Spec &spec, const char *name, KeyKind kind = KeyKind::ec256)
    {
        const Certificate leaf = makeCertificate(spec, makeKey(kind), &m_intermediate);
        const QString cert = path(name) + QStringLiteral(".pem");
        const QString key = path(name) + QStringLiteral(".key");
        write(cert, leaf.pem());
        write(key, leaf.key.pem());
        auto server = std::make_unique<TLSServer>(cert, key, path("intermediate.pem"));
        return server;
    }

    static Spec leafFor(const QStringList &dns, const QStringList &ips = {})
    {
        Spec spec;
        spec.dnsNames = dns;
        spec.ipAddresses = ips;
        return spec;
    }

    QTemporaryDir m_dir;
    Certificate m_root;
    Certificate m_intermediate;
};

TEST_F(RemoteCapture, DeliversTheTrustedChainLeafFirst)
{
    auto server = serve(leafFor({QStringLiteral("localhost")}), "good");
    ASSERT_TRUE(server->isListening());
    RemoteCertificateInspector inspector;
    Outcomes outcomes;
    inspector.inspect(QStringLiteral("localhost"), server->port(), outcomes.receiver(1));
    ASSERT_TRUE(outcomes.waitFor(1, 10000));
    const CertificateCaptureResult &outcome = outcomes.list.first();
    ASSERT_TRUE(outcome.ok()) << outcome.error().errorDescription().toStdString();
    const CertificateInspectionResult &result = outcome.value();
    EXPECT_TRUE(result.isTrusted) << result.trustMessage.toStdString();
    EXPECT_EQ(result.trustMessage, QStringLiteral("Trusted by the system."));
    EXPECT_EQ(result.source, QStringLiteral("localhost:") + QString::number(server->port()));
    ASSERT_EQ(result.certificates.size(), 3);
    EXPECT_EQ(result.certificates[0].commonName, QStringLiteral("localhost"));
    EXPECT_EQ(result.certificates[1].commonName, QStringLiteral("Capture Intermediate"));
    EXPECT_EQ(result.certificates[2].commonName, QStringLiteral("Capture Root"));
    EXPECT_EQ(result.certificates[1].publicKey, QStringLiteral("RSA, 2048 bit"));
    testing_support::spinEventLoop(100);
    EXPECT_EQ(outcomes.size(), 1);
}

TEST_F(RemoteCapture, ChecksAnAddressLiteralAsAnAddress)
{
    auto server = serve(leafFor({QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")}), "ip");
    ASSERT_TRUE(server->isListening());
    RemoteCertificateInspector inspector;
    Outcomes outcomes;
    inspector.inspect(QStringLiteral("127.0.0.1"), server->port(), outcomes.receiver(1));
    ASSERT_TRUE(outcomes.waitFor(1, 10000));
    ASSERT_TRUE(outcomes.list.first().ok());
    EXPECT_TRUE(outcomes.list.first().value().isTrusted) << outcomes.list.first().value().trustMessage.toStdString();
}

TEST_F(RemoteCapture, NamesTheHostInTheHandshakeButNeverAnAddress)
{
    // The server refuses any named host but other.example, and lets a nameless hello through.
    const Certificate leaf = makeCertificate(leafFor({QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")}),
                                             makeKey(KeyKind::ec256), &m_intermediate);
    ASSERT_TRUE(write(path("sni.pem"), leaf.pem()));
    ASSERT_TRUE(write(path("sni.key"), leaf.key.pem()));
    TLSServer server(path("sni.pem"), path("sni.key"), path("intermediate.pem"),
                     {QStringLiteral("-servername"), QStringLiteral("other.example"), QStringLiteral("-servername_fatal"),
                      QStringLiteral("-cert2"), path("sni.pem"), QStringLiteral("-key2"), path("sni.key")});
    ASSERT_TRUE(server.isListening());
    RemoteCertificateInspector inspector;
    Outcomes outcomes;
    inspector.inspect(QStringLiteral("localhost"), server.port(), outcomes.receiver(1));
    ASSERT_TRUE(outcomes.waitFor(1, 10000));
    ASSERT_FALSE(outcomes.list.at(0).ok());
    EXPECT_EQ(outcomes.list.at(0).error().errorDescription(),
              QStringLiteral("Connection failed: The TLS handshake failed (tlsv1 unrecognized name)."));
    inspector.inspect(QStringLiteral("127.0.0.1"), server.port(), outcomes.receiver(2));
    ASSERT_TRUE(outcomes.waitFor(2, 10000));
    ASSERT_TRUE(outcomes.list.at(1).ok());
    EXPECT_TRUE(outcomes.list.at(1).value().isTrusted);
}

TEST_F(RemoteCapture, AWrongNameOrAnExpiredLeafIsAResultThatIsNotTrusted)
{
    Spec expired = leafFor({QStringLiteral("localhost")});
    expired.notBefore = QDateTime::currentDateTimeUtc().addDays(-60);
    expired.notAfter = QDateTime::currentDateTimeUtc().addDays(-3);
    const struct
    {
        Spec spec;
        const char *name;
        QString message;
    } cases[] = {
        {leafFor({QStringLiteral("other.example")}), "wrongname", QStringLiteral("Hostname mismatch.")},
        {expired, "expired", QStringLiteral("Certificate has expired.")},
    };
    for (const auto &c : cases) {
        auto server = serve(c.spec, c.name);
        ASSERT_TRUE(server->isListening());
        RemoteCertificateInspector inspector;
        Outcomes outcomes;
        inspector.inspect(QStringLiteral("localhost"), server->port(), outcomes.receiver(1));
        ASSERT_TRUE(outcomes.waitFor(1, 10000));
        ASSERT_TRUE(outcomes.list.first().ok()) << c.name;
        EXPECT_FALSE(outcomes.list.first().value().isTrusted);
        EXPECT_EQ(outcomes.list.first().value().trustMessage, c.message);
    }
}

TEST_F(RemoteCapture, APlainTextServerOrAClosedPortFailsTheConnection)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
        QTcpSocket *socket = plain.nextPendingConnection();
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    });
    RemoteCertificateInspector inspector;
    Outcomes outcomes;
    inspector.inspect(QStringLiteral("127.0.0.1"), plain.serverPort(), outcomes.receiver(1));
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; }, 10000));
    ASSERT_FALSE(outcomes.list.first().ok());
    EXPECT_TRUE(outcomes.list.first().error().errorDescription().startsWith(QStringLiteral("Connection failed: ")))
        << outcomes.list.first().error().errorDescription().toStdString();

    const quint16 closed = freePort();
    inspector.inspect(QStringLiteral("127.0.0.1"), closed, outcomes.receiver(2));
    ASSERT_TRUE(outcomes.waitFor(2, 10000));
    EXPECT_EQ(outcomes.list.at(1).error().errorDescription(), QStringLiteral("Connection failed: Connection refused."));
}

TEST_F(RemoteCapture, AServerThatNeverAnswersTimesOutAtTheLimit)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    RemoteCertificateInspector inspector(std::chrono::milliseconds(600));
    Outcomes outcomes;
    QElapsedTimer clock;
    clock.start();
    inspector.inspect(QStringLiteral("127.0.0.1"), silent.serverPort(), outcomes.receiver(1));
    ASSERT_TRUE(outcomes.waitFor(1, 5000));
    EXPECT_GE(clock.elapsed(), 590);
    ASSERT_FALSE(outcomes.list.first().ok());
    EXPECT_EQ(outcomes.list.first().error().kind, CertificateInspectorError::Kind::timedOut);
}

TEST_F(RemoteCapture, AReplacedOrCancelledCaptureNeverReports)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto server = serve(leafFor({QStringLiteral("localhost")}), "second");
    ASSERT_TRUE(server->isListening());
    RemoteCertificateInspector inspector(std::chrono::milliseconds(400));
    Outcomes outcomes;
    inspector.inspect(QStringLiteral("127.0.0.1"), silent.serverPort(), outcomes.receiver(1));
    inspector.inspect(QStringLiteral("localhost"), server->port(), outcomes.receiver(2));
    ASSERT_TRUE(outcomes.waitFor(1, 10000));
    // Past the first capture's time limit: it stays silent.
    EXPECT_FALSE(outcomes.waitFor(2, 800));
    EXPECT_EQ(outcomes.tags, QList<int>({2}));

    inspector.inspect(QStringLiteral("127.0.0.1"), silent.serverPort(), outcomes.receiver(3));
    inspector.cancel();
    EXPECT_FALSE(outcomes.waitFor(2, 800));
}

TEST_F(RemoteCapture, TheModelShowsOnlyTheNewestRequest)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto server = serve(leafFor({QStringLiteral("localhost")}), "model");
    ASSERT_TRUE(server->isListening());
    CertificateInspectorModel model(std::make_shared<RemoteCertificateInspector>(std::chrono::milliseconds(300)));
    model.inspectRemote(QStringLiteral("127.0.0.1"), QString::number(silent.serverPort()));
    model.inspectRemote(QStringLiteral(" https://localhost/ "), QString::number(server->port()));
    EXPECT_EQ(model.loadingMode(), CertificateInspectorMode::remote);
    ASSERT_TRUE(waitUntil([&] { return !model.loadingMode(); }, 10000));
    ASSERT_TRUE(model.remoteResult());
    EXPECT_FALSE(model.remoteError());
    EXPECT_TRUE(model.remoteResult()->isTrusted);
    testing_support::spinEventLoop(600);
    EXPECT_TRUE(model.remoteResult());
    EXPECT_FALSE(model.remoteError());
}

} // namespace
