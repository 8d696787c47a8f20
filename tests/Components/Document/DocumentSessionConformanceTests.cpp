// What every document tool does the same way, run over each tool's own model: open, edit, save,
// a change made by another program, the recent list, the unsaved-changes question and a window
// restored after a relaunch.
#include "Components/Document/DocumentSession.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Platform/UserDefaults.h"
#include "DocumentToolAdapters.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::waitUntil;
using testing_support::writeFile;

namespace {

const QString kWindow = QStringLiteral("A1B2C3D4-0000-4000-8000-00000000000A");

template <typename Tool>
class DocumentConformance : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults {folders.configHome() + QStringLiteral("/defaults.json")};
    FakeDocumentHost host;
    Tool tool;

    void SetUp() override
    {
        tool.make(kWindow, &host, defaults);
        tool.appear();
    }
    void TearDown() override
    {
        tool.model.reset();
        Tool::settle();
    }
    DocumentSession *session() { return tool.session(); }
    // A tool that only reads files binds no window to them, saves nothing and never asks.
    bool editsFiles() { return !session()->description().readOnly; }
    QString file(const QString &stem) const { return folders.root() + u'/' + stem + Tool::extension(); }
    QString sampleFile(const QString &stem = QStringLiteral("doc"))
    {
        const QString path = file(stem);
        EXPECT_TRUE(writeFile(path, Tool::sample().toUtf8()));
        return path;
    }
    // A tool that reads off the main thread has the document once its read is done.
    void waitForLoad()
    {
        if constexpr (requires { tool.waitForLoad(); })
            tool.waitForLoad();
    }
    bool load(const QString &path)
    {
        const bool started = session()->loadFile(path);
        waitForLoad();
        return started;
    }
    void openThroughThePanel(const QString &path)
    {
        host.openPanelResults.push_back(path);
        session()->openFile();
        waitForLoad();
        // A tool's demonstration or template holds nothing to lose, so no question comes first.
        ASSERT_FALSE(session()->unsavedChanges()->isPresented());
    }
    // Another program writes the file: other bytes, a size of its own, a later time.
    void changeOutside(const QString &path, const QByteArray &bytes)
    {
        testing_support::spinEventLoop(20);
        ASSERT_TRUE(writeFile(path, bytes));
    }
};

struct ToolNames
{
    template <typename T>
    static std::string GetName(int) { return T::name; }
};

using DocumentTools
    = testing::Types<HTMLEditorTool, MarkdownEditorTool, JSONEditorTool, TextInspectorTool, CSVEditorTool,
                     ConverterTool, SVGEditorTool, HTTPClientTool>;

// Whether a refused file is told in an alert (else in the tool's own place for it).
template <typename Tool>
constexpr bool alertsOnARefusedFile()
{
    if constexpr (requires { Tool::alertsOnARefusedFile; })
        return Tool::alertsOnARefusedFile;
    return true;
}

// Whether a leading U+FEFF is part of the text (else the encoding mark a read drops).
template <typename Tool>
constexpr bool readsALeadingMarkAsText()
{
    if constexpr (requires { Tool::readsALeadingMarkAsText; })
        return Tool::readsALeadingMarkAsText;
    return true;
}

// Whether New's document carries the unsaved mark until it has a file.
template <typename Tool>
constexpr bool newDocumentIsMarkedUnsaved()
{
    if constexpr (requires { Tool::newDocumentIsMarkedUnsaved; })
        return Tool::newDocumentIsMarkedUnsaved;
    return false;
}
TYPED_TEST_SUITE(DocumentConformance, DocumentTools, ToolNames);

TYPED_TEST(DocumentConformance, OpenBindsTheWindowToTheFileAndItsTitle)
{
    const QString path = this->sampleFile();
    this->openThroughThePanel(path);
    EXPECT_EQ(this->host.openPanels, 1);
    EXPECT_EQ(this->session()->currentText(), TypeParam::sample());
    ASSERT_FALSE(this->session()->recentFiles().isEmpty());
    EXPECT_EQ(this->session()->recentFiles().front().path, path);
    EXPECT_FALSE(this->session()->isDirty());
    if (!this->editsFiles()) {
        EXPECT_FALSE(this->session()->currentFilePath());
        return;
    }
    EXPECT_EQ(this->session()->currentFilePath(), std::optional<QString>(path));
    EXPECT_EQ(this->session()->title(), QFileInfo(path).fileName());
}

