#include "Extensions/FileManagerStorage.h"
#include "Platform/UserDefaults.h"
#include "Registry/WindowIdentifier.h"
#include "Workspaces/WorkspaceCommands.h"
#include "Workspaces/WorkspaceMenuHost.h"
#include "Workspaces/WorkspaceRepository.h"
#include "Workspaces/WorkspaceWindowRegistry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <deque>

using testing_support::readFile;
using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

const QString kTemporaryID = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// A host with one optional key window; questions are answered from a script, and every
// question asked is recorded.
class FakeHost final : public WorkspaceMenuHost
{
public:
    std::optional<QString> keyWindow;
    QStringList openedWindows;
    QList<WorkspaceAlert> alerts;
    QList<WorkspaceNamePrompt> prompts;
    std::deque<int> alertAnswers;
    std::deque<std::optional<QString>> promptAnswers;

    std::optional<QString> keyWindowID() const override { return keyWindow; }
    void setKeyWindowID(const QString &id) override { keyWindow = id; }
    void openWindow(const QString &id) override { openedWindows.append(id); }
    int runAlert(const WorkspaceAlert &alert) override
    {
        alerts.append(alert);
        if (alertAnswers.empty())
            return -1;
        const int answer = alertAnswers.front();
        alertAnswers.pop_front();
        return answer;
    }
    std::optional<QString> runNamePrompt(const WorkspaceNamePrompt &prompt) override
    {
        prompts.append(prompt);
        if (promptAnswers.empty())
            return std::nullopt;
        auto answer = promptAnswers.front();
        promptAnswers.pop_front();
        return answer;
    }
};

class WorkspaceCommandsTest : public ::testing::Test
{
protected:
    WorkspaceCommandsTest() { registry.setFocusHandler([this](QObject *w) { focused.append(w); }); }

    QString saveWorkspace(const QString &name)
    {
        const QString id = WindowIdentifier::makeNew();
        EXPECT_TRUE(WorkspaceRepository::saveWorkspace(id, name));
        return id;
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (const auto &item : commands.menuState().items)
            names.append(item.name);
        return names;
    }

    TemporaryXdgFolders xdg;
    UserDefaults defaults{xdg.configHome() + QStringLiteral("/defaults.json")};
    WorkspaceWindowRegistry registry;
    QList<QObject *> focused;
    FakeHost host;
    WorkspaceCommands commands{host, defaults, registry};
};

} // namespace

TEST_F(WorkspaceCommandsTest, WithoutAKeyMainWindowOnlyOpeningWorks)
{
    auto state = commands.menuState();
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_FALSE(state.renameEnabled);
    EXPECT_FALSE(state.duplicateEnabled);
    EXPECT_FALSE(state.deleteEnabled);
    EXPECT_TRUE(state.items.isEmpty());

    const QString id = saveWorkspace(QStringLiteral("Backend"));
    state = commands.menuState();
    ASSERT_EQ(state.items.size(), 1);
    EXPECT_FALSE(state.items.first().isCurrent);
    commands.openWorkspace(state.workspaces.first());
    EXPECT_EQ(host.openedWindows, QStringList{id});
    EXPECT_TRUE(host.alerts.isEmpty());

    // The actions that need a key window do nothing.
    commands.saveCurrentWindowAsWorkspace();
    commands.renameCurrentWorkspace();
    commands.deleteCurrentWorkspace();
    EXPECT_TRUE(host.prompts.isEmpty());
}

TEST_F(WorkspaceCommandsTest, EnabledItemsDependOnWhetherTheKeyWindowIsSaved)
{
    host.keyWindow = kTemporaryID;
    auto state = commands.menuState();
    EXPECT_TRUE(state.saveEnabled);
    EXPECT_FALSE(state.renameEnabled || state.duplicateEnabled || state.deleteEnabled);

    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(kTemporaryID, QStringLiteral("Mine")));
    host.keyWindow = kTemporaryID.toLower();
    state = commands.menuState();
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_TRUE(state.renameEnabled && state.duplicateEnabled && state.deleteEnabled);
    ASSERT_EQ(state.items.size(), 1);
    EXPECT_TRUE(state.items.first().isCurrent); // compared ignoring case

    // An unreadable workspace file counts as temporary here.
    ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(kTemporaryID), "garbage"));
    state = commands.menuState();
    EXPECT_TRUE(state.saveEnabled);
    EXPECT_FALSE(state.renameEnabled);
    EXPECT_TRUE(state.items.isEmpty());
}

