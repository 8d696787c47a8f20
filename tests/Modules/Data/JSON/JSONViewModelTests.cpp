// The JSON tool's document road without widgets: files, drafts, the commit rule, validation and
// repair, formatting, the questions and the notifications, against a scripted window.
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Data/JSON/JSONFormatting.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONEditorTextLimits.h"
#include "Modules/Data/JSON/JSONViewModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "support/FakeDocumentHost.h"
#include "FakeEditorBridge.h"
#include "JSONTestPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using testing_support::readFile;
using testing_support::waitUntil;
using testing_support::writeFile;

namespace {

class ViewModel : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults{folders.configHome() + QStringLiteral("/defaults.json")};
    FakeDocumentHost host;
    const QString windowID = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    std::unique_ptr<JSONViewModel> model = make(windowID);
    std::shared_ptr<FakeEditorBridge> bridge = std::make_shared<FakeEditorBridge>();

    ~ViewModel() override
    {
        // Draft writes still queued must land before the temporary folders go.
        model.reset();
        JSONViewModel::drainDraftWrites();
    }

    std::unique_ptr<JSONViewModel> make(const QString &id)
    {
        return std::make_unique<JSONViewModel>(id, &host, defaults);
    }
    JSONDocumentSession &session() { return *model->session(); }
    QString file(const QString &name) const { return folders.root() + u'/' + name; }
    QString draft()
    {
        JSONViewModel::drainDraftWrites();
        testing_support::spinEventLoop(10);
        return QString::fromUtf8(readFile(model->textStorageURL()));
    }
    // The editor shows the session's text and the user types NEW_TEXT, reported after the idle wait.
    void type(const QString &newText)
    {
        session().setEditorBridge(bridge);
        bridge->text = newText;
        model->commitEditorText(newText);
    }
    void validated()
    {
        model->validateCommittedText();
    }
    // Starts loading PATH and waits until the read has ended; whether it raised no alert.
    bool loadAndWait(const QString &path)
    {
        const qsizetype alerts = host.alerts.size();
        if (!model->loadFile(path))
            return false;
        EXPECT_TRUE(waitUntil([this] { return !model->isLoading(); }, 30000));
        return host.alerts.size() == alerts;
    }
    // A JSON array of at least SIZE bytes, one record a line.
    static QByteArray largeJSON(qint64 size, char tag)
    {
        QByteArray record = "  {\"tag\": \"" + QByteArray(1, tag) + "\", \"payload\": \"" + QByteArray(100, 'x') + "\"},\n";
        QByteArray text = "[\n";
        text.reserve(size + record.size() * 2);
        while (text.size() < size)
            text += record;
        text += "  {}\n]\n";
        return text;
    }
};

} // namespace

TEST_F(ViewModel, LoadsAFileCleanAndRecordsItEverywhere)
{
    ASSERT_TRUE(writeFile(file(QStringLiteral("a.json")), "{\"a\": 1}"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("a.json"))));
    EXPECT_EQ(session().committedText(), QStringLiteral("{\"a\": 1}"));
    EXPECT_FALSE(session().isDirty());
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("a.json")));
    EXPECT_EQ(defaults.string(QStringLiteral("json.") + windowID + QStringLiteral(".currentFileUrl")),
              QUrl::fromLocalFile(file(QStringLiteral("a.json"))).toString());
    EXPECT_EQ(draft(), QStringLiteral("{\"a\": 1}"));
    EXPECT_EQ(model->externalFileMonitor()->monitoredPath(), file(QStringLiteral("a.json")));
    ASSERT_EQ(model->recentFiles().size(), 1);
    EXPECT_EQ(model->recentFiles().front().name, QStringLiteral("a.json"));
    EXPECT_EQ(model->viewTitle(), QStringLiteral("a.json"));

    type(QStringLiteral("{\"a\": 2}"));
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("a.json \u2022"));
}

TEST_F(ViewModel, AnUnreadableFileChangesNothingAndSaysSo)
{
    session().replaceCommittedText(QStringLiteral("[1]"));
    ASSERT_TRUE(writeFile(file(QStringLiteral("bad.json")), QByteArray("{\"a\": \"\xff\xfe\"}")));
    EXPECT_FALSE(model->loadFile(file(QStringLiteral("bad.json"))));
    EXPECT_FALSE(model->loadFile(file(QStringLiteral("missing.json"))));
    EXPECT_EQ(session().committedText(), QStringLiteral("[1]"));
    EXPECT_FALSE(model->currentFilePath());
    EXPECT_TRUE(model->recentFiles().isEmpty());
    ASSERT_EQ(host.alerts.size(), 2);
    EXPECT_TRUE(host.alerts.front().contains(QStringLiteral("UTF-8")));
}

TEST_F(ViewModel, TheCommitRuleStopsAtThreeHundredThousandUnits)
{
    session().replaceCommittedText(QStringLiteral("[]"));
    const qint64 snapshot = session().snapshotVersion();
    const QString atLimit = u'"' + QString(JSONViewModel::validationLimit - 2, u'x') + u'"';
    type(atLimit);
    EXPECT_EQ(session().committedText(), atLimit);
    EXPECT_EQ(session().snapshotVersion(), snapshot + 1);

    const QString beyond = u'"' + QString(JSONViewModel::validationLimit - 1, u'x') + u'"';
    const qint64 edit = session().editVersion();
    type(beyond);
    EXPECT_EQ(session().committedText(), atLimit);
    EXPECT_EQ(session().snapshotVersion(), snapshot + 1);
    EXPECT_EQ(session().editVersion(), edit + 1);
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(draft(), beyond);
}

