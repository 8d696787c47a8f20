#include "Modules/Data/AppBundleTool/MachOReader.h"

#include "MachOFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mach_o_fixtures;
using namespace MachOReader;
using Kind = AppMachODependency::Kind;

namespace {

constexpr int32_t arm64 = 0x0100000C;
constexpr int32_t x86_64 = 0x01000007;
constexpr int32_t i386 = 7;
constexpr uint32_t loadDylib = 0xC;
constexpr uint32_t weakDylib = 0x80000018;
constexpr uint32_t reexportDylib = 0x8000001F;
constexpr uint32_t upwardDylib = 0x80000023;
constexpr uint32_t lazyDylib = 0x20;
constexpr uint32_t runPath = 0x8000001C;
constexpr uint32_t idDylib = 0xD;

class MachOReaderTest : public testing::Test
{
protected:
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(write(path, bytes));
        return path;
    }
    QByteArray simple(int32_t cpu, const QByteArray &library = "/usr/lib/libSystem.B.dylib")
    {
        return thin({true, true, cpu, {stringCommand(loadDylib, library)}});
    }
    QTemporaryDir dir;
};

TEST_F(MachOReaderTest, NamesArchitecturesByRankWhateverTheEntryOrder)
{
    const QString a = file("a", fat({{x86_64, simple(x86_64)}, {arm64, simple(arm64)}}));
    const QString b = file("b", fat({{arm64, simple(arm64)}, {x86_64, simple(x86_64)}}));
    const QString c = file("c", fat({{i386, thin({false, true, i386, {}})}, {x86_64, simple(x86_64)}}));
    EXPECT_EQ(architectureNamesAt(a), (QStringList{"arm64", "x86_64"}));
    EXPECT_EQ(architectureNamesAt(b), (QStringList{"arm64", "x86_64"}));
    EXPECT_EQ(architectureNamesAt(c), (QStringList{"x86_64", "i386"}));
    const QString other = file("d", fat({{18, simple(18)}, {arm64, simple(arm64)}}));
    EXPECT_EQ(architectureNamesAt(other), (QStringList{"arm64", "CPU 18"}));
    const QString negative = file("e", thin({true, true, int32_t(0x80000001), {}}));
    EXPECT_EQ(architectureNamesAt(negative), (QStringList{"CPU -2147483647"}));
    EXPECT_EQ(architectureNames({arm64, arm64, 12}), (QStringList{"arm64", "arm"}));
}

TEST_F(MachOReaderTest, ReadsThinFilesInBothByteOrdersAndWidths)
{
    for (const bool is64 : {true, false}) {
        for (const bool little : {true, false}) {
            const QString path = file(QStringLiteral("t%1%2").arg(is64).arg(little),
                                      thin({is64, little, arm64,
                                            {stringCommand(loadDylib, "@rpath/A.framework/A"),
                                             stringCommand(runPath, "@loader_path/../Frameworks")}}));
            EXPECT_TRUE(isMachOFile(path));
            EXPECT_EQ(architectureNamesAt(path), QStringList{"arm64"});
            const FileHandle handle(path);
            EXPECT_EQ(machOSliceOffsets(handle), QList<quint64>{0});
            const QList<MachOLoadCommands> slices = machOLoadCommandsAt(path);
            ASSERT_EQ(slices.size(), 1) << is64 << little;
            EXPECT_EQ(slices[0].dependencies,
                      (QList<RawMachODependency>{{"@rpath/A.framework/A", Kind::required}}));
            EXPECT_EQ(slices[0].runtimeSearchPaths, QStringList{"@loader_path/../Frameworks"});
        }
    }
}

