#include "Navigation/SceneStorage.h"
#include "support/TestSupport.h"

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
                                  QByteArray("{\"windows\": [{\"windowID\": 7}, 5, null]}")})
        EXPECT_TRUE(SceneStorage::decode(bad).empty()) << bad.toStdString();
    QByteArray many = "{\"windows\": [";
    for (int i = 0; i < 500; ++i)
        many += "{\"windowID\": \"x\"},";
    many += "{\"windowID\": \"x\"}]}";
    EXPECT_EQ(SceneStorage::decode(many).size(), static_cast<size_t>(SceneStorage::maximumWindows));
}
