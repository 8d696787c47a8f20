#include "Platform/SingleInstance.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using testing_support::waitUntil;

namespace {

using Reader = SingleInstance::MessageReader;

QByteArray u32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray frameWithPayload(const QByteArray &payload)
{
    return QByteArrayLiteral("BRX1") + u32(quint32(payload.size())) + payload;
}

// Points XDG_RUNTIME_DIR at a fresh private folder for the object's lifetime.
class RuntimeFolder
{
public:
    RuntimeFolder() : m_previous(qgetenv("XDG_RUNTIME_DIR")), m_hadPrevious(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~RuntimeFolder()
    {
        if (m_hadPrevious)
            qputenv("XDG_RUNTIME_DIR", m_previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// A socket bound at PATH: listening (but never accepting) while alive, or closed at once so
// that only the file stays, as after a killed process.
int bindUnixSocket(const QString &path, bool keepListening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    if (!keepListening) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends on a worker thread, since the listener needs this thread's event loop.
std::future<SingleInstance::Delivery> sendLater(const QString &path, const QStringList &arguments,
                                                int timeoutMs = 5000)
{
    return std::async(std::launch::async, [=] { return SingleInstance::send(path, arguments, timeoutMs); });
}

template<typename T>
bool waitFor(std::future<T> &future, int timeoutMs = 10000)
{
    return waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        timeoutMs);
}

} // namespace

// --- Framing ---------------------------------------------------------------------------------

TEST(SingleInstanceFraming, RoundTripsArgumentsArrivingInAnyPieces)
{
    const QList<QStringList> lists = {
        {},
        {QStringLiteral("brindlex://json?input=%7B%7D")},
        {QStringLiteral("/home/me/Ünïcødé notes.md"), QString(), QStringLiteral("\U0001F600"),
         QStringLiteral("\uFEFFleading mark")},
        QStringList(200, QStringLiteral("/tmp/a.json")),
    };
    for (const QStringList &arguments : lists) {
        const std::optional<QByteArray> frame = SingleInstance::encodeMessage(arguments);
        ASSERT_TRUE(frame);
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(7)}) {
            SCOPED_TRACE(testing::Message() << arguments.size() << " arguments, pieces of " << piece);
            Reader reader;
            const qsizetype step = piece == 0 ? frame->size() : piece;
            for (qsizetype at = 0; at < frame->size(); at += step) {
                ASSERT_EQ(reader.state(), Reader::State::NeedMore);
                reader.feed(frame->mid(at, step));
            }
            ASSERT_EQ(reader.state(), Reader::State::Complete) << qPrintable(reader.error());
            EXPECT_EQ(reader.arguments(), arguments);
        }
    }
}

TEST(SingleInstanceFraming, RefusesMalformedFrames)
{
    const QByteArray valid = *SingleInstance::encodeMessage({QStringLiteral("x")});
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"another protocol", QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n")},
        {"payload over the limit", QByteArrayLiteral("BRX1") + u32(quint32(SingleInstance::kMaxPayloadBytes) + 1)},
        {"payload without a count", frameWithPayload({})},
        {"too many arguments", frameWithPayload(u32(quint32(SingleInstance::kMaxArguments) + 1))},
        {"argument past the payload", frameWithPayload(u32(1) + u32(100) + "abc")},
        {"length cut short", frameWithPayload(u32(2) + u32(1) + "a" + QByteArray("\0\0", 2))},
        {"not UTF-8", frameWithPayload(u32(1) + u32(2) + QByteArray("\xC3\x28"))},
        {"bytes after the last argument", frameWithPayload(u32(0) + "x")},
        {"bytes after the frame", valid + "x"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Reader reader;
        EXPECT_EQ(reader.feed(testCase.bytes), Reader::State::Invalid);
        EXPECT_FALSE(reader.error().isEmpty());
        EXPECT_TRUE(reader.arguments().isEmpty());
        // A refused reader stays refused.
        EXPECT_EQ(reader.feed(valid), Reader::State::Invalid);
    }
}

TEST(SingleInstanceFraming, EncodingKeepsWithinTheLimits)
{
    EXPECT_FALSE(SingleInstance::encodeMessage(
        QStringList(SingleInstance::kMaxArguments + 1, QStringLiteral("a"))));
    EXPECT_FALSE(SingleInstance::encodeMessage({QString(SingleInstance::kMaxPayloadBytes, u'a')}));

    // The largest list that is allowed also reads back.
    const QStringList most(SingleInstance::kMaxArguments, QStringLiteral("a"));
    const std::optional<QByteArray> frame = SingleInstance::encodeMessage(most);
    ASSERT_TRUE(frame);
    Reader reader;
    ASSERT_EQ(reader.feed(*frame), Reader::State::Complete);
    EXPECT_EQ(reader.arguments(), most);
}

// --- Arguments ---------------------------------------------------------------------------------

TEST(SingleInstanceArguments, KeepsLinksAndMakesPathsAbsolute)
{
    const QString cwd = QStringLiteral("/home/me/work");
    const struct {
        QString given;
        QString prepared;
    } cases[] = {
        {QStringLiteral("brindlex://json?input=%7B%7D"), QStringLiteral("brindlex://json?input=%7B%7D")},
        {QStringLiteral("BRINDLEX://Whois?query=a.example"), QStringLiteral("BRINDLEX://Whois?query=a.example")},
        {QStringLiteral("notes/today.json"), QStringLiteral("/home/me/work/notes/today.json")},
        {QStringLiteral("../other/./a.csv"), QStringLiteral("/home/me/other/a.csv")},
        {QStringLiteral("/srv/data.md"), QStringLiteral("/srv/data.md")},
        {QStringLiteral("file:///tmp/a%20b.html"), QStringLiteral("/tmp/a b.html")},
        {QStringLiteral("https://example.org/page.html"), QStringLiteral("https://example.org/page.html")},
        // A colon alone does not make a URL: file names may hold one.
        {QStringLiteral("report:2024.json"), QStringLiteral("/home/me/work/report:2024.json")},
        {QStringLiteral("C:/x.json"), QStringLiteral("/home/me/work/C:/x.json")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(qPrintable(testCase.given));
        EXPECT_EQ(SingleInstance::prepareArguments({testCase.given}, cwd),
                  QStringList{testCase.prepared});
    }
    EXPECT_EQ(SingleInstance::prepareArguments({QString(), QStringLiteral("a.json")}, cwd),
              QStringList{QStringLiteral("/home/me/work/a.json")});
}

TEST(SingleInstanceArguments, LeavesOutOptions)
{
    const char *const argv[] = {"brindlex", "-platform", "offscreen", "a.json", "--style=Fusion",
                                "--qwindowtitle", "T", "-reverse", "brindlex://svg", "-x", "b.md"};
    EXPECT_EQ(SingleInstance::commandLineArguments(int(std::size(argv)), argv),
              (QStringList{QStringLiteral("a.json"), QStringLiteral("brindlex://svg"),
                           QStringLiteral("b.md")}));
    EXPECT_EQ(SingleInstance::commandLineArguments(1, argv), QStringList());
}

// --- The private folder ------------------------------------------------------------------------

TEST(SingleInstanceFolder, UsesAPrivateFolderInTheRuntimeDirectory)
{
    RuntimeFolder runtime;
    const QString expected = runtime.path() + QStringLiteral("/com.morvatel.brindlex");
    EXPECT_EQ(SingleInstance::runtimeDirectory(), expected);
    EXPECT_EQ(SingleInstance::defaultSocketPath(), expected + QStringLiteral("/instance"));
    auto mode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(expected).constData(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    EXPECT_EQ(mode(), 0700u);

    // One of ours left too open is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), 0755), 0);
    EXPECT_EQ(SingleInstance::runtimeDirectory(), expected);
    EXPECT_EQ(mode(), 0700u);
}

TEST(SingleInstanceFolder, FallsBackToTmpWhenTheRuntimeDirectoryIsUnsafe)
{
    const QString fallback = QStringLiteral("/tmp/com.morvatel.brindlex-") + QString::number(::geteuid());
    {
        // A runtime folder others may write into.
        RuntimeFolder runtime;
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
        EXPECT_EQ(SingleInstance::runtimeDirectory(), fallback);
    }
    {
        // A link where our folder should be.
        RuntimeFolder runtime;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.path() + QStringLiteral("/com.morvatel.brindlex")));
        EXPECT_EQ(SingleInstance::runtimeDirectory(), fallback);
    }
    {
        RuntimeFolder runtime;
        qputenv("XDG_RUNTIME_DIR", "relative/folder");
        EXPECT_EQ(SingleInstance::runtimeDirectory(), fallback);
    }
}

// --- The socket, in process ----------------------------------------------------------------------

class SingleInstanceSocket : public testing::Test
{
protected:
    RuntimeFolder runtime;
    QString socketPath = SingleInstance::defaultSocketPath();
};

TEST_F(SingleInstanceSocket, DeliversArgumentsAndTheShowWindowRequest)
{
    SingleInstance first(socketPath);
    ASSERT_TRUE(first.listen()) << qPrintable(first.errorString());
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    const QList<QStringList> messages = {
        {QStringLiteral("brindlex://json?input=%7B%7D"), QStringLiteral("/tmp/a.json")},
        {},
    };
    for (const QStringList &message : messages) {
        auto delivery = sendLater(socketPath, message);
        ASSERT_TRUE(waitFor(delivery));
        EXPECT_EQ(delivery.get(), SingleInstance::Delivery::Delivered);
        ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received.takeFirst().at(0).toStringList(), message);
    }
}

TEST_F(SingleInstanceSocket, ReplacesAStaleSocket)
{
    bindUnixSocket(socketPath, false);
    ASSERT_TRUE(QFileInfo::exists(socketPath));
    QString error;
    EXPECT_EQ(SingleInstance::send(socketPath, {}, 1000, &error), SingleInstance::Delivery::NoInstance);

    SingleInstance first(socketPath);
    EXPECT_EQ(first.claim({QStringLiteral("/tmp/a.json")}, 1000), SingleInstance::Role::Primary)
        << qPrintable(first.errorString());
    ASSERT_TRUE(first.listen()) << qPrintable(first.errorString());
    QSignalSpy received(&first, &SingleInstance::messageReceived);
    auto delivery = sendLater(socketPath, {QStringLiteral("/tmp/b.json")});
    ASSERT_TRUE(waitFor(delivery));
    EXPECT_EQ(delivery.get(), SingleInstance::Delivery::Delivered);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
}

TEST_F(SingleInstanceSocket, ALaterProcessHandsOffAndNeverListens)
{
    SingleInstance first(socketPath);
    ASSERT_EQ(first.claim({}), SingleInstance::Role::Primary);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    // A second listener finds the first alive and leaves its socket alone.
    SingleInstance rival(socketPath);
    EXPECT_FALSE(rival.listen());
    EXPECT_TRUE(first.isListening());

    auto role = std::async(std::launch::async, [this] {
        SingleInstance second(socketPath);
        return second.claim({QStringLiteral("brindlex://regex?pattern=a+")});
    });
    ASSERT_TRUE(waitFor(role));
    EXPECT_EQ(role.get(), SingleInstance::Role::HandedOff);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    // The rival's probe was no message.
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(received.takeFirst().at(0).toStringList(),
              QStringList{QStringLiteral("brindlex://regex?pattern=a+")});
}

TEST_F(SingleInstanceSocket, AHungInstanceDoesNotHangTheNextOne)
{
    // Listening, but never accepting or answering.
    const int hung = bindUnixSocket(socketPath, true);
    ASSERT_GE(hung, 0);

    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_EQ(SingleInstance::send(socketPath, {QStringLiteral("/tmp/a.json")}, 300, &error),
              SingleInstance::Delivery::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LT(clock.elapsed(), 5000);

    SingleInstance next(socketPath);
    EXPECT_EQ(next.claim({}, 300), SingleInstance::Role::Standalone);
    EXPECT_FALSE(next.isListening());
    // The hung instance keeps its socket.
    EXPECT_TRUE(QFileInfo::exists(socketPath));
    ::close(hung);
}

TEST_F(SingleInstanceSocket, RefusesAStrangerWithoutAnswering)
{
    SingleInstance first(socketPath);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    auto answer = std::async(std::launch::async, [this]() -> QByteArray {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return "no connection";
        const QByteArray request("GET / HTTP/1.0\r\n\r\n");
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        ::close(fd);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    });
    ASSERT_TRUE(waitFor(answer));
    EXPECT_EQ(answer.get(), QByteArray());
    testing_support::spinEventLoop(50);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(first.isListening());
}

// --- The real application as the second process ----------------------------------------------------

class SingleInstanceApplication : public SingleInstanceSocket
{
protected:
    static QString binary() { return QStringLiteral(BRINDLEX_BINARY_DIR "/brindlex"); }

    void startBrindlex(QProcess &process, const QStringList &arguments, const QString &workingDirectory)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingDirectory);
        process.setProgram(binary());
        process.setArguments(arguments);
        process.start();
    }

