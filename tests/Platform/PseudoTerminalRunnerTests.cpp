#include "Platform/PseudoTerminalRunner.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::waitUntil;

PseudoTerminalRequest shell(const QString &script)
{
    PseudoTerminalRequest request;
    request.program = QStringLiteral("sh");
    request.arguments = {QStringLiteral("-c"), script};
    return request;
}

// Collects what one runner reports.
struct Recorder
{
    explicit Recorder(PseudoTerminalRunner &runner)
    {
        QObject::connect(&runner, &PseudoTerminalRunner::outputReceived,
                         [this](const QByteArray &bytes) { output += bytes; });
        QObject::connect(&runner, &PseudoTerminalRunner::finished,
                         [this, &runner](const ProcessExit &e) {
                             runningAtFinish = runner.isRunning();
                             outputAtFinish = output;
                             exit = e;
                         });
    }
    bool waitForExit(int ms = 2000)
    {
        return waitUntil([this] { return exit.has_value(); }, ms);
    }

    QByteArray output;
    QByteArray outputAtFinish;
    std::optional<ProcessExit> exit;
    bool runningAtFinish = true;
};

TEST(PseudoTerminalRunner, ProgramRunsOnAControllingTerminal)
{
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    ASSERT_TRUE(runner.start(shell(QStringLiteral("test -t 0 && test -t 1 && test -t 2 && echo "
                                                  "tty; (: </dev/tty) 2>/dev/null && echo ctty"))));
    ASSERT_TRUE(recorder.waitForExit());
    EXPECT_EQ(recorder.output, "tty\r\nctty\r\n");
    EXPECT_TRUE(recorder.exit->succeeded());
    EXPECT_FALSE(recorder.runningAtFinish);
}

TEST(PseudoTerminalRunner, ArgumentsAreNotAShellLine)
{
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    PseudoTerminalRequest request;
    request.program = QStringLiteral("printf");
    request.arguments
        = {QStringLiteral("%s|"), QStringLiteral("a b"), QStringLiteral("$(echo no); 'q'")};
    ASSERT_TRUE(runner.start(request));
    ASSERT_TRUE(recorder.waitForExit());
    EXPECT_EQ(recorder.output, "a b|$(echo no); 'q'|");
}

TEST(PseudoTerminalRunner, OutputStreamsBeforeTheProgramEnds)
{
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    ASSERT_TRUE(runner.start(shell(QStringLiteral("echo first; sleep 0.4; echo second"))));
    ASSERT_TRUE(waitUntil([&] { return recorder.output.contains("first"); }, 1500));
    EXPECT_FALSE(recorder.exit.has_value());
    EXPECT_FALSE(recorder.output.contains("second"));
    ASSERT_TRUE(recorder.waitForExit());
    EXPECT_EQ(recorder.output, "first\r\nsecond\r\n");
}

TEST(PseudoTerminalRunner, KeepsTheExitCodeAndTheLastOutput)
{
    // Repeated, since the last output and the exit arrive by different roads.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        PseudoTerminalRunner runner;
        Recorder recorder(runner);
        ASSERT_TRUE(runner.start(shell(QStringLiteral("printf 'last words'; exit 7"))));
        ASSERT_TRUE(recorder.waitForExit());
        EXPECT_EQ(recorder.exit->status, ProcessExitStatus::Normal);
        EXPECT_EQ(recorder.exit->exitCode, 7);
        EXPECT_FALSE(recorder.exit->succeeded());
        EXPECT_EQ(recorder.outputAtFinish, "last words");
    }
}

