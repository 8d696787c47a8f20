#include "Modules/Generators/Hasher/HasherViewModel.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using HasherService::Algorithm;
using namespace testing_support;

namespace {

class RecordingHost final : public HasherHost
{
public:
    void copyToClipboard(const QString &text) override { copied.append(text); }
    QStringList copied;
};

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QStringList labels(const HasherService::ResultList &results)
{
    QStringList out;
    for (const auto &result : results)
        out.append(result.label);
    return out;
}

QString valueOf(const HasherViewModel &model, const QString &label)
{
    for (const auto &result : model.hashResults())
        if (result.label == label)
            return result.value;
    return {};
}

const QString kEmptyMD5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
const QString kAbcMD5 = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");

TEST(HasherViewModel, ANewWindowShowsFiveEmptyRows)
{
    HasherViewModel model(newWindow(), nullptr);
    model.screenDidAppear();
    EXPECT_EQ(labels(model.hashResults()),
              (QStringList{"MD5", "SHA1", "SHA256", "SHA512", "CRC32"}));
    for (const auto &result : model.hashResults())
        EXPECT_TRUE(result.value.isEmpty());
}

TEST(HasherViewModel, TypingHashesAfterThePauseAndStoresTheValues)
{
    const QString window = newWindow();
    HasherViewModel model(window, nullptr);
    model.screenDidAppear();
    model.setInputText(QStringLiteral("ab"));
    spinEventLoop(100);
    model.setInputText(QStringLiteral("abc"));
    // Nothing yet: the wait restarted.
    EXPECT_TRUE(valueOf(model, QStringLiteral("MD5")).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return valueOf(model, QStringLiteral("MD5")) == kAbcMD5; }));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("hasher.") + window
                                              + QStringLiteral(".result.md5")),
              kAbcMD5);
    EXPECT_EQ(valueOf(model, QStringLiteral("CRC32")), QStringLiteral("352441c2"));

    // Clearing the text gives the values of zero bytes.
    model.setInputText(QString());
    ASSERT_TRUE(waitUntil([&] { return valueOf(model, QStringLiteral("MD5")) == kEmptyMD5; }));
}

TEST(HasherViewModel, SwitchesFilterTheRowsAndKeepTheOldValues)
{
    const QString window = newWindow();
    HasherViewModel model(window, nullptr);
    model.screenDidAppear();
    model.setInputText(QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return valueOf(model, QStringLiteral("MD5")) == kAbcMD5; }));
    model.setEnabled(Algorithm::sha1, false);
    ASSERT_TRUE(waitUntil([&] { return model.hashResults().size() == 4; }));
    EXPECT_FALSE(labels(model.hashResults()).contains(QStringLiteral("SHA1")));
    EXPECT_EQ(model.storedValue(Algorithm::sha1),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    for (Algorithm algorithm : HasherService::allAlgorithms)
        model.setEnabled(algorithm, false);
    ASSERT_TRUE(waitUntil([&] { return model.hashResults().isEmpty(); }));
    // It stays empty when the screen comes back.
    HasherViewModel again(window, nullptr);
    again.screenDidAppear();
    EXPECT_TRUE(again.hashResults().isEmpty());
}

TEST(HasherViewModel, AChosenFileIsHashedRestoredAndGivenUpWhenTyping)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.bin"));
    ASSERT_TRUE(writeFile(path, QByteArray("123456789")));
    const QString window = newWindow();
    {
        HasherViewModel model(window, nullptr);
        model.screenDidAppear();
        model.selectFile(path);
        EXPECT_EQ(model.selectedFilePath(), path);
        ASSERT_TRUE(waitUntil(
            [&] { return valueOf(model, QStringLiteral("CRC32")) == QStringLiteral("cbf43926"); }));
        EXPECT_FALSE(model.isHashingFile());
    }
    HasherViewModel model(window, nullptr);
    model.screenDidAppear();
    EXPECT_EQ(model.selectedFilePath(), path);
    EXPECT_EQ(valueOf(model, QStringLiteral("CRC32")), QStringLiteral("cbf43926"));
    // A switch recomputes from the file, not from the (empty) text.
    model.setEnabled(Algorithm::md5, false);
    model.setEnabled(Algorithm::md5, true);
    ASSERT_TRUE(waitUntil([&] { return model.hashResults().size() == 5; }));
    EXPECT_EQ(valueOf(model, QStringLiteral("MD5")),
              QStringLiteral("25f9e794323b453885f5181f1b624d0b"));
    // Typing gives the file up.
    model.setInputText(QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return valueOf(model, QStringLiteral("MD5")) == kAbcMD5; }));
    EXPECT_FALSE(model.selectedFilePath().has_value());
    EXPECT_TRUE(model.storedFilePath().isEmpty());
}