    static bool waitForExit(QProcess &process, int timeoutMs = 30000)
    {
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }

    // Names of the direct children of PID.
    static QStringList childCommands(qint64 pid)
    {
        QStringList commands;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &entry : entries) {
            bool numeric = false;
            entry.toLongLong(&numeric);
            if (!numeric)
                continue;
            const QByteArray stat = testing_support::readFile(QStringLiteral("/proc/%1/stat").arg(entry));
            // "pid (comm) state ppid ..."; comm may hold spaces, so read after the last ')'.
            const qsizetype close = stat.lastIndexOf(')');
            const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
                commands.append(QString::fromUtf8(stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1)));
        }
        return commands;
    }
};

TEST_F(SingleInstanceApplication, ALinkHandedFromASecondProcessReachesTheFirst)
{
    ASSERT_TRUE(QFileInfo(binary()).isExecutable()) << qPrintable(binary());
    SingleInstance first(socketPath);
    ASSERT_TRUE(first.listen()) << qPrintable(first.errorString());
    QSignalSpy received(&first, &SingleInstance::messageReceived);
    QTemporaryDir work;
    const QString workPath = QFileInfo(work.path()).canonicalFilePath();

    const struct {
        QStringList arguments;
        QStringList expected;
    } launches[] = {
        {{QStringLiteral("brindlex://json?input=%7B%7D"), QStringLiteral("notes/today.json")},
         {QStringLiteral("brindlex://json?input=%7B%7D"), workPath + QStringLiteral("/notes/today.json")}},
        // No argument: show a window.
        {{}, {}},
    };
    for (const auto &launch : launches) {
        SCOPED_TRACE(qPrintable(launch.arguments.join(u' ')));
        QProcess second;
        startBrindlex(second, launch.arguments, workPath);
        ASSERT_TRUE(waitForExit(second)) << "the second process did not exit";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
        ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received.takeFirst().at(0).toStringList(), launch.expected);
    }
}

TEST_F(SingleInstanceApplication, TheApplicationListensAndReplacesTheSocketOfAKilledOne)
{
    ASSERT_TRUE(QFileInfo(binary()).isExecutable()) << qPrintable(binary());
    QTemporaryDir work;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first start" : "after a kill");
        QProcess app;
        startBrindlex(app, {}, work.path());
        ASSERT_TRUE(app.waitForStarted());
        // Once it acknowledges a message, it is the running instance.
        const bool answered = waitUntil(
            [&] { return SingleInstance::send(socketPath, {}, 1000) == SingleInstance::Delivery::Delivered; },
            30000);
        ASSERT_TRUE(answered) << app.readAllStandardError().constData();
        // Nothing has asked for a web preview, so the web engine has not started.
        EXPECT_FALSE(childCommands(app.processId()).join(u' ').contains(QStringLiteral("QtWebEngine")));
        app.kill();
        ASSERT_TRUE(waitForExit(app));
        // The killed process leaves its socket behind for the next start to replace.
        EXPECT_TRUE(QFileInfo::exists(socketPath));
    }
}