TEST_F(ViewModel, TheBannerGivesTheFirstErrorsLineAndColumn)
{
    session().replaceCommittedText(QStringLiteral("{\n  \"a\": 1,\n  \"b\" 2\n}"));
    validated();
    EXPECT_FALSE(model->isJSONValid());
    EXPECT_TRUE(model->shouldShowErrorBanner());
    ASSERT_TRUE(model->jsoncErrorOffset());
    EXPECT_EQ(*model->jsoncErrorOffset(), 18);
    EXPECT_TRUE(model->footerMessage().endsWith(QStringLiteral(" (Line 3, Column 7)")))
        << model->footerMessage().toStdString();

    // An error at the very end of a one-line text lies one column after it.
    session().replaceCommittedText(QStringLiteral("[1, 2"));
    validated();
    EXPECT_TRUE(model->footerMessage().endsWith(QStringLiteral("(Line 1, Column 6)")))
        << model->footerMessage().toStdString();

    // Blank text is valid and shows nothing.
    session().replaceCommittedText(QStringLiteral("  \n "));
    validated();
    EXPECT_TRUE(model->isJSONValid());
    EXPECT_FALSE(model->shouldShowErrorBanner());

    // Texts over the limit are never validated.
    session().replaceCommittedText(QString(JSONViewModel::validationLimit + 1, u'{'));
    validated();
    EXPECT_TRUE(model->isJSONValid());
}

TEST_F(ViewModel, ValidationFollowsTheSnapshotAfterItsQuietPeriod)
{
    session().replaceCommittedText(QStringLiteral("{\"a\": }"));
    EXPECT_TRUE(model->isJSONValid());
    ASSERT_TRUE(waitUntil([this] { return !model->isJSONValid(); }));
    // The repair check arrives in the background and turns the button into Repair.
    ASSERT_TRUE(waitUntil([this] { return model->canRepair(); }));
    model->bannerAction();
    EXPECT_EQ(session().committedText(), QStringLiteral("{\"a\": null}"));
    ASSERT_TRUE(waitUntil([this] { return model->isJSONValid(); }));
}

TEST_F(ViewModel, RepairAndFormattingNeverMarkEditsAsSaved)
{
    ASSERT_TRUE(writeFile(file(QStringLiteral("f.json")), "{\"a\":[1,2]}"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("f.json"))));
    session().setEditorBridge(bridge);
    bridge->text = session().committedText();

    model->format(JSONViewModel::FormatCommand::minify); // the text is already minified
    EXPECT_FALSE(session().isDirty());
    model->format(JSONViewModel::FormatCommand::pretty);
    EXPECT_EQ(session().committedText(), QStringLiteral("{\n  \"a\": [\n    1,\n    2\n  ]\n}"));
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(draft(), session().committedText());
    bridge->text = session().committedText();
    model->format(JSONViewModel::FormatCommand::smart);
    EXPECT_EQ(session().committedText(), QStringLiteral("{\n  \"a\": [1, 2]\n}"));
    EXPECT_TRUE(session().isDirty());

    // A repaired text stays unsaved too.
    ASSERT_TRUE(writeFile(file(QStringLiteral("broken.json")), "{'a': 1,}"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("broken.json"))));
    bridge->text = session().committedText();
    model->repairJSON();
    EXPECT_EQ(session().committedText(), QStringLiteral("{\"a\": 1}"));
    EXPECT_TRUE(session().isDirty());
}

// A text read from its file is laid out from the file's bytes; the result is the text
// formatters' own, whatever the file holds, and later edits take the text's path.
TEST_F(ViewModel, FormatOfAFilesTextGivesTheTextFormattersResult)
{
    using StringExtensions::formattedJSON;
    const QByteArray files[] = {
        "{\"a\":[1,2],\"s\":\"\xD0\xB4 \\\" \xF0\x9F\x99\x82\"}",
        "\xEF\xBB\xBF{\"bom\": \xC2\xA0 true}",
        "\xEF\xBB\xBF\xEF\xBB\xBF [1]", // the second mark is the text's own U+FEFF
        "  \xEF\xBB\xBF[\"x\"]",
    };
    for (const QByteArray &bytes : files) {
        ASSERT_TRUE(writeFile(file(QStringLiteral("u.json")), bytes));
        ASSERT_TRUE(model->loadFile(file(QStringLiteral("u.json"))));
        session().setEditorBridge(bridge);
        const QString original = session().committedText();
        bridge->text = original;
        model->format(JSONViewModel::FormatCommand::pretty);
        const QString pretty = formattedJSON(original);
        ASSERT_EQ(session().committedText(), pretty) << bytes.toHex().toStdString();
        // The draft's bytes (a text's own leading U+FEFF included) are the text's UTF-8.
        draft();
        EXPECT_EQ(readFile(model->textStorageURL()), pretty.toUtf8());
        bridge->text = session().committedText();
        model->format(JSONViewModel::FormatCommand::minify);
        EXPECT_EQ(session().committedText(), JSONFormatting::minifyJSON(pretty));
        draft();
        EXPECT_EQ(readFile(model->textStorageURL()), session().committedText().toUtf8());
    }
    type(QStringLiteral("{\"typed\":\u00a0[true]}"));
    model->format(JSONViewModel::FormatCommand::pretty);
    EXPECT_EQ(session().committedText(), formattedJSON(QStringLiteral("{\"typed\":\u00a0[true]}")));
}

