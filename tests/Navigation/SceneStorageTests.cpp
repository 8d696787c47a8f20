#include "Navigation/SceneStorage.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using SceneStorage::WindowState;

TEST(SceneStorage, KeepsTheWindowsOfTheLastRun)
{
    testing_support::TemporaryXdgFolders xdg;
    EXPECT_TRUE(SceneStorage::load().empty());
    const std::vector<WindowState> windows {
        {QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"),
         QByteArray("\x01\x02geometry", 10)},
        {QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA"), {}}};
    ASSERT_TRUE(SceneStorage::save(windows));
    EXPECT_EQ(SceneStorage::load(), windows);
    ASSERT_TRUE(SceneStorage::save({}));
    EXPECT_TRUE(SceneStorage::load().empty());
}

TEST(SceneStorage, ADamagedFileRestoresNothing)
{
    for (const QByteArray &bad : {QByteArray("{"), QByteArray("[]"), QByteArray("{\"windows\": 3}"),
                                  QByteArray("{\"windows\": [{\"windowID\": 7}, 5, null]}")}) {
        QString problem;
        EXPECT_TRUE(SceneStorage::decode(bad, &problem).empty()) << bad.toStdString();
        EXPECT_FALSE(problem.isEmpty()) << bad.toStdString();
    }
    QByteArray many = "{\"windows\": [";
    for (int i = 0; i < 500; ++i)
        many += "{\"windowID\": \"0F8FAD5B-D9CB-469F-A165-70867728950E\"},";
    many += "{\"windowID\": \"0F8FAD5B-D9CB-469F-A165-70867728950E\"}]}";
    EXPECT_EQ(SceneStorage::decode(many).size(), static_cast<size_t>(SceneStorage::maximumWindows));
}

// Identifiers name draft files and keys: only the identifier form is taken.
TEST(SceneStorage, RefusesIdentifiersThatAreNotWindowIdentifiers)
{
    const QString good = QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA");
    for (const char *hostile : {"../../.config/evil", "/etc/passwd", "", "x", "6B29FC40-CA47-1067-B31D-00DD010662DA/..",
                                "{6B29FC40-CA47-1067-B31D-00DD010662DA}", "6B29FC40CA471067B31D00DD010662DA"}) {
        SCOPED_TRACE(hostile);
        const QByteArray bytes = "{\"windows\": [{\"windowID\": \"" + QByteArray(hostile)
                                 + "\"}, {\"windowID\": \"" + good.toLatin1() + "\"}]}";
        QString problem;
        const auto windows = SceneStorage::decode(bytes, &problem);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows.front().windowID, good);
        EXPECT_EQ(problem, QStringLiteral("1 of its windows could not be read"));
    }
}

TEST(SceneStorage, IsOwnerOnlyAndADamagedFileIsReported)
{
    testing_support::TemporaryXdgFolders xdg;
    QString problem;
    EXPECT_TRUE(SceneStorage::load(&problem).empty());
    EXPECT_TRUE(problem.isEmpty()) << "no file is no problem";
    ASSERT_TRUE(SceneStorage::save({{QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA"), {}}}));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(SceneStorage::filePath()).permissions() & others);
    ASSERT_TRUE(testing_support::writeFile(SceneStorage::filePath(), "{ damaged"));
    EXPECT_TRUE(SceneStorage::load(&problem).empty());
    EXPECT_EQ(problem, QStringLiteral("it is damaged"));
}
