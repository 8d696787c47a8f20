#include "Components/FileState/DropAreaView.h"
#include "Modules/Data/CodeStatistics/CodeStatisticsView.h"
#include "Modules/Data/CodeStatistics/CodeStatisticsViewModel.h"
#include "Navigation/ToolViewRegistry.h"

#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() && action->text().isEmpty() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST(CodeStatisticsView, GoesFromTheDropAreaToTheScanAndItsTable)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("App/main.c"), QByteArray("int a;\nint b;\n// c\n"));
    writeFile(dir.filePath("App/run.py"), QByteArray("x = 1\n"));
    writeFile(dir.filePath("file.c"), QByteArray("x\n"));

    ToolViewArguments arguments;
    arguments.windowID = QStringLiteral("V1");
    std::unique_ptr<QWidget> widget(ToolViewRegistry::makeView(Module::codeStatistics, arguments, nullptr));
    auto *view = dynamic_cast<CodeStatisticsView *>(widget.get());
    ASSERT_NE(view, nullptr);
    view->resize(900, 600);
    view->show();
    EXPECT_EQ(view->page(), "drop");
    EXPECT_EQ(menuTexts(view->openMenu()), QStringList{"Choose Folder\u2026"});
    EXPECT_FALSE(view->cancelAction()->isVisible());
    EXPECT_FALSE(view->refreshAction()->isVisible());

    // A file in place of a folder: the message with its button.
    view->chooseFolderPath = [&] { return dir.filePath("file.c"); };
    view->dropArea()->actionButton()->click();
    EXPECT_EQ(view->page(), "message");

    view->chooseFolderPath = [&] { return dir.filePath("App"); };
    view->chooseFolder();
    EXPECT_EQ(view->page(), "loading");
    EXPECT_TRUE(view->cancelAction()->isVisible());
    EXPECT_FALSE(view->openButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !view->viewModel()->isScanning(); }, 20000));
    EXPECT_EQ(view->page(), "results");
    EXPECT_TRUE(view->refreshAction()->isVisible());
    EXPECT_EQ(view->cardText(0), "2");
    EXPECT_EQ(view->cardText(1), "3");
    EXPECT_EQ(view->cardText(4), "4");
    QAbstractItemModel *table = view->table()->model();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->headerData(6, Qt::Horizontal).toString(), "Code %");
    EXPECT_EQ(table->index(0, 0).data().toString(), "C");
    EXPECT_EQ(table->index(0, 6).data().toString(), QLocale().toString(66.7, 'f', 1) + QLocale().percent());
    EXPECT_EQ(menuTexts(view->openMenu()),
              (QStringList{"Choose Folder\u2026", "-", "Recent Folders", "App", "-", "Clear Recent Folders"}));

    // A dropped file keeps the result and shows the red line.
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(dir.filePath("file.c"))});
    EXPECT_TRUE(view->handleFolderDrop(&drop));
    EXPECT_EQ(view->page(), "results");
    EXPECT_EQ(view->viewModel()->errorMessage(), "Select a project folder instead of a file.");

    // Hiding the tool cancels a running scan; the result stays.
    view->viewModel()->refreshScan();
    view->hide();
    EXPECT_FALSE(view->viewModel()->isScanning());

    // A new screen of the same window shows the saved result at once.
    std::unique_ptr<QWidget> again(ToolViewRegistry::makeView(Module::codeStatistics, arguments, nullptr));
    again->show();
    EXPECT_EQ(static_cast<CodeStatisticsView *>(again.get())->page(), "results");
}

TEST(CodeStatisticsView, AFolderWithoutSourcesShowsTheMessageUnderTheCards)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Empty/notes.txt"), QByteArray("x\n"));
    ToolViewArguments arguments;
    arguments.windowID = QStringLiteral("V2");
    CodeStatisticsView view(arguments.windowID);
    view.show();
    view.viewModel()->selectFolder(dir.filePath("Empty"));
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isScanning(); }, 20000));
    EXPECT_EQ(view.page(), "results");
    EXPECT_FALSE(view.table()->isVisibleTo(&view));
    EXPECT_EQ(view.cardText(0), "0");
}

TEST(CodeStatisticsView, TakesADragOverTheWholeScreenAndRefusesItWhileScanning)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("App/main.c"), QByteArray("int a;\n"));
    CodeStatisticsView view(QStringLiteral("V3"));
    view.resize(800, 500);
    view.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath("App"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view.dropArea()->isTargeted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    EXPECT_FALSE(view.dropArea()->isTargeted());
    EXPECT_TRUE(view.viewModel()->isScanning());
    QDragEnterEvent during(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    during.ignore();
    QCoreApplication::sendEvent(&view, &during);
    EXPECT_FALSE(during.isAccepted());
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isScanning(); }, 20000));
    EXPECT_EQ(view.page(), "results");
}

} // namespace
