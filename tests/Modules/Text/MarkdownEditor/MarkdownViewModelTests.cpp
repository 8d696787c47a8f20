// The Markdown editor's document road without widgets: the state table, the text hand-over, the
// questions, the outside-change watch (also across a relaunch), links, find and scrolling.
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <thread>

using testing_support::readFile;
using testing_support::spinEventLoop;
using testing_support::waitUntil;
using testing_support::writeFile;

namespace {

using FakeHost = FakeDocumentHost;

class FakeBridge final : public CodeEditorBridge
{
public:
    QString text;
    QList<double> applied;
    QString currentText() const override { return text; }
    void applyTextEdit(TextRange, const QString &) override {}
    void applyScrollProgress(double progress) override { applied.append(progress); }
};

class FakeScroll final : public ScrollPositionBridge
{
public:
    QList<double> applied;
    void applyScrollProgress(double progress) override { applied.append(progress); }
};

class MarkdownModel : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults{folders.configHome() + QStringLiteral("/defaults.json")};
    FakeHost host;
    const QString windowID = QStringLiteral("8C3A1B7E-0F41-4C9A-9D2B-6E5F4A3B2C1D");
    std::unique_ptr<MarkdownViewModel> model = make();
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();

    std::unique_ptr<MarkdownViewModel> make()
    {
        return std::make_unique<MarkdownViewModel>(windowID, &host, defaults);
    }
    QString file(const QString &name) const { return folders.root() + u'/' + name; }
    // The user types: the editor holds NEW_TEXT and reports it.
    void type(const QString &newText)
    {
        model->setEditorBridge(bridge);
        bridge->text = newText;
        model->editorTextChanged(newText);
    }
    void nextTurn() { spinEventLoop(5); }
    // A file change the monitor sees as new: a different size and a later time.
    void changeOutside(const QString &path, const QByteArray &bytes)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(writeFile(path, bytes));
    }
    // Skips the demonstration, so windows start empty.
    void noDemo() { defaults.setBool(QStringLiteral("markdown.didLoadDemo"), true); }
};

} // namespace

// State and title -------------------------------------------------------------------------------

TEST_F(MarkdownModel, TheStateTableAndTitles)
{
    noDemo();
    model->appear();
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::draft);
    EXPECT_EQ(model->viewTitle(), QStringLiteral("Markdown Editor (Untitled Draft)"));
    type(QStringLiteral("draft text"));
    nextTurn();
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::draft);
    EXPECT_FALSE(model->isDirty());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("Markdown Editor (Untitled Draft)"));

    ASSERT_TRUE(writeFile(file(QStringLiteral("notes.md")), "# Notes\n"));
    model->unsavedChanges()->request(false, [] {});
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("notes.md"))));
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::clean);
    EXPECT_EQ(model->viewTitle(), QStringLiteral("notes.md"));
    nextTurn();
    type(QStringLiteral("# Notes\nmore"));
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::dirty);
    EXPECT_EQ(model->viewTitle(), QStringLiteral("notes.md \u2022"));

    ASSERT_TRUE(model->writeCurrentFile(file(QStringLiteral("notes.md"))));
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::clean);
    EXPECT_EQ(readFile(file(QStringLiteral("notes.md"))), QByteArray("# Notes\nmore"));
}

TEST_F(MarkdownModel, TheDemoLoadsOnceIntoTheFirstEmptyWindow)
{
    ASSERT_FALSE(MarkdownViewModel::demoText().isEmpty());
    model->appear();
    EXPECT_EQ(model->input(), MarkdownViewModel::demoText());
    EXPECT_TRUE(model->didLoadDemo());
    EXPECT_FALSE(model->isDirty());
    // The untouched demo is no unsaved work.
    EXPECT_FALSE(model->hasUnsavedChanges());

    MarkdownViewModel second(QStringLiteral("another-window"), &host, defaults);
    second.appear();
    EXPECT_TRUE(second.input().isEmpty());
}

