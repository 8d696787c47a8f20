#include "Platform/ProcessRunner.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::waitUntil;

ProcessRequest request(const QString &program, const QStringList &arguments = {})
{
    ProcessRequest r;
    r.program = program;
    r.arguments = arguments;
    return r;
}

// True once PID is gone or only a zombie of someone else's (as an orphan becomes).
bool processGone(qint64 pid)
{
    const QByteArray stat = testing_support::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return true;
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) == "Z";
}

struct RunCase
{
    const char *name;
    ProcessRequest request;
    QByteArray standardOutput;
    QByteArray standardError;
    int exitCode;
};

TEST(ProcessRunner, RunsProgramsWithArgumentsInputAndEnvironment)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    std::vector<RunCase> cases;
    // Arguments reach the program unchanged: nothing is a shell line.
    cases.push_back({"arguments",
                     request(QStringLiteral("printf"),
                             {QStringLiteral("%s|"), QStringLiteral("a b"),
                              QStringLiteral("'q' \"d\""), QStringLiteral("$(echo no); `x` *")}),
                     "a b|'q' \"d\"|$(echo no); `x` *|", "", 0});
    {
        ProcessRequest r = request(QStringLiteral("cat"));
        r.standardInput = QByteArray("line one\nline two\n");
        cases.push_back({"standard input", r, "line one\nline two\n", "", 0});
    }
    {
        // More than a pipe holds in both directions, so input and output must interleave.
        ProcessRequest r = request(QStringLiteral("cat"));
        QByteArray big;
        for (int i = 0; i < 40000; ++i)
            big += QByteArray::number(i) + '\n';
        r.standardInput = big;
        cases.push_back({"large input", r, big, "", 0});
    }
    // Without input the program reads the null device and does not wait.
    cases.push_back({"no input", request(QStringLiteral("cat")), "", "", 0});
    cases.push_back(
        {"exit code",
         request(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), "", "",
         3});
    cases.push_back({"both channels",
                     request(QStringLiteral("sh"),
                             {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")}),
                     "out\n", "err\n", 0});
    {
        ProcessRequest r = request(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("echo 1; echo 2 >&2; echo 3; echo 4 >&2")});
        r.mergeStandardError = true;
        cases.push_back({"merged channels", r, "1\n2\n3\n4\n", "", 0});
    }
    {
        ProcessRequest r = request(QStringLiteral("pwd"));
        r.workingDirectory = folder.path();
        cases.push_back({"working folder", r, QFile::encodeName(folder.path()) + '\n', "", 0});
    }
    {
        ProcessRequest r = request(QStringLiteral("env"));
        r.inheritEnvironment = false;
        r.environment = {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                         {QStringLiteral("ONLY"), QStringLiteral("this")}};
        cases.push_back(
            {"only the given environment", r, "ONLY=this\nPATH=/usr/bin:/bin\n", "", 0});
    }
    {
        ProcessRequest r = request(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("echo \"$BRINDLEX_ADDED ${PATH:+has-path}\"")});
        r.environment = {{QStringLiteral("BRINDLEX_ADDED"), QStringLiteral("añadido")}};
        cases.push_back({"added environment", r, "añadido has-path\n", "", 0});
    }
    {
        // A program that never reads its input must not take this process down (SIGPIPE).
        ProcessRequest r = request(QStringLiteral("true"));
        r.standardInput = QByteArray(4 * 1024 * 1024, 'x');
        cases.push_back({"input not read", r, "", "", 0});
    }

    for (const RunCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = ProcessRunner::run(c.request);
        EXPECT_EQ(result.status, ProcessExitStatus::Normal) << result.errorText.toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.succeeded(), c.exitCode == 0);
        EXPECT_EQ(result.standardOutput, c.standardOutput);
        EXPECT_EQ(result.standardError, c.standardError);
    }
}

TEST(ProcessRunner, ReportsWhyAProgramDidNotStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plain = folder.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(testing_support::writeFile(plain, "#!/bin/sh\necho hi\n"));
    ASSERT_TRUE(QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner));

    ProcessRequest missingFolder = request(QStringLiteral("true"));
    missingFolder.workingDirectory = folder.filePath(QStringLiteral("missing"));
    ProcessRequest emptyPath = request(QStringLiteral("true"));
    emptyPath.inheritEnvironment = false;
    emptyPath.environment = {{QStringLiteral("PATH"), folder.path()}};

    const ProcessRequest requests[] = {
        request(QStringLiteral("/nonexistent/brindlex-program")),
        request(QStringLiteral("brindlex-no-such-program")),
        request(plain),
        request(folder.path()), // a folder
        request(QString()),
        missingFolder,
        emptyPath, // looked up on the child's PATH, where there is no `true`
    };
    for (const ProcessRequest &r : requests) {
        SCOPED_TRACE(r.program.toStdString());
        const ProcessResult result = ProcessRunner::run(r);
        EXPECT_EQ(result.status, ProcessExitStatus::FailedToStart);
        EXPECT_FALSE(result.succeeded());
        EXPECT_FALSE(result.errorText.isEmpty());
    }
}

