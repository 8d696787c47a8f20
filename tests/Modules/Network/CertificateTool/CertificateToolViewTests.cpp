#include "Modules/Network/CertificateTool/CertificateCheckResultView.h"
#include "Modules/Network/CertificateTool/CertificateToolView.h"

#include "Components/ViewKit/TabPicker.h"
#include "Platform/UserDefaults.h"
#include "TestCertificates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using testing_support::waitUntil;

namespace {

class NeverCapture final : public CertificateChainCapturing
{
public:
    void inspect(const QString &, quint16, Completion completion) override { pending = std::move(completion); }
    void cancel() override { pending = nullptr; }
    Completion pending;
};

CertificateDetails details(const QString &name, qint64 daysLeft)
{
    CertificateDetails certificate;
    certificate.id = certificate.sha256Fingerprint = QStringLiteral("AA:") + name;
    certificate.commonName = name;
    certificate.subject = QStringLiteral("CN=") + name;
    certificate.issuer = QStringLiteral("CN=Root");
    certificate.serialNumber = QStringLiteral("01");
    certificate.publicKey = QStringLiteral("RSA, 2048 bit");
    certificate.signatureAlgorithm = QStringLiteral("SHA-256 with RSA");
    certificate.validFrom = QDateTime::currentDateTimeUtc().addDays(-5);
    certificate.validUntil = QDateTime::currentDateTimeUtc().addSecs(daysLeft * 86400 - 60);
    return certificate;
}

CertificateInspectionResult chain(bool trusted, qint64 leafDays)
{
    CertificateInspectionResult result;
    result.source = QStringLiteral("example.com:443");
    result.inspectedAt = QDateTime::currentDateTimeUtc();
    result.isTrusted = trusted;
    result.trustMessage = trusted ? QStringLiteral("Trusted by the system.") : QStringLiteral("Hostname mismatch.");
    CertificateDetails leaf = details(QStringLiteral("example.com"), leafDays);
    leaf.alternativeNames = {QStringLiteral("example.com"), QStringLiteral("www.example.com"),
                             QStringLiteral("api.example.com")};
    result.certificates = {leaf, details(QStringLiteral("Intermediate"), 400), details(QStringLiteral("Intermediate"), 400)};
    return result;
}

class CertificateView : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    std::shared_ptr<NeverCapture> capture = std::make_shared<NeverCapture>();
    QString windowID = QStringLiteral("9C7A3E1B-0000-4000-8000-00000000C0DE");
};

TEST_F(CertificateView, AFreshWindowWaitsForAHost)
{
    CertificateInspectorView view(windowID, capture);
    view.resize(800, 600);
    view.show();
    EXPECT_EQ(view.mode(), CertificateInspectorMode::remote);
    EXPECT_EQ(view.portField()->text(), QStringLiteral("443"));
    EXPECT_FALSE(view.inspectButton()->isEnabled());
    EXPECT_EQ(view.resultState(), QStringLiteral("message"));
    EXPECT_EQ(view.messageText(), QStringLiteral("No Host Inspected"));
    EXPECT_EQ(view.modePicker()->titles(), QStringList({QStringLiteral("Remote Host"), QStringLiteral("Local Certificate")}));
    EXPECT_FALSE(QFile::exists(view.snapshotURL()));

    view.hostField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(view.inspectButton()->isEnabled());
    QTest::keyClick(view.hostField(), Qt::Key_Return);
    EXPECT_EQ(view.messageText(), QStringLiteral("Enter a valid hostname."));
}

TEST_F(CertificateView, ARunningInspectionShowsProgressOnlyInItsMode)
{
    CertificateInspectorView view(windowID, capture);
    view.show();
    view.hostField()->setText(QStringLiteral("example.com"));
    view.inspectRemote();
    EXPECT_EQ(view.resultState(), QStringLiteral("loading"));
    EXPECT_FALSE(view.inspectButton()->isEnabled());
    view.setMode(CertificateInspectorMode::local);
    EXPECT_EQ(view.messageText(), QStringLiteral("No Certificate Selected"));
    EXPECT_FALSE(view.chooseButton()->isEnabled());
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("certificateInspector.") + windowID + QStringLiteral(".mode")),
              QStringLiteral("local"));
    capture->pending(chain(true, 90));
    ASSERT_TRUE(waitUntil([&] { return view.chooseButton()->isEnabled(); }));
    view.setMode(CertificateInspectorMode::remote);
    EXPECT_EQ(view.resultState(), QStringLiteral("result"));
}

