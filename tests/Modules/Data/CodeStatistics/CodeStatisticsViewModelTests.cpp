#include "Modules/Data/CodeStatistics/CodeStatisticsViewModel.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool waitForScan(const CodeStatisticsViewModel &model)
{
    return testing_support::waitUntil([&] { return !model.isScanning(); }, 20000);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CodeStatisticsViewModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(project.filePath("App/main.c"), "int x;\n// c\n\n");
        writeFile(project.filePath("App/lib.py"), "x = 1\n");
        writeFile(project.filePath("Other/App/a.go"), "package a\n");
        writeFile(project.filePath("file.c"), "int y;\n");
    }
    QString folder(const char *name) const { return project.filePath(QLatin1String(name)); }

    testing_support::TemporaryXdgFolders xdg;
    QTemporaryDir project;
};

TEST_F(CodeStatisticsViewModelTest, AFileIsRefusedAndChangesNothingElse)
{
    CodeStatisticsViewModel model(QStringLiteral("W1"));
    model.selectFolder(folder("file.c"));
    EXPECT_EQ(model.errorMessage(), "Select a project folder instead of a file.");
    EXPECT_FALSE(model.folderPath());
    EXPECT_FALSE(model.isScanning());
    model.selectFolder(folder("missing"));
    EXPECT_EQ(model.errorMessage(), "Select a project folder instead of a file.");
}

TEST_F(CodeStatisticsViewModelTest, AScanIsShownSavedRecordedAndRestoredForItsWindowOnly)
{
    CodeStatisticsViewModel model(QStringLiteral("W1"));
    model.selectFolder(folder("App"));
    EXPECT_TRUE(model.isScanning());
    EXPECT_FALSE(model.errorMessage());
    ASSERT_TRUE(waitForScan(model));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->files(), 2);
    ASSERT_EQ(model.recentFolders().size(), 1);
    EXPECT_EQ(model.recentFolders().first().path, folder("App"));
    EXPECT_EQ(model.selectedRecentFolderID(), model.recentFolders().first().id);
    EXPECT_TRUE(model.scanResultURL().endsWith("/codeStatisticsResults.W1.json"));
    const auto saved = CodeStatisticsSnapshot::decode(readAll(model.scanResultURL()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->result, *model.result());
    EXPECT_EQ(saved->folderBookmarkData, model.folderBookmarkData());

    // A rescan keeps one recent entry for the folder.
    model.refreshScan();
    EXPECT_TRUE(model.result()); // stays on screen while the rescan runs
    ASSERT_TRUE(waitForScan(model));
    EXPECT_EQ(model.recentFolders().size(), 1);

    CodeStatisticsViewModel again(QStringLiteral("W1"));
    again.appeared();
    ASSERT_TRUE(again.result());
    EXPECT_EQ(*again.result(), *model.result());
    EXPECT_EQ(again.folderPath(), folder("App"));
    EXPECT_FALSE(again.isScanning());
    EXPECT_EQ(again.recentFolders().size(), 1);

    CodeStatisticsViewModel otherWindow(QStringLiteral("W2"));
    otherWindow.appeared();
    EXPECT_FALSE(otherWindow.result());
}

TEST_F(CodeStatisticsViewModelTest, AScreenWithoutAWindowKeepsNoFile)
{
    CodeStatisticsViewModel model{QString()};
    model.selectFolder(folder("App"));
    ASSERT_TRUE(waitForScan(model));
    EXPECT_TRUE(model.result());
    EXPECT_FALSE(QFile::exists(model.scanResultURL()));
}

TEST_F(CodeStatisticsViewModelTest, RestoresABareResultAndIgnoresADamagedFile)
{
    CodeStatisticsViewModel model(QStringLiteral("W3"));
    CodeStatisticsResult bare;
    bare.folderPath = folder("App");
    bare.scannedAt = QDateTime::currentDateTimeUtc();
    bare.languages = {{"C", 1, 1, 1, 1}};
    writeFile(model.scanResultURL(), QJsonDocument(bare.toJson()).toJson());
    model.appeared();
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->languages, bare.languages);
    EXPECT_EQ(model.folderPath(), folder("App"));
    EXPECT_FALSE(model.folderBookmarkData());

    CodeStatisticsViewModel damaged(QStringLiteral("W4"));
    writeFile(damaged.scanResultURL(), "{\"result\": {\"folderURL\": 3}}");
    damaged.appeared();
    EXPECT_FALSE(damaged.result());
    EXPECT_FALSE(damaged.errorMessage());
}

