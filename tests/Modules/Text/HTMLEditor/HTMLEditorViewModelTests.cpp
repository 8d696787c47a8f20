// The HTML editor's document road without widgets: the window's stored state, the template,
// the text hand-over, the document states and their questions, files, the watch (also across a
// closed window), links, Format and Minify, and find, against a scripted window.
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Text/HTMLEditor/HTMLEditorViewModel.h"
#include "Modules/Text/HTMLEditor/HTMLFormatter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::waitUntil;
using testing_support::writeFile;

namespace {

using ScriptedHost = FakeDocumentHost;

const QString kBullet = QStringLiteral(" \u2022");

class HTMLModel : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults {folders.configHome() + QStringLiteral("/defaults.json")};
    ScriptedHost host;
    const QString windowID = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    // What the script services answer; nothing means they failed.
    std::optional<QString> formatAnswer;
    std::optional<QString> minifyAnswer;
    // The editor's live text.
    QString live;
    std::unique_ptr<HTMLEditorViewModel> model = make(windowID);

    std::unique_ptr<HTMLEditorViewModel> make(const QString &id)
    {
        HTMLTextCommandServices services;
        services.format = [this](const QString &) { return formatAnswer; };
        services.minify = [this](const QString &) { return minifyAnswer; };
        auto made = std::make_unique<HTMLEditorViewModel>(id, &host, defaults, services);
        made->setLiveTextSource([this] { return TextSnapshot(live); });
        QObject::connect(made.get(), &HTMLEditorViewModel::editorTextReplaced, made.get(),
                         [this, raw = made.get()] { live = raw->input(); });
        return made;
    }
    QString file(const QString &name) const { return folders.root() + u'/' + name; }
    // The user types TEXT; the editor reports it at once and, with IDLE, after its quiet second.
    void type(const QString &text, bool idle = true)
    {
        live = text;
        model->editorTextChanged(text);
        if (idle)
            model->editorBecameIdle(text);
    }
    // The save-conflict question comes up on the next turn.
    bool conflictShown()
    {
        return waitUntil([this] { return model->saveConflict()->isPresented(); }, 1000);
    }
    void answerSave()
    {
        HTMLEditorViewModel *raw = model.get();
        model->unsavedChanges()->save([raw](std::function<void(bool)> completion) { raw->saveFile(completion); });
    }
    // A file changed by another program: other content, and a size of its own.
    void changeOutside(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(writeFile(path, bytes));
    }
};

TEST_F(HTMLModel, TheTemplateIsTwelveLinesOfItsOwn)
{
    const QString &text = HTMLEditorViewModel::newDocumentTemplate();
    EXPECT_EQ(text.split(u'\n').size(), 12);
    EXPECT_EQ(text.toUtf8().size(), 278);
    EXPECT_FALSE(text.endsWith(u'\n'));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!doctype html>\n<html lang=\"en\">")));
}

TEST_F(HTMLModel, FirstWindowOfAnInstallationGetsTheTemplateOnce)
{
    model->appear();
    EXPECT_EQ(model->input(), HTMLEditorViewModel::newDocumentTemplate());
    EXPECT_EQ(model->previewText(), HTMLEditorViewModel::newDocumentTemplate());
    EXPECT_FALSE(model->isDirty());
    EXPECT_TRUE(model->didLoadTemplate());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("HTML Editor (Untitled Draft)"));

    auto second = make(QStringLiteral("9B2D4E10-0000-4000-8000-000000000001"));
    second->appear();
    EXPECT_TRUE(second->input().isEmpty());
}

TEST_F(HTMLModel, AWindowWithTextLeavesTheTemplateFlagUnset)
{
    defaults.setString(QStringLiteral("html.") + windowID + QStringLiteral(".input"), QStringLiteral("<p>mine</p>"));
    model->appear();
    EXPECT_EQ(model->input(), QStringLiteral("<p>mine</p>"));
    EXPECT_FALSE(model->didLoadTemplate());
}

