#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/CSV/CSVParser.h"
#include "Modules/Data/CSV/CSVWriter.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class CSVEditorViewModelTest : public testing::Test
{
protected:
    QString windowID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QTemporaryDir files;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    static bool idle(const CSVEditorViewModel &model) { return !model.isLoading(); }
};

TEST_F(CSVEditorViewModelTest, FirstAppearanceWithoutStateStartsANewDirtyDocument)
{
    CSVEditorViewModel model(windowID);
    model.screenDidAppear();
    ASSERT_TRUE(model.hasDocument());
    EXPECT_EQ(model.document().headers, (QStringList {"A", "B", "C", "D", "E"}));
    EXPECT_EQ(model.document().rows.size(), 10);
    EXPECT_EQ(model.document().rows.at(9).id, 9);
    EXPECT_TRUE(model.isDirty());
    EXPECT_EQ(model.viewTitle(), QStringLiteral("CSV Editor (Untitled Draft) \u2022"));
    CSVEditorViewModel::flushDraftWrites();
    EXPECT_EQ(readFile(model.textStorageURL()),
              QByteArray("A,B,C,D,E\n,,,,\n,,,,\n,,,,\n,,,,\n,,,,\n,,,,\n,,,,\n,,,,\n,,,,\n,,,,"));
    EXPECT_TRUE(model.textStorageURL().endsWith("/csvEditor." + windowID + ".csv"));
}

TEST_F(CSVEditorViewModelTest, LoadsAFileInTheBackgroundAndRemembersIt)
{
    const QString path = file("data.csv", "name;age\nAnn;30\n");
    CSVEditorViewModel model(windowID);
    int replaced = 0;
    QObject::connect(&model, &CSVEditorViewModel::documentReplaced, [&] { ++replaced; });
    const QUuid table = model.tableInstanceID();
    model.loadFile(path);
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.showsPlaceholder());
    ASSERT_TRUE(waitUntil([&] { return idle(model); }));
    ASSERT_TRUE(model.hasDocument());
    EXPECT_EQ(model.document().delimiter, QLatin1Char(';'));
    EXPECT_EQ(model.document().cell(0, 1), QStringLiteral("30"));
    EXPECT_FALSE(model.isDirty());
    EXPECT_NE(model.tableInstanceID(), table);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(model.currentFilePath(), path);
    EXPECT_EQ(model.viewTitle(), QStringLiteral("data.csv"));
    ASSERT_EQ(model.recentFiles().size(), 1);
    EXPECT_EQ(model.recentFiles().front().path, path);
    // Unchanged from its file, the document keeps no copy as a draft.
    CSVEditorViewModel::flushDraftWrites();
    EXPECT_FALSE(QFile::exists(model.textStorageURL()));
}

// An opened file needs no draft copy: restore reads the file itself, so a file whose text the
// draft would not reproduce byte for byte (a final line break) does not come back modified.
TEST_F(CSVEditorViewModelTest, AnUnchangedFileKeepsNoDraftAndComesBackUnmodified)
{
    const QString path = file("final-newline.csv", "a,b\n1,2\n");
    {
        CSVEditorViewModel model(windowID);
        model.loadFile(path);
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
        CSVEditorViewModel::flushDraftWrites();
        EXPECT_FALSE(QFile::exists(model.textStorageURL()));
    }
    for (int restart = 0; restart < 2; ++restart) {
        CSVEditorViewModel model(windowID);
        model.screenDidAppear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
        EXPECT_FALSE(model.isDirty()) << "restart " << restart;
        EXPECT_EQ(model.document().cell(0, 1), QStringLiteral("2"));
        CSVEditorViewModel::flushDraftWrites();
    }
    {
        // An edit is kept as a draft, and saving makes the draft unnecessary again.
        CSVEditorViewModel model(windowID);
        model.screenDidAppear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
        model.editableDocument().rows.mutableAt(0).cells.set(0, QStringLiteral("9"));
        model.documentDidChange();
        CSVEditorViewModel::flushDraftWrites();
        EXPECT_EQ(readFile(model.textStorageURL()), QByteArray("a,b\n9,2"));
        CSVEditorViewModel restored(windowID);
        restored.screenDidAppear();
        ASSERT_TRUE(waitUntil([&] { return idle(restored) && restored.hasDocument(); }));
        EXPECT_TRUE(restored.isDirty());
        EXPECT_EQ(restored.document().cell(0, 0), QStringLiteral("9"));
        ASSERT_TRUE(restored.writeDocument(path, false));
        CSVEditorViewModel::flushDraftWrites();
        EXPECT_FALSE(QFile::exists(restored.textStorageURL()));
    }
}

