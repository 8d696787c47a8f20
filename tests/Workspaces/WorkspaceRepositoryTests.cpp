#include "Extensions/FileManagerStorage.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Registry/WindowIdentifier.h"
#include "Workspaces/WorkspaceRepository.h"
#include "Workspaces/WorkspaceWindowRegistry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using testing_support::readFile;
using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

const QString kID = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QString kOtherID = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

QDateTime utc(int year, int month, int day, int h, int m, int s)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s), QTimeZone::utc());
}

// Counts workspaceMetadataChanged while it lives.
class MetadataChanges
{
public:
    MetadataChanges()
    {
        NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("workspaceMetadataChanged"), &m_context,
            [this](const NotificationCenter::Notification &n) {
                ++count;
                EXPECT_FALSE(n.object.isValid());
            });
    }
    int count = 0;

private:
    QObject m_context;
};

class WorkspaceRepositoryTest : public ::testing::Test
{
protected:
    QString folder() const { return FileManager::storageDirectoryURL(); }
    QString stateFile(const QString &stem, const QString &id, const QString &extension) const
    {
        return folder() + u'/' + stem + u'.' + id + u'.' + extension;
    }
    void writeMetadata(const WorkspaceMetadata &metadata)
    {
        ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(metadata.id),
                              WorkspaceRepository::encode(metadata)));
    }

    TemporaryXdgFolders xdg;
    MetadataChanges changes;
};

} // namespace

TEST(WindowIdentifiers, AcceptOnlyTheHyphenatedFormInEitherCase)
{
    EXPECT_TRUE(WindowIdentifier::isValid(kID));
    EXPECT_TRUE(WindowIdentifier::isValid(kID.toLower()));
    EXPECT_EQ(WindowIdentifier::canonical(kID.toLower()), kID);
    for (const QString &bad : QStringList{u'{' + kID + u'}', QString(kID).remove(u'-'), kID.left(35),
                               QString(kID).replace(8, 1, u'_'), QString(kID).replace(3, 1, u'x'),
                               QString()})
        EXPECT_FALSE(WindowIdentifier::isValid(bad)) << bad.toStdString();
    const QString fresh = WindowIdentifier::makeNew();
    EXPECT_TRUE(WindowIdentifier::isValid(fresh));
    EXPECT_EQ(fresh, fresh.toUpper());
}

