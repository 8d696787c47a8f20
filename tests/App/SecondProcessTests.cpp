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

#include <csignal>
#include <sys/types.h>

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

    // The first instance listens and its first window became active (it ran the migration).
    [[nodiscard]] bool waitUntilRunning()
    {
        const QString socket = environment.value(QStringLiteral("XDG_RUNTIME_DIR"))
            + QStringLiteral("/com.morvatel.brindlex/instance");
        return waitUntil([&] { return QFile::exists(socket); }, 30000)
            && waitUntil(
                [&] { return hasKeyContaining(QStringLiteral("brindlex.migrations.v1")); }, 30000);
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

// A hung first instance cannot take the launch over; the second process must not open the same
// windows (two writers of one set of drafts and settings), and says why.
TEST_F(SecondProcess, ASecondProcessThatCannotHandOverOpensNoWindowState)
{
    start(primary, {});
    ASSERT_TRUE(waitUntilRunning());
    testing_support::spinEventLoop(500);
    const QString scene = environment.value(QStringLiteral("XDG_STATE_HOME"))
        + QStringLiteral("/brindlex/scene-storage.json");
    const QString defaultsPath = environment.value(QStringLiteral("XDG_CONFIG_HOME"))
        + QStringLiteral("/com.morvatel.brindlex/defaults.json");
    const QByteArray sceneBefore = testing_support::readFile(scene);
    const QByteArray defaultsBefore = testing_support::readFile(defaultsPath);
    ASSERT_FALSE(sceneBefore.isEmpty());

    // The first instance stops answering (it hangs); its lock on the state stays.
    ASSERT_EQ(::kill(pid_t(primary.processId()), SIGSTOP), 0);
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setStandardOutputFile(QProcess::nullDevice());
    second.start(binary(), {QStringLiteral("brindlex://regex?pattern=x")});
    QByteArray said;
    const bool refused = waitUntil(
        [&] {
            said += second.readAllStandardError();
            return said.contains("already running");
        },
        30000);
    EXPECT_TRUE(refused) << said.constData();
    EXPECT_TRUE(said.contains(QByteArray::number(primary.processId()))) << said.constData();
    // It waits on its message; ending it leaves nothing of it behind. (The first instance is
    // still stopped, so any change would be the second's.)
    second.terminate();
    const bool ended = second.waitForFinished(15000);
    const QByteArray sceneAfter = testing_support::readFile(scene);
    const QByteArray defaultsAfter = testing_support::readFile(defaultsPath);
    ::kill(pid_t(primary.processId()), SIGCONT);
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_EQ(sceneAfter, sceneBefore);
    EXPECT_EQ(defaultsAfter, defaultsBefore);
}

// Logout and shutdown end the application with SIGTERM: it quits cleanly and keeps its windows.
TEST_F(SecondProcess, TerminationSignalsQuitCleanly)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const QString scene = environment.value(QStringLiteral("XDG_STATE_HOME"))
            + QStringLiteral("/brindlex/scene-storage.json");
        QFile::remove(scene);
        start(primary, {});
        const QString socket = environment.value(QStringLiteral("XDG_RUNTIME_DIR"))
            + QStringLiteral("/com.morvatel.brindlex/instance");
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(socket); }, 30000));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(scene); }, 30000));
        QFile::remove(scene);
        ASSERT_EQ(::kill(pid_t(primary.processId()), signalNumber), 0);
        ASSERT_TRUE(primary.waitForFinished(15000));
        EXPECT_EQ(primary.exitStatus(), QProcess::NormalExit) << "not killed by the signal";
        EXPECT_EQ(primary.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(scene)) << "the windows were recorded on the way out";
        EXPECT_FALSE(QFile::exists(socket)) << "the socket was closed";
    }
}

// --help and --version answer on standard output and exit, with no window, no state and no
// hand-over; standard output stays empty through a whole start-up, since diagnostics go to the
// log on standard error.
TEST_F(SecondProcess, HelpAndVersionPrintAndExitAndStartUpWritesNothingToStandardOutput)
{
    const QString stateLock = environment.value(QStringLiteral("XDG_STATE_HOME"))
        + QStringLiteral("/brindlex/state.lock");
    struct Asked
    {
        QString argument;
        QByteArray expected;
    };
    for (const Asked &asked : {Asked {QStringLiteral("--version"), "Brindlex " BRINDLEX_VERSION "\n"},
                               Asked {QStringLiteral("-v"), "Brindlex " BRINDLEX_VERSION "\n"},
                               Asked {QStringLiteral("--help"), "Usage: brindlex "},
                               Asked {QStringLiteral("-h"), "Usage: brindlex "}}) {
        SCOPED_TRACE(asked.argument.toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(binary(), {asked.argument, QStringLiteral("brindlex://regex?pattern=x")});
        ASSERT_TRUE(process.waitForFinished(15000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(asked.expected));
        EXPECT_FALSE(QFile::exists(stateLock)) << "nothing was started";
    }

    primary.setProcessEnvironment(environment);
    primary.start(binary(), {});
    ASSERT_TRUE(waitUntilRunning());
    testing_support::spinEventLoop(500);
    primary.terminate();
    ASSERT_TRUE(primary.waitForFinished(15000));
    EXPECT_EQ(primary.readAllStandardOutput(), QByteArray());
}