TEST_F(CSVEditorViewModelTest, ADraftWithBytesThatAreNotUtf8IsKeptAndTheUserTold)
{
    CSVEditorViewModel model(windowID);
    ASSERT_TRUE(writeFile(model.textStorageURL(), "name\ncaf\xe9"));
    model.screenDidAppear();
    ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
    EXPECT_EQ(model.document().cell(0, 0), QStringLiteral("caf\uFFFD"));
    ASSERT_TRUE(model.draftNotice().has_value());
    EXPECT_TRUE(model.draftNotice()->contains(QStringLiteral("not UTF-8")));
    EXPECT_TRUE(model.isDirty());
}

TEST_F(CSVEditorViewModelTest, AFailedDraftWriteIsShown)
{
    CSVEditorViewModel model(windowID);
    // A folder where the draft should be makes every atomic write fail.
    ASSERT_TRUE(QDir().mkpath(model.textStorageURL()));
    model.createNewDocument();
    ASSERT_TRUE(waitUntil([&] { return model.draftSaveError().has_value(); }));
    EXPECT_TRUE(model.draftSaveError()->startsWith(QStringLiteral("The draft could not be saved: ")));
    EXPECT_EQ(model.draftNotice(), model.draftSaveError());
    ASSERT_TRUE(QDir(model.textStorageURL()).removeRecursively());
    model.editableDocument().rows.mutableAt(0).cells.set(0, QStringLiteral("ok"));
    model.documentDidChange();
    ASSERT_TRUE(waitUntil([&] { return !model.draftSaveError().has_value(); }));
    EXPECT_TRUE(readFile(model.textStorageURL()).startsWith("A,B,C,D,E\nok"));
}

TEST_F(CSVEditorViewModelTest, InvalidUtf8FailsWithTheOpenMessageAndKeepsTheRememberedFile)
{
    const QString good = file("good.csv", "a\n1");
    const QString bad = file("latin1.csv", "caf\xe9\n1");
    CSVEditorViewModel model(windowID);
    model.loadFile(good);
    ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
    model.loadFile(bad);
    ASSERT_TRUE(waitUntil([&] { return idle(model); }));
    EXPECT_FALSE(model.hasDocument());
    EXPECT_EQ(model.errorMessage(), CSVEditorViewModel::openFailedMessage());
    EXPECT_EQ(model.currentFilePath(), good);
    model.loadFile(files.filePath("missing.csv"));
    ASSERT_TRUE(waitUntil([&] { return idle(model); }));
    EXPECT_EQ(model.errorMessage(), CSVEditorViewModel::openFailedMessage());
}

TEST_F(CSVEditorViewModelTest, ANewerLoadOrNewDocumentSupersedesARunningLoad)
{
    QByteArray big = "id,text\n";
    for (int i = 0; i < 200000; ++i)
        big += QByteArray::number(i) + ",some text to make the file larger\n";
    const QString a = file("a.csv", big);
    const QString b = file("b.csv", "only,b\n1,2");
    CSVEditorViewModel model(windowID);
    model.loadFile(a);
    EXPECT_TRUE(model.showLoadingIndicator()); // large files show it at once
    model.loadFile(b);
    ASSERT_TRUE(waitUntil([&] { return idle(model); }));
    spinEventLoop(300);
    EXPECT_EQ(model.document().headers, (QStringList {"only", "b"}));
    model.loadFile(a);
    model.createNewDocument();
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.showLoadingIndicator());
    spinEventLoop(600);
    EXPECT_EQ(model.document().headers.size(), 5);
    EXPECT_FALSE(model.currentFilePath());
}

