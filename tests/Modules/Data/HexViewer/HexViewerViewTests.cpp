#include "Components/FileState/DropAreaView.h"
#include "Modules/Data/HexViewer/HexDumpView.h"
#include "Modules/Data/HexViewer/HexViewerModel.h"
#include "Modules/Data/HexViewer/HexViewerView.h"
#include "Navigation/ToolViewRegistry.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(HexViewerView, StartsAtTheDropAreaAndShowsAChosenFile)
{
    std::unique_ptr<QWidget> widget(ToolViewRegistry::makeView(Module::hexViewer, {}, nullptr));
    auto *view = dynamic_cast<HexViewerView *>(widget.get());
    ASSERT_NE(view, nullptr);
    view->resize(800, 400);
    view->show();
    EXPECT_FALSE(view->isShowingDump());
    // A cancelled panel changes nothing.
    view->chooseOpenPath = [] { return QString(); };
    view->openFile();
    EXPECT_FALSE(view->isShowingDump());

    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    writeFile(path, QByteArray("0123456789abcdefXYZ"));
    view->chooseOpenPath = [&] { return path; };
    view->dropArea()->actionButton()->click();
    EXPECT_TRUE(view->isShowingDump());
    ASSERT_TRUE(waitUntil([&] { return view->model()->state() == HexViewerModel::State::dump; }));
    EXPECT_EQ(view->dumpView()->visibleText(),
              "00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  |0123456789abcdef|\n"
              "00000010  58 59 5a                                          |XYZ|");

    // The Open button's tooltip names the menu's shortcut; the button holds none itself.
    for (QToolButton *button : view->findChildren<QToolButton *>())
        if (button->text() == "Open") {
            EXPECT_TRUE(button->toolTip().startsWith("Open a file to view its hex dump."));
            EXPECT_TRUE(button->shortcut().isEmpty());
        }
}

TEST(HexViewerView, ADroppedFileIsShown)
{
    HexViewerView view(nullptr);
    view.resize(800, 400);
    view.show();
    QTemporaryDir dir;
    const QString first = dir.filePath("first");
    writeFile(first, QByteArray());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(dir.filePath("second"))});
    EXPECT_FALSE(view.handleDrop(nullptr));
    ASSERT_TRUE(view.handleDrop(&data));
    ASSERT_TRUE(waitUntil([&] { return view.model()->state() == HexViewerModel::State::message; }));
    EXPECT_EQ(view.dumpView()->visibleText(), "File is empty.");
    EXPECT_EQ(view.model()->selectedFilePath(), first);
}

} // namespace
