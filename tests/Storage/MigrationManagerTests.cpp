#include "Extensions/FileManagerStorage.h"
#include "Platform/UserDefaults.h"
#include "Storage/MigrationManager.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using testing_support::LogCapture;
using testing_support::readFile;
using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

const QString kID = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QString kSecondID = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

class MigrationTest : public ::testing::Test
{
protected:
    QString key(const char *prefix, const QString &id, const char *field) const
    {
        return QLatin1String(prefix) + u'.' + id + u'.' + QLatin1String(field);
    }

    TemporaryXdgFolders xdg;
    UserDefaults defaults{xdg.configHome() + QStringLiteral("/defaults.json")};
};

} // namespace

TEST_F(MigrationTest, AFreshInstallationCopiesNothingAndSetsTheFlag)
{
    LogCapture log;
    MigrationManager::migrateIfNeeded(kID, defaults);
    EXPECT_EQ(defaults.allKeys(), QStringList{QStringLiteral("brindlex.migrations.v1")});
    EXPECT_EQ(defaults.object(QStringLiteral("brindlex.migrations.v1")), QVariant(true));
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("windowID: ") + kID,
                                        QStringLiteral("Migrations starting for windowID: ") + kID}));
    EXPECT_TRUE(FileManager::storageDirectoryEntries().isEmpty());
}

TEST_F(MigrationTest, CopiesEveryKindOnceAndLeavesTheOldStateAlone)
{
    defaults.setString(QStringLiteral("converter.input.text"), QStringLiteral("{\"a\":1}"));
    defaults.setInteger(QStringLiteral("converter.input.format"), 3); // a number counts as text
    defaults.setString(QStringLiteral("json.currentFileUrl"), QStringLiteral("file:///tmp/a.json"));
    defaults.setString(QStringLiteral("regex.pattern"), QStringLiteral("a+b"));
    defaults.setBool(QStringLiteral("regex.options.caseInsensitive"), true);
    defaults.setString(QStringLiteral("regex.options.dotMatchesNewlines"), QStringLiteral("yes"));
    defaults.setBool(QStringLiteral("regex.inspector.isPresented"), false);
    defaults.setString(QStringLiteral("textCompareDiffMode"), QStringLiteral("word"));
    defaults.set(QStringLiteral("datagenerator.fields"), QByteArray("\x01\x02", 2));
    defaults.setInteger(QStringLiteral("datagenerator.rowCount"), 250);
    defaults.setString(QStringLiteral("svg.input"), QStringLiteral("<svg/>"));
    // Targets that already hold a value, of any kind, keep it.
    defaults.setBool(key("jwt", kID, "mode"), false);
    defaults.setString(QStringLiteral("jwt.mode"), QStringLiteral("encode"));
    defaults.setInteger(key("http", kID, "input"), 7);
    defaults.setString(QStringLiteral("http.input"), QStringLiteral("GET /"));

    const QString folder = FileManager::storageDirectoryURL();
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/jsonEditor.txt"), "draft"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/textCompareOriginal.txt"), "old"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/textCompareOriginal.") + kID
                              + QStringLiteral(".txt"),
                          "newer"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/generatedData.txt"), "rows"));

    LogCapture log;
    MigrationManager::migrateIfNeeded(kID, defaults);

    EXPECT_EQ(defaults.object(key("converter", kID, "input.text")), QVariant(QStringLiteral("{\"a\":1}")));
    EXPECT_EQ(defaults.object(key("converter", kID, "input.format")), QVariant(QStringLiteral("3")));
    EXPECT_EQ(defaults.object(key("json", kID, "currentFileUrl")),
              QVariant(QStringLiteral("file:///tmp/a.json")));
    EXPECT_EQ(defaults.object(key("regex", kID, "pattern")), QVariant(QStringLiteral("a+b")));
    EXPECT_EQ(defaults.object(key("regex", kID, "options.caseInsensitive")), QVariant(true));
    EXPECT_FALSE(defaults.contains(key("regex", kID, "options.dotMatchesNewlines")));
    EXPECT_EQ(defaults.object(key("regex", kID, "inspector.isPresented")), QVariant(false));
    EXPECT_EQ(defaults.object(key("textCompare", kID, "diffMode")), QVariant(QStringLiteral("word")));
    EXPECT_EQ(defaults.object(key("datagenerator", kID, "fields")), QVariant(QByteArray("\x01\x02", 2)));
    EXPECT_EQ(defaults.object(key("datagenerator", kID, "rowCount")), QVariant(qint64(250)));
    EXPECT_EQ(defaults.object(key("svg", kID, "input")), QVariant(QStringLiteral("<svg/>")));
    EXPECT_EQ(defaults.object(key("jwt", kID, "mode")), QVariant(false));
    EXPECT_EQ(defaults.object(key("http", kID, "input")), QVariant(qint64(7)));
    EXPECT_FALSE(defaults.contains(key("markdown", kID, "input")));

    EXPECT_EQ(readFile(folder + QStringLiteral("/jsonEditor.") + kID + QStringLiteral(".txt")), "draft");
    EXPECT_EQ(readFile(folder + QStringLiteral("/textCompareOriginal.") + kID + QStringLiteral(".txt")),
              "newer");
    EXPECT_EQ(readFile(folder + QStringLiteral("/generatedData.") + kID + QStringLiteral(".txt")), "rows");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/jsonPathField.") + kID
                                   + QStringLiteral(".txt")));

    // The old state stays as it was.
    EXPECT_EQ(defaults.object(QStringLiteral("regex.pattern")), QVariant(QStringLiteral("a+b")));
    EXPECT_EQ(readFile(folder + QStringLiteral("/jsonEditor.txt")), "draft");
    EXPECT_EQ(readFile(folder + QStringLiteral("/textCompareOriginal.txt")), "old");

    // The converter's input goes to the log by size only.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Legacy input: 7 characters")));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("{\"a\":1}")));
}