TEST_F(MarkdownModel, AWindowWithTextNeverLoadsTheDemo)
{
    defaults.setString(QStringLiteral("markdown.") + windowID + QStringLiteral(".input"), QStringLiteral("mine"));
    model = make();
    model->appear();
    EXPECT_EQ(model->input(), QStringLiteral("mine"));
    EXPECT_FALSE(model->didLoadDemo());
}

TEST_F(MarkdownModel, DisplaySwitchesAreKeptPerWindow)
{
    EXPECT_TRUE(model->showLineNumbers());
    EXPECT_TRUE(model->wordWrap());
    EXPECT_TRUE(model->showPreview());
    EXPECT_FALSE(model->synchronizeScrolling());
    model->setShowLineNumbers(false);
    model->setWordWrap(false);
    model->setSynchronizeScrolling(true);
    model->setShowPreview(false);
    model = make();
    EXPECT_FALSE(model->showLineNumbers());
    EXPECT_FALSE(model->wordWrap());
    EXPECT_FALSE(model->showPreview());
    // Hiding the preview keeps the stored switch.
    EXPECT_TRUE(model->synchronizeScrolling());
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("markdown.") + windowID + QStringLiteral(".synchronizeScrolling")));
}

// Text hand-over ------------------------------------------------------------------------------------

TEST_F(MarkdownModel, ReplacingAdvancesBothCountersAndTypingOnlyTheRevision)
{
    noDemo();
    const int version = model->editorTextVersion();
    const int revision = model->inputRevision();
    model->replaceInput(QStringLiteral("a"), false);
    EXPECT_EQ(model->editorTextVersion(), version + 1);
    EXPECT_EQ(model->inputRevision(), revision + 1);
    EXPECT_TRUE(model->isUpdatingInput());
    nextTurn();
    EXPECT_FALSE(model->isUpdatingInput());
    type(QStringLiteral("ab"));
    EXPECT_EQ(model->editorTextVersion(), version + 1);
    EXPECT_EQ(model->inputRevision(), revision + 2);
    type(QStringLiteral("ab"));
    EXPECT_EQ(model->inputRevision(), revision + 2);
    EXPECT_EQ(defaults.string(QStringLiteral("markdown.") + windowID + QStringLiteral(".input")), QStringLiteral("ab"));
}

TEST_F(MarkdownModel, ALargeTextGoesToASideFileNotTheMainDefaultsFile)
{
    noDemo();
    const QString big(200 * 1024, u'x');
    type(big);
    ASSERT_TRUE(defaults.flush());
    const qint64 mainSize = QFileInfo(defaults.filePath()).size();
    EXPECT_LT(mainSize, 16 * 1024);
    const QString side = defaults.sideFilePath(QStringLiteral("markdown.") + windowID + QStringLiteral(".input"));
    EXPECT_TRUE(QFileInfo::exists(side));
    UserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.string(QStringLiteral("markdown.") + windowID + QStringLiteral(".input")), big);
}

TEST_F(MarkdownModel, ThePreviewLeavesOutTheFrontMatter)
{
    model->replaceInput(QStringLiteral("---\ntitle: x\n...\n# Body\n"), false);
    EXPECT_EQ(model->previewMarkdown(), QStringLiteral("# Body\n"));
    model->replaceInput(QStringLiteral("---\ntitle: x\n---\n"), false);
    EXPECT_EQ(model->previewMarkdown(), QString());
    model->replaceInput(QStringLiteral("---\nno end\n"), false);
    EXPECT_EQ(model->previewMarkdown(), QStringLiteral("---\nno end\n"));
}

// Documents: questions ------------------------------------------------------------------------------

struct QuestionCase
{
    const char *name;
    QString text;        // the draft's text ("<demo>" for the demonstration)
    bool asks;
};