TYPED_TEST(DocumentConformance, AFileThatIsNotUTF8OrTooLargeIsRefusedAndNothingChanges)
{
    if (!this->editsFiles())
        GTEST_SKIP() << "a reading tool shows any bytes, saves nothing and never asks";
    if (!alertsOnARefusedFile<TypeParam>())
        GTEST_SKIP() << "the tool shows a refused file in place of its document";
    const QString before = this->session()->currentText();
    const QString bad = this->file(QStringLiteral("bad"));
    ASSERT_TRUE(writeFile(bad, QByteArray("ok \xff\xfe no")));
    EXPECT_FALSE(this->session()->loadFile(bad));
    EXPECT_EQ(this->session()->currentText(), before);
    EXPECT_FALSE(this->session()->currentFilePath());
    ASSERT_EQ(this->host.alerts.size(), 1);
    EXPECT_TRUE(this->host.alerts.front().startsWith(QStringLiteral("Could Not Open File: ")));
    EXPECT_EQ(this->session()->lastFailureLine(), QStringLiteral("Failed to read file: The file is not valid UTF-8 text."));

    const DocumentRead large = DocumentSession::readDocument(this->sampleFile(), 4);
    EXPECT_FALSE(large.text);
    EXPECT_FALSE(large.error.isEmpty());
}

TYPED_TEST(DocumentConformance, AnEditMakesTheBoundDocumentDirtyAndSaveWritesItAndCleans)
{
    if (!this->editsFiles())
        GTEST_SKIP() << "a reading tool shows any bytes, saves nothing and never asks";
    const QString path = this->sampleFile();
    this->openThroughThePanel(path);
    testing_support::spinEventLoop(5);
    this->tool.type(TypeParam::edited());
    EXPECT_TRUE(this->session()->isDirty());
    EXPECT_TRUE(this->session()->hasUnsavedChanges());
    EXPECT_EQ(this->session()->title(), QFileInfo(path).fileName() + QStringLiteral(" \u2022"));

    bool saved = false;
    this->session()->saveFile([&saved](bool ok) { saved = ok; });
    EXPECT_TRUE(saved);
    EXPECT_EQ(readFile(path), TypeParam::edited().toUtf8());
    EXPECT_FALSE(this->session()->isDirty());
    EXPECT_EQ(this->session()->title(), QFileInfo(path).fileName());
    EXPECT_EQ(this->host.savePanels, 0);
}

TYPED_TEST(DocumentConformance, SaveAsOfAnUntitledDocumentBindsItAndRecordsItAsRecent)
{
    if (!this->editsFiles())
        GTEST_SKIP() << "a reading tool shows any bytes, saves nothing and never asks";
    this->tool.type(TypeParam::edited());
    const QString target = this->file(QStringLiteral("chosen"));
    this->host.savePanelResults.push_back(target);
    bool saved = false;
    this->session()->saveFile([&saved](bool ok) { saved = ok; });
    EXPECT_TRUE(saved);
    EXPECT_EQ(this->host.proposedNames, QStringList {this->session()->description().untitledFileName});
    EXPECT_EQ(readFile(target), TypeParam::edited().toUtf8());
    EXPECT_EQ(this->session()->currentFilePath(), std::optional<QString>(target));
    ASSERT_FALSE(this->session()->recentFiles().isEmpty());
    EXPECT_EQ(this->session()->recentFiles().front().path, target);

    // A cancelled panel writes nothing and says so.
    this->host.savePanelResults.push_back(QString());
    bool answered = true;
    this->session()->saveAsFile([&answered](bool ok) { answered = ok; });
    EXPECT_FALSE(answered);
}

TYPED_TEST(DocumentConformance, AnOutsideChangeIsAskedAboutBeforeSaveWritesOverIt)
{
    if (!this->editsFiles())
        GTEST_SKIP() << "a reading tool shows any bytes, saves nothing and never asks";
    const QString path = this->sampleFile();
    this->openThroughThePanel(path);
    testing_support::spinEventLoop(5);
    this->tool.type(TypeParam::edited());
    this->changeOutside(path, QByteArray("changed by another program, and longer\n"));

    this->session()->saveFile();
    ASSERT_TRUE(waitUntil([this] { return this->session()->saveConflict()->isPresented(); }, 1000));
    EXPECT_EQ(readFile(path), QByteArray("changed by another program, and longer\n"));
    this->session()->saveConflict()->cancel();
    EXPECT_EQ(readFile(path), QByteArray("changed by another program, and longer\n"));
    EXPECT_TRUE(this->session()->isDirty());

    this->session()->saveFile();
    ASSERT_TRUE(waitUntil([this] { return this->session()->saveConflict()->isPresented(); }, 1000));
    this->session()->saveConflict()->overwrite();
    EXPECT_EQ(readFile(path), TypeParam::edited().toUtf8());
    EXPECT_FALSE(this->session()->isDirty());
}

TYPED_TEST(DocumentConformance, TheRecentListReopensAFileAndForgetsOneThatIsGone)
{
    const QString first = this->sampleFile(QStringLiteral("first"));
    const QString second = this->file(QStringLiteral("second"));
    ASSERT_TRUE(writeFile(second, TypeParam::edited().toUtf8()));
    ASSERT_TRUE(this->load(first));
    ASSERT_TRUE(this->load(second));
    ASSERT_EQ(this->session()->recentFiles().size(), 2);
    EXPECT_EQ(this->session()->recentFiles().front().path, second);

    const RecentURLItem older = this->session()->recentFiles().back();
    this->session()->openRecentFile(older);
    this->waitForLoad();
    EXPECT_EQ(this->session()->currentText(), TypeParam::sample());
    if (this->editsFiles()) {
        EXPECT_EQ(this->session()->currentFilePath(), std::optional<QString>(first));
    }

    ASSERT_TRUE(QFile::remove(second));
    const RecentURLItem gone = this->session()->recentFiles().back();
    ASSERT_EQ(gone.path, second);
    this->session()->openRecentFile(gone);
    this->waitForLoad();
    EXPECT_EQ(this->session()->recentFiles().size(), 1);
    EXPECT_EQ(this->host.openPanels, 1);
    EXPECT_EQ(this->session()->currentText(), TypeParam::sample());
}