// A token or key is kept once: it moves to the window's key instead of being copied.
TEST_F(MigrationTest, SecretsMoveInsteadOfBeingCopied)
{
    defaults.setString(QStringLiteral("jwt.decode.token"), QStringLiteral("eyJhbGciOi.secret"));
    defaults.setString(QStringLiteral("indexnow.apiKey"), QStringLiteral("k-123"));
    defaults.setString(QStringLiteral("indexnow.url"), QStringLiteral("https://example.com/s.xml"));
    // A window key that exists already wins, and the legacy copy still goes.
    defaults.setString(key("jwt", kID, "decode.token"), QStringLiteral("newer"));
    MigrationManager::migrateIfNeeded(kID, defaults);

    EXPECT_EQ(defaults.object(key("jwt", kID, "decode.token")), QVariant(QStringLiteral("newer")));
    EXPECT_EQ(defaults.object(key("indexnow", kID, "apiKey")), QVariant(QStringLiteral("k-123")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("jwt.decode.token")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("indexnow.apiKey")));
    // Addresses are not secrets: they stay where they were as well.
    EXPECT_TRUE(defaults.contains(QStringLiteral("indexnow.url")));
    ASSERT_TRUE(defaults.flush());
    const QByteArray file = readFile(defaults.filePath());
    EXPECT_EQ(file.count("eyJhbGciOi.secret"), 0);
    EXPECT_EQ(file.count("k-123"), 1);
    EXPECT_FALSE(QFileInfo(defaults.filePath()).permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(MigrationTest, ATextRowCountIsNotCopied)
{
    defaults.setString(QStringLiteral("datagenerator.rowCount"), QStringLiteral("250"));
    MigrationManager::migrateIfNeeded(kID, defaults);
    EXPECT_FALSE(defaults.contains(key("datagenerator", kID, "rowCount")));
}

TEST_F(MigrationTest, RunsOncePerInstallationWhateverTheIdentifier)
{
    defaults.setString(QStringLiteral("regex.pattern"), QStringLiteral("x"));
    MigrationManager::migrateIfNeeded(kID, defaults);
    const QStringList keysAfterFirst = defaults.allKeys();

    LogCapture log;
    MigrationManager::migrateIfNeeded(kSecondID, defaults);
    MigrationManager::migrateIfNeeded(kID, defaults);
    EXPECT_EQ(defaults.allKeys(), keysAfterFirst);
    EXPECT_FALSE(defaults.contains(key("regex", kSecondID, "pattern")));
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("windowID: ") + kSecondID,
                                        QStringLiteral("Migrations skipped"),
                                        QStringLiteral("windowID: ") + kID,
                                        QStringLiteral("Migrations skipped")}));
}

TEST_F(MigrationTest, AWindowWithoutAnIdentifierLeavesTheMigrationForTheNextOne)
{
    defaults.setString(QStringLiteral("regex.pattern"), QStringLiteral("x"));
    MigrationManager::migrateIfNeeded(QString(), defaults);
    EXPECT_FALSE(defaults.contains(QStringLiteral("brindlex.migrations.v1")));
    MigrationManager::migrateIfNeeded(kID, defaults);
    EXPECT_EQ(defaults.object(key("regex", kID, "pattern")), QVariant(QStringLiteral("x")));
}