[[maybe_unused]] static void PrintTo(const QuestionCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkdownDraftQuestion : public MarkdownModel, public testing::WithParamInterface<QuestionCase>
{
};

TEST_P(MarkdownDraftQuestion, NewAsksOnlyForWorkThatWouldBeLost)
{
    const QuestionCase &c = GetParam();
    noDemo();
    model->replaceInput(c.text == u"<demo>" ? MarkdownViewModel::demoText() : c.text, false);
    nextTurn();
    bool ran = false;
    model->requestDiscardingChanges([&] { ran = true; });
    EXPECT_EQ(model->unsavedChanges()->isPresented(), c.asks) << c.name;
    EXPECT_EQ(ran, !c.asks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownDraftQuestion,
                         testing::Values(QuestionCase{"empty", QString(), false},
                                         QuestionCase{"untouched_demo", QStringLiteral("<demo>"), false},
                                         QuestionCase{"changed_draft", QStringLiteral("my notes"), true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MarkdownModel, NewOnADirtyFileAsksAndDiscardLeavesAnEmptyDraft)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("one two"));
    model->startNewDocument();
    ASSERT_TRUE(model->unsavedChanges()->isPresented());
    model->unsavedChanges()->discardChanges();
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::draft);
    EXPECT_EQ(model->input(), QString());
    EXPECT_FALSE(model->externalFileMonitor()->isMonitoring());
}

TEST_F(MarkdownModel, OpenWhileDirtyWithSaveSavesFirstThenShowsThePanel)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("edited"));
    model->openFile();
    ASSERT_TRUE(model->unsavedChanges()->isPresented());
    model->unsavedChanges()->save([this](std::function<void(bool)> done) { model->saveFile(std::move(done)); });
    EXPECT_EQ(readFile(file(QStringLiteral("a.md"))), QByteArray("edited"));
    EXPECT_EQ(host.openPanels, 1);
}

TEST_F(MarkdownModel, ASaveThatMeetsAConflictAnsweredCancelDropsTheOpen)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("edited"));
    changeOutside(file(QStringLiteral("a.md")), "changed elsewhere");
    model->openFile();
    model->unsavedChanges()->save([this](std::function<void(bool)> done) { model->saveFile(std::move(done)); });
    ASSERT_TRUE(waitUntil([&] { return model->saveConflict()->isPresented(); }));
    model->saveConflict()->cancel();
    EXPECT_EQ(host.openPanels, 0);
    EXPECT_EQ(readFile(file(QStringLiteral("a.md"))), QByteArray("changed elsewhere"));
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::dirty);
}

TEST_F(MarkdownModel, AFileFromOutsideAsksWhenADraftHoldsWork)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("b.md")), "bee"));
    type(QStringLiteral("unsaved draft"));
    NotificationCenter::defaultCenter().post(Notifications::markdownLoadFromFile,
                                             QUrl::fromLocalFile(file(QStringLiteral("b.md"))));
    ASSERT_TRUE(model->unsavedChanges()->isPresented());
    model->unsavedChanges()->cancel();
    EXPECT_EQ(model->input(), QStringLiteral("unsaved draft"));
    NotificationCenter::defaultCenter().post(Notifications::markdownLoadFromFile, QStringLiteral("not a url"));
    EXPECT_FALSE(model->unsavedChanges()->isPresented());
}

TEST_F(MarkdownModel, ALinksInputAsksBeforeReplacingUnsavedWork)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("one, edited"));
    NotificationCenter::defaultCenter().post(Notifications::markdownSetInput, QStringLiteral("# From a link"));
    ASSERT_TRUE(model->unsavedChanges()->isPresented());
    EXPECT_EQ(model->input(), QStringLiteral("one, edited"));
    model->unsavedChanges()->discardChanges();
    EXPECT_EQ(model->input(), QStringLiteral("# From a link"));
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::draft);
    EXPECT_FALSE(model->externalFileMonitor()->isMonitoring());
    EXPECT_FALSE(model->wasModifiedExternally());
}

TEST_F(MarkdownModel, ALinksInputIntoACleanDocumentReplacesAtOnce)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    NotificationCenter::defaultCenter().post(Notifications::markdownSetInput, QStringLiteral("linked"));
    EXPECT_FALSE(model->unsavedChanges()->isPresented());
    EXPECT_EQ(model->input(), QStringLiteral("linked"));
    EXPECT_FALSE(model->currentFilePath().has_value());
}

// Files -----------------------------------------------------------------------------------------------