TEST_F(WorkspaceRepositoryTest, SaveWritesTheSortedFileUnderTheCanonicalIdentifier)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(kID.toLower(), QStringLiteral("  API work \n")));
    EXPECT_EQ(changes.count, 1);

    const QString path = folder() + QStringLiteral("/workspace.") + kID + QStringLiteral(".json");
    ASSERT_TRUE(QFileInfo::exists(path));
    const auto saved = WorkspaceRepository::workspace(kID);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, kID);
    EXPECT_EQ(saved->name, QStringLiteral("API work"));
    EXPECT_GE(saved->createdAt, before);
    EXPECT_EQ(saved->createdAt, saved->updatedAt);
    EXPECT_EQ(saved->createdAt, saved->lastOpenedAt);

    const QString date = saved->createdAt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    const QByteArray expected = "{\n  \"createdAt\" : \"" + date.toUtf8() + "\",\n  \"id\" : \""
                                + kID.toUtf8() + "\",\n  \"lastOpenedAt\" : \"" + date.toUtf8()
                                + "\",\n  \"name\" : \"API work\",\n  \"updatedAt\" : \""
                                + date.toUtf8() + "\"\n}";
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(WorkspaceRepositoryTest, SavingAgainReplacesTheFileWithAllDatesNew)
{
    writeMetadata({kID, QStringLiteral("Old"), utc(2020, 1, 1, 0, 0, 0), utc(2020, 1, 2, 0, 0, 0),
                   utc(2020, 1, 3, 0, 0, 0)});
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(kID, QStringLiteral("New")));
    const auto saved = WorkspaceRepository::workspace(kID);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("New"));
    EXPECT_GT(saved->createdAt, utc(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(saved->createdAt, saved->lastOpenedAt);
}

TEST_F(WorkspaceRepositoryTest, InvalidIdentifiersAndEmptyNamesAreRefusedWithTheirTexts)
{
    const QString blank = QStringLiteral(" \t\n  ");
    struct Case
    {
        WorkspaceError error;
        const char *text;
    };
    const Case cases[] = {
        {WorkspaceRepository::saveWorkspace(QStringLiteral("nope"), QStringLiteral("A")).error(),
         "Invalid workspace ID."},
        {WorkspaceRepository::saveWorkspace(kID, blank).error(), "Workspace name cannot be empty."},
        {WorkspaceRepository::renameWorkspace(u'{' + kID + u'}', QStringLiteral("A")).error(),
         "Invalid workspace ID."},
        {WorkspaceRepository::renameWorkspace(kID, blank).error(), "Workspace name cannot be empty."},
        {WorkspaceRepository::duplicateWorkspace(QString(), QStringLiteral("A")).error(),
         "Invalid workspace ID."},
        {WorkspaceRepository::duplicateWorkspace(kID, blank).error(),
         "Workspace name cannot be empty."},
        {WorkspaceRepository::duplicateWorkspace(kID, QStringLiteral("A")).error(),
         "Workspace not found."},
        {WorkspaceRepository::deleteWorkspace(QStringLiteral("x")).error(), "Invalid workspace ID."},
        {WorkspaceRepository::deleteWorkspace(kID).error(), "Workspace not found."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.error.description, QLatin1String(c.text));
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(FileManager::storageDirectoryEntries().isEmpty());

    // Renaming a workspace that has no file fails with the file error, not "not found".
    const auto missing = WorkspaceRepository::renameWorkspace(kID, QStringLiteral("A"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, WorkspaceError::Kind::File);
    EXPECT_EQ(missing.error().description,
              QStringLiteral("The file \"workspace.") + kID
                  + QStringLiteral(".json\" couldn't be opened because there is no such file."));

    // The other operations answer quietly.
    WorkspaceRepository::markOpened(QStringLiteral("nope"));
    EXPECT_FALSE(WorkspaceRepository::isWorkspaceSaved(QStringLiteral("nope")));
    EXPECT_FALSE(WorkspaceRepository::workspace(QStringLiteral("nope")));
    EXPECT_EQ(changes.count, 0);
}

TEST_F(WorkspaceRepositoryTest, RenameChangesNameAndUpdateTimeOnly)
{
    const WorkspaceMetadata original{kID, QStringLiteral("First"), utc(2021, 5, 1, 8, 0, 0),
                                     utc(2021, 5, 2, 8, 0, 0), utc(2021, 5, 3, 8, 0, 0)};
    writeMetadata(original);
    writeMetadata({kOtherID, QStringLiteral("Second"), utc(2021, 6, 1, 8, 0, 0),
                   utc(2021, 6, 1, 8, 0, 0), utc(2021, 6, 1, 8, 0, 0)});
    ASSERT_TRUE(WorkspaceRepository::renameWorkspace(kID.toLower(), QStringLiteral(" Renamed ")));
    EXPECT_EQ(changes.count, 1);
    const auto renamed = WorkspaceRepository::workspace(kID);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, QStringLiteral("Renamed"));
    EXPECT_EQ(renamed->createdAt, original.createdAt);
    EXPECT_EQ(renamed->lastOpenedAt, original.lastOpenedAt);
    EXPECT_GT(renamed->updatedAt, original.updatedAt);

    // Renaming does not move it in the list.
    const auto list = WorkspaceRepository::listSavedWorkspaces();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).id, kOtherID);
    EXPECT_EQ(list.at(1).id, kID);

    // An undecodable file fails with the decoding error.
    ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(kOtherID), "{\"id\":"));
    const auto broken = WorkspaceRepository::renameWorkspace(kOtherID, QStringLiteral("X"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().description,
              QStringLiteral("The data couldn't be read because it isn't in the correct format."));
}

