// brindlex-cli: the automation actions from the shell. Value actions print their result at once
// without a display or the application; tool-opening and DNS actions hand their link to the
// running Brindlex (starting it when needed).
#include "Intents/AppIntent.h"
#include "Intents/BrindlexShortcuts.h"
#include "Intents/IntentLinkOpener.h"
#include "Modules/Data/Encoder/EncoderTransform.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wrong use of the command line, as opposed to an action that failed (1).
constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += n;
    }
    return true;
}

void printError(const QString &text)
{
    writeAll(STDERR_FILENO, QByteArrayLiteral("brindlex-cli: ") + text.toUtf8() + '\n');
}

int usageError(const QString &text, const QString &command = {})
{
    printError(text);
    writeAll(STDERR_FILENO,
             QStringLiteral("See 'brindlex-cli %1--help'.\n")
                 .arg(command.isEmpty() ? QString() : command + u' ')
                 .toUtf8());
    return kUsageStatus;
}

// "Record Type" -> "--record-type"; "Domain or Hostname" -> "DOMAIN-OR-HOSTNAME".
QString optionName(const IntentParameter &parameter)
{
    return QStringLiteral("--") + parameter.title.toLower().replace(u' ', u'-');
}

QString metavar(const IntentParameter &parameter)
{
    return parameter.title.toUpper().replace(u' ', u'-');
}

QString synopsis(const AppIntent &intent)
{
    QString line = intent.commandName();
    for (const IntentParameter &parameter : intent.parameters) {
        if (parameter.isChoice())
            line += QStringLiteral(" [%1 TYPE]").arg(optionName(parameter));
    }
    for (const IntentParameter &parameter : intent.parameters) {
        if (!parameter.isChoice())
            line += QStringLiteral(" [%1]").arg(metavar(parameter));
    }
    return line;
}

// The summary line with each parameter shown by its display name.
QString summary(const AppIntent &intent)
{
    QStringList placeholders;
    for (const IntentParameter &parameter : intent.parameters)
        placeholders.append(u'<' + parameter.title + u'>');
    const QString line = intent.parameterSummary(placeholders);
    return line == intent.title ? line : intent.title + QStringLiteral(": ") + line;
}

QString generalHelp()
{
    QString text = QStringLiteral(
        "Usage: brindlex-cli ACTION [OPTIONS] [TEXT]\n"
        "       brindlex-cli ACTION --help\n"
        "\n"
        "Runs Brindlex's automation actions. An action's text is its argument or, when none is\n"
        "given, all of standard input as it is (a final line break included), so a secret need\n"
        "not appear in the process list. Put \"--\" before a text that begins with \"-\".\n"
        "\n"
        "Actions that return a value print it on standard output (with a line break only on a\n"
        "terminal); a failure prints its reason on standard error and exits with status 1. They\n"
        "need no display and do not start the application:\n");
    QString opening;
    for (const AppIntent &intent : AppIntents::all()) {
        QString &section = intent.opensTool() ? opening : text;
        section += QStringLiteral("  %1\n      %2\n").arg(synopsis(intent), summary(intent));
    }
    text += QStringLiteral(
                "\nActions that open a tool hand it their text in the running Brindlex, starting "
                "it\nwhen needed:\n")
        + opening;
    text
        += QStringLiteral("\nShortcuts (also the actions of the desktop entry; each opens its tool "
                          "for its input):\n");
    for (const AppShortcut &shortcut : BrindlexShortcuts::appShortcuts()) {
        const std::optional<AppIntent> intent = AppIntents::find(shortcut.intentTypeName);
        text += QStringLiteral("  %1: \"%2\" (%3)\n")
                    .arg(shortcut.shortTitle, shortcut.phrase,
                         intent ? intent->commandName() : QString());
    }
    text += QStringLiteral("\nOptions:\n"
                           "  -h, --help      Show this help, or an action's, and exit.\n"
                           "  -v, --version   Show the version and exit.\n");
    return text;
}

QString actionHelp(const AppIntent &intent)
{
    QString text
        = QStringLiteral("Usage: brindlex-cli %1\n\n%2\n").arg(synopsis(intent), summary(intent));
    if (!intent.parameters.isEmpty())
        text += QStringLiteral("\nParameters:\n");
    for (const IntentParameter &parameter : intent.parameters) {
        if (parameter.isChoice()) {
            text += QStringLiteral("  %1 (%2 TYPE): one of %3; %4 unless given\n")
                        .arg(parameter.title, optionName(parameter),
                             parameter.choices.join(QStringLiteral(", ")), parameter.initialValue);
        } else {
            text += QStringLiteral("  %1 (%2): the argument, else all of standard input\n")
                        .arg(parameter.title, metavar(parameter));
        }
    }
    text += intent.opensTool()
        ? QStringLiteral("\nOpens the tool in the running Brindlex, starting it when needed.\n")
        : QStringLiteral("\nPrints the result on standard output.\n");
    return text;
}

// All of standard input as text; nothing when it is not UTF-8 or cannot be read.
std::optional<QByteArray> readStandardInputBytes(QString *error)
{
    QByteArray bytes;
    // A file given as standard input is read in its size at once, with no copy between parts.
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        const off_t offset = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (offset >= 0 && status.st_size > offset)
            bytes.reserve(qsizetype(status.st_size - offset) + 1);
    }
    for (;;) {
        if (bytes.capacity() - bytes.size() < (1 << 16))
            bytes.reserve(std::max<qsizetype>(bytes.size() * 2, 1 << 20));
        const qsizetype room = bytes.capacity() - bytes.size();
        const qsizetype size = bytes.size();
        bytes.resize(size + room);
        const ssize_t n = ::read(STDIN_FILENO, bytes.data() + size, size_t(room));
        bytes.resize(size + std::max<ssize_t>(n, 0));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return std::nullopt;
        }
    }
    return bytes;
}