// Deep nesting would indent past any memory: Format refuses it, says why and keeps the text,
// whether the text was typed, is long or was read from a file.
TEST_F(ViewModel, FormatRefusesATextNestedTooDeeplyAndKeepsIt)
{
    const QString shortDeep(100000, u'[');
    const QString longDeep = QString(JSONViewModel::backgroundFormatLength, u'[');
    // Files are opened up to 20,000 levels; 15,000 would still indent to some 450 MB.
    const QString fileDeep = QString(15000, u'[') + QString(15000, u']');
    ASSERT_TRUE(writeFile(file(QStringLiteral("deep.json")), fileDeep.toUtf8()));
    const struct
    {
        const char *name;
        std::function<void()> open;
        QString text;
    } cases[] = {
        {"typed", [&] { type(shortDeep); }, shortDeep},
        {"long", [&] { session().replaceCommittedText(longDeep); }, longDeep},
        {"from a file", [&] { ASSERT_TRUE(model->loadFile(file(QStringLiteral("deep.json")))); }, fileDeep},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        session().setEditorBridge(bridge);
        bridge->text = session().committedText();
        ASSERT_EQ(session().committedText(), c.text);
        const qsizetype alerts = host.alerts.size();
        model->format(JSONViewModel::FormatCommand::pretty);
        ASSERT_TRUE(waitUntil([this] { return !model->isFormatting(); }, 60000));
        EXPECT_EQ(session().committedText(), c.text);
        ASSERT_EQ(host.alerts.size(), alerts + 1);
        EXPECT_TRUE(host.alerts.back().contains(QStringLiteral("nested too deeply"))) << host.alerts.back().toStdString();
    }
}

// A long text is formatted on the thread pool: the document stays as it is meanwhile, and the
// result lands only on the text it was made from.
TEST_F(ViewModel, ALongTextIsFormattedInTheBackgroundAndAnEditMeanwhileWins)
{
    QString minified = QStringLiteral("[");
    for (int i = 0; minified.size() < JSONViewModel::backgroundFormatLength; ++i)
        minified += QStringLiteral("{\"id\":%1,\"name\":\"user%1\"},").arg(i);
    minified += QStringLiteral("{}]");
    session().replaceCommittedText(minified);
    session().setEditorBridge(bridge);
    bridge->text = minified;

    model->format(JSONViewModel::FormatCommand::pretty);
    EXPECT_TRUE(model->isFormatting());
    EXPECT_EQ(session().committedText(), minified);
    ASSERT_TRUE(waitUntil([this] { return !model->isFormatting(); }, 30000));
    const QString pretty = StringExtensions::formattedJSON(minified);
    EXPECT_EQ(session().committedText(), pretty);
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(draft(), pretty);

    // Typed while the format ran: the typing stays, the older text's result is dropped.
    bridge->text = pretty;
    model->format(JSONViewModel::FormatCommand::minify);
    ASSERT_TRUE(model->isFormatting());
    bridge->text = pretty + QStringLiteral(" ");
    ASSERT_TRUE(waitUntil([this] { return !model->isFormatting(); }, 30000));
    testing_support::spinEventLoop(20);
    EXPECT_EQ(session().committedText(), pretty);
    EXPECT_EQ(bridge->text, pretty + QStringLiteral(" "));

    // A new document while it ran: the result is of the old one.
    model->format(JSONViewModel::FormatCommand::minify);
    ASSERT_TRUE(model->isFormatting());
    model->setInput(QStringLiteral("[1]"));
    EXPECT_FALSE(model->isFormatting());
    QThreadPool::globalInstance()->waitForDone();
    testing_support::spinEventLoop(20);
    EXPECT_EQ(session().committedText(), QStringLiteral("[1]"));
}

// A long text is written on the save queue; what is typed meanwhile stays, unsaved.
TEST_F(ViewModel, ALongTextIsSavedInTheBackgroundAndTypingMeanwhileStaysUnsaved)
{
    const QByteArray big = largeJSON(JSONViewModel::backgroundSaveLength + 1000, 'a');
    ASSERT_TRUE(writeFile(file(QStringLiteral("big.json")), "[]"));
    ASSERT_TRUE(loadAndWait(file(QStringLiteral("big.json"))));
    type(QString::fromUtf8(big));
    ASSERT_TRUE(session().isDirty());

    std::optional<bool> saved;
    model->saveFile([&](bool ok) { saved = ok; });
    EXPECT_TRUE(model->isSaving());
    bridge->text += QStringLiteral(" ");
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }, 30000));
    EXPECT_TRUE(*saved);
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(readFile(file(QStringLiteral("big.json"))), big);
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(bridge->text, QString::fromUtf8(big) + QStringLiteral(" "));

    // Saved again with nothing typed meanwhile: clean.
    saved.reset();
    model->saveFile([&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }, 30000));
    EXPECT_TRUE(*saved);
    EXPECT_FALSE(session().isDirty());
    EXPECT_EQ(readFile(file(QStringLiteral("big.json"))), big + " ");
}

TEST_F(ViewModel, ARepairThatFailsShowsTheAlertAndKeepsTheText)
{
    session().replaceCommittedText(QStringLiteral("{\"a\" 1 2 ]]"));
    model->repairJSON();
    ASSERT_EQ(host.alerts.size(), 1);
    EXPECT_TRUE(host.alerts.front().startsWith(QStringLiteral("Auto\u2011repair failed: ")));
    EXPECT_EQ(session().committedText(), QStringLiteral("{\"a\" 1 2 ]]"));
    EXPECT_EQ(JSONViewModel::stripErrorPrefix(QStringLiteral("Error: bad")), QStringLiteral("bad"));
    EXPECT_EQ(JSONViewModel::stripErrorPrefix(QStringLiteral("bad")), QStringLiteral("bad"));
    EXPECT_EQ(JSONViewModel::stripErrorPrefix(std::nullopt), std::nullopt);
}