TEST_F(WorkspaceRepositoryTest, DuplicateCopiesExactlyTheRecognisedStateFiles)
{
    writeMetadata({kID, QStringLiteral("Source"), utc(2021, 5, 1, 8, 0, 0),
                   utc(2021, 5, 1, 8, 0, 0), utc(2021, 5, 1, 8, 0, 0)});
    ASSERT_TRUE(writeFile(stateFile(QStringLiteral("jsonEditor"), kID, QStringLiteral("txt")),
                          "{\"draft\":true}"));
    ASSERT_TRUE(writeFile(stateFile(QStringLiteral("rulerImage"), kID.toLower(),
                                    QStringLiteral("png")),
                          QByteArray(200000, '\x89')));
    ASSERT_TRUE(writeFile(stateFile(QStringLiteral("websiteAuditResults"), kID,
                                    QStringLiteral("json")),
                          "{}"));
    UserDefaults defaults(xdg.configHome() + QStringLiteral("/defaults.json"));
    defaults.setString(QStringLiteral("json.") + kID + QStringLiteral(".currentFileUrl"),
                       QStringLiteral("/tmp/a.json"));

    const auto duplicate = WorkspaceRepository::duplicateWorkspace(kID, QStringLiteral(" Copy "));
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(changes.count, 1);
    const WorkspaceMetadata copy = duplicate.value();
    EXPECT_NE(copy.id, kID);
    EXPECT_EQ(WindowIdentifier::canonical(copy.id), copy.id);
    EXPECT_EQ(copy.name, QStringLiteral("Copy"));
    EXPECT_EQ(copy.createdAt, copy.updatedAt);
    EXPECT_EQ(copy.createdAt, copy.lastOpenedAt);
    EXPECT_EQ(WorkspaceRepository::workspace(copy.id), copy);

    EXPECT_EQ(readFile(stateFile(QStringLiteral("jsonEditor"), copy.id, QStringLiteral("txt"))),
              "{\"draft\":true}");
    // Copies are named with the canonical identifier whatever case the source used.
    EXPECT_EQ(readFile(stateFile(QStringLiteral("rulerImage"), copy.id, QStringLiteral("png"))),
              QByteArray(200000, '\x89'));
    EXPECT_EQ(FileManager::workspaceStateFiles(copy.id).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(
        stateFile(QStringLiteral("websiteAuditResults"), copy.id, QStringLiteral("json"))));
    for (const QString &key : defaults.allKeys())
        EXPECT_FALSE(key.contains(copy.id));

    // The fresh copy is listed first.
    const auto list = WorkspaceRepository::listSavedWorkspaces();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().id, copy.id);
}

TEST_F(WorkspaceRepositoryTest, AFailedCopyStopsWithoutWritingTheWorkspaceFile)
{
    writeMetadata({kID, QStringLiteral("Source"), utc(2021, 5, 1, 8, 0, 0),
                   utc(2021, 5, 1, 8, 0, 0), utc(2021, 5, 1, 8, 0, 0)});
    // A folder where a state file is expected cannot be copied.
    ASSERT_TRUE(QDir().mkpath(stateFile(QStringLiteral("csvEditor"), kID, QStringLiteral("csv"))));
    const auto result = WorkspaceRepository::duplicateWorkspace(kID, QStringLiteral("Copy"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, WorkspaceError::Kind::File);
    EXPECT_TRUE(result.error().description.startsWith(QStringLiteral("\"csvEditor.")));
    EXPECT_EQ(WorkspaceRepository::listSavedWorkspaces().size(), 1);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(WorkspaceRepositoryTest, DeleteRemovesRecognisedFilesAndTheWorkspaceFileOnly)
{
    writeMetadata({kID, QStringLiteral("Gone"), utc(2021, 5, 1, 8, 0, 0), utc(2021, 5, 1, 8, 0, 0),
                   utc(2021, 5, 1, 8, 0, 0)});
    const QString draft = stateFile(QStringLiteral("jsonEditor"), kID.toLower(), QStringLiteral("txt"));
    const QString audit = stateFile(QStringLiteral("websiteAuditResults"), kID, QStringLiteral("json"));
    const QString other = stateFile(QStringLiteral("jsonEditor"), kOtherID, QStringLiteral("txt"));
    for (const QString &path : {draft, audit, other})
        ASSERT_TRUE(writeFile(path, "x"));

    ASSERT_TRUE(WorkspaceRepository::deleteWorkspace(kID.toLower()));
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(QFileInfo::exists(draft));
    EXPECT_FALSE(WorkspaceRepository::isWorkspaceSaved(kID));
    EXPECT_TRUE(QFileInfo::exists(audit));
    EXPECT_TRUE(QFileInfo::exists(other));

    // Without state files only the workspace file goes, and the change is still posted.
    writeMetadata({kOtherID, QStringLiteral("Bare"), utc(2021, 5, 1, 8, 0, 0),
                   utc(2021, 5, 1, 8, 0, 0), utc(2021, 5, 1, 8, 0, 0)});
    QFile::remove(other);
    ASSERT_TRUE(WorkspaceRepository::deleteWorkspace(kOtherID));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(FileManager::storageDirectoryEntries(),
              QStringList{QFileInfo(audit).fileName()});
}

TEST_F(WorkspaceRepositoryTest, AFailedRemovalKeepsTheWorkspaceAndPostsNothing)
{
    writeMetadata({kID, QStringLiteral("Stuck"), utc(2021, 5, 1, 8, 0, 0),
                   utc(2021, 5, 1, 8, 0, 0), utc(2021, 5, 1, 8, 0, 0)});
    const QString blocker = stateFile(QStringLiteral("csvEditor"), kID, QStringLiteral("csv"));
    ASSERT_TRUE(writeFile(blocker + QStringLiteral("/inside"), "x"));
    const auto result = WorkspaceRepository::deleteWorkspace(kID);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().description.contains(QStringLiteral("couldn't be removed")));
    EXPECT_TRUE(WorkspaceRepository::isWorkspaceSaved(kID));
    EXPECT_EQ(changes.count, 0);
}

TEST_F(WorkspaceRepositoryTest, MarkOpenedMovesTheWorkspaceToTheTopAndIgnoresFailures)
{
    writeMetadata({kID, QStringLiteral("Older"), utc(2021, 5, 1, 8, 0, 0), utc(2021, 5, 1, 8, 0, 0),
                   utc(2021, 5, 1, 8, 0, 0)});
    writeMetadata({kOtherID, QStringLiteral("Newer"), utc(2022, 5, 1, 8, 0, 0),
                   utc(2022, 5, 1, 8, 0, 0), utc(2022, 5, 1, 8, 0, 0)});
    EXPECT_EQ(WorkspaceRepository::listSavedWorkspaces().first().id, kOtherID);

    WorkspaceRepository::markOpened(kID.toLower());
    EXPECT_EQ(changes.count, 1);
    const auto opened = WorkspaceRepository::workspace(kID);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->createdAt, utc(2021, 5, 1, 8, 0, 0));
    EXPECT_EQ(opened->updatedAt, opened->lastOpenedAt);
    EXPECT_GT(opened->lastOpenedAt, utc(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(WorkspaceRepository::listSavedWorkspaces().first().id, kID);

    // A missing or unreadable file: nothing written, nothing posted.
    const QString third = QStringLiteral("A4B6C0E2-1111-4222-8333-944455556666");
    WorkspaceRepository::markOpened(third);
    ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(third), "not json"));
    WorkspaceRepository::markOpened(third);
    EXPECT_EQ(readFile(WorkspaceRepository::metadataURL(third)), "not json");
    EXPECT_EQ(changes.count, 1);
}