TEST_F(HTMLModel, TypingReachesTheStoredTextAtOnceAndThePreviewWhenIdle)
{
    model->appear();
    const int version = model->editorTextVersion();
    type(QStringLiteral("<p>a</p>"), false);
    EXPECT_EQ(model->input(), QStringLiteral("<p>a</p>"));
    EXPECT_EQ(model->previewText(), HTMLEditorViewModel::newDocumentTemplate());
    EXPECT_FALSE(model->isDirty());
    EXPECT_EQ(model->editorTextVersion(), version);
    model->editorBecameIdle(live);
    EXPECT_EQ(model->previewText(), QStringLiteral("<p>a</p>"));
    EXPECT_TRUE(model->isDirty());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("HTML Editor (Untitled Draft)") + kBullet);
    EXPECT_EQ(model->editorTextVersion(), version);
}

TEST_F(HTMLModel, TitlesFollowTheDocumentState)
{
    ASSERT_TRUE(writeFile(file(QStringLiteral("index.html")), "<p>x</p>"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("index.html"))));
    EXPECT_EQ(model->viewTitle(), QStringLiteral("index.html"));
    EXPECT_EQ(model->previewBaseFolder(), folders.root());
    type(QStringLiteral("<p>y</p>"));
    EXPECT_EQ(model->viewTitle(), QStringLiteral("index.html") + kBullet);
    model->createNewDocument();
    EXPECT_EQ(model->viewTitle(), QStringLiteral("HTML Editor (Untitled Draft)"));
    EXPECT_FALSE(model->previewBaseFolder());
}

// Which documents New (and every open) asks about.
struct UnsavedCase
{
    const char *name;
    bool bound;
    const char16_t *typed; // nothing typed when null
    bool idle;
    bool asks;
};