TEST_F(MarkdownModel, AFileThatIsNotUTF8ChangesNothingAndSaysSo)
{
    noDemo();
    model->replaceInput(QStringLiteral("kept"), false);
    ASSERT_TRUE(writeFile(file(QStringLiteral("bad.md")), QByteArray("\xff\xfe bad", 6)));
    EXPECT_FALSE(model->loadFile(file(QStringLiteral("bad.md"))));
    EXPECT_EQ(model->input(), QStringLiteral("kept"));
    EXPECT_TRUE(model->lastFailureLine().startsWith(QStringLiteral("Failed to read file: ")));
    EXPECT_EQ(host.alerts.size(), 1);
}

TEST_F(MarkdownModel, AFailedSaveKeepsTheDocumentDirty)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("two"));
    EXPECT_FALSE(model->writeCurrentFile(file(QStringLiteral("missing/folder/a.md"))));
    EXPECT_TRUE(model->isDirty());
    EXPECT_TRUE(model->lastFailureLine().startsWith(QStringLiteral("Failed to save file: ")));
}

TEST_F(MarkdownModel, SaveAsMovesTheBindingAndTheWatch)
{
    noDemo();
    type(QStringLiteral("draft"));
    host.savePanelResults.push_back(file(QStringLiteral("new.md")));
    bool saved = false;
    model->saveFile([&](bool ok) { saved = ok; });
    EXPECT_TRUE(saved);
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::clean);
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("new.md")));
    EXPECT_EQ(model->externalFileMonitor()->monitoredPath(), file(QStringLiteral("new.md")));
    EXPECT_EQ(model->recentFiles().size(), 1);
}

TEST_F(MarkdownModel, LoadingTheBoundFileAgainKeepsOneRecentEntry)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    const RecentURLItem entry = model->recentFiles().front();
    model->openRecentFile(entry);
    ASSERT_EQ(model->recentFiles().size(), 1);
    EXPECT_EQ(model->recentFiles().front().id, entry.id);
}

TEST_F(MarkdownModel, ADeletedRecentFileIsDroppedAndThePanelShown)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("gone.md")), "x"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("gone.md"))));
    model->createNewDocument();
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("gone.md"))));
    model->openRecentFile(model->recentFiles().front());
    EXPECT_TRUE(model->recentFiles().isEmpty());
    EXPECT_EQ(host.openPanels, 1);
}

// Outside changes -------------------------------------------------------------------------------------

TEST_F(MarkdownModel, SavingRightAfterAnOutsideChangeAsksAndOverwriteWrites)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("mine"));
    changeOutside(file(QStringLiteral("a.md")), "theirs, longer");
    bool result = true;
    model->saveFile([&](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return model->saveConflict()->isPresented(); }));
    model->saveConflict()->overwrite();
    EXPECT_TRUE(result);
    EXPECT_EQ(readFile(file(QStringLiteral("a.md"))), QByteArray("mine"));
    EXPECT_FALSE(model->wasModifiedExternally());
}

TEST_F(MarkdownModel, TheConflictsReloadTakesTheFilesText)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("mine"));
    changeOutside(file(QStringLiteral("a.md")), "theirs, longer");
    bool result = true;
    model->saveFile([&](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return model->saveConflict()->isPresented(); }));
    model->saveConflict()->reload();
    EXPECT_FALSE(result);
    EXPECT_EQ(model->input(), QStringLiteral("theirs, longer"));
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::clean);
}

TEST_F(MarkdownModel, ThePillReloadsACleanDocumentAndAsksForADirtyOne)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    changeOutside(file(QStringLiteral("a.md")), "two, longer");
    ASSERT_TRUE(waitUntil([&] { return model->wasModifiedExternally(); }, 4000));
    model->requestReload();
    EXPECT_EQ(model->input(), QStringLiteral("two, longer"));
    EXPECT_FALSE(model->wasModifiedExternally());

    nextTurn();
    type(QStringLiteral("edited"));
    changeOutside(file(QStringLiteral("a.md")), "three, longer still");
    ASSERT_TRUE(waitUntil([&] { return model->wasModifiedExternally(); }, 4000));
    model->requestReload();
    EXPECT_TRUE(model->isReloadConfirmationPresented());
    model->cancelReload();
    EXPECT_EQ(model->input(), QStringLiteral("edited"));
    model->requestReload();
    model->confirmReload();
    EXPECT_EQ(model->input(), QStringLiteral("three, longer still"));
}

