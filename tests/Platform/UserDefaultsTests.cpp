#include "Platform/StorageLocations.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

namespace {

unsigned modeOf(const QString &path)
{
    return unsigned(QFileInfo(path).permissions());
}

constexpr auto kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                               | QFileDevice::ExeGroup | QFileDevice::ReadOther
                               | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

TEST(UserDefaults, OutOfRangeNumbersAreRefusedNotCast)
{
    const auto values = UserDefaults::decode(
        R"({"huge": {"$int": 1e300}, "negative": {"$int": -1e19}, "fraction": {"$int": 2.5},
            "nan": {"$int": "nan"}, "edge": {"$int": -9223372036854775808}, "fine": {"$int": 42},
            "bigDouble": {"$double": 1e300}})");
    ASSERT_TRUE(values.has_value());
    EXPECT_FALSE(values->contains(QStringLiteral("huge")));
    EXPECT_FALSE(values->contains(QStringLiteral("negative")));
    EXPECT_FALSE(values->contains(QStringLiteral("fraction")));
    EXPECT_FALSE(values->contains(QStringLiteral("nan")));
    EXPECT_EQ(values->value(QStringLiteral("edge")).toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(values->value(QStringLiteral("fine")).toLongLong(), 42);

    // A double too large for an integer reads as the fallback, not as a cast.
    TemporaryXdgFolders xdg;
    UserDefaults defaults(defaultsPath(xdg));
    defaults.setDouble(QStringLiteral("d"), 1e300);
    defaults.setString(QStringLiteral("s"), QStringLiteral("-1e30"));
    EXPECT_EQ(defaults.integer(QStringLiteral("d"), 7), 7);
    EXPECT_EQ(defaults.integer(QStringLiteral("s"), 8), 8);
    defaults.setDouble(QStringLiteral("ok"), -3.75);
    EXPECT_EQ(defaults.integer(QStringLiteral("ok")), -3);
}

TEST(UserDefaults, FileAndFolderAreOwnerOnly)
{
    TemporaryXdgFolders xdg;
    const QString folder = QFileInfo(defaultsPath(xdg)).absolutePath();
    // A folder left readable by an older version is narrowed.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
    UserDefaults defaults(defaultsPath(xdg));
    defaults.setString(QStringLiteral("token"), QStringLiteral("secret"));
    defaults.setString(QStringLiteral("big"), QString(UserDefaults::sideFileThreshold, u'x'));
    ASSERT_TRUE(defaults.flush());
    EXPECT_FALSE(modeOf(defaultsPath(xdg)) & kGroupOrOther);
    EXPECT_FALSE(modeOf(folder) & kGroupOrOther);
    EXPECT_FALSE(modeOf(defaults.sideFilePath(QStringLiteral("big"))) & kGroupOrOther);
}

// Messages the application shows the user: where a damaged file went, or that nothing is saved.
TEST(UserDefaults, LoadErrorsSayWhereTheFileWentAndNeverCollide)
{
    TemporaryXdgFolders xdg;
    const QString folder = QFileInfo(defaultsPath(xdg)).absolutePath();
    QStringList asides;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(writeFile(defaultsPath(xdg), "{ damaged " + QByteArray::number(i)));
        UserDefaults defaults(defaultsPath(xdg));
        EXPECT_TRUE(defaults.loadError().contains(QStringLiteral("moved to")))
            << defaults.loadError().toStdString();
        const QStringList now = QDir(folder).entryList({QStringLiteral("defaults.json.corrupt-*")});
        ASSERT_EQ(now.size(), i + 1) << "each damaged file keeps its own name";
        for (const QString &name : now) {
            if (!asides.contains(name)) {
                EXPECT_TRUE(defaults.loadError().contains(name));
                asides.append(name);
            }
        }
    }
}

TEST(UserDefaults, AFolderInPlaceOfTheFileIsReportedAndNothingIsLost)
{
    TemporaryXdgFolders xdg;
    ASSERT_TRUE(QDir().mkpath(defaultsPath(xdg)));
    ASSERT_TRUE(writeFile(defaultsPath(xdg) + QStringLiteral("/keep.txt"), "mine"));
    UserDefaults defaults(defaultsPath(xdg));
    EXPECT_TRUE(defaults.loadError().contains(QStringLiteral("is a folder")));
    QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
    defaults.setBool(QStringLiteral("a"), true);
    EXPECT_FALSE(defaults.flush());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(readFile(defaultsPath(xdg) + QStringLiteral("/keep.txt")), "mine");
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("a"))) << "the value stays for this session";
}