TEST(ProcessRunner, ReportsASignalAsACrash)
{
    const ProcessResult result = ProcessRunner::run(
        request(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -TERM $$")}));
    EXPECT_EQ(result.status, ProcessExitStatus::Crashed);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("SIGTERM")))
        << result.errorText.toStdString();
}

TEST(ProcessRunner, TimeLimitKillsTheProgramAndWhatItStarted)
{
    // The shell's child keeps the output pipe open; it must be stopped as well.
    ProcessRequest r = request(QStringLiteral("sh"),
                               {QStringLiteral("-c"), QStringLiteral("sleep 10 & echo $!; wait")});
    r.timeLimit = 300ms;
    const auto started = Clock::now();
    const ProcessResult result = ProcessRunner::run(r);
    EXPECT_LT(Clock::now() - started, 2s);
    EXPECT_EQ(result.status, ProcessExitStatus::TimedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.errorText.isEmpty());
    const qint64 sleeper = result.standardOutput.trimmed().toLongLong();
    ASSERT_GT(sleeper, 0) << result.standardOutput.toStdString();
    EXPECT_TRUE(waitUntil([sleeper] { return processGone(sleeper); }, 1000));
}

TEST(ProcessRunner, OutputLimitStopsARunawayProgram)
{
    ProcessRequest runaway = request(QStringLiteral("yes"));
    runaway.outputLimit = 100000;
    const auto started = Clock::now();
    const ProcessResult result = ProcessRunner::run(runaway);
    EXPECT_LT(Clock::now() - started, 2s);
    EXPECT_EQ(result.status, ProcessExitStatus::OutputLimitExceeded);
    EXPECT_EQ(result.standardOutput.size(), 100000);
    EXPECT_TRUE(result.standardOutput.startsWith("y\ny\n"));

    // Exactly the limit is still within it.
    ProcessRequest exact
        = request(QStringLiteral("head"),
                  {QStringLiteral("-c"), QStringLiteral("5000"), QStringLiteral("/dev/zero")});
    exact.outputLimit = 5000;
    const ProcessResult within = ProcessRunner::run(exact);
    EXPECT_EQ(within.status, ProcessExitStatus::Normal);
    EXPECT_EQ(within.standardOutput.size(), 5000);

    // Standard error counts towards the limit too.
    ProcessRequest noisy
        = request(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("yes >&2")});
    noisy.outputLimit = 4096;
    const ProcessResult errors = ProcessRunner::run(noisy);
    EXPECT_EQ(errors.status, ProcessExitStatus::OutputLimitExceeded);
    EXPECT_EQ(errors.standardError.size(), 4096);
}

TEST(ProcessRunner, ChildGetsOnlyTheStandardDescriptors)
{
    // A descriptor this process left inheritable must still not reach the child.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const ProcessResult result = ProcessRunner::run(
        request(QStringLiteral("ls"), {QStringLiteral("-1"), QStringLiteral("/proc/self/fd")}));
    ::close(leaked);
    // 3 is the folder ls itself opens to list.
    EXPECT_EQ(result.standardOutput, "0\n1\n2\n3\n");
}

TEST(ProcessRunner, HandlerSeesOutputWhileTheProgramRuns)
{
    QByteArray streamed;
    Clock::time_point firstChunk {};
    const ProcessResult result = ProcessRunner::run(
        request(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("echo first; sleep 0.3; echo second")}),
        [&](ProcessRunner::Channel channel, const QByteArray &bytes) {
            EXPECT_EQ(channel, ProcessRunner::Channel::StandardOutput);
            if (streamed.isEmpty())
                firstChunk = Clock::now();
            streamed += bytes;
        });
    const auto ended = Clock::now();
    EXPECT_EQ(result.standardOutput, "first\nsecond\n");
    EXPECT_EQ(streamed, result.standardOutput);
    EXPECT_GT(ended - firstChunk, 200ms);
}

