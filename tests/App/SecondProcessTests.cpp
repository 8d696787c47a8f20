// The whole road once, with real processes: a running brindlex receives a link and a file from a
// second `brindlex` process and switches its window to their tools.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

class SecondProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QFile::setPermissions(
            root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(name),
                               root.path() + QLatin1Char('/') + QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QDir().mkpath(environment.value(QStringLiteral("XDG_RUNTIME_DIR")));
        QFile::setPermissions(environment.value(QStringLiteral("XDG_RUNTIME_DIR")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        if (primary.state() != QProcess::NotRunning) {
            primary.terminate();
            if (!primary.waitForFinished(5000))
                primary.kill();
            primary.waitForFinished(5000);
        }
    }

    static QString binary() { return QStringLiteral(BRINDLEX_BINARY_DIR "/brindlex"); }

    void start(QProcess &process, const QStringList &arguments)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(binary(), arguments);
    }

    // The user defaults the running instance wrote.
    [[nodiscard]] QJsonObject defaults() const
    {
        QFile file(environment.value(QStringLiteral("XDG_CONFIG_HOME"))
                   + QStringLiteral("/com.morvatel.brindlex/defaults.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    [[nodiscard]] bool hasKeyContaining(const QString &part) const
    {
        const QString text = QString::fromUtf8(QJsonDocument(defaults()).toJson());
        return text.contains(part);
    }

    QTemporaryDir root;
    QProcessEnvironment environment;
    QProcess primary;
};

} // namespace

TEST_F(SecondProcess, LinksAndFilesReachTheRunningInstance)
{
    start(primary, {});
    const QString socket = environment.value(QStringLiteral("XDG_RUNTIME_DIR"))
        + QStringLiteral("/com.morvatel.brindlex/instance");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(socket); }, 30000))
        << "the first instance listens";
    // The first window became active: it ran the one-time migration.
    ASSERT_TRUE(waitUntil(
        [&] { return hasKeyContaining(QStringLiteral("brindlex.migrations.v1")); }, 30000));

    QProcess link;
    start(link, {QStringLiteral("brindlex://regex?pattern=a%2Bb")});
    ASSERT_TRUE(link.waitForFinished(30000));
    EXPECT_EQ(link.exitCode(), 0) << "the second process hands over and leaves";
    EXPECT_TRUE(waitUntil(
        [&] { return hasKeyContaining(QStringLiteral("module.lastAccess.Regex Tester")); }, 15000))
        << "the running window switched to the Regex Tester";

    const QString file = root.filePath(QStringLiteral("notes.json"));
    ASSERT_TRUE(testing_support::writeFile(file, "{}"));
    QProcess opened;
    start(opened, {file});
    ASSERT_TRUE(opened.waitForFinished(30000));
    EXPECT_EQ(opened.exitCode(), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return hasKeyContaining(QStringLiteral("module.lastAccess.JSON Editor")); }, 15000));

    QProcess web;
    start(web, {QStringLiteral("https://example.com/page.md")});
    ASSERT_TRUE(web.waitForFinished(30000));
    testing_support::spinEventLoop(500);
    EXPECT_FALSE(hasKeyContaining(QStringLiteral("module.lastAccess.Markdown Editor")))
        << "a web address is not an opened file";
}