TEST_F(CSVEditorViewModelTest, LargeFilesShowTheirFirstRowsBeforeTheWholeDocument)
{
    QByteArray big = "id,text\n";
    for (int i = 0; i < 300000; ++i)
        big += QByteArray::number(i) + ",\"quoted, text\"\n";
    const QString path = file("big.csv", big);
    CSVEditorViewModel model(windowID);
    bool sawPreview = false;
    QObject::connect(&model, &CSVEditorViewModel::previewChanged, [&] {
        if (model.preview())
            sawPreview = model.preview()->rows.size() > 100 && !model.hasDocument();
    });
    model.loadFile(path);
    ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }, 20000));
    EXPECT_TRUE(sawPreview);
    EXPECT_FALSE(model.preview());
    EXPECT_EQ(model.document().rows.size(), 300000);
    EXPECT_EQ(model.document().cell(299999, 1), QStringLiteral("quoted, text"));
}

TEST_F(CSVEditorViewModelTest, SavingChecksForOutsideChangesAndWritesAtomically)
{
    const QString path = file("s.csv", "a,b\n1,2");
    CSVEditorViewModel model(windowID);
    model.loadFile(path);
    ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
    model.editableDocument().rows.mutableAt(0).cells.set(0, QStringLiteral("x,y"));
    model.documentDidChange();
    model.setDirty(true);
    EXPECT_EQ(model.checkSave(), CSVEditorViewModel::SaveCheck::Ready);
    ASSERT_TRUE(model.writeDocument(path, false));
    EXPECT_EQ(readFile(path), QByteArray("a,b\n\"x,y\",2"));
    EXPECT_FALSE(model.isDirty());
    // Another program changes the file.
    QThread::msleep(20);
    writeFile(path, "a,b\n9,9,9\n");
    EXPECT_EQ(model.checkSave(), CSVEditorViewModel::SaveCheck::Conflict);
    // A write that cannot happen keeps the document and its state.
    model.setDirty(true);
    EXPECT_FALSE(model.writeDocument(files.filePath("no/such/folder/x.csv"), true));
    EXPECT_EQ(model.errorMessage(), CSVEditorViewModel::saveFailedMessage());
    EXPECT_TRUE(model.isDirty());
    EXPECT_EQ(model.currentFilePath(), path);
    // Save as records the file at the front of the recent list.
    const QString other = files.filePath("other.csv");
    ASSERT_TRUE(model.writeDocument(other, true));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.recentFiles().front().path, other);
    EXPECT_EQ(model.proposedSaveName(), QStringLiteral("other.csv"));
    CSVEditorViewModel fresh(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_EQ(fresh.checkSave(), CSVEditorViewModel::SaveCheck::NoDocument);
    fresh.createNewDocument();
    EXPECT_EQ(fresh.checkSave(), CSVEditorViewModel::SaveCheck::NeedsSaveAs);
    EXPECT_EQ(fresh.proposedSaveName(), QStringLiteral("Untitled.csv"));
}

TEST_F(CSVEditorViewModelTest, DraftRestoresWithItsDelimiterAndDirtyFlag)
{
    {
        // One column whose text holds commas, written with a semicolon: detection on the
        // draft's text would split it at the commas.
        CSVEditorViewModel model(windowID);
        CSVDocument document;
        document.delimiter = QLatin1Char(';');
        document.headers = {"x,y"};
        document.rows.append(CSVRow {0, CSVCells(QStringList {"1,2"})});
        model.setDocument(document);
        CSVEditorViewModel::flushDraftWrites();
        EXPECT_EQ(readFile(model.textStorageURL()), QByteArray("x,y\n1,2"));
    }
    {
        CSVEditorViewModel model(windowID);
        model.screenDidAppear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
        EXPECT_EQ(model.document().delimiter, QLatin1Char(';'));
        EXPECT_EQ(model.document().headers, (QStringList {"x,y"}));
        EXPECT_TRUE(model.isDirty()); // untitled
    }
    const QString path = file("d.csv", "a;b\n1;2");
    {
        CSVEditorViewModel model(windowID);
        model.loadFile(path);
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
        model.updateDelimiter(QLatin1Char(','));
        EXPECT_TRUE(model.isDirty());
        CSVEditorViewModel::flushDraftWrites();
    }
    {
        // The draft differs from the file: dirty.
        CSVEditorViewModel model(windowID);
        model.screenDidAppear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
        EXPECT_EQ(model.document().delimiter, QLatin1Char(','));
        EXPECT_TRUE(model.isDirty());
        model.updateDelimiter(QLatin1Char(';'));
        CSVEditorViewModel::flushDraftWrites();
    }
    {
        // The draft now equals the file's text: clean.
        CSVEditorViewModel model(windowID);
        model.screenDidAppear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.hasDocument(); }));
        EXPECT_EQ(model.document().delimiter, QLatin1Char(';'));
        EXPECT_FALSE(model.isDirty());
    }
}