TEST_F(ViewModel, SavingAFileChangedOutsideAsksFirst)
{
    const QString path = file(QStringLiteral("s.json"));
    ASSERT_TRUE(writeFile(path, "[1]"));
    ASSERT_TRUE(model->loadFile(path));
    type(QStringLiteral("[1, 2]"));
    ExternalSaveConflictCoordinator &conflict = *model->saveConflict();

    std::optional<bool> result;
    ASSERT_TRUE(writeFile(path, "[\"outside\"]"));
    model->saveFile([&](bool saved) { result = saved; });
    ASSERT_TRUE(conflict.hasActions());
    EXPECT_FALSE(result);
    conflict.cancel();
    EXPECT_EQ(result, false);
    EXPECT_EQ(readFile(path), QByteArray("[\"outside\"]"));

    result.reset();
    model->saveFile([&](bool saved) { result = saved; });
    ASSERT_TRUE(conflict.hasActions());
    conflict.reload();
    EXPECT_EQ(result, false);
    EXPECT_EQ(session().committedText(), QStringLiteral("[\"outside\"]"));
    EXPECT_FALSE(session().isDirty());

    type(QStringLiteral("[3]"));
    ASSERT_TRUE(writeFile(path, "[\"again\"]"));
    result.reset();
    model->saveFile([&](bool saved) { result = saved; });
    ASSERT_TRUE(conflict.hasActions());
    conflict.overwrite();
    EXPECT_EQ(result, true);
    EXPECT_EQ(readFile(path), QByteArray("[3]"));
    EXPECT_FALSE(session().isDirty());
    EXPECT_FALSE(model->externalFileMonitor()->hasUnacknowledgedChanges());

    // Without an outside change the save goes straight through.
    type(QStringLiteral("[4]"));
    result.reset();
    model->saveFile([&](bool saved) { result = saved; });
    EXPECT_FALSE(conflict.hasActions());
    EXPECT_EQ(result, true);
    EXPECT_EQ(readFile(path), QByteArray("[4]"));
}

TEST_F(ViewModel, AnUntitledDocumentSavesThroughThePanel)
{
    session().replaceCommittedText(QStringLiteral("{}"));
    std::optional<bool> result;
    model->saveFile([&](bool saved) { result = saved; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, false);
    EXPECT_EQ(host.savePanels, 1);

    result.reset();
    host.savePanelResults = {file(QStringLiteral("new.json"))};
    model->saveFile([&](bool saved) { result = saved; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, true);
    EXPECT_EQ(readFile(file(QStringLiteral("new.json"))), QByteArray("{}"));
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("new.json")));
    EXPECT_EQ(model->recentFiles().size(), 1);

    // A failed write reports false and changes nothing.
    host.keyWindowExists = true;
    host.savePanelResults = {file(QStringLiteral("no/such/folder/x.json"))};
    result.reset();
    model->saveAsFile([&](bool saved) { result = saved; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("new.json")));
    EXPECT_EQ(host.alerts.size(), 1);
}

TEST_F(ViewModel, TheUnsavedChangesQuestionGuardsReplacements)
{
    UnsavedChangesCoordinator &question = *model->unsavedChanges();
    ASSERT_TRUE(writeFile(file(QStringLiteral("q.json")), "[0]"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("q.json"))));
    type(QStringLiteral("[1]"));

    model->startNewDocument();
    ASSERT_TRUE(question.hasPendingAction());
    question.cancel();
    EXPECT_EQ(session().committedText(), QStringLiteral("[1]"));

    // Save first, then the new document.
    model->startNewDocument();
    question.save([this](std::function<void(bool)> completion) { model->saveFile(std::move(completion)); });
    EXPECT_EQ(readFile(file(QStringLiteral("q.json"))), QByteArray("[1]"));
    EXPECT_EQ(session().committedText(), QString());
    EXPECT_FALSE(model->currentFilePath());
    EXPECT_EQ(draft(), QString());

    // A link's input (any web page can send one) asks before it replaces unsaved edits...
    type(QStringLiteral("[2]"));
    NotificationCenter::defaultCenter().post(Notifications::jsonSetInput, QStringLiteral("{\"link\": 1}"));
    ASSERT_TRUE(question.hasPendingAction());
    EXPECT_EQ(session().committedText(), QStringLiteral("[2]"));
    question.cancel();
    EXPECT_EQ(session().committedText(), QStringLiteral("[2]"));
    NotificationCenter::defaultCenter().post(Notifications::jsonSetInput, QStringLiteral("{\"link\": 1}"));
    ASSERT_TRUE(question.hasPendingAction());
    question.discardChanges();
    EXPECT_EQ(session().committedText(), QStringLiteral("{\"link\": 1}"));
    EXPECT_FALSE(session().isDirty());
    bridge->text.clear(); // the real editor follows the new text
    // ...and asks nothing when there is nothing to lose.
    NotificationCenter::defaultCenter().post(Notifications::jsonSetInput, QStringLiteral("[3]"));
    EXPECT_FALSE(question.hasPendingAction());
    EXPECT_EQ(session().committedText(), QStringLiteral("[3]"));
    // Typing the editor has not reported yet counts as unsaved.
    bridge->text = QStringLiteral("[3, 4]");
    NotificationCenter::defaultCenter().post(Notifications::jsonSetInput, QStringLiteral("[5]"));
    ASSERT_TRUE(question.hasPendingAction());
    question.cancel();
    EXPECT_EQ(session().committedText(), QStringLiteral("[3, 4]"));
    model->startNewDocument();
    question.discardChanges();
    bridge->text.clear(); // the real editor follows the new document

    // A clean document is replaced without the question.
    host.openPanelResults = {file(QStringLiteral("q.json"))};
    model->openFile();
    EXPECT_FALSE(question.hasPendingAction());
    EXPECT_EQ(session().committedText(), QStringLiteral("[1]"));

    type(QStringLiteral("[9]"));
    NotificationCenter::defaultCenter().post(Notifications::jsonLoadFromFile,
                                             QUrl::fromLocalFile(file(QStringLiteral("q.json"))));
    ASSERT_TRUE(question.hasPendingAction());
    question.discardChanges();
    EXPECT_EQ(session().committedText(), QStringLiteral("[1]"));
    // A load notification without a file URL does nothing.
    type(QStringLiteral("[8]"));
    NotificationCenter::defaultCenter().post(Notifications::jsonLoadFromFile, QStringLiteral("q.json"));
    EXPECT_FALSE(question.hasPendingAction());
}

