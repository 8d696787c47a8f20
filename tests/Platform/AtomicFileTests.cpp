#include "Platform/AtomicFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::readFile;
using testing_support::SmallFileSystem;
using testing_support::writeFile;

namespace {

unsigned modeOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A write call that stores BUDGET bytes, then fails with ERROR.
AtomicFile::Testing::WriteCall failingAfter(qint64 budget, int error)
{
    return [budget, error](int fd, const void *data, unsigned long size) mutable {
        if (budget <= 0) {
            errno = error;
            return -1L;
        }
        const long done = static_cast<long>(
            ::write(fd, data, std::min<unsigned long>(size, static_cast<unsigned long>(budget))));
        budget -= done;
        return done;
    };
}

} // namespace

TEST(AtomicFile, WritesNewFileAndReplacesOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/doc.json"));
    // A user's file goes only into a folder that exists; state files make theirs.
    const auto missing = AtomicFile::write(path, "first");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->systemError, ENOENT);
    AtomicFile::Options folders;
    folders.createFolders = true;
    EXPECT_FALSE(AtomicFile::write(path, "first", folders));
    EXPECT_EQ(readFile(path), "first");
    EXPECT_FALSE(AtomicFile::write(path, "second, longer"));
    EXPECT_EQ(readFile(path), "second, longer");
    EXPECT_FALSE(AtomicFile::write(path, ""));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("a/b"))), QStringList{"doc.json"});
}

// Small writes are the ones QSaveFile reported as saved while leaving an empty file. A write
// without the flush to the disk must find a full disk all the same.
class AtomicFileFullDisk : public ::testing::TestWithParam<std::tuple<int, bool>>
{
};

TEST_P(AtomicFileFullDisk, KeepsOldFileAndReportsNoSpace)
{
    SmallFileSystem disk(256);
    const QString path = disk.path() + QStringLiteral("/user.json");
    const QByteArray old = "{\"kept\": true}";
    ASSERT_FALSE(AtomicFile::write(path, old));
    disk.fill();

    const auto [size, sync] = GetParam();
    AtomicFile::Options options;
    options.sync = sync;
    const QByteArray replacement(size, 'n');
    const auto error = AtomicFile::write(path, replacement, options);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->systemError, ENOSPC);
    EXPECT_TRUE(error->description.contains(QStringLiteral("user.json")));
    EXPECT_TRUE(error->description.contains(QStringLiteral("No space left on device")))
        << error->description.toStdString();
    EXPECT_EQ(readFile(path), old);
    EXPECT_FALSE(entries(disk.path()).contains(QStringLiteral(".user.json")));
    for (const QString &name : entries(disk.path()))
        EXPECT_FALSE(name.startsWith(QStringLiteral(".user.json."))) << name.toStdString();

    disk.release();
    EXPECT_FALSE(AtomicFile::write(path, replacement, options));
    EXPECT_EQ(readFile(path), replacement);
    EXPECT_EQ(entries(disk.path()), QStringList{"user.json"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtomicFileFullDisk,
                         ::testing::Combine(::testing::Values(1, 200, 5000, 100000), ::testing::Bool()));

TEST(AtomicFile, ShortWritesAreContinuedAndFailedWritesReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    ASSERT_FALSE(AtomicFile::write(path, "old"));

    // A write that stores only part of a chunk, or is interrupted, goes on with the rest.
    int calls = 0;
    AtomicFile::Testing::setWriteCall([&](int fd, const void *data, unsigned long size) {
        if (++calls % 2 == 0) {
            errno = EINTR;
            return -1L;
        }
        return static_cast<long>(::write(fd, data, std::min<unsigned long>(size, 3)));
    });
    EXPECT_FALSE(AtomicFile::write(path, "abcdefghij"));
    EXPECT_EQ(readFile(path), "abcdefghij");

    // A write that fails partway (an I/O error after some bytes) keeps the old file.
    AtomicFile::Testing::setWriteCall(failingAfter(4, EIO));
    const auto error = AtomicFile::write(path, "a longer replacement");
    AtomicFile::Testing::setWriteCall(nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->systemError, EIO);
    EXPECT_EQ(readFile(path), "abcdefghij");
    EXPECT_EQ(entries(dir.path()), QStringList{"doc.txt"});
}

// A text is encoded a part at a time as it goes out: the same bytes as its whole UTF-8, with a
// surrogate pair across a part's edge kept whole, and a failure partway keeps the old file.
TEST(AtomicFile, WritesATextAsItsUtf8InParts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.json"));
    constexpr qsizetype part = qsizetype(1) << 20;
    // A pair straddles the first part's edge, and the text ends with a lone high surrogate.
    QString text = QString(part - 1, u'a') + QString::fromUtf16(u"\U0001F642") + QStringLiteral("д\u00e9") + QString(part, u'b');
    text += QChar(0xD83D);
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {{"empty", QString()}, {"short", QStringLiteral("{\"a\": \"\u00e9\"}")}, {"parts", text}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(AtomicFile::writeText(path, row.text));
        EXPECT_EQ(readFile(path), row.text.toUtf8());
    }

    AtomicFile::Testing::setWriteCall(failingAfter(part / 2, ENOSPC));
    const auto error = AtomicFile::writeText(path, QString(3 * part, u'z'));
    AtomicFile::Testing::setWriteCall(nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->systemError, ENOSPC);
    EXPECT_EQ(readFile(path), text.toUtf8());
    EXPECT_EQ(entries(dir.path()), QStringList{"doc.json"});
}

TEST(AtomicFile, FolderInPlaceOfTheFileIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    ASSERT_TRUE(QDir().mkpath(path));
    const auto error = AtomicFile::write(path, "{}");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->systemError, EISDIR);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(AtomicFile, FileInPlaceOfTheFolderIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("config")), "not a folder"));
    EXPECT_TRUE(AtomicFile::write(dir.filePath(QStringLiteral("config/defaults.json")), "{}"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("config"))), "not a folder");
}

TEST(AtomicFile, KeepsModeOfExistingFileAndSetsOwnerOnlyMode)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.csv"));
    ASSERT_TRUE(writeFile(shared, "a,b\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    EXPECT_FALSE(AtomicFile::write(shared, "c,d\n"));
    EXPECT_EQ(modeOf(shared), 0640u);

    const QString secret = dir.filePath(QStringLiteral("private/deeper/defaults.json"));
    EXPECT_FALSE(AtomicFile::write(secret, "{}", AtomicFile::ownerOnly()));
    EXPECT_EQ(modeOf(secret), 0600u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("private/deeper"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("private"))), 0700u);

    // An owner-only write narrows a file that was readable by others.
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0644), 0);
    EXPECT_FALSE(AtomicFile::write(secret, "{\"a\":1}", AtomicFile::ownerOnly()));
    EXPECT_EQ(modeOf(secret), 0600u);
}

TEST(AtomicFile, FollowsSymbolicLinkAndKeepsIt)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real/config.json"));
    ASSERT_TRUE(writeFile(real, "old"));
    const QString link = dir.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_FALSE(AtomicFile::write(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
}

TEST(AtomicFile, EnsureFolderMakesPrivateFolders)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("x/y"));
    EXPECT_TRUE(AtomicFile::ensureFolder(folder, 0700));
    EXPECT_EQ(modeOf(folder), 0700u);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_TRUE(AtomicFile::ensureFolder(folder, 0700));
    EXPECT_EQ(modeOf(folder), 0755u);
    EXPECT_TRUE(AtomicFile::ensureFolder(folder, 0700, true));
    EXPECT_EQ(modeOf(folder), 0700u);
}