TEST_F(CSVEditorViewModelTest, EmptyDraftFallsBackToTheFileOrToNothing)
{
    CSVEditorViewModel model(windowID);
    writeFile(model.textStorageURL(), "");
    model.screenDidAppear();
    ASSERT_TRUE(waitUntil([&] { return idle(model); }));
    spinEventLoop(50);
    EXPECT_FALSE(model.hasDocument());
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(CSVEditorViewModelTest, ColumnsAndDelimiter)
{
    CSVEditorViewModel model(windowID);
    model.insertColumn(QStringLiteral("Only"), 3);
    EXPECT_EQ(model.document().headers, QStringList {"Only"});
    EXPECT_EQ(model.document().rows.size(), 1);
    EXPECT_TRUE(model.isDirty());
    model.setDocument(CSVParser::parse(QStringLiteral("a,b,c,d,e\n1,2,3,4,5")));
    model.editableDocument().rows.append(CSVRow {1, CSVCells(QStringList {"x"})});
    model.insertColumn(QStringLiteral("N"), 2);
    EXPECT_EQ(model.document().rows.at(0).cells.toList(),
              (QStringList {"1", "2", "", "3", "4", "5"}));
    EXPECT_EQ(model.document().rows.at(1).cells.toList(), (QStringList {"x", ""}));
    model.deleteColumn(1);
    EXPECT_EQ(model.document().rows.at(0).cells.toList(), (QStringList {"1", "", "3", "4", "5"}));
    EXPECT_EQ(model.document().rows.at(1).cells.toList(), (QStringList {"x"}));
    model.setDirty(false);
    model.renameColumn(7, QStringLiteral("z"));
    EXPECT_FALSE(model.isDirty());
    model.renameColumn(0, QStringLiteral("a"));
    EXPECT_TRUE(model.isDirty());
    model.setDirty(false);
    model.updateDelimiter(QLatin1Char(','));
    EXPECT_FALSE(model.isDirty());
}

TEST_F(CSVEditorViewModelTest, FindMatchesCellsIgnoringCase)
{
    CSVDocument document = CSVParser::parse(QStringLiteral("Total,B,C\nxAbx,a b,AB\nb"));
    const auto matches = CSVEditorViewModel::findMatches(QStringLiteral("ab"), document);
    EXPECT_EQ(matches, (QList<CSVCellCoordinate> {{0, 0}, {0, 2}}));
    EXPECT_TRUE(CSVEditorViewModel::findMatches(QStringLiteral("total"), document).isEmpty());
    document.rows.mutableAt(0).cells.append(QStringLiteral("ab"));
    EXPECT_EQ(CSVEditorViewModel::findMatches(QStringLiteral("ab"), document).size(), 2);
}

TEST_F(CSVEditorViewModelTest, RecentTitlesTellSameNamesApart)
{
    const QString a = files.filePath("a");
    const QString b = files.filePath("b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    writeFile(a + "/data.csv", "x\n1");
    writeFile(b + "/data.csv", "x\n1");
    writeFile(a + "/solo.csv", "x\n1");
    CSVEditorViewModel model(windowID);
    model.clearRecentFiles();
    for (const QString path : {a + "/data.csv", b + "/data.csv", a + "/solo.csv"}) {
        model.loadFile(path);
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.currentFilePath() == path; }));
    }
    QStringList titles;
    for (const auto &item : model.recentFiles())
        titles << model.recentFileTitle(item);
    EXPECT_EQ(titles, (QStringList {"solo.csv", "data.csv (b)", "data.csv (a)"}));
    QFile::remove(b + "/data.csv");
    EXPECT_FALSE(model.resolveRecentFile(model.recentFiles().at(1)));
    EXPECT_EQ(model.recentFiles().size(), 2);
    model.clearRecentFiles();
    EXPECT_TRUE(model.recentFiles().isEmpty());
}

} // namespace