TEST_F(MachOReaderTest, ReadsEveryDependencyKindAndStepsOverOtherCommands)
{
    const QString path = file("kinds", thin({true, true, arm64,
                                             {stringCommand(idDylib, "@rpath/Self.dylib"),
                                              stringCommand(loadDylib, "/usr/lib/a"),
                                              stringCommand(weakDylib, "/usr/lib/b"),
                                              stringCommand(reexportDylib, "/usr/lib/c"),
                                              stringCommand(upwardDylib, "/usr/lib/d"),
                                              stringCommand(lazyDylib, "/usr/lib/e")}}));
    const auto slices = machOLoadCommandsAt(path);
    ASSERT_EQ(slices.size(), 1);
    EXPECT_EQ(slices[0].dependencies,
              (QList<RawMachODependency>{{"/usr/lib/a", Kind::required}, {"/usr/lib/b", Kind::weak},
                                         {"/usr/lib/c", Kind::reexported}, {"/usr/lib/d", Kind::upward},
                                         {"/usr/lib/e", Kind::lazy}}));
}

TEST_F(MachOReaderTest, ReadsLittleEndianAndWideFatHeadersAndKeepsDuplicatesOfSlices)
{
    for (const bool fat64 : {false, true}) {
        for (const bool little : {false, true}) {
            const QString path = file(QStringLiteral("f%1%2").arg(fat64).arg(little),
                                      fat({{arm64, simple(arm64)}, {x86_64, simple(x86_64)}}, fat64, little));
            EXPECT_TRUE(isMachOFile(path));
            EXPECT_EQ(architectureNamesAt(path), (QStringList{"arm64", "x86_64"}));
            const FileHandle handle(path);
            EXPECT_EQ(machOSliceOffsets(handle), (QList<quint64>{4096, 8192}));
            const auto slices = machOLoadCommandsAt(path);
            ASSERT_EQ(slices.size(), 2);
            EXPECT_EQ(slices[0], slices[1]);
        }
    }
}

TEST_F(MachOReaderTest, ReadsAtMostOneHundredFatEntries)
{
    QList<Slice> many;
    for (int i = 0; i < 150; ++i)
        many.append({1000 + i, QByteArray()});
    QByteArray bytes = fat(many, false, false, 1000);
    const QString path = file("many", bytes.left(8 + 150 * 20));
    EXPECT_EQ(architectureNamesAt(path).size(), 100);
    const FileHandle handle(path);
    EXPECT_EQ(machOSliceOffsets(handle).size(), 100);
    EXPECT_TRUE(machOLoadCommandsAt(path).isEmpty()); // no slice holds a thin header

    // A table cut short by the end of the file gives the fields that were read: the second
    // entry's CPU type, but not its slice offset.
    const QString cut = file("cut", fat({{arm64, {}}, {x86_64, {}}}).left(8 + 20 + 10));
    EXPECT_EQ(architectureNamesAt(cut), (QStringList{"arm64", "x86_64"}));
    const FileHandle cutHandle(cut);
    EXPECT_EQ(machOSliceOffsets(cutHandle), QList<quint64>{4096});
}

TEST_F(MachOReaderTest, HoldsTheCommandCountAndSizeLimits)
{
    Thin spec{true, true, arm64, {stringCommand(loadDylib, "/usr/lib/a")}};
    spec.countOverride = 10000;
    EXPECT_EQ(machOLoadCommandsAt(file("count-ok", thin(spec))).size(), 1);
    spec.countOverride = 10001;
    EXPECT_TRUE(machOLoadCommandsAt(file("count-over", thin(spec))).isEmpty());

    Thin big{true, true, arm64, {stringCommand(loadDylib, "/usr/lib/a")}};
    QByteArray body = thin(big);
    const int headerSize = 32;
    big.sizeOverride = 16777216;
    QByteArray atLimit = thin(big);
    atLimit.resize(headerSize + 16777216, '\0');
    EXPECT_EQ(machOLoadCommandsAt(file("size-ok", atLimit)).size(), 1);
    big.sizeOverride = 16777217;
    QByteArray over = thin(big);
    over.resize(headerSize + 16777217, '\0');
    EXPECT_TRUE(machOLoadCommandsAt(file("size-over", over)).isEmpty());
    // Commands cut short by the end of the file leave the slice out.
    EXPECT_TRUE(machOLoadCommandsAt(file("cut", body.left(body.size() - 4))).isEmpty());
}

