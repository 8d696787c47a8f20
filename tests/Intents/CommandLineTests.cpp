// brindlex-cli run as a user runs it: known vectors through the argument and through standard
// input, failures with their messages and status, the help, and the links that tool-opening
// actions hand to a running instance (a listener of the test's own, and once the real
// application started by the command).
#include "App/LinkRouter.h"
#include "Intents/AppIntent.h"
#include "Modules/Generators/PasswordGenerator/PasswordGeneratorService.h"
#include "NamedCases.h"
#include "Platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <variant>
#include <vector>

using testing_support::waitUntil;

namespace {

struct CliRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

const QString kProgram = QStringLiteral(BRINDLEX_BINARY_DIR "/brindlex-cli");

CliRun runCli(const QStringList &arguments, const std::optional<QByteArray> &input = std::nullopt,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, arguments);
    if (!process.waitForStarted(10000))
        return {};
    if (input)
        process.write(*input);
    process.closeWriteChannel();
    CliRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

struct ValueCase
{
    const char *name;
    const char *command;
    QByteArray input;
    QByteArray expected;
};

class ValueActions : public testing::TestWithParam<ValueCase>
{
};

// Not on a terminal, the value is printed exactly, with no line break after it.
TEST_P(ValueActions, PrintTheKnownValueFromAnArgumentAndFromStandardInput)
{
    const ValueCase &c = GetParam();
    const CliRun fromArgument = runCli({QLatin1String(c.command), QString::fromUtf8(c.input)});
    EXPECT_EQ(fromArgument.status, 0) << fromArgument.err.constData();
    EXPECT_EQ(fromArgument.out, c.expected);
    EXPECT_EQ(fromArgument.err, QByteArray());

    const CliRun fromInput = runCli({QLatin1String(c.command)}, c.input);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err.constData();
    EXPECT_EQ(fromInput.out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, ValueActions,
    testing::Values(
        ValueCase {"base64_encode", "base64-encode", "hello", "aGVsbG8="},
        ValueCase {"base64_encode_utf8_lines", "base64-encode", "h\xc3\xa9\nx\n", "aMOpCngK"},
        ValueCase {"base64_decode", "base64-decode", "aMOpCngK", "h\xc3\xa9\nx\n"},
        ValueCase {"url_encode_keeps_query_characters", "url-encode", "a b&c=d?e/f",
                   "a%20b&c=d?e/f"},
        ValueCase {"url_encode_utf8", "url-encode", "\xc3\xa9", "%C3%A9"},
        ValueCase {"url_decode_keeps_plus", "url-decode", "a%20b+c%C3%A9", "a b+c\xc3\xa9"},
        ValueCase {"html_escape_once_more", "html-escape", "<a title=\"x\">'&amp;'</a>",
                   "&lt;a title=&quot;x&quot;&gt;&#39;&amp;amp;&#39;&lt;/a&gt;"},
        ValueCase {"html_unescape_one_level", "html-unescape", "&amp;lt; &quot;&#39;&gt;",
                   "&lt; \"'>"},
        ValueCase {"md5", "md5-hash", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        ValueCase {"sha1", "sha-1-hash", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        ValueCase {"sha256", "sha-256-hash", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        ValueCase {"sha512", "sha-512-hash", "abc",
                   "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                   "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        ValueCase {"crc32", "crc32-hash", "123456789", "cbf43926"},
        ValueCase {"crc32_of_nothing", "crc32-hash", "", "00000000"},
        ValueCase {"md5_of_nothing", "md5-hash", "", "d41d8cd98f00b204e9800998ecf8427e"}),
    caseName {});

struct FailureCase
{
    const char *name;
    const char *command;
    QByteArray input;
    const char *message;
};

class FailingActions : public testing::TestWithParam<FailureCase>
{
};

TEST_P(FailingActions, SayWhyOnStandardErrorWithStatusOne)
{
    const FailureCase &c = GetParam();
    for (const bool viaInput : {false, true}) {
        SCOPED_TRACE(viaInput ? "standard input" : "argument");
        const CliRun run = viaInput
            ? runCli({QLatin1String(c.command)}, c.input)
            : runCli({QLatin1String(c.command), QString::fromUtf8(c.input)});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, QByteArray());
        EXPECT_EQ(run.err, QByteArray("brindlex-cli: ") + c.message + '\n');
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailingActions,
    testing::Values(
        FailureCase {"base64_with_space", "base64-decode", "aGVs bG8=", "Invalid Base64 string"},
        FailureCase {"base64_with_line_break", "base64-decode", "aGVsbG8=\n",
                     "Invalid Base64 string"},
        FailureCase {"base64_without_padding", "base64-decode", "aGVsbG8", "Invalid Base64 string"},
        FailureCase {"base64_of_bytes_not_utf8", "base64-decode", "/w==", "Invalid Base64 string"},
        FailureCase {"url_malformed_escape", "url-decode", "100%zz", "Decoding failed"}),
    caseName {});

TEST(CommandLine, StandardInputThatIsNotUtf8IsRefusedOrHashedAsItsBytes)
{
    const QByteArray latin1 = "caf\xe9";
    const CliRun encoded = runCli({QStringLiteral("base64-encode")}, latin1);
    EXPECT_EQ(encoded.status, 1);
    EXPECT_EQ(encoded.err, QByteArray("brindlex-cli: Invalid input\n"));
    // A digest is of the bytes as given, as sha256sum's.
    const CliRun digest = runCli({QStringLiteral("md5-hash")}, latin1);
    EXPECT_EQ(digest.status, 0);
    EXPECT_EQ(digest.out, QByteArray("961f50f6282239d09e48f812c1ca7276"));
}

TEST(CommandLine, LargeInputThroughStandardInput)
{
    // Several read chunks of the digest and of the text actions.
    const QByteArray text = QByteArray(3 * 1024 * 1024 + 17, 'x');
    const CliRun digest = runCli({QStringLiteral("sha-1-hash")}, text);
    EXPECT_EQ(digest.status, 0);
    QProcess reference;
    reference.start(QStringLiteral("sha1sum"), {});
    ASSERT_TRUE(reference.waitForStarted());
    reference.write(text);
    reference.closeWriteChannel();
    ASSERT_TRUE(reference.waitForFinished());
    EXPECT_EQ(digest.out, reference.readAllStandardOutput().left(40));

    const CliRun roundTrip = runCli({QStringLiteral("base64-decode")},
                                    runCli({QStringLiteral("base64-encode")}, text).out);
    EXPECT_EQ(roundTrip.status, 0);
    EXPECT_EQ(roundTrip.out, text);
}

// How many words of WORDS, joined by "-", make TEXT (some words hold a dash themselves); -1
// when it cannot be read so, or could be read with another count.
int wordsJoinedByDashes(const QString &text, const QSet<QString> &words)
{
    const QStringList parts = text.split(u'-');
    // counts[i]: the word counts that read the first i parts.
    std::vector<QSet<int>> counts(size_t(parts.size() + 1));
    counts[0].insert(0);
    for (qsizetype end = 1; end <= parts.size(); ++end) {
        for (qsizetype start = 0; start < end; ++start) {
            if (counts[size_t(start)].isEmpty()
                || !words.contains(parts.mid(start, end - start).join(u'-')))
                continue;
            for (int count : counts[size_t(start)])
                counts[size_t(end)].insert(count + 1);
        }
    }
    const QSet<int> &all = counts.back();
    return all.size() == 1 ? *all.begin() : -1;
}

TEST(CommandLine, PasswordsHaveTheirShape)
{
    const QString pool = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ012345"
                                        "6789!@#$%^&*()_+-=[]{}|;:',.<>/?`~");
    const auto list = PasswordGeneratorService::loadWordList();
    ASSERT_TRUE(std::holds_alternative<QStringList>(list));
    const QSet<QString> words(std::get<QStringList>(list).begin(),
                              std::get<QStringList>(list).end());
    for (int i = 0; i < 5; ++i) {
        const CliRun regular = runCli({QStringLiteral("generate-password")});
        EXPECT_EQ(regular.status, 0);
        const QString password = QString::fromUtf8(regular.out);
        EXPECT_EQ(password.size(), 16) << regular.out.constData();
        for (QChar c : password)
            EXPECT_TRUE(pool.contains(c)) << regular.out.constData();

        const CliRun memorable = runCli({QStringLiteral("generate-memorable-password")});
        EXPECT_EQ(memorable.status, 0);
        EXPECT_EQ(wordsJoinedByDashes(QString::fromUtf8(memorable.out), words), 7)
            << memorable.out.constData();
    }
}

TEST(CommandLine, HelpListsEveryActionWithItsParameters)
{
    const CliRun help = runCli({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    const QString text = QString::fromUtf8(help.out);
    for (const AppIntent &intent : AppIntents::all()) {
        SCOPED_TRACE(intent.typeName.toStdString());
        EXPECT_TRUE(text.contains(u"\n  " + intent.commandName() + u' ')
                    || text.contains(u"\n  " + intent.commandName() + u'\n'));
        EXPECT_TRUE(text.contains(intent.title));
        for (const IntentParameter &parameter : intent.parameters)
            EXPECT_TRUE(text.contains(u'<' + parameter.title + u'>'));

        const CliRun own = runCli({intent.commandName(), QStringLiteral("--help")});
        EXPECT_EQ(own.status, 0);
        const QString ownText = QString::fromUtf8(own.out);
        EXPECT_TRUE(
            ownText.startsWith(QStringLiteral("Usage: brindlex-cli ") + intent.commandName()));
        for (const IntentParameter &parameter : intent.parameters) {
            EXPECT_TRUE(ownText.contains(parameter.title));
            for (const QString &choice : parameter.choices)
                EXPECT_TRUE(ownText.contains(choice));
        }
    }
    for (const char *shortcut :
         {"Domain Whois lookup on Brindlex", "IP Location lookup on Brindlex",
          "DNS lookup with Brindlex", "Check DNS propagation with Brindlex"})
        EXPECT_TRUE(text.contains(QLatin1String(shortcut))) << shortcut;
}

TEST(CommandLine, WrongUseExitsWithStatusTwo)
{
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("no-such-action")},
        {QStringLiteral("md5-hash"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("md5-hash"), QStringLiteral("--unknown")},
        {QStringLiteral("generate-password"), QStringLiteral("x")},
        {QStringLiteral("dns-lookup"), QStringLiteral("--record-type"), QStringLiteral("XYZ"),
         QStringLiteral("example.com")},
        {QStringLiteral("dns-propagation-check"), QStringLiteral("--record-type=All"),
         QStringLiteral("example.com")},
        {QStringLiteral("dns-lookup"), QStringLiteral("--record-type")},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CliRun run = runCli(arguments, QByteArray());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.startsWith("brindlex-cli: ") || arguments.isEmpty())
            << run.err.constData();
        EXPECT_EQ(run.out, QByteArray());
    }
    // "--" lets a text begin with a dash.
    const CliRun dash
        = runCli({QStringLiteral("base64-encode"), QStringLiteral("--"), QStringLiteral("-n")});
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(dash.out, QByteArray("LW4="));
}

// A private runtime folder, so the command's instance socket is the test's own.
class ToolOpening : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QFile::setPermissions(m_root.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = m_root.path() + u'/' + QLatin1String(name);
            QDir().mkpath(path);
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            m_environment.insert(QLatin1String(name), path);
        }
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_socket = m_environment.value(QStringLiteral("XDG_RUNTIME_DIR"))
            + QStringLiteral("/com.morvatel.brindlex/instance");
        QDir().mkpath(QFileInfo(m_socket).path());
        QFile::setPermissions(QFileInfo(m_socket).path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
    }

    // Runs the command while this process listens as the running instance; the links it got.
    QStringList linksReceived(const QStringList &arguments, const std::optional<QByteArray> &input,
                              int *status)
    {
        SingleInstance instance(m_socket);
        QStringList received;
        QObject::connect(&instance, &SingleInstance::messageReceived,
                         [&](const QStringList &arguments) { received += arguments; });
        EXPECT_TRUE(instance.listen()) << instance.errorString().toStdString();
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(kProgram, arguments);
        if (input)
            process.write(*input);
        process.closeWriteChannel();
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30000));
        *status = process.exitCode();
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
        instance.close();
        return received;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
    QString m_socket;
};

TEST_F(ToolOpening, EveryToolActionHandsItsTextToTheRunningInstance)
{
    // A secret through standard input: not in the process list, and exact, line break included.
    const QString text = QStringLiteral("{\"a\": [1, 2]} & x=y + é\n");
    for (const AppIntent &intent : AppIntents::all()) {
        if (!intent.opensTool())
            continue;
        SCOPED_TRACE(intent.commandName().toStdString());
        for (const bool viaInput : {true, false}) {
            int status = -1;
            const QStringList links = viaInput
                ? linksReceived({intent.commandName()}, text.toUtf8(), &status)
                : linksReceived({intent.commandName(), text}, std::nullopt, &status);
            EXPECT_EQ(status, 0);
            QStringList values = intent.initialValues();
            values[0] = text;
            EXPECT_EQ(links, QStringList {intent.link(values).value_or(QString())});
            const std::optional<LinkRouter::Link> parsed = LinkRouter::parseLink(links.value(0));
            ASSERT_TRUE(parsed);
            const QList<std::optional<QString>> fields
                = {parsed->query,      parsed->url,     parsed->input,
                   parsed->expression, parsed->pattern, parsed->address};
            EXPECT_TRUE(fields.contains(std::optional<QString>(text)));
        }
    }
}

TEST_F(ToolOpening, DNSActionsSendTheChosenRecordType)
{
    int status = -1;
    EXPECT_EQ(linksReceived({QStringLiteral("dns-lookup"), QStringLiteral("--record-type"),
                             QStringLiteral("mx"), QStringLiteral("Example.COM.")},
                            std::nullopt, &status),
              QStringList {QStringLiteral(
                  "brindlex://dns-inspector?mode=lookup&query=Example.COM.&type=MX")});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(
        linksReceived({QStringLiteral("dns-propagation-check"), QStringLiteral("example.com")},
                      std::nullopt, &status),
        QStringList {
            QStringLiteral("brindlex://dns-inspector?mode=propagation&query=example.com&type=A")});
    EXPECT_EQ(status, 0);
}

TEST_F(ToolOpening, AHungInstanceIsReportedNotWaitedOnForever)
{
    // Something listens at the socket but never answers.
    QLocalServer silent;
    silent.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(silent.listen(m_socket));
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(kProgram, {QStringLiteral("open-regex-tester"), QStringLiteral("x")});
    EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().startsWith("brindlex-cli: "));
}

// With no instance running, the command starts the application and its tool gets the text.
TEST_F(ToolOpening, StartsTheApplicationWhenNoneRuns)
{
    const QString pattern = QStringLiteral("(?<year>\\d{4})-&=x");
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(kProgram, {QStringLiteral("open-regex-tester")});
    process.write(pattern.toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();

    const QString defaults = m_environment.value(QStringLiteral("XDG_CONFIG_HOME"))
        + QStringLiteral("/com.morvatel.brindlex/defaults.json");
    const QString lock = m_environment.value(QStringLiteral("XDG_STATE_HOME"))
        + QStringLiteral("/brindlex/state.lock");
    const QByteArray escaped = QByteArray("(?<year>\\\\d{4})-&=x");
    const bool arrived
        = waitUntil([&] { return testing_support::readFile(defaults).contains(escaped); }, 30000);
    // Ends the started application through its lock's holder, whatever happened.
    bool ok = false;
    const qint64 pid = QString::fromUtf8(testing_support::readFile(lock)).trimmed().toLongLong(&ok);
    if (ok && pid > 0) {
        ::kill(pid_t(pid), SIGTERM);
        waitUntil([&] { return ::kill(pid_t(pid), 0) != 0; }, 15000);
    }
    EXPECT_TRUE(arrived) << "the regex tester of the started window holds the pattern";
    EXPECT_TRUE(testing_support::readFile(defaults).contains("module.lastAccess.Regex Tester"));
}

} // namespace
