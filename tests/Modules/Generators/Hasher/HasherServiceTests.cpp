#include "Modules/Generators/Hasher/HasherTypes.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using HasherService::Algorithm;
using namespace testing_support;

namespace {

struct Vector
{
    const char *input;
    Algorithm algorithm;
    const char *expected;
};

// Published test vectors (RFC 1321, FIPS 180 examples, zlib's check value).
const Vector kVectors[] = {
    {"", Algorithm::md5, "d41d8cd98f00b204e9800998ecf8427e"},
    {"", Algorithm::sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"", Algorithm::sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"", Algorithm::sha512,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {"", Algorithm::crc32, "00000000"},
    {"abc", Algorithm::md5, "900150983cd24fb0d6963f7d28e17f72"},
    {"abc", Algorithm::sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abc", Algorithm::sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abc", Algorithm::sha512,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"abc", Algorithm::crc32, "352441c2"},
    {"123456789", Algorithm::crc32, "cbf43926"},
    {"123456789", Algorithm::md5, "25f9e794323b453885f5181f1b624d0b"},
    // Leading zeros kept: this CRC needs fewer than eight digits.
    {"a", Algorithm::crc32, "e8b7be43"},
    {"The quick brown fox jumps over the lazy dog", Algorithm::md5,
     "9e107d9d372bb6826bd81d3542a419d6"},
};

TEST(HasherService, KnownVectors)
{
    for (const Vector &v : kVectors)
        EXPECT_EQ(HasherService::hash(QString::fromUtf8(v.input), v.algorithm),
                  QLatin1String(v.expected))
            << v.input << " " << HasherService::label(v.algorithm).toStdString();
}

TEST(HasherService, CrcKeepsLeadingZeros)
{
    // Some short input has a CRC below 0x10000000; every value still has eight digits.
    bool sawLeadingZero = false;
    for (int i = 0; i < 200 && !sawLeadingZero; ++i) {
        const QString value = HasherService::hash(QString::number(i), Algorithm::crc32);
        ASSERT_EQ(value.size(), 8);
        sawLeadingZero = value.startsWith(u'0');
    }
    EXPECT_TRUE(sawLeadingZero);
}

TEST(HasherService, TextIsHashedAsUtf8)
{
    const QString text = QStringLiteral("caf\u00e9");
    const QByteArray utf8 = text.toUtf8();
    ASSERT_EQ(utf8.size(), 5);
    for (Algorithm algorithm : HasherService::allAlgorithms)
        EXPECT_EQ(HasherService::hash(text, algorithm), HasherService::hash(utf8, algorithm));
    EXPECT_EQ(HasherService::hash(text, Algorithm::md5),
              QStringLiteral("07117fe4a1ebd544965dc19573183da2"));
}

TEST(HasherService, ResultListHasFiveLabelsInOrder)
{
    const HasherService::ResultList list = HasherService::hashes(QByteArrayView("abc"));
    ASSERT_EQ(list.size(), 5);
    const QStringList labels{QStringLiteral("MD5"), QStringLiteral("SHA1"),
                             QStringLiteral("SHA256"), QStringLiteral("SHA512"),
                             QStringLiteral("CRC32")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.at(i).label, labels.at(i));
    const int lengths[] = {32, 40, 64, 128, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.at(i).value.size(), lengths[i]);
    EXPECT_EQ(HasherService::algorithmForLabel(u"SHA-1"), std::nullopt);
    EXPECT_EQ(HasherService::algorithmForLabel(u"SHA1"), Algorithm::sha1);
}

QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 9)) & 0xFF);
    return bytes;
}