TEST_F(MachOReaderTest, StopsAtABrokenCommandAndSkipsBadStrings)
{
    Command zero = stringCommand(loadDylib, "/usr/lib/never");
    zero.sizeOverride = 0;
    const QString stopped = file("stopped", thin({true, true, arm64,
                                                  {stringCommand(loadDylib, "/usr/lib/first"), zero,
                                                   stringCommand(loadDylib, "/usr/lib/after")}}));
    auto slices = machOLoadCommandsAt(stopped);
    ASSERT_EQ(slices.size(), 1);
    EXPECT_EQ(slices[0].dependencies, (QList<RawMachODependency>{{"/usr/lib/first", Kind::required}}));

    Command pastEnd = stringCommand(loadDylib, "/usr/lib/long");
    pastEnd.sizeOverride = 4096;
    slices = machOLoadCommandsAt(file("past", thin({true, true, arm64,
                                                    {stringCommand(weakDylib, "/usr/lib/w"), pastEnd}})));
    ASSERT_EQ(slices.size(), 1);
    EXPECT_EQ(slices[0].dependencies.size(), 1);

    const QString strings = file("strings",
                                 thin({true, true, arm64,
                                       {stringCommand(loadDylib, "/bad/offset", 4),
                                        stringCommand(loadDylib, "/no/nul", 12, false),
                                        stringCommand(loadDylib, "\xFF\xFE"),
                                        stringCommand(loadDylib, ""),
                                        stringCommand(runPath, "@rpath ok")}}));
    slices = machOLoadCommandsAt(strings);
    ASSERT_EQ(slices.size(), 1);
    ASSERT_EQ(slices[0].dependencies.size(), 1);
    EXPECT_TRUE(slices[0].dependencies[0].path.startsWith("/no/nul"));
    EXPECT_EQ(slices[0].runtimeSearchPaths, QStringList{"@rpath ok"});
}

TEST_F(MachOReaderTest, GivesEmptyAnswersForFilesThatAreNotMachO)
{
    const QString empty = file("empty", {});
    const QString text = file("text", "hello, world\n");
    const QString shortMagic = file("short", QByteArray("\xCF\xFA\xED\xFE\x07", 5));
    const QString zeroFat = file("zerofat", QByteArray("\xCA\xFE\xBA\xBE\0\0\0\0", 8));
    const QString folder = dir.filePath("folder");
    QDir().mkpath(folder);
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    for (const QString &path : {empty, text, folder, pipe, dir.filePath("missing")}) {
        EXPECT_FALSE(isMachOFile(path)) << path.toStdString();
        EXPECT_TRUE(architectureNamesAt(path).isEmpty());
        EXPECT_TRUE(machOLoadCommandsAt(path).isEmpty());
    }
    EXPECT_TRUE(isMachOFile(shortMagic));
    EXPECT_TRUE(architectureNamesAt(shortMagic).isEmpty());
    EXPECT_TRUE(machOLoadCommandsAt(shortMagic).isEmpty());
    EXPECT_TRUE(isMachOFile(zeroFat));
    EXPECT_TRUE(architectureNamesAt(zeroFat).isEmpty());
    EXPECT_TRUE(machOLoadCommandsAt(zeroFat).isEmpty());
}