TEST_F(WorkspaceCommandsTest, SavingAsksForANameAndRefusesABlankOne)
{
    host.keyWindow = kTemporaryID;
    host.promptAnswers = {QStringLiteral("   \n"), std::nullopt, QStringLiteral("  Frontend  ")};

    commands.saveCurrentWindowAsWorkspace();
    ASSERT_EQ(host.prompts.size(), 1);
    EXPECT_EQ(host.prompts.first().title, QStringLiteral("Save Window as Workspace"));
    EXPECT_EQ(host.prompts.first().informativeText, QStringLiteral("Enter a workspace name."));
    EXPECT_EQ(host.prompts.first().defaultValue, QString());
    ASSERT_EQ(host.alerts.size(), 1);
    EXPECT_EQ(host.alerts.first().messageText, QStringLiteral("Workspace name cannot be empty."));
    EXPECT_EQ(host.alerts.first().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(host.prompts.size(), 1); // not asked again

    commands.saveCurrentWindowAsWorkspace(); // cancelled
    EXPECT_FALSE(WorkspaceRepository::isWorkspaceSaved(kTemporaryID));

    commands.saveCurrentWindowAsWorkspace();
    const auto saved = WorkspaceRepository::workspace(kTemporaryID);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("Frontend"));
    EXPECT_EQ(host.keyWindow, kTemporaryID); // the window keeps its identifier
}

TEST_F(WorkspaceCommandsTest, RenameAndDuplicateProposeTheCurrentName)
{
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-30);
    const QDateTime old = longAgo.addMSecs(-longAgo.time().msec());
    ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(kTemporaryID),
                          WorkspaceRepository::encode({kTemporaryID, QStringLiteral("Ops"), old, old, old})));
    ASSERT_TRUE(writeFile(FileManager::storageURL(QStringLiteral("jsonEditor.") + kTemporaryID + QStringLiteral(".txt")), "{}"));
    host.keyWindow = kTemporaryID;

    host.promptAnswers = {QStringLiteral("Ops Copy")};
    commands.duplicateCurrentWorkspace();
    ASSERT_EQ(host.prompts.size(), 1);
    EXPECT_EQ(host.prompts.last().title, QStringLiteral("Duplicate Workspace"));
    EXPECT_EQ(host.prompts.last().defaultValue, QStringLiteral("Ops Copy"));
    EXPECT_EQ(host.keyWindow, kTemporaryID); // the copy is not opened
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("Ops Copy"), QStringLiteral("Ops")}));

    host.promptAnswers = {QStringLiteral("Operations")};
    commands.renameCurrentWorkspace();
    EXPECT_EQ(host.prompts.last().title, QStringLiteral("Rename Workspace"));
    EXPECT_EQ(host.prompts.last().defaultValue, QStringLiteral("Ops"));
    EXPECT_EQ(WorkspaceRepository::workspace(kTemporaryID)->name, QStringLiteral("Operations"));
    EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(WorkspaceCommandsTest, DeleteConfirmsAndGivesTheWindowAFreshIdentifier)
{
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(kTemporaryID, QStringLiteral("Old \"stuff\"")));
    defaults.setString(QStringLiteral("regex.") + kTemporaryID + QStringLiteral(".pattern"), QStringLiteral("x"));
    host.keyWindow = kTemporaryID;

    host.alertAnswers = {1}; // Cancel
    commands.deleteCurrentWorkspace();
    ASSERT_EQ(host.alerts.size(), 1);
    const WorkspaceAlert &question = host.alerts.first();
    EXPECT_EQ(question.messageText, QStringLiteral("Delete Workspace?"));
    EXPECT_EQ(question.informativeText,
              QStringLiteral("This will delete \"Old \"stuff\"\" and its saved tool state. This action cannot be undone."));
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    EXPECT_EQ(question.style, WorkspaceAlert::Style::warning);
    EXPECT_TRUE(WorkspaceRepository::isWorkspaceSaved(kTemporaryID));

    host.alertAnswers = {0};
    commands.deleteCurrentWorkspace();
    EXPECT_FALSE(WorkspaceRepository::isWorkspaceSaved(kTemporaryID));
    ASSERT_TRUE(host.keyWindow);
    EXPECT_NE(*host.keyWindow, kTemporaryID);
    EXPECT_EQ(WindowIdentifier::canonical(*host.keyWindow), *host.keyWindow);
    EXPECT_FALSE(WorkspaceRepository::hasWorkspaceState(*host.keyWindow, defaults));
    EXPECT_TRUE(defaults.contains(QStringLiteral("regex.") + kTemporaryID + QStringLiteral(".pattern")));
    EXPECT_TRUE(listedNames().isEmpty());
}