TEST(HasherViewModel, AStoredFileThatIsGoneStartsInTextMode)
{
    const QString window = newWindow();
    UserDefaults::standard().setString(QStringLiteral("hasher.") + window
                                           + QStringLiteral(".selectedFilePath"),
                                       QStringLiteral("/nonexistent/file"));
    HasherViewModel model(window, nullptr);
    model.screenDidAppear();
    EXPECT_FALSE(model.selectedFilePath().has_value());
    EXPECT_EQ(model.storedFilePath(), QStringLiteral("/nonexistent/file"));
}

TEST(HasherViewModel, AnUnreadableFileIsReportedAndTheValuesStay)
{
    QTemporaryDir dir;
    HasherViewModel model(newWindow(), nullptr);
    model.screenDidAppear();
    model.setInputText(QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return valueOf(model, QStringLiteral("MD5")) == kAbcMD5; }));
    model.selectFile(dir.filePath(QStringLiteral("missing")));
    ASSERT_TRUE(waitUntil([&] { return !model.errorText().isEmpty(); }));
    EXPECT_TRUE(model.errorText().contains(QStringLiteral("missing")));
    EXPECT_EQ(valueOf(model, QStringLiteral("MD5")), kAbcMD5);
    EXPECT_FALSE(model.isHashingFile());

    // A device would be read forever: it is refused at once.
    model.selectFile(QStringLiteral("/dev/zero"));
    EXPECT_TRUE(waitUntil([&] { return model.errorText().contains(QStringLiteral("Not a regular file")); }, 10000))
        << model.errorText().toStdString();
    EXPECT_EQ(valueOf(model, QStringLiteral("MD5")), kAbcMD5);
    EXPECT_FALSE(model.isHashingFile());
}

TEST(HasherViewModel, ANewerRequestWinsOverAnOlderFileRun)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big"));
    ASSERT_TRUE(writeFile(big, QByteArray(48 * 1024 * 1024, 'x')));
    HasherViewModel model(newWindow(), nullptr);
    model.screenDidAppear();
    model.selectFile(big);
    const quint64 fileGeneration = model.generation();
    model.setInputText(QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return valueOf(model, QStringLiteral("MD5")) == kAbcMD5; }));
    EXPECT_GT(model.generation(), fileGeneration);
    spinEventLoop(300);
    // Whatever the file run delivered late was dropped.
    EXPECT_EQ(valueOf(model, QStringLiteral("MD5")), kAbcMD5);
    EXPECT_FALSE(model.isHashingFile());
}

TEST(HasherViewModel, CancelStopsAFileRunAndKeepsTheValues)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big"));
    ASSERT_TRUE(writeFile(big, QByteArray(64 * 1024 * 1024, 'y')));
    HasherViewModel model(newWindow(), nullptr);
    model.screenDidAppear();
    model.selectFile(big);
    EXPECT_TRUE(model.isHashingFile());
    model.cancel();
    EXPECT_FALSE(model.isHashingFile());
    spinEventLoop(300);
    for (const auto &result : model.hashResults())
        EXPECT_TRUE(result.value.isEmpty());
    EXPECT_TRUE(model.errorText().isEmpty());
}

TEST(HasherViewModel, CopyPutsOnlyTheRowsValue)
{
    RecordingHost host;
    HasherViewModel model(newWindow(), &host);
    model.screenDidAppear();
    model.setInputText(QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return valueOf(model, QStringLiteral("MD5")) == kAbcMD5; }));
    model.copy(QStringLiteral("MD5"));
    EXPECT_EQ(host.copied, QStringList{kAbcMD5});
}

} // namespace