TEST_F(MachOReaderTest, ReadsTheSameBytesWhereverARequestFalls)
{
    // Requests near the start are served from one read of the file's head: each must give what a
    // read of the file itself gives, on both sides of the head's end and past the file's end.
    QByteArray large(FileHandle::headBytes + 5000, '\0');
    for (qsizetype at = 0; at < large.size(); ++at)
        large[at] = char((at * 7 + at / 251) & 0xFF);
    const QByteArray small = large.left(100);
    constexpr quint64 head = FileHandle::headBytes;
    struct Case
    {
        quint64 offset;
        qint64 count;
    };
    const Case cases[] = {
        {0, 4}, {0, 0}, {8, 48}, {4096, 704}, {0, head},              // within the head
        {head - 10, 10}, {head - 10, 20}, {head, 100}, {0, head + 5000}, // at and across its end
        {head + 4990, 100}, {90, 20}, {100, 1}, {150, 10}, {head + 10000, 4}, // at and past the file's end
    };
    for (const auto &[name, bytes] : {std::pair{"large", large}, std::pair{"small", small}}) {
        const QString path = file(name, bytes);
        // One handle for every request, in turn, as the readers use it.
        const FileHandle handle(path);
        for (const Case &request : cases) {
            const auto got = readData(handle, request.offset, request.count);
            ASSERT_TRUE(got) << name << " " << request.offset << "+" << request.count;
            const QByteArray expected = request.offset >= quint64(bytes.size())
                                            ? QByteArray()
                                            : bytes.mid(qsizetype(request.offset), qsizetype(request.count));
            EXPECT_EQ(*got, expected) << name << " " << request.offset << "+" << request.count;
        }
        EXPECT_FALSE(readData(handle, 0, -1));
    }
}

TEST_F(MachOReaderTest, SurvivesOffsetsThatOverflow)
{
    QByteArray bytes("\xCA\xFE\xBA\xBF", 4);
    bytes.append(QByteArray("\0\0\0\x01", 4));
    bytes.append(QByteArray("\x01\0\0\x0C\0\0\0\0", 8));
    bytes.append(QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF0", 8)); // slice offset near 2^64
    bytes.append(QByteArray(16, '\0'));
    const QString path = file("overflow", bytes);
    EXPECT_EQ(architectureNamesAt(path), QStringList{"arm64"});
    EXPECT_TRUE(machOLoadCommandsAt(path).isEmpty());
    EXPECT_FALSE(machOLoadCommandString(QByteArrayView("\0\0\0\0\0\0\0\0\xFF\xFF\xFF\x7F", 12),
                                        std::numeric_limits<qint64>::max() - 4, 100,
                                        ByteOrder::little));
    EXPECT_FALSE(uint32(QByteArrayView("abcd", 4), -1, ByteOrder::big));
    EXPECT_FALSE(uint64(QByteArrayView("abcdefg", 7), 0, ByteOrder::big));
    EXPECT_EQ(uint32(QByteArrayView("\x01\x02\x03\x04", 4), 0, ByteOrder::little), 0x04030201u);
}

TEST_F(MachOReaderTest, ReadsFilesBuiltByTheToolchain)
{
    if (!haveToolchain())
        GTEST_SKIP() << "clang, ld64.lld or llvm-lipo is not installed";
    QString log;
    ASSERT_TRUE(buildToolchainFixtures(dir.path(), &log)) << log.toStdString();
    const QString main = dir.filePath("main");
    EXPECT_TRUE(isMachOFile(main));
    EXPECT_EQ(architectureNamesAt(main), QStringList{"arm64"});
    const auto slices = machOLoadCommandsAt(main);
    ASSERT_EQ(slices.size(), 1);
    EXPECT_EQ(slices[0].dependencies,
              (QList<RawMachODependency>{{"@rpath/libA.dylib", Kind::required},
                                         {"/usr/lib/libSystem.B.dylib", Kind::required},
                                         {"@rpath/Weak.framework/Weak", Kind::weak}}));
    EXPECT_EQ(slices[0].runtimeSearchPaths, QStringList{"@executable_path/../Frameworks"});
    EXPECT_EQ(architectureNamesAt(dir.filePath("libU.dylib")), (QStringList{"arm64", "x86_64"}));
    EXPECT_EQ(machOLoadCommandsAt(dir.filePath("libU.dylib")).size(), 2);
    EXPECT_FALSE(isMachOFile(dir.filePath("a.c")));
}

} // namespace