TEST(PseudoTerminalRunner, InputIsTypedIntoTheTerminal)
{
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    PseudoTerminalRequest request;
    request.program = QStringLiteral("cat");
    ASSERT_TRUE(runner.start(request));
    EXPECT_GT(runner.processId(), 0);
    ASSERT_TRUE(runner.write("ping\n"));
    // Once from the terminal's echo, once from cat.
    EXPECT_TRUE(waitUntil([&] { return recorder.output.count("ping\r\n") == 2; }, 1500))
        << recorder.output.toStdString();
    EXPECT_FALSE(recorder.exit.has_value());

    runner.terminate();
    ASSERT_TRUE(recorder.waitForExit(1500));
    EXPECT_EQ(recorder.exit->status, ProcessExitStatus::Cancelled);
    EXPECT_EQ(recorder.exit->signal, SIGTERM);
    EXPECT_FALSE(runner.write("late\n"));
    EXPECT_EQ(runner.processId(), -1);
}

TEST(PseudoTerminalRunner, TerminateKillsAProgramThatIgnoresSigterm)
{
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    ASSERT_TRUE(runner.start(shell(QStringLiteral("trap '' TERM; echo ready; sleep 10; echo no"))));
    ASSERT_TRUE(waitUntil([&] { return recorder.output.contains("ready"); }, 1500));
    const auto started = Clock::now();
    runner.terminate(200ms);
    ASSERT_TRUE(recorder.waitForExit(1500));
    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_EQ(recorder.exit->status, ProcessExitStatus::Cancelled);
    EXPECT_EQ(recorder.exit->signal, SIGKILL);
    EXPECT_FALSE(recorder.output.contains("no"));
}

TEST(PseudoTerminalRunner, WindowSizeIsSetAndChanged)
{
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    PseudoTerminalRequest request = shell(QStringLiteral("stty size; read line; stty size"));
    request.rows = 30;
    request.columns = 100;
    ASSERT_TRUE(runner.start(request));
    ASSERT_TRUE(waitUntil([&] { return recorder.output.contains("30 100"); }, 1500));
    runner.setWindowSize(40, 132);
    runner.write("\n");
    ASSERT_TRUE(recorder.waitForExit());
    EXPECT_TRUE(recorder.output.endsWith("40 132\r\n")) << recorder.output.toStdString();
}

TEST(PseudoTerminalRunner, ChildGetsOnlyTheTerminal)
{
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    PseudoTerminalRequest request;
    request.program = QStringLiteral("ls");
    request.arguments = {QStringLiteral("-1"), QStringLiteral("/proc/self/fd")};
    ASSERT_TRUE(runner.start(request));
    ::close(leaked);
    ASSERT_TRUE(recorder.waitForExit());
    EXPECT_EQ(recorder.output, "0\r\n1\r\n2\r\n3\r\n");
}

TEST(PseudoTerminalRunner, FailureToStartIsReportedLater)
{
    PseudoTerminalRunner runner;
    Recorder recorder(runner);
    PseudoTerminalRequest request;
    request.program = QStringLiteral("/nonexistent/brindlex-program");
    ASSERT_TRUE(runner.start(request));
    EXPECT_FALSE(recorder.exit.has_value());
    ASSERT_TRUE(recorder.waitForExit());
    EXPECT_EQ(recorder.exit->status, ProcessExitStatus::FailedToStart);
    EXPECT_FALSE(recorder.exit->errorText.isEmpty());
    EXPECT_FALSE(runner.isRunning());

    // The runner can be used again afterwards.
    recorder.exit.reset();
    ASSERT_TRUE(runner.start(shell(QStringLiteral("exit 0"))));
    ASSERT_TRUE(recorder.waitForExit());
    EXPECT_TRUE(recorder.exit->succeeded());
}

TEST(PseudoTerminalRunner, DestroyingARunnerKillsAndReapsItsProgram)
{
    qint64 pid = -1;
    {
        PseudoTerminalRunner runner;
        PseudoTerminalRequest request;
        request.program = QStringLiteral("sleep");
        request.arguments = {QStringLiteral("10")};
        ASSERT_TRUE(runner.start(request));
        pid = runner.processId();
        ASSERT_GT(pid, 0);
    }
    EXPECT_TRUE(testing_support::readFile(QStringLiteral("/proc/%1/stat").arg(pid)).isEmpty());
}

} // namespace