TEST(HasherService, FilesAcrossTheChunkSizeMatchTheBytesInMemory)
{
    QTemporaryDir dir;
    const qsizetype chunk = HasherService::kFileChunkSize;
    const qsizetype sizes[] = {0, 1, 65536, 65537, chunk - 1, chunk, chunk + 1, 4 * chunk,
                               5 * chunk + 7};
    for (qsizetype size : sizes) {
        const QByteArray bytes = patternBytes(size);
        const QString path = dir.filePath(QString::number(size));
        ASSERT_TRUE(writeFile(path, bytes));
        const auto fromFile = HasherService::hashesOfFile(path);
        ASSERT_TRUE(fromFile.has_value()) << size;
        EXPECT_EQ(*fromFile, HasherService::hashes(bytes)) << size;
    }
}

TEST(HasherService, AFileRunComputesOnlyTheWantedDigests)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(writeFile(path, QByteArray("123456789")));
    const Algorithm wanted[] = {Algorithm::crc32, Algorithm::md5};
    const auto outcome = HasherService::hashFile(path, wanted);
    ASSERT_TRUE(outcome.succeeded());
    ASSERT_EQ(outcome.results.size(), 2);
    // In the list's order, not the order asked.
    EXPECT_EQ(outcome.results.at(0).label, QStringLiteral("MD5"));
    EXPECT_EQ(outcome.results.at(1).value, QStringLiteral("cbf43926"));
    EXPECT_EQ(outcome.size, 9);
}

TEST(HasherService, UnreadableFilesReportAnErrorAndNoDigest)
{
    QTemporaryDir dir;
    const QString paths[] = {dir.filePath(QStringLiteral("missing")), dir.path(),
                             // Reading this from the start fails with an I/O error.
                             QStringLiteral("/proc/self/mem")};
    for (const QString &path : paths) {
        const auto outcome = HasherService::hashFile(path, HasherService::allAlgorithms);
        EXPECT_FALSE(outcome.error.isEmpty()) << path.toStdString();
        EXPECT_TRUE(outcome.results.isEmpty()) << path.toStdString();
        EXPECT_FALSE(HasherService::hashesOfFile(path).has_value());
    }
}

TEST(HasherService, OnlyRegularFilesAreRead)
{
    // A pipe with no writer would block the open, /dev/zero would be read forever.
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    for (const QString &path : {QFile::decodeName(fifo), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        std::atomic<bool> cancel {false};
        HasherService::FileHashOptions options;
        options.cancel = &cancel;
        auto run = std::async(std::launch::async, [&] {
            return HasherService::hashFile(path, HasherService::allAlgorithms, options);
        });
        const bool ended = run.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) {
            // Set the run free, so that the failure is reported rather than hanging.
            cancel = true;
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        const auto outcome = run.get();
        EXPECT_TRUE(ended);
        EXPECT_EQ(outcome.error, QStringLiteral("Not a regular file"));
        EXPECT_TRUE(outcome.results.isEmpty());
    }
}

TEST(HasherService, ACancelledRunStopsWithoutValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big"));
    ASSERT_TRUE(writeFile(path, patternBytes(8 * HasherService::kFileChunkSize)));
    std::atomic<bool> cancel{true};
    HasherService::FileHashOptions options;
    options.cancel = &cancel;
    const auto outcome = HasherService::hashFile(path, HasherService::allAlgorithms, options);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.error.isEmpty());
    EXPECT_TRUE(outcome.results.isEmpty());
}

TEST(HasherService, ProgressReachesTheFileSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    const qsizetype size = 3 * HasherService::kFileChunkSize + 11;
    ASSERT_TRUE(writeFile(path, patternBytes(size)));
    std::atomic<qint64> read{0};
    HasherService::FileHashOptions options;
    options.bytesRead = &read;
    const auto outcome = HasherService::hashFile(path, HasherService::allAlgorithms, options);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(read.load(), size);
}

TEST(HasherService, ConcurrentCallsShareNothing)
{
    const QByteArray bytes = patternBytes(100000);
    const auto expected = HasherService::hashes(bytes);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                if (HasherService::hashes(bytes) != expected)
                    ++mismatches;
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