TEST_F(CodeStatisticsViewModelTest, ACancelledOrSupersededRunNeverReachesTheScreen)
{
    CodeStatisticsViewModel model(QStringLiteral("W5"));
    model.selectFolder(folder("App"));
    model.cancelScan();
    EXPECT_FALSE(model.isScanning());
    testing_support::spinEventLoop(300);
    EXPECT_FALSE(model.result());
    EXPECT_FALSE(QFile::exists(model.scanResultURL()));

    model.selectFolder(folder("Other"));
    model.selectFolder(folder("App"));
    ASSERT_TRUE(waitForScan(model));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->folderPath, folder("App"));
    testing_support::spinEventLoop(200);
    EXPECT_EQ(model.result()->folderPath, folder("App"));
}

TEST_F(CodeStatisticsViewModelTest, AFailedRefreshKeepsTheResultAndTheFile)
{
    writeFile(folder("Gone/a.c"), "x;\n");
    CodeStatisticsViewModel model(QStringLiteral("W6"));
    model.selectFolder(folder("Gone"));
    ASSERT_TRUE(waitForScan(model));
    ASSERT_TRUE(model.result());
    const QByteArray savedBefore = readAll(model.scanResultURL());
    ASSERT_TRUE(QDir(folder("Gone")).removeRecursively());
    model.refreshScan();
    ASSERT_TRUE(waitForScan(model));
    EXPECT_EQ(model.errorMessage(), "The selected folder could not be opened.");
    EXPECT_TRUE(model.result());
    EXPECT_EQ(readAll(model.scanResultURL()), savedBefore);
}

TEST_F(CodeStatisticsViewModelTest, AVanishedRecentFolderIsRemovedAndThePanelAskedFor)
{
    writeFile(folder("Temp/a.c"), "x;\n");
    CodeStatisticsViewModel model(QStringLiteral("W7"));
    model.selectFolder(folder("Temp"));
    ASSERT_TRUE(waitForScan(model));
    ASSERT_EQ(model.recentFolders().size(), 1);
    const RecentURLItem entry = model.recentFolders().first();
    ASSERT_TRUE(QDir(folder("Temp")).removeRecursively());
    QSignalSpy panel(&model, &CodeStatisticsViewModel::folderPanelRequested);
    model.openRecentFolder(entry);
    EXPECT_EQ(panel.count(), 1);
    EXPECT_TRUE(model.recentFolders().isEmpty());
    EXPECT_TRUE(model.result()); // the result on screen stays

    model.clearRecentFolders();
    EXPECT_FALSE(model.selectedRecentFolderID());
    EXPECT_FALSE(QFile::exists(model.recentFoldersStore().storageURL()));
}

TEST_F(CodeStatisticsViewModelTest, TitlesRecentFoldersWithTheSameNameByTheirParent)
{
    CodeStatisticsViewModel model(QStringLiteral("W8"));
    model.selectFolder(folder("App"));
    ASSERT_TRUE(waitForScan(model));
    model.selectFolder(folder("Other/App"));
    ASSERT_TRUE(waitForScan(model));
    ASSERT_EQ(model.recentFolders().size(), 2);
    const QString parent = QFileInfo(project.path()).fileName();
    EXPECT_EQ(model.recentFolderTitle(model.recentFolders().at(0)), "App (Other)");
    EXPECT_EQ(model.recentFolderTitle(model.recentFolders().at(1)), "App (" + parent + ")");
}

TEST_F(CodeStatisticsViewModelTest, DropsAreRefusedWhileScanningOrEmpty)
{
    CodeStatisticsViewModel model(QStringLiteral("W9"));
    EXPECT_FALSE(model.handleFolderDrop({}));
    EXPECT_TRUE(model.handleFolderDrop({QUrl::fromLocalFile(folder("App")),
                                        QUrl::fromLocalFile(folder("Other"))}));
    EXPECT_TRUE(model.isScanning());
    EXPECT_EQ(model.folderPath(), folder("App"));
    EXPECT_FALSE(model.handleFolderDrop({QUrl::fromLocalFile(folder("Other"))}));
    ASSERT_TRUE(waitForScan(model));
    EXPECT_TRUE(model.handleFolderDrop({QUrl::fromLocalFile(folder("file.c"))}));
    EXPECT_EQ(model.errorMessage(), "Select a project folder instead of a file.");
    EXPECT_TRUE(model.result());
}

TEST(CodeStatisticsFormats, PercentagesHaveOneDigitWithTiesToEven)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(CodeStatisticsViewModel::percentText(1.0 / 3.0, english), "33.3%");
    EXPECT_EQ(CodeStatisticsViewModel::percentText(0.0, english), "0.0%");
    EXPECT_EQ(CodeStatisticsViewModel::percentText(0.425, english), "42.5%");
    EXPECT_EQ(CodeStatisticsViewModel::percentText(0.0625, english), "6.2%");
    EXPECT_EQ(CodeStatisticsViewModel::percentText(1.0, english), "100.0%");
    EXPECT_EQ(CodeStatisticsViewModel::percentText(0.5, QLocale(QLocale::German)), "50,0%");
    EXPECT_EQ(CodeStatisticsViewModel::integerText(1234567, english), "1,234,567");
}

} // namespace