TEST_F(WorkspaceRepositoryTest, ListingSortsByLastOpeningAndSkipsUnreadableFiles)
{
    const QString a = QStringLiteral("11111111-1111-4111-8111-111111111111");
    const QString b = QStringLiteral("22222222-2222-4222-8222-222222222222");
    const QString c = QStringLiteral("33333333-3333-4333-8333-333333333333");
    writeMetadata({c, QStringLiteral("C"), utc(2020, 1, 1, 0, 0, 0), utc(2020, 1, 1, 0, 0, 0),
                   utc(2023, 3, 3, 3, 3, 3)});
    writeMetadata({b, QStringLiteral("B"), utc(2020, 1, 1, 0, 0, 0), utc(2020, 1, 1, 0, 0, 0),
                   utc(2023, 3, 3, 3, 3, 3)});
    writeMetadata({a, QStringLiteral("A"), utc(2020, 1, 1, 0, 0, 0), utc(2020, 1, 1, 0, 0, 0),
                   utc(2021, 1, 1, 0, 0, 0)});
    // Left out: fractional seconds, a missing member, a name that is not a workspace file.
    const QString d = QStringLiteral("44444444-4444-4444-8444-444444444444");
    ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(d),
                          "{\"createdAt\":\"2024-01-01T00:00:00.500Z\",\"id\":\"" + d.toUtf8()
                              + "\",\"lastOpenedAt\":\"2024-01-01T00:00:00Z\",\"name\":\"D\","
                                "\"updatedAt\":\"2024-01-01T00:00:00Z\"}"));
    const QString e = QStringLiteral("55555555-5555-4555-8555-555555555555");
    ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(e),
                          "{\"createdAt\":\"2024-01-01T00:00:00Z\",\"id\":\"" + e.toUtf8()
                              + "\",\"lastOpenedAt\":\"2024-01-01T00:00:00Z\",\"name\":\"E\"}"));
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/Workspace.") + a + QStringLiteral(".json"),
                          WorkspaceRepository::encode({a, QStringLiteral("Z"), {}, {}, {}})));
    // Any layout and extra members are accepted.
    const QString f = QStringLiteral("66666666-6666-4666-8666-666666666666");
    ASSERT_TRUE(writeFile(WorkspaceRepository::metadataURL(f),
                          "{\"extra\":1,\"updatedAt\":\"2019-01-01T00:00:00Z\",\"name\":\"F\","
                          "\"lastOpenedAt\":\"2019-01-01T00:00:00Z\",\"id\":\"" + f.toUtf8()
                              + "\",\"createdAt\":\"2019-01-01T00:00:00Z\"}"));

    QStringList names;
    for (const WorkspaceMetadata &metadata : WorkspaceRepository::listSavedWorkspaces())
        names.append(metadata.name);
    // B and C were opened in the same second: the folder listing's order (by name) decides.
    EXPECT_EQ(names, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"),
                                  QStringLiteral("F")}));
    // isWorkspaceSaved sees unreadable files; workspace() does not.
    EXPECT_TRUE(WorkspaceRepository::isWorkspaceSaved(d));
    EXPECT_FALSE(WorkspaceRepository::workspace(d));
}