TEST(UserDefaults, AFullDiskIsReportedAndTheOldFileKept)
{
    testing_support::SmallFileSystem disk(64);
    const QString path = disk.path() + QStringLiteral("/com.morvatel.brindlex/defaults.json");
    {
        UserDefaults defaults(path);
        defaults.setString(QStringLiteral("kept"), QStringLiteral("yes"));
        ASSERT_TRUE(defaults.flush());
    }
    const QByteArray before = readFile(path);
    UserDefaults defaults(path);
    QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
    disk.fill();
    defaults.setString(QStringLiteral("new"), QStringLiteral("value"));
    EXPECT_FALSE(defaults.flush());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("No space left")));
    EXPECT_EQ(readFile(path), before);
    disk.release();
    EXPECT_TRUE(defaults.flush()) << "the change is written once there is room";
    UserDefaults reopened(path);
    EXPECT_EQ(reopened.string(QStringLiteral("new")), QStringLiteral("value"));
}

TEST(UserDefaults, AnOversizedFileIsNotReadWhole)
{
    TemporaryXdgFolders xdg;
    QFile file(defaultsPath(xdg));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(defaultsPath(xdg)).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.write("{\"a\": \"") > 0);
    // A sparse file: large on paper, without using the disk.
    ASSERT_TRUE(file.resize(qint64(65) << 20));
    file.close();
    UserDefaults defaults(defaultsPath(xdg));
    EXPECT_TRUE(defaults.loadError().contains(QStringLiteral("larger than")))
        << defaults.loadError().toStdString();
    EXPECT_TRUE(defaults.allKeys().isEmpty());
}

TEST(UserDefaults, LargeValuesLiveInSideFilesReadWhenAsked)
{
    TemporaryXdgFolders xdg;
    const QString big(200'000, u'b');
    const QByteArray blob(100'000, '\x07');
    {
        UserDefaults defaults(defaultsPath(xdg));
        defaults.setString(QStringLiteral("tool.text"), big);
        defaults.set(QStringLiteral("tool.blob"), blob);
        defaults.setString(QStringLiteral("small"), QStringLiteral("s"));
        ASSERT_TRUE(defaults.flush());
        EXPECT_LT(readFile(defaultsPath(xdg)).size(), 2000) << "the main file stays small";
        EXPECT_TRUE(QFile::exists(defaults.sideFilePath(QStringLiteral("tool.text"))));

        // A change to a small key does not write the side files again.
        const QString side = defaults.sideFilePath(QStringLiteral("tool.text"));
        ASSERT_TRUE(QFile::remove(side));
        defaults.setString(QStringLiteral("small"), QStringLiteral("t"));
        ASSERT_TRUE(defaults.flush());
        EXPECT_FALSE(QFile::exists(side));
        // Changing the large value writes it (and puts it back).
        defaults.setString(QStringLiteral("tool.text"), big + u'!');
        ASSERT_TRUE(defaults.flush());
        EXPECT_TRUE(QFile::exists(side));
    }
    UserDefaults reopened(defaultsPath(xdg));
    EXPECT_TRUE(reopened.contains(QStringLiteral("tool.text")));
    EXPECT_EQ(reopened.allKeys(),
              (QStringList{QStringLiteral("small"), QStringLiteral("tool.blob"),
                           QStringLiteral("tool.text")}));
    EXPECT_EQ(reopened.string(QStringLiteral("tool.text")), big + u'!');
    EXPECT_EQ(reopened.object(QStringLiteral("tool.blob"))->typeId(), QMetaType::QByteArray);
    EXPECT_EQ(reopened.data(QStringLiteral("tool.blob")), blob);

    // A value that shrinks goes back into the main file and its side file goes.
    const QString side = reopened.sideFilePath(QStringLiteral("tool.text"));
    reopened.setString(QStringLiteral("tool.text"), QStringLiteral("short"));
    ASSERT_TRUE(reopened.flush());
    EXPECT_FALSE(QFile::exists(side));
    reopened.remove(QStringLiteral("tool.blob"));
    ASSERT_TRUE(reopened.flush());
    EXPECT_FALSE(QFile::exists(reopened.sideFilePath(QStringLiteral("tool.blob"))));
    UserDefaults again(defaultsPath(xdg));
    EXPECT_EQ(again.string(QStringLiteral("tool.text")), QStringLiteral("short"));
    EXPECT_FALSE(again.contains(QStringLiteral("tool.blob")));
}

TEST(UserDefaults, AMissingOrHostileSideFileDropsOnlyItsKey)
{
    TemporaryXdgFolders xdg;
    const QString folder = QFileInfo(defaultsPath(xdg)).absolutePath();
    ASSERT_TRUE(writeFile(defaultsPath(xdg),
                          R"({"gone": {"$file": "defaults.0123456789abcdef0123456789abcdef01234567.json"},
                              "escape": {"$file": "../../etc/passwd"}, "ok": true})"));
    UserDefaults defaults(defaultsPath(xdg));
    EXPECT_TRUE(defaults.loadError().isEmpty());
    EXPECT_FALSE(defaults.contains(QStringLiteral("escape")));
    EXPECT_FALSE(defaults.object(QStringLiteral("gone")).has_value());
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("ok")));
}
