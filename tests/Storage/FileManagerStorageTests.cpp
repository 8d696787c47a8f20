#include "Extensions/FileManagerStorage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

const QString kID = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QString kOtherID = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

} // namespace

TEST(StorageFolder, IsTheBundleIdentifierFolderUnderTheDataHomeAndIsCreated)
{
    TemporaryXdgFolders xdg;
    const QString expected = xdg.dataHome() + QStringLiteral("/com.morvatel.brindlex");
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(FileManager::storageDirectoryURL(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(FileManager::storageURL(QStringLiteral("default.store")),
              expected + QStringLiteral("/default.store"));
}

TEST(StorageFolder, ThatCannotBeCreatedIsStillReturnedAndListsNothing)
{
    TemporaryXdgFolders xdg;
    ASSERT_TRUE(writeFile(xdg.root() + QStringLiteral("/blocker"), "x"));
    qputenv("XDG_DATA_HOME", (xdg.root() + QStringLiteral("/blocker")).toLocal8Bit());
    EXPECT_EQ(FileManager::storageDirectoryURL(),
              xdg.root() + QStringLiteral("/blocker/com.morvatel.brindlex"));
    EXPECT_TRUE(FileManager::workspaceStateFiles(kID).isEmpty());
    EXPECT_TRUE(FileManager::storageDirectoryEntries().isEmpty());
}

TEST(WorkspaceStateFileNames, AreRecognisedOnlyForTheTwelveKindsAndAValidIdentifier)
{
    const QString lower = kID.toLower();
    struct Case
    {
        QString name;
        bool recognised;
    };
    const Case cases[] = {
        {QStringLiteral("jsonEditor.") + kID + QStringLiteral(".txt"), true},
        {QStringLiteral("jsonEditor.") + lower + QStringLiteral(".txt"), true},
        {QStringLiteral("codeStatisticsResults.") + kID + QStringLiteral(".json"), true},
        {QStringLiteral("csvEditor.") + kID + QStringLiteral(".csv"), true},
        {QStringLiteral("dnsInspectorResults.") + kID + QStringLiteral(".json"), true},
        {QStringLiteral("generatedData.") + kID + QStringLiteral(".txt"), true},
        {QStringLiteral("jsonPathField.") + kID + QStringLiteral(".txt"), true},
        {QStringLiteral("portScannerResults.") + kID + QStringLiteral(".json"), true},
        {QStringLiteral("rulerAnnotations.") + kID + QStringLiteral(".json"), true},
        {QStringLiteral("rulerImage.") + kID + QStringLiteral(".png"), true},
        {QStringLiteral("rulerViewport.") + kID + QStringLiteral(".json"), true},
        {QStringLiteral("textCompareOriginal.") + kID + QStringLiteral(".txt"), true},
        {QStringLiteral("textCompareUpdated.") + kID + QStringLiteral(".txt"), true},
        // Stems and extensions compare exactly.
        {QStringLiteral("JSONEditor.") + kID + QStringLiteral(".txt"), false},
        {QStringLiteral("jsonEditor.") + kID + QStringLiteral(".json"), false},
        {QStringLiteral("jsonEditor.") + kID + QStringLiteral(".TXT"), false},
        {QStringLiteral("rulerImage.") + kID + QStringLiteral(".jpg"), false},
        // Shape of the name.
        {QStringLiteral("jsonEditor.") + kID + QStringLiteral(".txt.bak"), false},
        {QStringLiteral("jsonEditor..txt"), false},
        {QStringLiteral(".jsonEditor.") + kID + QStringLiteral(".txt"), false},
        {QStringLiteral("jsonEditor.txt"), false},
        // Identifier forms that are not valid.
        {QStringLiteral("jsonEditor.{") + kID + QStringLiteral("}.txt"), false},
        {QStringLiteral("jsonEditor.") + QString(kID).remove(u'-') + QStringLiteral(".txt"), false},
        {QStringLiteral("jsonEditor.") + QString(kID).replace(0, 1, u'G') + QStringLiteral(".txt"),
         false},
        {QStringLiteral("jsonEditor.") + kID.left(35) + QStringLiteral(".txt"), false},
        // The unrecognised per-window kinds, and files that are never state files.
        {QStringLiteral("websiteAuditResults.") + kID + QStringLiteral(".json"), false},
        {QStringLiteral("certificateInspectorResults.") + kID + QStringLiteral(".json"), false},
        {QStringLiteral("dnsInspectorPropagationResults.") + kID + QStringLiteral(".json"), false},
        {QStringLiteral("whoisBulkResults.") + kID + QStringLiteral(".json"), false},
        {QStringLiteral("workspace.") + kID + QStringLiteral(".json"), false},
        {QStringLiteral("jsonRecentFiles.json"), false},
    };
    for (const Case &c : cases) {
        const auto parsed = FileManager::workspaceStateFile(c.name);
        EXPECT_EQ(parsed.has_value(), c.recognised) << c.name.toStdString();
    }

    const auto lowerParsed = FileManager::workspaceStateFile(QStringLiteral("jsonEditor.") + lower
                                                             + QStringLiteral(".txt"));
    ASSERT_TRUE(lowerParsed);
    EXPECT_EQ(lowerParsed->prefix, QStringLiteral("jsonEditor"));
    EXPECT_EQ(lowerParsed->workspaceID, lower); // kept as written
    EXPECT_EQ(lowerParsed->fileExtension, QStringLiteral("txt"));
    EXPECT_EQ(lowerParsed->fileName, QStringLiteral("jsonEditor.") + lower + QStringLiteral(".txt"));
    EXPECT_EQ(FileManager::workspaceStateFilePatterns().size(), 12u);
}

TEST(WorkspaceStateFileListing, FindsTheRecognisedFilesOfOneIdentifierIgnoringCase)
{
    TemporaryXdgFolders xdg;
    const QString folder = FileManager::storageDirectoryURL();
    const QStringList names = {
        QStringLiteral("jsonEditor.") + kID.toLower() + QStringLiteral(".txt"),
        QStringLiteral("rulerImage.") + kID + QStringLiteral(".png"),
        QStringLiteral("websiteAuditResults.") + kID + QStringLiteral(".json"),
        QStringLiteral("whoisBulkResults.") + kID + QStringLiteral(".json"),
        QStringLiteral("csvEditor.") + kOtherID + QStringLiteral(".csv"),
        QStringLiteral("workspace.") + kID + QStringLiteral(".json"),
        QStringLiteral("jsonEditor.") + kID + QStringLiteral(".txt.bak"),
        QStringLiteral("jsonRecentFiles.json"),
    };
    for (const QString &name : names)
        ASSERT_TRUE(writeFile(folder + u'/' + name, "x"));

    EXPECT_EQ(fileNames(FileManager::workspaceStateFiles(kID)),
              (QStringList{QStringLiteral("jsonEditor.") + kID.toLower() + QStringLiteral(".txt"),
                           QStringLiteral("rulerImage.") + kID + QStringLiteral(".png")}));
    EXPECT_EQ(FileManager::workspaceStateFiles(kID.toLower()).size(), 2);
    EXPECT_EQ(fileNames(FileManager::workspaceStateFiles(kOtherID)),
              QStringList{QStringLiteral("csvEditor.") + kOtherID + QStringLiteral(".csv")});
    EXPECT_TRUE(FileManager::workspaceStateFiles(
                    QStringLiteral("A4B6C0E2-1111-4222-8333-944455556666"))
                    .isEmpty());
    EXPECT_TRUE(FileManager::workspaceStateFiles(u'{' + kID + u'}').isEmpty());
    EXPECT_TRUE(FileManager::workspaceStateFiles(QString(kID).remove(u'-')).isEmpty());
}

TEST(WorkspaceStateFileNaming, UsesTheCanonicalIdentifierForRecognisedKindsOnly)
{
    TemporaryXdgFolders xdg;
    EXPECT_EQ(FileManager::stateFileURL(QStringLiteral("rulerImage"), kID.toLower(),
                                        QStringLiteral("png")),
              FileManager::storageDirectoryURL() + QStringLiteral("/rulerImage.") + kID
                  + QStringLiteral(".png"));
    EXPECT_FALSE(FileManager::stateFileURL(QStringLiteral("rulerImage"), kID,
                                           QStringLiteral("jpeg")));
    EXPECT_FALSE(FileManager::stateFileURL(QStringLiteral("websiteAuditResults"), kID,
                                           QStringLiteral("json")));
    EXPECT_FALSE(FileManager::stateFileURL(QStringLiteral("jsonEditor"), QStringLiteral("nope"),
                                           QStringLiteral("txt")));
}

// Drafts, request texts and tokens live in the storage folder: owner-only.
TEST(FileManagerStorage, TheStorageFolderAndItsFilesAreOwnerOnly)
{
    testing_support::TemporaryXdgFolders xdg;
    const QString folder = xdg.dataHome() + QStringLiteral("/com.morvatel.brindlex");
    // As an older version left it: readable by everyone, with a readable draft.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testing_support::writeFile(folder + QStringLiteral("/jsonEditor.txt"), "{}"));
    const auto wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                      | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, wide));
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/jsonEditor.txt"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadOther));
    EXPECT_EQ(FileManager::storageDirectoryURL(), folder);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(folder).permissions() & others);
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/jsonEditor.txt")).permissions() & others);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/jsonEditor.txt")).permissions()
                & QFileDevice::ReadOwner);
}