TYPED_TEST(DocumentConformance, UnsavedWorkIsAskedAboutAndCancelKeepsIt)
{
    if (!this->editsFiles())
        GTEST_SKIP() << "a reading tool shows any bytes, saves nothing and never asks";
    const QString path = this->sampleFile();
    ASSERT_TRUE(this->load(path));
    testing_support::spinEventLoop(5);
    this->tool.type(TypeParam::edited());

    this->session()->startNewDocument();
    ASSERT_TRUE(this->session()->unsavedChanges()->isPresented());
    this->session()->unsavedChanges()->cancel();
    EXPECT_EQ(this->session()->currentText(), TypeParam::edited());
    EXPECT_EQ(this->session()->currentFilePath(), std::optional<QString>(path));

    this->session()->startNewDocument();
    ASSERT_TRUE(this->session()->unsavedChanges()->isPresented());
    this->session()->unsavedChanges()->discardChanges();
    EXPECT_FALSE(this->session()->currentFilePath());
    const bool marked = newDocumentIsMarkedUnsaved<TypeParam>();
    EXPECT_EQ(this->session()->isDirty(), marked);
    EXPECT_EQ(this->session()->title(),
              this->session()->description().untitledTitle + (marked ? QStringLiteral(" \u2022") : QString()));
    EXPECT_EQ(readFile(path), TypeParam::sample().toUtf8());
}

TYPED_TEST(DocumentConformance, ARestoredWindowKeepsItsTextFileAndUnsavedEdits)
{
    if (!this->editsFiles())
        GTEST_SKIP() << "a reading tool shows any bytes, saves nothing and never asks";
    const QString path = this->sampleFile();
    ASSERT_TRUE(this->load(path));
    testing_support::spinEventLoop(5);
    this->tool.type(TypeParam::edited());

    TypeParam restored;
    restored.make(kWindow, &this->host, this->defaults);
    restored.appear();
    EXPECT_EQ(restored.session()->currentText(), TypeParam::edited());
    EXPECT_EQ(restored.session()->currentFilePath(), std::optional<QString>(path));
    EXPECT_TRUE(restored.session()->isDirty());
    EXPECT_FALSE(restored.session()->isChangedOnDisk());

    // A file changed while no window watched it: the restored window's Save asks first.
    this->tool.model.reset();
    TypeParam::settle();
    this->changeOutside(path, QByteArray("written while closed, a new size\n"));
    TypeParam reopened;
    reopened.make(kWindow, &this->host, this->defaults);
    reopened.appear();
    EXPECT_TRUE(reopened.session()->isChangedOnDisk());
    reopened.session()->saveFile();
    ASSERT_TRUE(waitUntil([&reopened] { return reopened.session()->saveConflict()->isPresented(); }, 1000));
}

TYPED_TEST(DocumentConformance, AnUntitledTextComesBackWholeEvenWithALeadingByteOrderMark)
{
    // A CSV table reads a leading U+FEFF as the file's encoding mark, never as text.
    const QString mark = readsALeadingMarkAsText<TypeParam>() ? QStringLiteral("\uFEFF") : QString();
    const QString text = mark + TypeParam::edited();
    this->tool.type(text);
    TypeParam restored;
    restored.make(kWindow, &this->host, this->defaults);
    restored.appear();
    EXPECT_EQ(restored.session()->currentText(), text);
    EXPECT_FALSE(restored.session()->currentFilePath());
}

TYPED_TEST(DocumentConformance, FindOpensStepsAndClosesWithFreshCommands)
{
    this->session()->openFind();
    EXPECT_TRUE(this->session()->isFindVisible());
    ASSERT_TRUE(this->session()->findCommand());
    const QUuid first = this->session()->findCommand()->id;
    this->session()->findNext();
    EXPECT_NE(this->session()->findCommand()->id, first);
    EXPECT_EQ(this->session()->findCommand()->action, TextFindAction::next);
    this->session()->selectFindMatch(TextRange {2, 3});
    EXPECT_EQ(this->session()->currentFindHighlight(), std::optional<TextRange>(TextRange {2, 3}));
    ASSERT_TRUE(this->session()->findJumpRequest());
    this->session()->showFind();
    EXPECT_FALSE(this->session()->isFindVisible());
    EXPECT_FALSE(this->session()->currentFindHighlight());
}

} // namespace
