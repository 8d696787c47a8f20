#include "Components/FileState/DropAreaView.h"
#include "Modules/Data/AppBundleInspector/AppBundleInspectorModel.h"
#include "Modules/Data/AppBundleInspector/AppBundleInspectorView.h"
#include "Navigation/ToolViewRegistry.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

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
              (QStringList{"Overview", "Code Signing", "Bundle Size Breakdown", "Largest Files", "Libraries & Bundles",
                           "Executable", "Mach-O Dependencies"}));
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
