#include "Modules/Data/AppBundleTool/AppBundleToolModel.h"
#include "Modules/Data/AppBundleTool/AppBundleToolView.h"
#include "Theme/AppAppearance.h"

#include "CodeSignatureFixtures.h"
#include "MachOFixtures.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testing_support;

namespace {

QByteArray plist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

QString bundle(const QString &folder, const QByteArray &executable)
{
    const QString app = folder + "/Signed.app";
    writeFile(app + "/Contents/Info.plist", plist("<key>CFBundleName</key><string>Signed</string>"
                                                  "<key>CFBundleExecutable</key><string>Signed</string>"));
    writeFile(app + "/Contents/MacOS/Signed", executable);
    ::chmod((app + "/Contents/MacOS/Signed").toUtf8().constData(), 0755);
    return app;
}

QStringList labelTexts(const QWidget &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

TEST(AppCodeSigningView, ShowsTheSignatureAndEntitlements)
{
    QTemporaryDir dir;
    const auto identity = code_signature_fixtures::makeIdentity("Developer ID Application: Test Maker (TEAM123456)",
                                                                "TEAM123456");
    code_signature_fixtures::Signature signature;
    signature.identifier = "com.example.signed";
    signature.teamIdentifier = "TEAM123456";
    signature.flags = 0x10000;
    signature.signer = identity.get();
    signature.entitlementsXML = plist("<key>com.apple.security.app-sandbox</key><true/>"
                                      "<key>com.apple.security.files.user-selected.read-only</key><true/>"
                                      "<key>keychain-access-groups</key><array><string>&lt;b&gt;x</string></array>");
    const QString app = bundle(dir.path(), code_signature_fixtures::signedMachO(signature));

    QWidget holder;
    holder.setPalette(AppAppearance::lightPalette());
    auto *view = new AppBundleInspectorView(&holder);
    holder.resize(900, 800);
    view->resize(900, 800);
    holder.show();
    view->inspectApplication(app);
    ASSERT_TRUE(waitUntil([&] { return !view->model()->isInspecting(); }, 20000));
    ASSERT_EQ(view->page(), "result");
    const QStringList titles = view->sectionTitles();
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles[1], "Code Signing");
    EXPECT_EQ(titles[titles.size() - 2], "Entitlements");
    EXPECT_EQ(titles.last(), "Mach-O Dependencies");

    const QStringList texts = labelTexts(*view);
    for (const char *expected : {"Details", "The code signature is valid.", "Signing Identifier", "com.example.signed",
                                 "Team ID", "Signing Identity", "Certificate Chain",
                                 "Developer ID Application: Test Maker (TEAM123456)\nBrindlex Test Root CA",
                                 "Hardened Runtime", "Enabled", "App Sandbox", "Flags",
                                 "com.apple.security.files.user-selected.read-only", "keychain-access-groups"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // Values from the bundle are shown as written, never as markup.
    const auto values = view->findChildren<QLabel *>();
    const auto markup = std::find_if(values.begin(), values.end(), [](const QLabel *label) {
        return label->text() == QStringLiteral("<b>x");
    });
    ASSERT_NE(markup, values.end());
    EXPECT_EQ((*markup)->textFormat(), Qt::PlainText);

    // The status in its colour, following a switch of the appearance.
    auto *status = view->findChild<QLabel *>(QStringLiteral("signingStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Valid");
    EXPECT_EQ(status->font().weight(), QFont::DemiBold);
    const QColor lightGreen = status->palette().color(QPalette::WindowText);
    EXPECT_GT(lightGreen.green(), lightGreen.red() + 60);
    holder.setPalette(AppAppearance::darkPalette());
    QCoreApplication::processEvents();
    const QColor darkGreen = status->palette().color(QPalette::WindowText);
    EXPECT_NE(darkGreen, lightGreen);
    EXPECT_GT(darkGreen.lightnessF(), lightGreen.lightnessF());
    screenshot(view, QStringLiteral("app-bundle-signing-dark"));
}

TEST(AppCodeSigningView, ShowsAnUnsignedAppWithoutEntitlements)
{
    QTemporaryDir dir;
    mach_o_fixtures::Thin thin;
    const QString app = bundle(dir.path(), mach_o_fixtures::thin(thin));
    QWidget holder;
    holder.setPalette(AppAppearance::lightPalette());
    auto *view = new AppBundleInspectorView(&holder);
    holder.show();
    view->inspectApplication(app);
    ASSERT_TRUE(waitUntil([&] { return !view->model()->isInspecting(); }, 20000));
    EXPECT_FALSE(view->sectionTitles().contains("Entitlements"));
    auto *status = view->findChild<QLabel *>(QStringLiteral("signingStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Unsigned");
    const QColor orange = status->palette().color(QPalette::WindowText);
    EXPECT_GT(orange.red(), orange.blue() + 100);
    const QStringList texts = labelTexts(*view);
    EXPECT_TRUE(texts.contains("The application is not code signed."));
    EXPECT_FALSE(texts.contains("Flags"));
    EXPECT_FALSE(texts.contains("Signing Identity"));
}

} // namespace
