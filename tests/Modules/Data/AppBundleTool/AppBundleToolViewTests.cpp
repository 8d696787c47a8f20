#include "Components/FileState/DropAreaView.h"
#include "Modules/Data/AppBundleTool/AppBundleToolModel.h"
#include "Modules/Data/AppBundleTool/AppBundleToolView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Modules/Data/AppBundleTool/AppBundleToolRows.h"
#include "Modules/Data/AppBundleTool/AppPrivacySections.h"
#include "Theme/AppAppearance.h"

#include "support/Screenshots.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testing_support;

namespace {

// An ICNS file with one 128-point PNG entry.
QByteArray icns()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 220));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const auto bigEndian = [](quint32 value) {
        QByteArray out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
        return out;
    };
    const QByteArray entry = "ic07" + bigEndian(quint32(png.size() + 8)) + png;
    return "icns" + bigEndian(quint32(entry.size() + 8)) + entry;
}

QByteArray info(const QByteArray &entries)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

TEST(AppBundleInspectorView, InspectsADroppedBundleAndRecordsIt)
{
    QTemporaryDir dir;
    const QString app = dir.filePath("Tool.app");
    writeFile(app + "/Contents/Info.plist",
              info("<key>CFBundleName</key><string>Tool</string>"
                   "<key>CFBundleShortVersionString</key><string>1.0</string>"
                   "<key>CFBundleIconFile</key><string>AppIcon</string>"));
    writeFile(app + "/Contents/Resources/AppIcon.icns", icns());
    writeFile(dir.filePath("notes.txt"), "x");
    std::unique_ptr<QWidget> widget(ToolViewRegistry::makeView(Module::appBundleInspector, {}, nullptr));
    auto *view = dynamic_cast<AppBundleInspectorView *>(widget.get());
    ASSERT_NE(view, nullptr);
    view->resize(900, 700);
    view->show();
    EXPECT_EQ(view->page(), "drop");
    ASSERT_EQ(view->openMenu()->actions().size(), 1);
    EXPECT_EQ(view->openMenu()->actions().first()->text(), "Open App\u2026");

    QMimeData none;
    EXPECT_FALSE(view->handleDrop(&none));
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(dir.filePath("notes.txt"))});
    EXPECT_TRUE(view->handleDrop(&text));
    ASSERT_TRUE(waitUntil([&] { return !view->model()->isInspecting(); }, 20000));
    EXPECT_EQ(view->page(), "message");
    EXPECT_EQ(view->model()->errorMessage(), "The selected item is not a valid macOS application bundle.");

    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(app), QUrl::fromLocalFile(dir.filePath("notes.txt"))});
    EXPECT_TRUE(view->handleDrop(&drop));
    ASSERT_TRUE(waitUntil([&] { return !view->model()->isInspecting(); }, 20000));
    EXPECT_EQ(view->page(), "result");
    EXPECT_EQ(view->sectionTitles(),
              (QStringList{"Overview", "Code Signing", "Privacy & Permissions", "Bundle Size Breakdown",
                           "Largest Files", "Libraries & Bundles", "Embedded Code", "Executable",
                           "Mach-O Dependencies"}));
    ASSERT_EQ(view->recentApps().size(), 1);
    EXPECT_EQ(view->recentApps().first().name, "Tool.app");
    // The bundle's own icon, read from its ICNS file.
    const auto *icon = view->findChild<QLabel *>(QStringLiteral("bundleIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());

    // A drag over the report shows the screen's own highlight; leaving hides it.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(view->dropHighlight()->isVisible());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->dropHighlight()->isVisible());

    // Inspecting it again keeps one entry; a vanished entry is dropped and the panel is asked for.
    view->inspectApplication(app);
    ASSERT_TRUE(waitUntil([&] { return !view->model()->isInspecting(); }, 20000));
    EXPECT_EQ(view->recentApps().size(), 1);
    ASSERT_TRUE(QDir(app).removeRecursively());
    bool panelShown = false;
    view->chooseApplicationPath = [&] {
        panelShown = true;
        return QString();
    };
    const QList<QAction *> actions = view->openMenu()->actions();
    for (QAction *action : actions) {
        if (action->text() == "Tool.app")
            action->trigger();
    }
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(view->recentApps().isEmpty());
}

QLabel *labelWithText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// A bundle that asks for the camera without saying why, declares its privacy in two manifests
// (one broken) and carries a framework, a library and a helper.
QString privacyBundle(const QTemporaryDir &dir)
{
    const QString app = dir.filePath("Private.app");
    writeFile(app + "/Contents/Info.plist",
              info("<key>CFBundleName</key><string>Private</string>"
                   "<key>NSCameraUsageDescription</key><string> </string>"
                   "<key>NSMicrophoneUsageDescription</key><string>Records &lt;b&gt;voice&lt;/b&gt; memos.</string>"));
    writeFile(app + "/Contents/Resources/PrivacyInfo.xcprivacy",
              info("<key>NSPrivacyTrackingDomains</key><array><string>t.example</string></array>"
                   "<key>NSPrivacyAccessedAPITypes</key><array>"
                   "<dict><key>NSPrivacyAccessedAPIType</key><string>NSPrivacyAccessedAPICategoryDiskSpace</string></dict>"
                   "<dict><key>NSPrivacyAccessedAPIType</key><string>NSPrivacyAccessedAPICategoryFileTimestamp</string>"
                   "<key>NSPrivacyAccessedAPITypeReasons</key><array><string>C617.1</string></array></dict></array>"
                   "<key>NSPrivacyCollectedDataTypes</key><array>"
                   "<dict><key>NSPrivacyCollectedDataType</key><string>NSPrivacyCollectedDataTypeCrashData</string>"
                   "<key>NSPrivacyCollectedDataTypeLinked</key><false/>"
                   "<key>NSPrivacyCollectedDataTypePurposes</key><array><string>AppFunctionality</string></array></dict>"
                   "<dict><key>NSPrivacyCollectedDataType</key><string>NSPrivacyCollectedDataTypeName</string></dict>"
                   "</array>"));
    writeFile(app + "/Contents/Frameworks/Kit.framework/Resources/PrivacyInfo.xcprivacy", "not a list");
    writeFile(app + "/Contents/Frameworks/Kit.framework/Resources/Info.plist",
              info("<key>CFBundleName</key><string>Kit</string>"
                   "<key>CFBundleIdentifier</key><string>com.example.kit</string>"));
    writeFile(app + "/Contents/Frameworks/libz.dylib", QByteArray(3000, 'z'));
    writeFile(app + "/Contents/Helpers/runner", "#!/bin/sh\n");
    ::chmod((app + "/Contents/Helpers/runner").toUtf8().constData(), 0755);
    return app;
}

TEST(AppBundleInspectorView, ShowsPrivacyManifestsAndEmbeddedCode)
{
    TemporaryXdgFolders xdg;
    QTemporaryDir dir;
    const QString app = privacyBundle(dir);
    QWidget window;
    window.setPalette(AppAppearance::lightPalette());
    auto *view = new AppBundleInspectorView(&window);
    window.resize(900, 2600);
    view->resize(900, 2600);
    window.show();
    view->inspectApplication(app);
    ASSERT_TRUE(waitUntil([&] { return !view->model()->isInspecting(); }, 20000));
    ASSERT_EQ(view->page(), "result") << view->model()->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(view->sectionTitles(),
              (QStringList{"Overview", "Code Signing", "Privacy & Permissions", "Privacy Warnings", "Usage Descriptions",
                           "Bundle Size Breakdown", "Largest Files", "Libraries & Bundles", "Embedded Code",
                           "Privacy Manifests", "Executable", "Mach-O Dependencies"}));
    // Warnings in the order they arose: usage descriptions, then each manifest.
    const QStringList warnings{
        "NSCameraUsageDescription is present but its explanation is empty.",
        "The privacy manifest at Contents/Frameworks/Kit.framework/Resources/PrivacyInfo.xcprivacy could not be "
        "read as a property list.",
        "Contents/Resources/PrivacyInfo.xcprivacy declares NSPrivacyAccessedAPICategoryDiskSpace without any "
        "approved reason codes.",
        "Contents/Resources/PrivacyInfo.xcprivacy declares tracking domains but does not enable NSPrivacyTracking."};
    QStringList shown;
    for (const AppPrivacyWarning &warning : view->model()->result()->privacy.warnings)
        shown.append(warning.message);
    EXPECT_EQ(shown, warnings);
    for (const QString &warning : warnings)
        EXPECT_NE(labelWithText(view, warning), nullptr) << warning.toStdString();

    // Text from the bundle is never read as markup.
    QLabel *memo = labelWithText(view, "Records <b>voice</b> memos.");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->textFormat(), Qt::PlainText);

    // The manifests' groups are named by their owners; the embedded code by component.
    QStringList groups;
    for (QToolButton *toggle : view->findChildren<QToolButton *>()) {
        if (toggle->isCheckable())
            groups.append(toggle->text());
    }
    for (const char *name : {"Kit", "Application", "libz", "runner"})
        EXPECT_TRUE(groups.contains(name)) << name;
    for (QToolButton *toggle : view->findChildren<QToolButton *>()) {
        if (toggle->isCheckable())
            toggle->setChecked(true);
    }
    QLabel *noReasons = labelWithText(view, "No reasons declared");
    QLabel *nonePurposes = labelWithText(view, "None declared");
    ASSERT_NE(noReasons, nullptr);
    ASSERT_NE(nonePurposes, nullptr);
    EXPECT_TRUE(noReasons->isVisible());
    for (const char *text : {"Not Declared", "Helper Executable", "Dynamic Library", "com.example.kit",
                             "t.example", "NSPrivacyCollectedDataTypeCrashData", "AppFunctionality"})
        EXPECT_NE(labelWithText(view, text), nullptr) << text;

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        spinEventLoop(50);
        // The warning orange follows the switch and stays apart from the page.
        const QColor orange = noReasons->palette().color(QPalette::WindowText);
        EXPECT_EQ(orange, InspectorRows::warningColor(window.palette()));
        const QColor page = window.palette().color(QPalette::Base);
        EXPECT_GT(std::abs(orange.lightnessF() - page.lightnessF()), 0.25);
        auto *scroll = view->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        screenshot(scroll->widget(), dark ? "app-bundle-privacy-dark" : "app-bundle-privacy-light");
    }
}