TEST_F(ViewModel, TheDraftIsRestoredAndHeldEditsStayUnsaved)
{
    const QString path = file(QStringLiteral("r.json"));
    ASSERT_TRUE(writeFile(path, "[1]"));
    ASSERT_TRUE(model->loadFile(path));
    type(QStringLiteral("[1, 2]"));
    draft();

    // The window comes back (a relaunch): the draft holds edits its file does not have.
    model = make(windowID);
    model->restore();
    EXPECT_EQ(session().committedText(), QStringLiteral("[1, 2]"));
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(model->externalFileMonitor()->monitoredPath(), path);

    // A draft equal to its file comes back clean.
    ASSERT_TRUE(writeFile(path, "[1, 2]"));
    model = make(windowID);
    model->restore();
    EXPECT_FALSE(session().isDirty());

    // A draft with bytes that are not UTF-8 is restored with replacement characters.
    ASSERT_TRUE(writeFile(model->textStorageURL(), QByteArray("[\"\xff\"]")));
    model = make(windowID);
    model->restore();
    EXPECT_EQ(session().committedText(), QStringLiteral("[\"\uFFFD\"]"));
}

// A draft that cannot be used never stands in for its file: Save would then empty the file.
TEST_F(ViewModel, AMissingEmptyOrUnreadableDraftOpensTheFileItself)
{
    const QString path = file(QStringLiteral("kept.json"));
    ASSERT_TRUE(writeFile(path, "{\"kept\": true}"));
    ASSERT_TRUE(model->loadFile(path));
    draft();
    const struct
    {
        const char *name;
        std::function<void(const QString &)> damage;
    } cases[] = {
        {"missing", [](const QString &draftPath) { QFile::remove(draftPath); }},
        {"empty", [](const QString &draftPath) { writeFile(draftPath, ""); }},
        {"unreadable",
         [](const QString &draftPath) {
             QFile::remove(draftPath);
             QDir().mkpath(draftPath);
         }},
    };
    for (const auto &damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const QString draftPath = model->textStorageURL();
        model.reset();
        JSONViewModel::drainDraftWrites();
        damaged.damage(draftPath);
        model = make(windowID);
        model->restore();
        EXPECT_EQ(session().committedText(), QStringLiteral("{\"kept\": true}"));
        EXPECT_FALSE(session().isDirty());
        EXPECT_EQ(model->currentFilePath(), path);
        ASSERT_TRUE(model->restoreNotice().has_value());
        EXPECT_TRUE(model->restoreNotice()->contains(QStringLiteral("kept.json")));
        QDir(draftPath).removeRecursively();
        // Saving now writes the file's own text back, never an empty one.
        model->saveFile();
        EXPECT_EQ(readFile(path), QByteArray("{\"kept\": true}"));
    }
    // With the file gone too, the window opens detached from it rather than bound to nothing.
    const QString draftPath = model->textStorageURL();
    model.reset();
    JSONViewModel::drainDraftWrites();
    QFile::remove(draftPath);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file was: it cannot be read
    model = make(windowID);
    model->restore();
    EXPECT_FALSE(model->currentFilePath().has_value());
    EXPECT_TRUE(model->restoreNotice().has_value());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// The editor's idle report of a text saved meanwhile is not an edit.
TEST_F(ViewModel, SavingBeforeTheIdleReportLeavesTheDocumentSaved)
{
    const QString path = file(QStringLiteral("quick.json"));
    ASSERT_TRUE(writeFile(path, "[1]"));
    ASSERT_TRUE(model->loadFile(path));
    session().setEditorBridge(bridge);
    bridge->text = QStringLiteral("[1, 2]");
    // Typed, and saved within the quiet second: the live text is saved.
    model->saveFile();
    EXPECT_EQ(readFile(path), QByteArray("[1, 2]"));
    EXPECT_FALSE(session().isDirty());
    // The idle report arrives a second later with the same text.
    model->commitEditorText(bridge->text);
    EXPECT_FALSE(session().isDirty());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("quick.json"));
    // A real edit after it still counts.
    type(QStringLiteral("[1, 2, 3]"));
    EXPECT_TRUE(session().isDirty());
}

TEST_F(ViewModel, DeepNestingIsRefusedWithAMessageAndALongLineOpens)
{
    const QString deep = file(QStringLiteral("deep.json"));
    ASSERT_TRUE(writeFile(deep, QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']')));
    EXPECT_FALSE(loadAndWait(deep));
    ASSERT_FALSE(host.alerts.isEmpty());
    EXPECT_TRUE(host.alerts.last().contains(QStringLiteral("levels deep")))
        << host.alerts.last().toStdString();

    // A line longer than Qt's text layout could take whole (33 million characters) opens: the
    // editor holds long lines in blocks.
    const QString wide = file(QStringLiteral("one-line.json"));
    QByteArray line = "[\"" + QByteArray((qsizetype(32) << 20) + 1, 'x') + "\"]";
    ASSERT_TRUE(writeFile(wide, line));
    const int alerts = int(host.alerts.size());
    EXPECT_TRUE(loadAndWait(wide));
    EXPECT_EQ(host.alerts.size(), alerts);
    EXPECT_EQ(session().committedText().size(), line.size());
}