TEST_F(WorkspaceCommandsTest, FailuresOfTheRepositoryAreShown)
{
    host.keyWindow = kTemporaryID;
    // A folder where the workspace file goes makes the write fail.
    ASSERT_TRUE(QDir().mkpath(WorkspaceRepository::metadataURL(kTemporaryID) + QStringLiteral("/x")));
    host.promptAnswers = {QStringLiteral("Name")};
    commands.saveCurrentWindowAsWorkspace();
    ASSERT_EQ(host.alerts.size(), 1);
    EXPECT_TRUE(host.alerts.first().messageText.startsWith(QStringLiteral("The file \"workspace.")));
}

TEST_F(WorkspaceCommandsTest, OpeningAnOpenWorkspaceBringsItsWindowForward)
{
    const QString id = saveWorkspace(QStringLiteral("Open elsewhere"));
    QObject window;
    registry.registerWindow(id, &window);
    host.keyWindow = kTemporaryID;
    defaults.setString(QStringLiteral("json.") + kTemporaryID + QStringLiteral(".currentFileUrl"), QStringLiteral("/a"));
    const auto before = WorkspaceRepository::workspace(id);

    commands.openWorkspace(*before);
    EXPECT_EQ(focused, QList<QObject *>{&window});
    EXPECT_EQ(host.keyWindow, kTemporaryID);
    EXPECT_TRUE(host.alerts.isEmpty());
    EXPECT_EQ(WorkspaceRepository::workspace(id), before); // the file is not touched
}

TEST_F(WorkspaceCommandsTest, ATemporaryWindowWithoutStateSwitchesWithoutAQuestion)
{
    const QString id = saveWorkspace(QStringLiteral("Target"));
    host.keyWindow = kTemporaryID;
    commands.openWorkspace(*WorkspaceRepository::workspace(id));
    EXPECT_TRUE(host.alerts.isEmpty());
    EXPECT_EQ(host.keyWindow, id);
    EXPECT_TRUE(host.openedWindows.isEmpty());
}

TEST_F(WorkspaceCommandsTest, ATemporaryWindowWithStateAsksFirst)
{
    const QString id = saveWorkspace(QStringLiteral("Target"));
    const QString draft = FileManager::storageURL(QStringLiteral("jsonEditor.") + kTemporaryID + QStringLiteral(".txt"));
    ASSERT_TRUE(writeFile(draft, "{\"kept\":1}"));
    const WorkspaceMetadata target = *WorkspaceRepository::workspace(id);
    host.keyWindow = kTemporaryID;

    // Cancel, and closing the question, leave the window as it was.
    host.alertAnswers = {2, -1};
    commands.openWorkspace(target);
    commands.openWorkspace(target);
    EXPECT_EQ(host.keyWindow, kTemporaryID);
    ASSERT_EQ(host.alerts.size(), 2);
    EXPECT_EQ(host.alerts.first().messageText, QStringLiteral("Save Current Window as Workspace?"));
    EXPECT_EQ(host.alerts.first().informativeText,
              QStringLiteral("This temporary window has tool state. Save it as a workspace before opening another workspace?"));
    EXPECT_EQ(host.alerts.first().buttons,
              (QStringList{QStringLiteral("Save as Workspace…"), QStringLiteral("Discard"), QStringLiteral("Cancel")}));

    // "Save as Workspace…" then cancelling the name leaves it too.
    host.alertAnswers = {0};
    host.promptAnswers = {std::nullopt};
    commands.openWorkspace(target);
    EXPECT_EQ(host.keyWindow, kTemporaryID);
    EXPECT_EQ(host.prompts.last().title, QStringLiteral("Save Window as Workspace"));

    // Discard switches and leaves the old state in place.
    host.alertAnswers = {1};
    commands.openWorkspace(target);
    EXPECT_EQ(host.keyWindow, id);
    EXPECT_EQ(readFile(draft), "{\"kept\":1}");
    EXPECT_GT(WorkspaceRepository::workspace(id)->lastOpenedAt.toSecsSinceEpoch(), 0);

    // Save as Workspace… with a name keeps the old window's state under its own workspace.
    host.keyWindow = kTemporaryID;
    host.alertAnswers = {0};
    host.promptAnswers = {QStringLiteral("Scratch")};
    commands.openWorkspace(target);
    EXPECT_EQ(host.keyWindow, id);
    EXPECT_EQ(WorkspaceRepository::workspace(kTemporaryID)->name, QStringLiteral("Scratch"));

    // A saved workspace's window switches without a question: its state stays reachable.
    const QString third = saveWorkspace(QStringLiteral("Third"));
    const int questions = static_cast<int>(host.alerts.size());
    host.keyWindow = kTemporaryID;
    commands.openWorkspace(*WorkspaceRepository::workspace(third));
    EXPECT_EQ(host.keyWindow, third);
    EXPECT_EQ(host.alerts.size(), questions);
}