TEST(AppBundleInspectorView, SaysWhenThereIsNothingToDeclare)
{
    TemporaryXdgFolders xdg;
    QTemporaryDir dir;
    const QString app = dir.filePath("Quiet.app");
    writeFile(app + "/Contents/Info.plist", info("<key>CFBundleName</key><string>Quiet</string>"));
    AppBundleInspectorView view;
    view.resize(900, 700);
    view.show();
    view.inspectApplication(app);
    ASSERT_TRUE(waitUntil([&] { return !view.model()->isInspecting(); }, 20000));
    EXPECT_NE(labelWithText(&view, "No privacy declarations or relevant signed capabilities were found."), nullptr);
    EXPECT_NE(labelWithText(&view, "No embedded code components were found in the standard bundle locations."),
              nullptr);
    EXPECT_FALSE(view.sectionTitles().contains("Privacy Manifests"));
    EXPECT_FALSE(view.sectionTitles().contains("Privacy Warnings"));
}

TEST(AppBundleInspectorView, NoticesWhenComponentsAreLeftOut)
{
    TemporaryXdgFolders xdg;
    QTemporaryDir dir;
    const QString app = dir.filePath("Many.app");
    writeFile(app + "/Contents/Info.plist", info("<key>CFBundleName</key><string>Many</string>"));
    for (int index = 0; index < 251; ++index)
        writeFile(app + QStringLiteral("/Contents/Frameworks/lib%1.dylib").arg(index), "x");
    const QString notice = "Only the first 250 components are shown.";
    AppBundleInspectorView view;
    view.resize(900, 700);
    view.show();
    view.inspectApplication(app);
    ASSERT_TRUE(waitUntil([&] { return !view.model()->isInspecting(); }, 20000));
    EXPECT_EQ(view.model()->result()->embeddedComponents.size(), 250);
    EXPECT_TRUE(view.sectionTitles().contains("Embedded Code (250)"));
    EXPECT_NE(labelWithText(&view, notice), nullptr);
    ASSERT_TRUE(QFile::remove(app + "/Contents/Frameworks/lib0.dylib"));
    view.inspectApplication(app);
    ASSERT_TRUE(waitUntil([&] { return !view.model()->isInspecting(); }, 20000));
    EXPECT_EQ(view.model()->result()->embeddedComponents.size(), 250);
    EXPECT_EQ(labelWithText(&view, notice), nullptr);
}