TEST_F(MarkdownModel, AnOutsideChangeWhileClosedIsNoticedAtReopenAndTheNextSaveAsks)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    model.reset();
    changeOutside(file(QStringLiteral("a.md")), "changed while closed");

    model = make();
    model->appear();
    EXPECT_EQ(model->input(), QStringLiteral("one"));
    EXPECT_TRUE(model->wasModifiedExternally());
    model->saveFile();
    ASSERT_TRUE(waitUntil([&] { return model->saveConflict()->isPresented(); }));
    model->saveConflict()->cancel();
    EXPECT_EQ(readFile(file(QStringLiteral("a.md"))), QByteArray("changed while closed"));
}

TEST_F(MarkdownModel, ReopeningWithoutAnOutsideChangeRestoresQuietly)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    model.reset();
    model = make();
    model->appear();
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::clean);
    EXPECT_FALSE(model->wasModifiedExternally());
    bool saved = false;
    model->saveFile([&](bool ok) { saved = ok; });
    EXPECT_TRUE(saved);
    EXPECT_FALSE(model->saveConflict()->isPresented());
}

TEST_F(MarkdownModel, EditsHeldAtCloseAreStillUnsavedAfterReopen)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("one and more"));
    model.reset();
    model = make();
    model->appear();
    EXPECT_EQ(model->input(), QStringLiteral("one and more"));
    EXPECT_EQ(model->documentState(), MarkdownDocumentState::dirty);
}

// Notifications, find and scrolling -------------------------------------------------------------------

TEST_F(MarkdownModel, FindNotificationsReachOnlyTheKeyWindow)
{
    host.keyWindow = false;
    NotificationCenter::defaultCenter().post(Notifications::showFind);
    EXPECT_FALSE(model->isFindVisible());
    host.keyWindow = true;
    NotificationCenter::defaultCenter().post(Notifications::showFind);
    EXPECT_TRUE(model->isFindVisible());
    model->selectFindMatch(TextRange{4, 1});
    ASSERT_TRUE(model->findJumpRequest().has_value());
    EXPECT_EQ(model->findJumpRequest()->offset, 4);
    model->showFind();
    EXPECT_FALSE(model->isFindVisible());
    EXPECT_FALSE(model->currentFindHighlight().has_value());
    EXPECT_FALSE(model->findJumpRequest().has_value());
}

TEST_F(MarkdownModel, ScrollingFollowsOnlyWhileSynchronised)
{
    auto preview = std::make_shared<FakeScroll>();
    model->setEditorBridge(bridge);
    model->setPreviewScrollBridge(preview);
    model->editorScrolled(0.5);
    model->previewScrolled(1.0);
    EXPECT_TRUE(preview->applied.isEmpty());
    EXPECT_TRUE(bridge->applied.isEmpty());
    model->setSynchronizeScrolling(true);
    model->editorScrolled(0.5);
    model->previewScrolled(1.0);
    EXPECT_EQ(preview->applied, (QList<double>{0.5}));
    EXPECT_EQ(bridge->applied, (QList<double>{1.0}));
}

TEST_F(MarkdownModel, EveryViewOnScreenActsOnTheFileCommands)
{
    noDemo();
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.md")), "one"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.md"))));
    nextTurn();
    type(QStringLiteral("saved by the menu"));
    host.keyWindow = false;
    NotificationCenter::defaultCenter().post(Notifications::markdownSaveFile);
    EXPECT_EQ(readFile(file(QStringLiteral("a.md"))), QByteArray("saved by the menu"));
    host.onScreen = false;
    type(QStringLiteral("not saved"));
    NotificationCenter::defaultCenter().post(Notifications::markdownSaveFile);
    EXPECT_EQ(readFile(file(QStringLiteral("a.md"))), QByteArray("saved by the menu"));
}