TEST_F(WorkspaceRepositoryTest, TemporaryWindowStateIsAStateFileOrAKeyHoldingTheIdentifier)
{
    UserDefaults defaults(xdg.configHome() + QStringLiteral("/defaults.json"));
    EXPECT_FALSE(WorkspaceRepository::hasWorkspaceState(kID, defaults));

    defaults.setString(QStringLiteral("regex.") + kID.toLower() + QStringLiteral(".pattern"),
                       QStringLiteral("a+"));
    EXPECT_FALSE(WorkspaceRepository::hasWorkspaceState(kID, defaults));
    defaults.setString(QStringLiteral("prefix") + kID + QStringLiteral(".pattern"),
                       QStringLiteral("a+"));
    EXPECT_FALSE(WorkspaceRepository::hasWorkspaceState(kID, defaults));
    defaults.setString(QStringLiteral("regex.") + kID + QStringLiteral(".pattern"),
                       QStringLiteral("a+"));
    EXPECT_TRUE(WorkspaceRepository::hasWorkspaceState(kID.toLower(), defaults));
    EXPECT_FALSE(WorkspaceRepository::hasWorkspaceState(QStringLiteral("nope"), defaults));

    UserDefaults empty(xdg.configHome() + QStringLiteral("/empty.json"));
    ASSERT_TRUE(writeFile(stateFile(QStringLiteral("whoisBulkResults"), kID, QStringLiteral("json")),
                          "{}"));
    EXPECT_FALSE(WorkspaceRepository::hasWorkspaceState(kID, empty));
    ASSERT_TRUE(writeFile(stateFile(QStringLiteral("generatedData"), kID.toLower(),
                                    QStringLiteral("txt")),
                          "x"));
    EXPECT_TRUE(WorkspaceRepository::hasWorkspaceState(kID, empty));
}

TEST(WorkspaceWindowRegistry, KeepsWindowsWeaklyAndLeavesOtherWindowsRegistrations)
{
    WorkspaceWindowRegistry registry;
    QList<QObject *> focused;
    registry.setFocusHandler([&focused](QObject *window) { focused.append(window); });

    auto first = std::make_unique<QObject>();
    QObject second;
    registry.registerWindow(kID.toLower(), first.get());
    registry.registerWindow(QStringLiteral("nope"), &second);
    EXPECT_EQ(registry.window(kID), first.get());
    EXPECT_FALSE(registry.contains(QStringLiteral("nope")));

    // Another window unregistering leaves the registered one in place.
    registry.unregisterWindow(kID, &second);
    EXPECT_EQ(registry.window(kID), first.get());

    EXPECT_TRUE(registry.focusWorkspace(kID.toLower()));
    EXPECT_EQ(focused, QList<QObject *>{first.get()});
    EXPECT_FALSE(registry.focusWorkspace(kOtherID));
    EXPECT_FALSE(registry.focusWorkspace(QStringLiteral("nope")));

    // A destroyed window: false, and the stale entry is gone.
    first.reset();
    EXPECT_TRUE(registry.contains(kID));
    EXPECT_FALSE(registry.focusWorkspace(kID));
    EXPECT_FALSE(registry.contains(kID));
    EXPECT_FALSE(registry.focusWorkspace(kID));
    EXPECT_EQ(focused.size(), 1);

    // Re-registering replaces; unregistering with the same window or none removes.
    registry.registerWindow(kOtherID, &second);
    registry.unregisterWindow(kOtherID, &second);
    EXPECT_FALSE(registry.contains(kOtherID));
    registry.registerWindow(kOtherID, &second);
    registry.unregisterWindow(kOtherID);
    EXPECT_FALSE(registry.contains(kOtherID));
    // A dead entry is removed by any window's unregister.
    {
        QObject temporary;
        registry.registerWindow(kOtherID, &temporary);
    }
    registry.unregisterWindow(kOtherID, &second);
    EXPECT_FALSE(registry.contains(kOtherID));
}