TEST(ProcessRunner, FindsProgramsOnASearchPath)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const auto makeFile = [](const QString &path, bool executable) {
        testing_support::writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path,
                              executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
    };
    makeFile(first.filePath(QStringLiteral("plain")), false);
    makeFile(second.filePath(QStringLiteral("plain")), true);
    makeFile(first.filePath(QStringLiteral("tool")), true);
    makeFile(second.filePath(QStringLiteral("tool")), true);
    QDir(first.path()).mkdir(QStringLiteral("folder"));
    const QStringList path = {QStringLiteral("/nonexistent"), first.path(), second.path()};

    EXPECT_EQ(ProcessRunner::findProgram(QStringLiteral("tool"), path),
              first.filePath(QStringLiteral("tool")));
    // A file that cannot be run is passed over.
    EXPECT_EQ(ProcessRunner::findProgram(QStringLiteral("plain"), path),
              second.filePath(QStringLiteral("plain")));
    EXPECT_TRUE(ProcessRunner::findProgram(QStringLiteral("folder"), path).isEmpty());
    EXPECT_TRUE(ProcessRunner::findProgram(QStringLiteral("missing"), path).isEmpty());
    EXPECT_TRUE(ProcessRunner::findProgram(QStringLiteral("tool"), {}).isEmpty());
    EXPECT_TRUE(ProcessRunner::findProgram(QString(), path).isEmpty());
    EXPECT_EQ(ProcessRunner::findProgram(first.filePath(QStringLiteral("tool")), {}),
              first.filePath(QStringLiteral("tool")));
    EXPECT_EQ(ProcessRunner::findProgram(QStringLiteral("sh"),
                                         {QStringLiteral("/usr/bin"), QStringLiteral("/bin")})
                  .isEmpty(),
              false);
}

TEST(ProcessRunner, BackgroundRunStreamsAndFinishes)
{
    ProcessRunner runner;
    QByteArray streamed;
    std::optional<ProcessResult> result;
    bool outputBeforeEnd = false;
    QObject::connect(&runner, &ProcessRunner::outputReceived,
                     [&](ProcessRunner::Channel, const QByteArray &bytes) {
                         streamed += bytes;
                         if (!result)
                             outputBeforeEnd = true;
                     });
    QObject::connect(&runner, &ProcessRunner::finished, [&](const ProcessResult &r) {
        EXPECT_FALSE(runner.isRunning());
        result = r;
    });

    ProcessRequest r = request(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("echo one; sleep 0.2; read x; echo \"$x\"")});
    r.standardInput = QByteArray("two\n");
    ASSERT_TRUE(runner.start(r));
    EXPECT_TRUE(runner.isRunning());
    EXPECT_FALSE(runner.start(r)); // one at a time
    EXPECT_TRUE(waitUntil([&] { return streamed.contains("one"); }, 1500));
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 2000));
    EXPECT_TRUE(outputBeforeEnd);
    EXPECT_TRUE(result->succeeded());
    EXPECT_EQ(result->standardOutput, "one\ntwo\n");
    EXPECT_EQ(streamed, result->standardOutput);
}

TEST(ProcessRunner, BackgroundRunCanBeCancelledAndReportsStartFailures)
{
    ProcessRunner runner;
    std::vector<ProcessResult> results;
    QObject::connect(&runner, &ProcessRunner::finished,
                     [&](const ProcessResult &r) { results.push_back(r); });

    const auto started = Clock::now();
    ASSERT_TRUE(runner.start(request(QStringLiteral("sleep"), {QStringLiteral("10")})));
    runner.cancel();
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }, 1500));
    EXPECT_LT(Clock::now() - started, 1500ms);
    EXPECT_EQ(results[0].status, ProcessExitStatus::Cancelled);

    ASSERT_TRUE(runner.start(request(QStringLiteral("brindlex-no-such-program"))));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }, 1500));
    EXPECT_EQ(results[1].status, ProcessExitStatus::FailedToStart);
    EXPECT_FALSE(runner.isRunning());
}

TEST(ProcessRunner, DestroyingARunnerStopsAndReapsItsProgram)
{
    qint64 pid = 0;
    {
        ProcessRunner runner;
        QObject::connect(&runner, &ProcessRunner::outputReceived,
                         [&](ProcessRunner::Channel, const QByteArray &bytes) {
                             pid = bytes.trimmed().toLongLong();
                         });
        ASSERT_TRUE(runner.start(
            request(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("echo $$; exec sleep 10")})));
        ASSERT_TRUE(waitUntil([&] { return pid > 0; }, 1500));
    }
    // Reaped by the runner itself: no zombie is left.
    EXPECT_TRUE(testing_support::readFile(QStringLiteral("/proc/%1/stat").arg(pid)).isEmpty());
}

} // namespace