TEST_F(ViewModel, TheDemonstrationIsShownOncePerInstallation)
{
    model->restore();
    EXPECT_TRUE(session().committedText().contains(QStringLiteral("Brindlex JSON editor")));
    EXPECT_TRUE(session().committedText().contains(u'\n'));
    EXPECT_TRUE(model->didLoadDemo());
    EXPECT_FALSE(session().isDirty());

    auto second = make(QStringLiteral("9F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    second->restore();
    EXPECT_EQ(second->session()->committedText(), QString());
}

TEST_F(ViewModel, AFailedDraftWriteIsShown)
{
    // A folder where the draft should be makes every atomic write fail.
    ASSERT_TRUE(QDir().mkpath(model->textStorageURL()));
    type(QStringLiteral("[1]"));
    ASSERT_TRUE(waitUntil([this] { return model->draftSaveError().has_value(); }));
    EXPECT_TRUE(model->draftSaveError()->startsWith(QStringLiteral("The draft could not be saved: ")));
    ASSERT_TRUE(QDir(model->textStorageURL()).removeRecursively());
    type(QStringLiteral("[2]"));
    ASSERT_TRUE(waitUntil([this] { return !model->draftSaveError().has_value(); }));
    EXPECT_EQ(draft(), QStringLiteral("[2]"));
}

TEST_F(ViewModel, RecentFilesOfTheSameNameNameTheirFolders)
{
    ASSERT_TRUE(writeFile(file(QStringLiteral("one/data.json")), "1"));
    ASSERT_TRUE(writeFile(file(QStringLiteral("two/data.json")), "2"));
    ASSERT_TRUE(writeFile(file(QStringLiteral("solo.json")), "3"));
    model->loadFile(file(QStringLiteral("one/data.json")));
    model->loadFile(file(QStringLiteral("two/data.json")));
    model->loadFile(file(QStringLiteral("solo.json")));
    QStringList titles;
    for (const auto &item : model->recentFiles())
        titles.append(model->recentFileTitle(item));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("solo.json"), QStringLiteral("data.json (two)"),
                                   QStringLiteral("data.json (one)")}));

    // Reopening an entry keeps its identifier and moves it to the top.
    const RecentURLItem oldest = model->recentFiles().back();
    model->openRecentFile(oldest);
    EXPECT_EQ(model->recentFiles().front().id, oldest.id);

    // An entry whose file is gone is dropped and the open panel offered.
    QFile::remove(file(QStringLiteral("solo.json")));
    const RecentURLItem gone = model->recentFiles().at(1);
    model->openRecentFileWithoutConfirmation(gone);
    EXPECT_EQ(model->recentFiles().size(), 2);
    EXPECT_EQ(host.openPanels, 1);

    model->clearRecentFiles();
    EXPECT_TRUE(model->recentFiles().isEmpty());
}

TEST_F(ViewModel, CopyAndFindCommands)
{
    session().replaceCommittedText(QStringLiteral("{\"a\": \"x\\\"y\"}"));
    session().setEditorBridge(bridge);
    bridge->text = QStringLiteral("{\"a\": \"typed but not committed\"}");
    model->copyJSON(JSONCopyMode::plain);
    model->copyJSON(JSONCopyMode::escaped);
    model->copyJSON(JSONCopyMode::filtered);
    EXPECT_EQ(host.clipboard, (QStringList{QStringLiteral("{\"a\": \"x\\\"y\"}"),
                                           QStringLiteral("{\\\"a\\\": \\\"x\\\\\\\"y\\\"}"), QString()}));

    model->showFind();
    EXPECT_TRUE(model->isFindVisible());
    EXPECT_EQ(model->findCommand()->action, TextFindAction::focus);
    const QUuid first = model->findCommand()->id;
    model->findNext();
    EXPECT_NE(model->findCommand()->id, first);
    EXPECT_EQ(model->findCommand()->action, TextFindAction::next);
    bridge->text = QStringLiteral("[1,\n 22]");
    model->selectFindMatch(TextRange{5, 2});
    EXPECT_EQ(model->currentFindHighlight(), (TextRange{5, 2}));
    ASSERT_TRUE(model->editorJumpRequest());
    EXPECT_EQ(model->editorJumpRequest()->offset, 5);
    model->showFind();
    EXPECT_FALSE(model->isFindVisible());
    EXPECT_FALSE(model->currentFindHighlight());
    EXPECT_FALSE(model->editorJumpRequest());

    // A view that is not on screen answers no notification.
    host.onScreen = false;
    session().replaceCommittedText(QStringLiteral("[0]"));
    NotificationCenter::defaultCenter().post(Notifications::jsonSetInput, QStringLiteral("[5]"));
    NotificationCenter::defaultCenter().post(Notifications::jsonSaveFile);
    EXPECT_EQ(session().committedText(), QStringLiteral("[0]"));
    EXPECT_EQ(host.savePanels, 0);
    host.onScreen = true;

    // Find notifications act only in the key window.
    host.keyWindow = false;
    NotificationCenter::defaultCenter().post(Notifications::findNext);
    EXPECT_FALSE(model->isFindVisible());
    host.keyWindow = true;
    NotificationCenter::defaultCenter().post(Notifications::findPrevious);
    EXPECT_EQ(model->findCommand()->action, TextFindAction::previous);
}

TEST_F(ViewModel, PanelSettingsAreKeptPerWindow)
{
    defaults.setString(QStringLiteral("json.") + windowID + QStringLiteral(".sidebar.selectedTab"), QStringLiteral("query"));
    EXPECT_EQ(model->selectedSidebarTab(), JSONSidebarTab::tree);
    model->setSelectedSidebarTab(JSONSidebarTab::query);
    EXPECT_EQ(defaults.string(QStringLiteral("json.") + windowID + QStringLiteral(".sidebar.selectedTab")), QStringLiteral("Query"));
    model->setQuery(JSONQueryEngine::jmesPath, QStringLiteral("a.b"));
    auto other = make(QStringLiteral("AAAAAAAA-4F89-11D3-9A0C-0305E82C3301"));
    EXPECT_EQ(other->query(JSONQueryEngine::jmesPath), QString());
    EXPECT_EQ(other->selectedSidebarTab(), JSONSidebarTab::tree);
    EXPECT_TRUE(other->showLineNumbers());
    EXPECT_TRUE(other->wordWrap());
    EXPECT_TRUE(other->showToolsPanel());
    EXPECT_EQ(model->query(JSONQueryEngine::jmesPath), QStringLiteral("a.b"));
    EXPECT_EQ(other->viewTitle(), QStringLiteral("JSON Editor (Untitled Draft)"));
}

