#include "Modules/Data/HexViewer/HexViewerModel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void waitForResult(HexViewerModel &model)
{
    QSignalSpy spy(&model, &HexViewerModel::stateChanged);
    if (model.state() == HexViewerModel::State::loading) {
        ASSERT_TRUE(spy.wait(10000));
    }
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

TEST(HexViewerModel, ShowsTheDumpOfARegularFile)
{
    QTemporaryDir dir;
    HexViewerModel model;
    EXPECT_EQ(model.state(), HexViewerModel::State::noFile);
    model.loadFile(writeFile(dir, "a.bin", "Hello, hex viewer!"));
    EXPECT_EQ(model.state(), HexViewerModel::State::loading);
    EXPECT_TRUE(model.hexOutput().isEmpty());
    waitForResult(model);
    ASSERT_EQ(model.state(), HexViewerModel::State::dump);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.hexOutput(), "00000000  48 65 6c 6c 6f 2c 20 68  65 78 20 76 69 65 77 65  |Hello, hex viewe|\n"
                                 "00000010  72 21                                             |r!|");
    EXPECT_EQ(model.rows(1, 5), "00000010  72 21                                             |r!|");
    EXPECT_TRUE(model.rows(2, 1).isEmpty());
}

TEST(HexViewerModel, EmptyFilesAndFailures)
{
    QTemporaryDir dir;
    HexViewerModel model;
    model.loadFile(writeFile(dir, "empty", {}));
    waitForResult(model);
    EXPECT_EQ(model.state(), HexViewerModel::State::message);
    EXPECT_EQ(model.hexOutput(), "File is empty.");

    model.loadFile(dir.filePath("missing"));
    waitForResult(model);
    EXPECT_EQ(model.hexOutput(), "Failed to read file: No such file or directory");
    EXPECT_EQ(model.selectedFilePath(), dir.filePath("missing"));

    model.loadFile(dir.path());
    waitForResult(model);
    EXPECT_EQ(model.hexOutput(), "Failed to read file: Is a directory");
}

TEST(HexViewerModel, PipesAndDevicesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    HexViewerModel model;
    model.loadFile(fifo);
    waitForResult(model);
    EXPECT_EQ(model.hexOutput(), "Failed to read file: Not a regular file");
    model.loadFile(QStringLiteral("/dev/zero"));
    waitForResult(model);
    EXPECT_EQ(model.hexOutput(), "Failed to read file: Not a regular file");
}

TEST(HexViewerModel, ANewerChoiceWinsOverAnOlderRead)
{
    QTemporaryDir dir;
    const QString first = writeFile(dir, "first", "first");
    const QString second = writeFile(dir, "second", "second");
    HexViewerModel model;
    model.loadFile(first);
    model.loadFile(second);
    QSignalSpy spy(&model, &HexViewerModel::stateChanged);
    ASSERT_TRUE(spy.wait(10000));
    // Let any late answer for the first file arrive too.
    QTest::qWait(100);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(model.hexOutput().contains("|second|"));
}

TEST(HexViewerModel, AFileThatShrinksGivesShortRows)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "shrinks", QByteArray(64, 'a'));
    HexViewerModel model;
    model.loadFile(path);
    waitForResult(model);
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 20), 0);
    const QByteArray rows = model.rows(0, 4);
    EXPECT_EQ(rows.count('\n'), 1);
    EXPECT_TRUE(rows.endsWith("|aaaa|"));
    EXPECT_TRUE(model.rows(3, 1).isEmpty());
}

TEST(HexViewerModel, ALargeSparseFileOpensWithoutReadingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(5) << 30));
    }
    HexViewerModel model;
    model.loadFile(path);
    waitForResult(model);
    ASSERT_EQ(model.state(), HexViewerModel::State::dump);
    EXPECT_EQ(model.rowCount(), (qint64(5) << 30) / 16);
    const QByteArray last = model.rows(model.rowCount() - 1, 10);
    EXPECT_TRUE(last.startsWith("13ffffff0  00 00")) << last.constData();
}

} // namespace