void PrintTo(const UnsavedCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnsavedRule : public HTMLModel, public testing::WithParamInterface<UnsavedCase>
{
};

TEST_P(UnsavedRule, NewAsksOnlyWhenSomethingWouldBeLost)
{
    const UnsavedCase &c = GetParam();
    model->appear();
    if (c.bound) {
        ASSERT_TRUE(writeFile(file(QStringLiteral("a.html")), "<p>file</p>"));
        ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.html"))));
    }
    if (c.typed) {
        const QString typed = QString::fromUtf16(c.typed) == u"TEMPLATE" ? HTMLEditorViewModel::newDocumentTemplate()
                                                                          : QString::fromUtf16(c.typed);
        type(typed, c.idle);
    }
    model->startNewDocument();
    EXPECT_EQ(model->unsavedChanges()->isPresented(), c.asks);
    if (!c.asks) {
        EXPECT_EQ(model->input(), HTMLEditorViewModel::newDocumentTemplate());
        EXPECT_FALSE(model->currentFilePath());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsavedRule,
    testing::Values(UnsavedCase {"untouched draft", false, nullptr, false, false},
                    UnsavedCase {"changed draft", false, u"<p>mine</p>", true, true},
                    UnsavedCase {"draft typed less than a second ago", false, u"<p>mine</p>", false, true},
                    UnsavedCase {"draft emptied", false, u"", true, false},
                    UnsavedCase {"draft typed back to the template", false, u"TEMPLATE", true, false},
                    UnsavedCase {"clean file", true, nullptr, false, false},
                    UnsavedCase {"dirty file", true, u"<p>edited</p>", true, true},
                    UnsavedCase {"file edited back to the template", true, u"TEMPLATE", true, true}),
    [](const testing::TestParamInfo<UnsavedCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(HTMLModel, TheQuestionsAnswersDecideWhatNewDoes)
{
    model->appear();
    type(QStringLiteral("<p>mine</p>"));
    model->startNewDocument();
    model->unsavedChanges()->cancel();
    EXPECT_EQ(model->input(), QStringLiteral("<p>mine</p>"));

    // Save on a draft shows the save panel; cancelling it puts no template in.
    model->startNewDocument();
    answerSave();
    EXPECT_EQ(host.savePanels, 1);
    EXPECT_EQ(host.proposedNames.value(0), QStringLiteral("Untitled.html"));
    EXPECT_EQ(model->input(), QStringLiteral("<p>mine</p>"));

    // Save into a chosen file, then the New happens.
    host.savePanelResults.push_back(file(QStringLiteral("kept.html")));
    model->startNewDocument();
    answerSave();
    EXPECT_EQ(readFile(file(QStringLiteral("kept.html"))), QByteArray("<p>mine</p>"));
    EXPECT_EQ(model->input(), HTMLEditorViewModel::newDocumentTemplate());
    EXPECT_FALSE(model->currentFilePath());
    EXPECT_FALSE(model->externalFileMonitor()->isMonitoring());

    type(QStringLiteral("<p>again</p>"));
    model->startNewDocument();
    model->unsavedChanges()->discardChanges();
    EXPECT_EQ(model->input(), HTMLEditorViewModel::newDocumentTemplate());
    EXPECT_FALSE(model->isDirty());
}

TEST_F(HTMLModel, OpeningWhileDirtySavesFirstAndAConflictCancelStopsIt)
{
    const QString path = file(QStringLiteral("a.html"));
    ASSERT_TRUE(writeFile(path, "<p>one</p>"));
    ASSERT_TRUE(model->loadFile(path));
    type(QStringLiteral("<p>mine</p>"));
    changeOutside(path, "<p>theirs, longer</p>");
    model->openFile();
    answerSave();
    ASSERT_TRUE(conflictShown());
    model->saveConflict()->cancel();
    EXPECT_EQ(host.openPanels, 0);
    EXPECT_EQ(readFile(path), QByteArray("<p>theirs, longer</p>"));
    EXPECT_TRUE(model->isDirty());
}

TEST_F(HTMLModel, AFileThatIsNotUTF8ChangesNothing)
{
    model->appear();
    type(QStringLiteral("<p>mine</p>"));
    const QString bad = file(QStringLiteral("bad.html"));
    ASSERT_TRUE(writeFile(bad, QByteArray("<p>\xff\xfe</p>")));
    EXPECT_FALSE(model->loadFile(bad));
    EXPECT_EQ(model->input(), QStringLiteral("<p>mine</p>"));
    EXPECT_FALSE(model->currentFilePath());
    EXPECT_TRUE(model->isDirty());
    EXPECT_TRUE(model->recentFiles().isEmpty());
    EXPECT_FALSE(model->loadFile(file(QStringLiteral("missing.html"))));
}

TEST_F(HTMLModel, SavingOverAnOutsideChangeAsksEachTimeUntilAnswered)
{
    const QString path = file(QStringLiteral("a.html"));
    ASSERT_TRUE(writeFile(path, "<p>one</p>"));
    ASSERT_TRUE(model->loadFile(path));
    type(QStringLiteral("<p>mine</p>"));

    // Changed less than a second ago, before the timer looked.
    changeOutside(path, "<p>theirs</p>!");
    bool saved = true;
    model->saveFile([&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(conflictShown());
    model->saveConflict()->cancel();
    EXPECT_FALSE(saved);

    model->saveFile();
    ASSERT_TRUE(conflictShown());
    model->saveConflict()->overwrite();
    EXPECT_EQ(readFile(path), QByteArray("<p>mine</p>"));
    EXPECT_FALSE(model->isDirty());

    // Until the file changes again, Save writes without asking.
    type(QStringLiteral("<p>mine 2</p>"));
    model->saveFile();
    EXPECT_FALSE(model->saveConflict()->hasActions());
    EXPECT_EQ(readFile(path), QByteArray("<p>mine 2</p>"));

    changeOutside(path, "<p>theirs again</p>");
    type(QStringLiteral("<p>mine 3</p>"));
    model->saveFile();
    ASSERT_TRUE(conflictShown());
    model->saveConflict()->reload();
    EXPECT_EQ(model->input(), QStringLiteral("<p>theirs again</p>"));
    EXPECT_FALSE(model->isDirty());
}

TEST_F(HTMLModel, AnOutsideChangeWhileTheWindowWasClosedMakesTheNextSaveAsk)
{
    const QString path = file(QStringLiteral("a.html"));
    ASSERT_TRUE(writeFile(path, "<p>one</p>"));
    ASSERT_TRUE(model->loadFile(path));
    model.reset();

    changeOutside(path, "<p>changed while closed</p>");
    model = make(windowID);
    model->appear();
    EXPECT_TRUE(model->isChangedOnDisk());
    EXPECT_EQ(model->input(), QStringLiteral("<p>one</p>"));
    model->saveFile();
    ASSERT_TRUE(conflictShown());
    model->saveConflict()->cancel();
    EXPECT_EQ(readFile(path), QByteArray("<p>changed while closed</p>"));
    // Cancel leaves the mark: the next Save asks again; Overwrite clears it.
    model->saveFile();
    ASSERT_TRUE(conflictShown());
    model->saveConflict()->overwrite();
    EXPECT_EQ(readFile(path), QByteArray("<p>one</p>"));
    EXPECT_FALSE(model->isChangedOnDisk());
}

TEST_F(HTMLModel, AReopenedWindowWithoutOutsideChangesSavesAtOnce)
{
    const QString path = file(QStringLiteral("a.html"));
    ASSERT_TRUE(writeFile(path, "<p>one</p>"));
    ASSERT_TRUE(model->loadFile(path));
    model->setShowPreview(true);
    model->setWordWrap(false);
    model.reset();

    model = make(windowID);
    model->appear();
    EXPECT_EQ(model->currentFilePath(), path);
    EXPECT_TRUE(model->showPreview());
    EXPECT_FALSE(model->wordWrap());
    EXPECT_TRUE(model->showLineNumbers());
    EXPECT_FALSE(model->isDirty());
    EXPECT_TRUE(model->externalFileMonitor()->isMonitoring());
    type(QStringLiteral("<p>two</p>"));
    model->saveFile();
    EXPECT_FALSE(model->saveConflict()->hasActions());
    EXPECT_EQ(readFile(path), QByteArray("<p>two</p>"));
}

TEST_F(HTMLModel, StoredEditsTheFileDoesNotHoldStayUnsavedAfterAReopen)
{
    const QString path = file(QStringLiteral("a.html"));
    ASSERT_TRUE(writeFile(path, "<p>one</p>"));
    ASSERT_TRUE(model->loadFile(path));
    type(QStringLiteral("<p>unsaved</p>"));
    model.reset();

    model = make(windowID);
    model->appear();
    EXPECT_EQ(model->input(), QStringLiteral("<p>unsaved</p>"));
    EXPECT_TRUE(model->isDirty());
    model->startNewDocument();
    EXPECT_TRUE(model->unsavedChanges()->isPresented());
}

TEST_F(HTMLModel, ALinksInputAsksFirstThenDetaches)
{
    const QString path = file(QStringLiteral("a.html"));
    ASSERT_TRUE(writeFile(path, "<p>one</p>"));
    ASSERT_TRUE(model->loadFile(path));
    type(QStringLiteral("<p>mine</p>"));

    NotificationCenter::defaultCenter().post(Notifications::htmlSetInput, QStringLiteral("<p>from a link</p>"));
    EXPECT_TRUE(model->unsavedChanges()->isPresented());
    EXPECT_EQ(model->input(), QStringLiteral("<p>mine</p>"));
    model->unsavedChanges()->discardChanges();
    EXPECT_EQ(model->input(), QStringLiteral("<p>from a link</p>"));
    EXPECT_FALSE(model->currentFilePath());
    EXPECT_FALSE(model->isDirty());
    EXPECT_FALSE(model->externalFileMonitor()->isMonitoring());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("HTML Editor (Untitled Draft)"));

    // A clean document takes a link's text at once; other objects are ignored.
    NotificationCenter::defaultCenter().post(Notifications::htmlSetInput, QStringLiteral("<p>second</p>"));
    EXPECT_EQ(model->input(), QStringLiteral("<p>second</p>"));
    NotificationCenter::defaultCenter().post(Notifications::htmlSetInput, 42);
    EXPECT_EQ(model->input(), QStringLiteral("<p>second</p>"));
}

TEST_F(HTMLModel, AFileFromOutsideIsLoadedThroughTheQuestion)
{
    const QString path = file(QStringLiteral("b.html"));
    ASSERT_TRUE(writeFile(path, "<p>b</p>"));
    model->appear();
    type(QStringLiteral("<p>mine</p>"));
    NotificationCenter::defaultCenter().post(Notifications::htmlLoadFromFile, QUrl::fromLocalFile(path));
    EXPECT_TRUE(model->unsavedChanges()->isPresented());
    model->unsavedChanges()->discardChanges();
    EXPECT_EQ(model->input(), QStringLiteral("<p>b</p>"));
    EXPECT_EQ(model->currentFilePath(), path);

    // Views off screen leave the File menu's notifications alone.
    host.onScreen = false;
    NotificationCenter::defaultCenter().post(Notifications::htmlNewDocument);
    EXPECT_EQ(model->input(), QStringLiteral("<p>b</p>"));
}

TEST_F(HTMLModel, SaveAsMovesTheBindingAndRecordsTheFile)
{
    const QString first = file(QStringLiteral("a.html"));
    const QString second = file(QStringLiteral("b.html"));
    ASSERT_TRUE(writeFile(first, "<p>a</p>"));
    ASSERT_TRUE(model->loadFile(first));
    ASSERT_EQ(model->recentFiles().size(), 1);

    type(QStringLiteral("<p>typed just now</p>"), false);
    host.savePanelResults.push_back(second);
    model->saveAsFile();
    EXPECT_EQ(host.proposedNames.value(0), QStringLiteral("a.html"));
    EXPECT_EQ(readFile(second), QByteArray("<p>typed just now</p>"));
    EXPECT_EQ(model->currentFilePath(), second);
    ASSERT_EQ(model->recentFiles().size(), 2);
    EXPECT_EQ(model->recentFiles().first().path, second);

    // The old file no longer leads to the question; a plain Save leaves the list alone.
    changeOutside(first, "<p>changed elsewhere</p>");
    model->saveFile();
    EXPECT_FALSE(model->saveConflict()->hasActions());
    EXPECT_EQ(model->recentFiles().size(), 2);

    host.keyWindowExists = false;
    bool result = true;
    model->saveAsFile([&result](bool ok) { result = ok; });
    EXPECT_FALSE(result);
}

TEST_F(HTMLModel, RecentEntriesResolveOrDropOut)
{
    QDir().mkpath(file(QStringLiteral("site")));
    QDir().mkpath(file(QStringLiteral("docs")));
    const QString site = file(QStringLiteral("site/index.html"));
    const QString docs = file(QStringLiteral("docs/index.html"));
    ASSERT_TRUE(writeFile(site, "<p>site</p>"));
    ASSERT_TRUE(writeFile(docs, "<p>docs</p>"));
    ASSERT_TRUE(model->loadFile(site));
    EXPECT_EQ(model->recentFileTitle(model->recentFiles().first()), QStringLiteral("index.html"));
    ASSERT_TRUE(model->loadFile(docs));
    EXPECT_EQ(model->recentFileTitle(model->recentFiles().at(0)), QStringLiteral("index.html (docs)"));
    EXPECT_EQ(model->recentFileTitle(model->recentFiles().at(1)), QStringLiteral("index.html (site)"));

    // Loading the bound file again keeps one entry, at the front.
    model->openRecentFile(model->recentFiles().at(0));
    EXPECT_EQ(model->recentFiles().size(), 2);

    QFile::remove(site);
    const RecentURLItem gone = model->recentFiles().at(1);
    model->openRecentFileWithoutConfirmation(gone);
    EXPECT_EQ(model->recentFiles().size(), 1);
    EXPECT_EQ(host.openPanels, 1);

    model->clearRecentFiles();
    EXPECT_TRUE(model->recentFiles().isEmpty());
}

TEST_F(HTMLModel, FormatUsesTheServiceOrTheOwnFormatterAndAlwaysDirties)
{
    model->appear();
    type(QStringLiteral("<p>x</p>"), false);
    formatAnswer = QStringLiteral("<p>\n    x\n</p>");
    model->formatHTML();
    ASSERT_TRUE(waitUntil([this] { return !model->isRunningTextCommand(); }));
    EXPECT_EQ(model->input(), QStringLiteral("<p>\n    x\n</p>"));
    EXPECT_EQ(model->previewText(), model->input());
    EXPECT_TRUE(model->isDirty());

    formatAnswer.reset();
    type(QStringLiteral("<div><b>y</b></div>"), false);
    model->formatHTML();
    ASSERT_TRUE(waitUntil([this] { return !model->isRunningTextCommand(); }));
    EXPECT_EQ(model->input(), HTMLFormatter::format(QStringLiteral("<div><b>y</b></div>")));
    EXPECT_EQ(live, model->input());
}

TEST_F(HTMLModel, MinifyNormalisesOnlyTheServicesResult)
{
    model->appear();
    type(QStringLiteral("<p> a </p>"), false);
    minifyAnswer = QStringLiteral("<style> a { b : c } </style><script>x()</script>");
    model->minifyHTML();
    ASSERT_TRUE(waitUntil([this] { return !model->isRunningTextCommand(); }));
    EXPECT_EQ(model->input(), QStringLiteral("<style>a{b:c}</style><script>x();</script>"));

    minifyAnswer.reset();
    type(QStringLiteral("<p>a   b</p>\n\n<script type=\"application/ld+json\">{}</script>"), false);
    model->minifyHTML();
    ASSERT_TRUE(waitUntil([this] { return !model->isRunningTextCommand(); }));
    EXPECT_EQ(model->input(), QStringLiteral("<p>a b</p> <script type=\"application/ld+json\">{}</script>"));
    EXPECT_TRUE(model->isDirty());
}

TEST_F(HTMLModel, TypingDuringACommandKeepsTheTypedText)
{
    model->appear();
    type(QStringLiteral("<p>x</p>"), false);
    model->formatHTML();
    type(QStringLiteral("<p>typed meanwhile</p>"), false);
    ASSERT_TRUE(waitUntil([this] { return !model->isRunningTextCommand(); }));
    EXPECT_EQ(model->input(), QStringLiteral("<p>typed meanwhile</p>"));
}

TEST_F(HTMLModel, FindShowsAndClosesItsBar)
{
    model->showFind();
    EXPECT_TRUE(model->isFindVisible());
    ASSERT_TRUE(model->findCommand());
    EXPECT_EQ(model->findCommand()->action, TextFindAction::focus);
    live = QStringLiteral("ab\ncd");
    model->selectFindMatch(TextRange {3, 2});
    EXPECT_EQ(model->currentFindHighlight(), (TextRange {3, 2}));
    ASSERT_TRUE(model->findJumpRequest());
    EXPECT_EQ(model->findJumpRequest()->offset, 3);
    model->showFind();
    EXPECT_FALSE(model->isFindVisible());
    EXPECT_FALSE(model->currentFindHighlight());
    EXPECT_FALSE(model->findJumpRequest());
    EXPECT_FALSE(model->findCommand());

    // The menu's find commands reach only the key window's view.
    host.keyWindow = false;
    NotificationCenter::defaultCenter().post(Notifications::findNext);
    EXPECT_FALSE(model->isFindVisible());
    host.keyWindow = true;
    NotificationCenter::defaultCenter().post(Notifications::findNext);
    EXPECT_EQ(model->findCommand()->action, TextFindAction::next);
}

} // namespace
