#include "Modules/Network/CertificateTool/CertificateToolModel.h"

#include "TestCertificates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using testing_support::waitUntil;

namespace {

// Keeps every completion so the test decides when and what each capture reports.
class ScriptedCapture final : public CertificateChainCapturing
{
public:
    struct Call
    {
        QString host;
        quint16 port;
        Completion completion;
    };
    void inspect(const QString &host, quint16 port, Completion completion) override
    {
        calls.append({host, port, std::move(completion)});
    }
    void cancel() override { ++cancels; }

    QList<Call> calls;
    int cancels = 0;
};

CertificateInspectionResult resultFor(const QString &source)
{
    CertificateInspectionResult result;
    result.source = source;
    result.inspectedAt = QDateTime::currentDateTimeUtc();
    result.trustMessage = QStringLiteral("Not trusted by the system.");
    return result;
}

class InspectionModel : public testing::Test
{
protected:
    std::shared_ptr<ScriptedCapture> capture = std::make_shared<ScriptedCapture>();
    CertificateInspectorModel model {capture};
};

TEST_F(InspectionModel, ChecksHostBeforePortAndLeavesARunningCaptureAlone)
{
    model.inspectRemote(QStringLiteral("  "), QStringLiteral("0"));
    EXPECT_EQ(model.remoteError(), QStringLiteral("Enter a valid hostname."));
    EXPECT_TRUE(capture->calls.isEmpty());

    model.inspectRemote(QStringLiteral("example.com."), QStringLiteral("8443"));
    ASSERT_EQ(capture->calls.size(), 1);
    EXPECT_EQ(capture->calls[0].host, QStringLiteral("example.com"));
    EXPECT_EQ(capture->calls[0].port, 8443);
    const int cancelsBefore = capture->cancels;

    model.inspectRemote(QStringLiteral("example.com"), QStringLiteral("70000"));
    EXPECT_EQ(model.remoteError(), QStringLiteral("Enter a port between 1 and 65535."));
    EXPECT_FALSE(model.loadingMode());
    EXPECT_EQ(capture->cancels, cancelsBefore);

    // The capture still running replaces the message when it reports.
    capture->calls[0].completion(resultFor(QStringLiteral("example.com:8443")));
    ASSERT_TRUE(waitUntil([&] { return model.remoteResult().has_value(); }));
    EXPECT_FALSE(model.remoteError());
}

TEST_F(InspectionModel, DropsTheOutcomeOfAnOlderRequestAndAfterCancel)
{
    model.inspectRemote(QStringLiteral("one.example"), QStringLiteral("443"));
    model.inspectRemote(QStringLiteral("two.example"), QStringLiteral("443"));
    ASSERT_EQ(capture->calls.size(), 2);
    capture->calls[0].completion(resultFor(QStringLiteral("one.example:443")));
    testing_support::spinEventLoop(50);
    EXPECT_FALSE(model.remoteResult());
    EXPECT_EQ(model.loadingMode(), CertificateInspectorMode::remote);
    capture->calls[1].completion(CertificateInspectorError {CertificateInspectorError::Kind::timedOut});
    ASSERT_TRUE(waitUntil([&] { return model.remoteError().has_value(); }));
    EXPECT_EQ(model.remoteError(), QStringLiteral("The connection timed out."));

    model.inspectRemote(QStringLiteral("three.example"), QStringLiteral("443"));
    EXPECT_FALSE(model.remoteError());
    model.cancel();
    EXPECT_FALSE(model.loadingMode());
    capture->calls[2].completion(resultFor(QStringLiteral("three.example:443")));
    testing_support::spinEventLoop(50);
    EXPECT_FALSE(model.remoteResult());
}

TEST_F(InspectionModel, ReadsFilesOffTheMainThreadAndKeepsTheNewest)
{
    QTemporaryDir dir;
    using namespace test_certificates;
    const Certificate first = makeCertificate(Spec {}, makeKey(KeyKind::ec256));
    ASSERT_TRUE(write(dir.filePath(QStringLiteral("a.pem")), first.pem()));
    ASSERT_TRUE(write(dir.filePath(QStringLiteral("b.der")), first.der()));
    ASSERT_TRUE(write(dir.filePath(QStringLiteral("junk.txt")), "no certificate here"));

    model.inspectLocal(dir.filePath(QStringLiteral("a.pem")));
    model.inspectLocal(dir.filePath(QStringLiteral("b.der")));
    EXPECT_EQ(model.loadingMode(), CertificateInspectorMode::local);
    ASSERT_TRUE(waitUntil([&] { return !model.loadingMode(); }));
    ASSERT_TRUE(model.localResult());
    EXPECT_EQ(model.localResult()->source, QStringLiteral("b.der"));

    model.inspectLocal(dir.filePath(QStringLiteral("junk.txt")));
    ASSERT_TRUE(waitUntil([&] { return !model.loadingMode(); }));
    EXPECT_FALSE(model.localResult());
    EXPECT_EQ(model.localError(), QStringLiteral("The file does not contain a supported certificate."));

    model.inspectLocal(dir.filePath(QStringLiteral("missing.pem")));
    ASSERT_TRUE(waitUntil([&] { return !model.loadingMode(); }));
    ASSERT_TRUE(model.localError());
    EXPECT_TRUE(model.localError()->startsWith(QStringLiteral("The file “missing.pem” could not be opened")));
}

TEST_F(InspectionModel, ARemoteOutcomeEndsTheLoadingStateOfAFileReadToo)
{
    model.inspectRemote(QStringLiteral("example.com"), QStringLiteral("443"));
    QTemporaryDir dir;
    model.inspectLocal(dir.filePath(QStringLiteral("none.pem")));
    capture->calls[0].completion(resultFor(QStringLiteral("example.com:443")));
    // Either outcome clears the one loading field.
    ASSERT_TRUE(waitUntil([&] { return model.remoteResult() && model.localError(); }));
    EXPECT_FALSE(model.loadingMode());
}

TEST_F(InspectionModel, RestoreReplacesBothResultsAndClearsMessages)
{
    model.inspectRemote(QString(), QStringLiteral("443"));
    ASSERT_TRUE(model.remoteError());
    int remoteChanges = 0;
    QObject::connect(&model, &CertificateInspectorModel::remoteResultChanged, [&] { ++remoteChanges; });
    model.restore(resultFor(QStringLiteral("a:1")), std::nullopt);
    EXPECT_EQ(remoteChanges, 1);
    EXPECT_FALSE(model.remoteError());
    EXPECT_EQ(model.remoteResult()->source, QStringLiteral("a:1"));
    model.restore(std::nullopt, std::nullopt);
    EXPECT_FALSE(model.remoteResult());
    EXPECT_FALSE(model.localResult());
    EXPECT_EQ(remoteChanges, 2);
}

} // namespace