TEST_F(ViewModel, ALargeFileIsReadInTheBackgroundWhileThePreviousDocumentStays)
{
    ASSERT_TRUE(writeFile(file(QStringLiteral("small.json")), "[0]"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("small.json"))));
    EXPECT_FALSE(model->isLoading());

    const QByteArray big = largeJSON(JSONViewModel::backgroundReadSize * 3, 'a');
    ASSERT_TRUE(writeFile(file(QStringLiteral("big.json")), big));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("big.json"))));
    // Until the text is ready the old document is the window's, file and all.
    ASSERT_TRUE(model->isLoading());
    EXPECT_EQ(model->loadingMessage(), QStringLiteral("Opening “big.json”…"));
    EXPECT_EQ(session().committedText(), QStringLiteral("[0]"));
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("small.json")));

    ASSERT_TRUE(waitUntil([this] { return !model->isLoading(); }, 30000));
    EXPECT_EQ(session().committedText(), QString::fromUtf8(big));
    EXPECT_FALSE(session().isDirty());
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("big.json")));
    EXPECT_EQ(model->recentFiles().front().name, QStringLiteral("big.json"));
    EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(ViewModel, AReadOvertakenByALaterDocumentIsDropped)
{
    const QByteArray first = largeJSON(JSONViewModel::backgroundReadSize * 2, 'a');
    const QByteArray second = largeJSON(JSONViewModel::backgroundReadSize * 2, 'b');
    ASSERT_TRUE(writeFile(file(QStringLiteral("first.json")), first));
    ASSERT_TRUE(writeFile(file(QStringLiteral("second.json")), second));
    ASSERT_TRUE(writeFile(file(QStringLiteral("small.json")), "[1]"));

    struct Case
    {
        const char *name;
        std::function<void()> overtake;
        QString expectedText;
        std::optional<QString> expectedFile;
    };
    const std::vector<Case> cases = {
        {"a second large file", [this] { model->loadFile(file(QStringLiteral("second.json"))); },
         QString::fromUtf8(second), file(QStringLiteral("second.json"))},
        {"a small file read at once", [this] { model->loadFile(file(QStringLiteral("small.json"))); },
         QStringLiteral("[1]"), file(QStringLiteral("small.json"))},
        {"a new document", [this] { model->createNewDocument(); }, QString(), std::nullopt},
        {"a link's text", [this] { model->setInput(QStringLiteral("{\"link\": true}")); },
         QStringLiteral("{\"link\": true}"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model->createNewDocument();
        ASSERT_TRUE(model->loadFile(file(QStringLiteral("first.json"))));
        ASSERT_TRUE(model->isLoading());
        c.overtake();
        ASSERT_TRUE(waitUntil([this] { return !model->isLoading(); }, 30000));
        // Give the first read every chance to arrive late.
        QThreadPool::globalInstance()->waitForDone();
        testing_support::spinEventLoop(50);
        EXPECT_EQ(session().committedText(), c.expectedText);
        EXPECT_EQ(model->currentFilePath(), c.expectedFile);
        EXPECT_TRUE(host.alerts.isEmpty());
    }
}

TEST_F(ViewModel, EditsMadeWhileAFileIsReadAreNotDroppedUnasked)
{
    UnsavedChangesCoordinator &question = *model->unsavedChanges();
    ASSERT_TRUE(writeFile(file(QStringLiteral("small.json")), "[0]"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("small.json"))));
    const QByteArray big = largeJSON(JSONViewModel::backgroundReadSize * 2, 'a');
    ASSERT_TRUE(writeFile(file(QStringLiteral("big.json")), big));

    // Discarding them lets the file in.
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("big.json"))));
    type(QStringLiteral("[1]"));
    ASSERT_TRUE(waitUntil([&] { return question.hasPendingAction(); }, 30000));
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(session().committedText(), QStringLiteral("[1]"));
    question.discardChanges();
    EXPECT_EQ(session().committedText(), QString::fromUtf8(big));
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("big.json")));

    // Cancelling keeps them and the file they belong to.
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("small.json"))));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("big.json"))));
    type(QStringLiteral("[2]"));
    ASSERT_TRUE(waitUntil([&] { return question.hasPendingAction(); }, 30000));
    question.cancel();
    EXPECT_EQ(session().committedText(), QStringLiteral("[2]"));
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(model->currentFilePath(), file(QStringLiteral("small.json")));
}

TEST_F(ViewModel, AFileComesWithItsTextAsTheEditorHoldsIt)
{
    // Small files are read at once, large ones in parts on the reading threads.
    const QByteArray record = "  {\"name\": \"caf\xC3\xA9 \xF0\x9F\x99\x82\"},";
    struct Case
    {
        const char *name;
        QByteArray lead;
        QByteArray lineBreak;
    };
    const Case cases[] = {
        {"line feeds", "", "\n"},
        {"CR LF", "", "\r\n"},
        {"lone CR", "", "\r"},
        {"paragraph separators", "", "\xE2\x80\xA9"},
        {"a byte-order mark and CR LF", "\xEF\xBB\xBF", "\r\n"},
    };
    for (const qint64 size : {qint64(4096), qint64(6) << 20}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes");
            QByteArray bytes = c.lead + "[" + c.lineBreak;
            while (bytes.size() < size)
                bytes += record + c.lineBreak;
            bytes += "  {}" + c.lineBreak + "]" + c.lineBreak;
            const QString path = file(QStringLiteral("breaks.json"));
            ASSERT_TRUE(writeFile(path, bytes));
            model->createNewDocument();
            ASSERT_TRUE(loadAndWait(path));
            // The session holds the file's text as ever; the editor gets it normalised.
            const QString expected = QString::fromUtf8(bytes.mid(c.lead.size()));
            ASSERT_EQ(session().committedText(), expected);
            ASSERT_TRUE(session().committedEditorText());
            EXPECT_EQ(*session().committedEditorText(), DocumentTextMirror::normalizedForDocument(expected));
            if (c.lineBreak == "\n") {
                EXPECT_EQ(session().committedEditorText()->constData(), session().committedText().constData());
            }
            EXPECT_FALSE(session().isDirty());
            // The draft holds the file's bytes after its byte-order mark.
            EXPECT_EQ(draft(), expected);
        }
    }
}