// The sections built straight from a report, as a signed bundle would give it.
TEST(AppBundleInspectorSections, CountCapabilitiesAndMarkAnotherSigner)
{
    AppPrivacyInspection privacy;
    for (const char *key : {"NSAppleEventsUsageDescription", "NSBluetoothAlwaysUsageDescription",
                            "NSCameraUsageDescription", "NSContactsUsageDescription",
                            "NSMicrophoneUsageDescription", "NSMotionUsageDescription"})
        privacy.usageDescriptions.append({key, QString(key).chopped(16), "Because."});
    privacy.capabilities = {{"com.apple.security.app-sandbox", "App Sandbox", "true"},
                            {"com.apple.security.application-groups", "Application Groups",
                             "group.example.one, group.example.two"}};
    AppBundleInspectionResult result;
    AppEmbeddedComponent component;
    component.relativePath = "Contents/Frameworks/Kit.framework";
    component.displayName = "Kit";
    component.type = AppEmbeddedComponent::ComponentType::framework;
    component.codeSigning.teamIdentifier = "OTHERTEAM";
    component.signerMatchesParent = false;
    result.embeddedComponents = {component};

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget page;
        page.setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        page.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&page);
        QStringList titles;
        const InspectorRows::SectionFactory section = [&](const QString &title) {
            auto *created = new InspectorRows::Section(title, &page);
            titles.append(title);
            layout->addWidget(created);
            return created;
        };
        AppPrivacySections::privacyAndPermissionsSections(privacy, section);
        AppPrivacySections::embeddedComponentsSection(result, section);
        EXPECT_EQ(titles, (QStringList{"Privacy & Permissions", "Usage Descriptions (6)",
                                       "Declared Capabilities", "Embedded Code"}));
        EXPECT_EQ(labelWithText(&page, "No privacy declarations or relevant signed capabilities were found."),
                  nullptr);
        page.resize(760, 900);
        page.show();
        for (QToolButton *toggle : page.findChildren<QToolButton *>())
            toggle->setChecked(true);
        QLabel *different = labelWithText(&page, "Different");
        ASSERT_NE(different, nullptr);
        EXPECT_EQ(different->palette().color(QPalette::WindowText), InspectorRows::errorColor(page.palette()));
        EXPECT_NE(labelWithText(&page, "OTHERTEAM"), nullptr);
        EXPECT_NE(labelWithText(&page, "group.example.one, group.example.two"), nullptr);
        screenshot(&page, dark ? "app-bundle-capabilities-dark" : "app-bundle-capabilities-light");
    }
}

TEST(AppBundleInspectorModel, OnlyTheNewestRequestPublishes)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("First.app");
    const QString second = dir.filePath("Second.app");
    writeFile(first + "/Contents/Info.plist", info("<key>CFBundleName</key><string>First</string>"));
    writeFile(second + "/Contents/Info.plist", info("<key>CFBundleName</key><string>Second</string>"));
    AppBundleInspectorModel model;
    model.inspect(first);
    model.inspect(second);
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }, 20000));
    spinEventLoop(200);
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->displayName, "Second");

    model.inspect(first);
    model.cancel();
    EXPECT_FALSE(model.isInspecting());
    spinEventLoop(300);
    EXPECT_FALSE(model.result());
    EXPECT_FALSE(model.errorMessage());
}

} // namespace
