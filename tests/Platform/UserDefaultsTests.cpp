#include "Platform/StorageLocations.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using testing_support::readFile;
using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

QString defaultsPath(const TemporaryXdgFolders &xdg)
{
    return xdg.configHome() + QStringLiteral("/com.morvatel.brindlex/defaults.json");
}

} // namespace

TEST(UserDefaults, EveryTypeReadsBackAsItselfAfterReopening)
{
    TemporaryXdgFolders xdg;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    QVariantMap nested{{QStringLiteral("n"), 3}, {QStringLiteral("s"), QStringLiteral("x")}};
    {
        UserDefaults defaults(defaultsPath(xdg));
        defaults.setBool(QStringLiteral("flag"), true);
        defaults.setInteger(QStringLiteral("count"), 42);
        defaults.setInteger(QStringLiteral("big"), (1LL << 62) + 7);
        defaults.setDouble(QStringLiteral("size"), 13.0);
        defaults.setString(QStringLiteral("name"), QStringLiteral("SF Mono"));
        defaults.set(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
        defaults.set(QStringLiteral("when"), when);
        defaults.set(QStringLiteral("ids"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        defaults.set(QStringLiteral("dict"), nested);
        ASSERT_TRUE(defaults.flush());
    }
    UserDefaults reopened(defaultsPath(xdg));
    EXPECT_TRUE(reopened.loadError().isEmpty());
    const auto typeOf = [&](const char *key) { return reopened.object(QString::fromLatin1(key))->typeId(); };
    EXPECT_EQ(typeOf("flag"), QMetaType::Bool);
    EXPECT_EQ(typeOf("count"), QMetaType::LongLong);
    EXPECT_EQ(typeOf("size"), QMetaType::Double) << "13.0 must not come back as an integer";
    EXPECT_EQ(typeOf("name"), QMetaType::QString);
    EXPECT_EQ(typeOf("blob"), QMetaType::QByteArray);
    EXPECT_EQ(typeOf("when"), QMetaType::QDateTime);
    EXPECT_EQ(typeOf("ids"), QMetaType::QVariantList);
    EXPECT_EQ(typeOf("dict"), QMetaType::QVariantMap);

    EXPECT_EQ(reopened.integer(QStringLiteral("big")), (1LL << 62) + 7);
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("size")), 13.0);
    EXPECT_EQ(*reopened.data(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(*reopened.date(QStringLiteral("when")), when);
    EXPECT_EQ(*reopened.stringArray(QStringLiteral("ids")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(reopened.dictionary(QStringLiteral("dict"))->value(QStringLiteral("n")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(reopened.allKeys().size(), 9);
}

TEST(UserDefaults, GettersCoerceLikeThePlatformButObjectKeepsTheStoredType)
{
    TemporaryXdgFolders xdg;
    UserDefaults defaults(defaultsPath(xdg));
    defaults.setString(QStringLiteral("textYes"), QStringLiteral("YES"));
    defaults.setString(QStringLiteral("textNo"), QStringLiteral("no"));
    defaults.setString(QStringLiteral("textNumber"), QStringLiteral(" 17 "));
    defaults.setInteger(QStringLiteral("number"), 2);
    defaults.setDouble(QStringLiteral("fraction"), 1.75);

    EXPECT_TRUE(defaults.boolValue(QStringLiteral("textYes")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("textNo"), true));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("number")));
    EXPECT_EQ(defaults.integer(QStringLiteral("textNumber")), 17);
    EXPECT_EQ(defaults.integer(QStringLiteral("fraction")), 1);
    EXPECT_EQ(*defaults.string(QStringLiteral("number")), QStringLiteral("2"));
    EXPECT_FALSE(defaults.array(QStringLiteral("textYes")).has_value());
    EXPECT_EQ(defaults.object(QStringLiteral("textYes"))->typeId(), QMetaType::QString);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("missing"), true)) << "fallback for a missing key";
    EXPECT_FALSE(defaults.stringArray(QStringLiteral("missing")).has_value());
}

TEST(UserDefaults, ChangesAreWrittenSoonAndNullRemoves)
{
    TemporaryXdgFolders xdg;
    UserDefaults defaults(defaultsPath(xdg));
    QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
    defaults.setBool(QStringLiteral("a.b"), true);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(testing_support::waitUntil([&] { return QFile::exists(defaultsPath(xdg)); }, 3000))
        << "a change must reach the file without an explicit flush";
    EXPECT_TRUE(readFile(defaultsPath(xdg)).contains("\"a.b\": true"));

    defaults.set(QStringLiteral("a.b"), QVariant());
    EXPECT_FALSE(defaults.contains(QStringLiteral("a.b")));
    EXPECT_FALSE(defaults.set(QStringLiteral("x"), QVariant::fromValue(QPoint(1, 2))))
        << "a type the file cannot keep is refused";
}

TEST(UserDefaults, CorruptFileIsMovedAsideNotLost)
{
    TemporaryXdgFolders xdg;
    ASSERT_TRUE(writeFile(defaultsPath(xdg), "{ not json"));
    UserDefaults defaults(defaultsPath(xdg));
    EXPECT_FALSE(defaults.loadError().isEmpty());
    EXPECT_TRUE(defaults.allKeys().isEmpty());
    const QStringList aside = QDir(QFileInfo(defaultsPath(xdg)).absolutePath())
                                  .entryList({QStringLiteral("defaults.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(QFileInfo(defaultsPath(xdg)).absolutePath() + u'/' + aside.first()),
              QByteArray("{ not json"));
}

TEST(UserDefaults, DecodeKeepsGoodEntriesAndSurvivesHostileInput)
{
    QString error;
    const auto values = UserDefaults::decode(
        R"({"ok": true, "bad": {"$int": "zz"}, "unknownTag": {"$what": 1}, "n": {"$double": "inf"}})",
        &error);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->keys(), (QStringList{QStringLiteral("n"), QStringLiteral("ok")}));
    EXPECT_TRUE(std::isinf(values->value(QStringLiteral("n")).toDouble()));

    QByteArray deep = "{\"k\":";
    for (int i = 0; i < 200; ++i)
        deep += "[";
    for (int i = 0; i < 200; ++i)
        deep += "]";
    deep += "}";
    const auto bounded = UserDefaults::decode(deep);
    ASSERT_TRUE(bounded.has_value());
    EXPECT_FALSE(bounded->contains(QStringLiteral("k"))) << "nesting beyond the bound is dropped";

    EXPECT_FALSE(UserDefaults::decode("[1,2]", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(UserDefaults, StandardUsesTheXdgConfigFolder)
{
    EXPECT_TRUE(UserDefaults::standard().filePath().endsWith(
        QStringLiteral("/com.morvatel.brindlex/defaults.json")));
    EXPECT_EQ(UserDefaults::standard().filePath(), StorageLocations::userDefaultsFile());
}