TEST_F(ViewModel, TheEditorsNormalisedTextOfAFileIsNoEdit)
{
    ASSERT_TRUE(writeFile(file(QStringLiteral("crlf.json")), "[\r\n  1\r\n]\r\n"));
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("crlf.json"))));
    // The editor shows the file with its line breaks as "\n".
    session().setEditorBridge(bridge);
    bridge->text = QStringLiteral("[\n  1\n]\n");
    model->commitEditorText(bridge->text);
    EXPECT_FALSE(session().isDirty());
    // Opening the next file asks nothing: nothing was typed.
    bool discarded = false;
    model->requestDiscardingChanges([&] { discarded = true; });
    EXPECT_TRUE(discarded);
    EXPECT_FALSE(model->unsavedChanges()->hasPendingAction());
    EXPECT_FALSE(session().isDirty());
    // Once typed into, the same document is dirty as before.
    model->createNewDocument();
    ASSERT_TRUE(model->loadFile(file(QStringLiteral("crlf.json"))));
    type(QStringLiteral("[\n  3\n]\n"));
    EXPECT_TRUE(session().isDirty());
}

TEST_F(ViewModel, ALargeDraftIsRestoredInTheBackground)
{
    const QByteArray big = largeJSON(JSONViewModel::backgroundReadSize * 2, 'a');
    ASSERT_TRUE(writeFile(file(QStringLiteral("big.json")), big));
    const QString path = file(QStringLiteral("big.json"));
    ASSERT_TRUE(loadAndWait(path));
    const QString edited = QString::fromUtf8(big).replace(QStringLiteral("\"a\""), QStringLiteral("\"b\""));
    model->saveText(edited, model->textStorageURL());
    JSONViewModel::drainDraftWrites();
    defaults.setBool(QStringLiteral("json.didLoadDemo"), true);

    model = make(windowID);
    model->restore();
    ASSERT_TRUE(model->isLoading());
    EXPECT_EQ(session().committedText(), QString());
    ASSERT_TRUE(waitUntil([this] { return !model->isLoading(); }, 30000));
    EXPECT_EQ(session().committedText(), edited);
    // The draft holds edits its file does not have.
    EXPECT_TRUE(session().isDirty());
    EXPECT_EQ(model->currentFilePath(), path);
    EXPECT_FALSE(model->restoreNotice());
}

// A text that begins with U+FEFF keeps it through the draft and back; a file's own mark is read
// as the file's text was, so its window comes back clean.
TEST_F(ViewModel, AByteOrderMarkSurvivesTheDraftAndARestore)
{
    type(QStringLiteral("\uFEFF[\"typed\"]"));
    draft();
    model = make(windowID);
    model->restore();
    EXPECT_EQ(session().committedText(), QStringLiteral("\uFEFF[\"typed\"]"));

    const QString path = file(QStringLiteral("marked.json"));
    ASSERT_TRUE(writeFile(path, "\xEF\xBB\xBF{\"a\": 1}"));
    ASSERT_TRUE(loadAndWait(path));
    const QString loaded = session().committedText();
    draft();
    model = make(windowID);
    model->restore();
    EXPECT_EQ(session().committedText(), loaded);
    EXPECT_FALSE(session().isDirty());
}

// Typing into the empty editor while a large window is restored belongs to no file: keeping it
// (Cancel) leaves the window unbound, so Save never writes it over the restored file.
TEST_F(ViewModel, TypingKeptDuringARestoreIsNotBoundToTheRestoredFile)
{
    const QByteArray big = largeJSON(JSONViewModel::backgroundReadSize * 2, 'r');
    const QString path = file(QStringLiteral("restored.json"));
    ASSERT_TRUE(writeFile(path, big));
    ASSERT_TRUE(loadAndWait(path));
    draft();
    UnsavedChangesCoordinator *question = nullptr;

    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "cancel keeps the typing" : "discard restores the window");
        // A window's model is gone, its last draft written, before the window is made again.
        const QString draftPath = model->textStorageURL();
        model.reset();
        JSONViewModel::drainDraftWrites();
        ASSERT_FALSE(readFile(draftPath).contains("typed meanwhile"));
        model = make(windowID);
        question = model->unsavedChanges();
        model->restore();
        ASSERT_TRUE(model->isLoading());
        type(QStringLiteral("[\"typed meanwhile\"]"));
        ASSERT_TRUE(waitUntil([&] { return question->hasPendingAction(); }, 30000));
        if (keep) {
            question->cancel();
            EXPECT_EQ(session().committedText(), QStringLiteral("[\"typed meanwhile\"]"));
            EXPECT_FALSE(model->currentFilePath());
            EXPECT_EQ(model->viewTitle(), QStringLiteral("JSON Editor (Untitled Draft)"));
            model->saveFile();
            testing_support::spinEventLoop(20);
            JSONViewModel::drainDraftWrites();
            EXPECT_EQ(readFile(path), big);
            // The next window starts from its file again for the second round.
            model.reset();
            JSONViewModel::drainDraftWrites();
            model = make(windowID);
            ASSERT_TRUE(loadAndWait(path));
            // The loaded file's text reaches the draft before the next window restores from it.
            ASSERT_TRUE(waitUntil([&] { return !draft().contains(QStringLiteral("typed meanwhile")); },
                                  30000));
        } else {
            question->discardChanges();
            EXPECT_EQ(session().committedText(), QString::fromUtf8(big));
            EXPECT_EQ(model->currentFilePath(), path);
            EXPECT_FALSE(session().isDirty());
        }
    }
}