std::optional<QString> readStandardInput(QString *error)
{
    const std::optional<QByteArray> bytes = readStandardInputBytes(error);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("Invalid input");
        return std::nullopt;
    }
    return text;
}

int printResult(const IntentResult &result)
{
    if (!result.succeeded()) {
        printError(*result.error);
        return kFailureStatus;
    }
    QByteArray bytes = result.value.toUtf8();
    if (::isatty(STDOUT_FILENO))
        bytes += '\n';
    if (!writeAll(STDOUT_FILENO, bytes)) {
        printError(QString::fromLocal8Bit(std::strerror(errno)));
        return kFailureStatus;
    }
    return 0;
}

// An encoding's bytes straight to standard output, a part at a time.
int printTransformed(const AppIntent &intent, QByteArrayView utf8)
{
    if (!EncoderTransform::isValidUtf8(utf8)) {
        printError(QStringLiteral("Invalid input"));
        return kFailureStatus;
    }
    QByteArray pending;
    bool failed = false;
    const auto flush = [&] {
        if (!failed && !writeAll(STDOUT_FILENO, pending))
            failed = true;
        pending.clear();
    };
    const std::optional<QString> error = intent.performOnUtf8(utf8, [&](QByteArrayView part) {
        pending.append(part);
        if (pending.size() >= (1 << 20))
            flush();
    });
    if (error) {
        printError(*error);
        return kFailureStatus;
    }
    if (::isatty(STDOUT_FILENO))
        pending += '\n';
    flush();
    if (failed) {
        printError(QString::fromLocal8Bit(std::strerror(errno)));
        return kFailureStatus;
    }
    return 0;
}

int runAction(const AppIntent &intent, const QStringList &arguments)
{
    const QString command = intent.commandName();
    QStringList values = intent.initialValues();
    std::optional<QString> text;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && (argument == u"--help" || argument == u"-h")) {
            writeAll(STDOUT_FILENO, actionHelp(intent).toUtf8());
            return 0;
        }
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            const qsizetype equals = argument.indexOf(u'=');
            const QString name = equals < 0 ? argument : argument.left(equals);
            qsizetype index = -1;
            for (qsizetype p = 0; p < intent.parameters.size(); ++p) {
                if (intent.parameters.at(p).isChoice()
                    && optionName(intent.parameters.at(p)) == name)
                    index = p;
            }
            if (index < 0)
                return usageError(QStringLiteral("unknown option '%1'.").arg(name), command);
            QString value;
            if (equals >= 0) {
                value = argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                return usageError(QStringLiteral("'%1' needs a value.").arg(name), command);
            }
            const IntentParameter &parameter = intent.parameters.at(index);
            const auto match = std::find_if(
                parameter.choices.begin(), parameter.choices.end(), [&](const QString &choice) {
                    return choice.compare(value, Qt::CaseInsensitive) == 0;
                });
            if (match == parameter.choices.end())
                return usageError(
                    QStringLiteral("'%1' is not a %2: one of %3.")
                        .arg(value, parameter.title, parameter.choices.join(QStringLiteral(", "))),
                    command);
            values[index] = *match;
            continue;
        }
        if (text)
            return usageError(QStringLiteral("one text at most; quote a text with spaces."),
                              command);
        text = argument;
    }

    qsizetype textIndex = -1;
    for (qsizetype p = 0; p < intent.parameters.size(); ++p) {
        if (!intent.parameters.at(p).isChoice())
            textIndex = p;
    }
    if (textIndex < 0 && text)
        return usageError(QStringLiteral("%1 takes no text.").arg(command), command);
    if (textIndex >= 0 && !text) {
        // A digest is of the bytes as they come, read a part at a time.
        if (intent.performOnDescriptor)
            return printResult(intent.performOnDescriptor(STDIN_FILENO));
        if (intent.performOnUtf8) {
            QString error;
            const std::optional<QByteArray> bytes = readStandardInputBytes(&error);
            if (!bytes) {
                printError(error);
                return kFailureStatus;
            }
            return printTransformed(intent, *bytes);
        }
        QString error;
        text = readStandardInput(&error);
        if (!text) {
            printError(error);
            return kFailureStatus;
        }
    }
    if (textIndex >= 0)
        values[textIndex] = *text;

    if (!intent.opensTool())
        return printResult(intent.perform(values));
    const std::optional<QString> link = intent.link(values);
    if (!link) {
        printError(QStringLiteral("No link could be made for this input."));
        return kFailureStatus;
    }
    const IntentLinkOpener::Outcome outcome
        = IntentLinkOpener::open(*link, IntentLinkOpener::applicationPath());
    if (!outcome.delivered) {
        printError(outcome.error);
        return kFailureStatus;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.isEmpty()) {
        writeAll(STDERR_FILENO, generalHelp().toUtf8());
        return kUsageStatus;
    }
    const QString &first = arguments.first();
    if (first == u"--help" || first == u"-h") {
        writeAll(STDOUT_FILENO, generalHelp().toUtf8());
        return 0;
    }
    if (first == u"--version" || first == u"-v") {
        writeAll(STDOUT_FILENO, QByteArrayLiteral("brindlex-cli " BRINDLEX_VERSION "\n"));
        return 0;
    }
    const std::optional<AppIntent> intent = AppIntents::find(first);
    if (!intent)
        return usageError(QStringLiteral("unknown action '%1'.").arg(first));
    return runAction(*intent, arguments.mid(1));
}