TEST_F(CertificateView, ResultsAreSavedAndComeBackInTheNextView)
{
    QTemporaryDir dir;
    using namespace test_certificates;
    const Certificate a = makeCertificate(Spec {}, makeKey(KeyKind::ec256));
    Spec second;
    second.subject = {{QStringLiteral("CN"), QStringLiteral("second")}};
    const Certificate b = makeCertificate(second, makeKey(KeyKind::rsa2048));
    const QString file = dir.filePath(QStringLiteral("bundle.pem"));
    ASSERT_TRUE(write(file, a.pem() + b.pem()));
    CertificateInspectorView::setFileChooser([file](QWidget *, std::function<void(const QString &)> chosen) { chosen(file); });
    {
        CertificateInspectorView view(windowID, capture);
        view.show();
        view.setMode(CertificateInspectorMode::local);
        view.chooseCertificate();
        EXPECT_EQ(view.fileField()->text(), QStringLiteral("bundle.pem"));
        ASSERT_TRUE(waitUntil([&] { return view.resultState() == QLatin1String("result"); }));
        EXPECT_EQ(view.resultView()->sectionTitles(),
                  QStringList({QStringLiteral("Overview"), QStringLiteral("Certificate"), QStringLiteral("Chain Certificate 1")}));
    }
    CertificateInspectorView::setFileChooser(nullptr);

    CertificateInspectorView again(windowID, capture);
    EXPECT_EQ(again.resultState(), QStringLiteral("message"));
    again.show();
    EXPECT_EQ(again.mode(), CertificateInspectorMode::local);
    EXPECT_EQ(again.fileField()->text(), QStringLiteral("bundle.pem"));
    ASSERT_EQ(again.resultState(), QStringLiteral("result"));
    EXPECT_EQ(again.resultView()->result().certificates.size(), 2);
    const auto snapshot = CertificateInspectorSnapshot::decoded(testing_support::readFile(again.snapshotURL()));
    ASSERT_TRUE(snapshot && snapshot->localResult);
    EXPECT_FALSE(snapshot->remoteResult);
    EXPECT_EQ(snapshot->localFileName, QStringLiteral("bundle.pem"));
}

TEST_F(CertificateView, AnUnreadableSnapshotRestoresNothingAndStaysUntilTheNextSave)
{
    windowID = QStringLiteral("9C7A3E1B-0000-4000-8000-0000000BAD00");
    CertificateInspectorView probe(windowID, capture);
    ASSERT_TRUE(testing_support::writeFile(probe.snapshotURL(), "{\"remoteResult\":{\"source\":\"x\"}}"));
    CertificateInspectorView view(windowID, capture);
    view.show();
    EXPECT_EQ(view.messageText(), QStringLiteral("No Host Inspected"));
    EXPECT_EQ(testing_support::readFile(view.snapshotURL()), QByteArray("{\"remoteResult\":{\"source\":\"x\"}}"));
}

TEST(CertificateResultView, ShowsRowsOnlyWhenThereIsSomethingToShow)
{
    CertificateInspectionResult result = chain(false, 10);
    result.certificates[1].validUntil.reset();
    result.certificates[1].alternativeNames.clear();
    CertificateInspectionResultView view(result);
    EXPECT_EQ(view.sectionTitles(), QStringList({QStringLiteral("Overview"), QStringLiteral("Certificate"),
                                                  QStringLiteral("Chain Certificate 1"),
                                                  QStringLiteral("Chain Certificate 2")}));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Not Trusted"));
    const auto overview = view.rows(0);
    ASSERT_EQ(overview.size(), 4);
    EXPECT_EQ(overview[0], std::make_pair(QStringLiteral("Trust"), QStringLiteral("Not Trusted")));
    EXPECT_EQ(overview[1].second, QStringLiteral("Hostname mismatch."));

    QStringList leafLabels;
    for (const auto &[label, value] : view.rows(1))
        leafLabels.append(label);
    EXPECT_EQ(leafLabels, QStringList({QStringLiteral("Common Name"), QStringLiteral("Subject"), QStringLiteral("Issuer"),
                                       QStringLiteral("Valid From"), QStringLiteral("Valid Until"),
                                       QStringLiteral("Remaining"), QStringLiteral("Alternative Names"),
                                       QStringLiteral("Serial Number"), QStringLiteral("SHA-256"),
                                       QStringLiteral("Public Key"), QStringLiteral("Signature")}));
    EXPECT_EQ(view.rows(1)[5].second, QStringLiteral("10 days"));
    EXPECT_EQ(view.rows(1)[6].second, QStringLiteral("example.com\nwww.example.com\napi.example.com"));
    const auto middle = view.rows(2);
    EXPECT_EQ(middle.size(), 9);
    EXPECT_EQ(middle[4], std::make_pair(QStringLiteral("Valid Until"), QStringLiteral("Unknown")));

    CertificateInspectionResult empty;
    empty.source = QStringLiteral("x");
    CertificateInspectionResultView bare(empty);
    EXPECT_EQ(bare.sectionTitles(), QStringList({QStringLiteral("Overview")}));
    EXPECT_EQ(bare.statusLabel(), nullptr);
}

TEST(CertificateResultView, CopyPutsTheValueAloneOnTheClipboard)
{
    CertificateInspectionResultView view(chain(true, 90));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (auto *row : view.findChildren<CertificateValueRow *>()) {
        if (row->label() == QLatin1String("Alternative Names")) {
            row->copyButton()->click();
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("example.com\nwww.example.com\napi.example.com"));
        }
    }
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Valid"));
}

} // namespace
