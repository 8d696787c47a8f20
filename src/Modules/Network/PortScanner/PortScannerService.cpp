#include "Modules/Network/PortScanner/PortScannerService.h"

#include "Platform/ProcessRunner.h"
#include "Platform/UserDefaults.h"

#include <QtEndian>

#include <sys/xattr.h>
#include <unistd.h>

namespace NmapCommand {

QStringList searchPath()
{
    const QString value = UserDefaults::standard()
                              .string(QString::fromLatin1(kSearchPathKey))
                              .value_or(QString());
    if (!value.isEmpty())
        return value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
            QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"),
            QStringLiteral("/sbin")};
}

QString findNmap()
{
    return ProcessRunner::findProgram(QStringLiteral("nmap"), searchPath());
}

bool grantsRawSockets(const QByteArray &value)
{
    // struct vfs_cap_data: magic and flags, then (permitted, inheritable) pairs of 32 bits,
    // little-endian; CAP_NET_ADMIN is bit 12, CAP_NET_RAW bit 13 of the first word.
    if (value.size() < 12)
        return false;
    const quint32 magic = qFromLittleEndian<quint32>(value.constData()) & 0xFF000000u;
    if (magic != 0x01000000u && magic != 0x02000000u && magic != 0x03000000u)
        return false;
    const quint32 permitted = qFromLittleEndian<quint32>(value.constData() + 4);
    constexpr quint32 needed = (1u << 12) | (1u << 13);
    return (permitted & needed) == needed;
}

bool hasRawSocketCapabilities(const QString &path)
{
    const QByteArray file = path.toLocal8Bit();
    char buffer[64];
    const ssize_t size = ::getxattr(file.constData(), "security.capability", buffer, sizeof buffer);
    if (size <= 0)
        return false;
    return grantsRawSockets(QByteArray(buffer, int(size)));
}

bool sudoRunsWithoutPassword(const QString &nmapPath)
{
    ProcessRequest request;
    request.program = QString::fromLatin1(kSudoPath);
    request.arguments = {QStringLiteral("-n"), nmapPath, QStringLiteral("--version")};
    request.inheritEnvironment = false;
    request.environment.insert(QStringLiteral("PATH"), searchPath().join(QLatin1Char(':')));
    request.timeLimit = std::chrono::seconds(10);
    return ProcessRunner::run(request).succeeded();
}

PrivilegeRoute privilegeRoute(bool needsRoot, bool processIsRoot,
                              const std::function<bool()> &hasCapabilities,
                              const std::function<bool()> &sudoWorks)
{
    if (!needsRoot)
        return PrivilegeRoute::notNeeded;
    if (processIsRoot)
        return PrivilegeRoute::alreadyRoot;
    if (hasCapabilities && hasCapabilities())
        return PrivilegeRoute::capabilities;
    if (sudoWorks && sudoWorks())
        return PrivilegeRoute::sudo;
    return PrivilegeRoute::unavailable;
}

QStringList nmapArguments(const PortScanOptions &options, PrivilegeRoute route)
{
    QStringList arguments;
    if (route == PrivilegeRoute::capabilities)
        arguments << QStringLiteral("--privileged");
    arguments << QStringLiteral("-v") << QStringLiteral("--stats-every") << QStringLiteral("1s")
              << QStringLiteral("-T") + QString::number(options.scanSpeed)
              << (options.scanType == ScanType::syn ? QStringLiteral("-sS")
                                                    : QStringLiteral("-sT"));
    if (options.enableVersionDetection)
        arguments << QStringLiteral("-sV");
    if (options.enableOSDetection)
        arguments << QStringLiteral("-O");
    switch (options.portRangeMode) {
    case PortRangeMode::all:
        arguments << QStringLiteral("-p-");
        break;
    case PortRangeMode::top100:
        arguments << QStringLiteral("--top-ports") << QStringLiteral("100");
        break;
    case PortRangeMode::top1000:
        arguments << QStringLiteral("--top-ports") << QStringLiteral("1000");
        break;
    case PortRangeMode::custom: {
        qsizetype first = 0;
        qsizetype last = options.portRange.size();
        auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (first < last && blank(options.portRange.at(first)))
            ++first;
        while (last > first && blank(options.portRange.at(last - 1)))
            --last;
        if (last > first)
            arguments << QStringLiteral("-p") << options.portRange;
        break;
    }
    }
    arguments << options.target;
    return arguments;
}

PseudoTerminalRequest request(const PortScanOptions &options, const QString &nmapPath,
                              PrivilegeRoute route)
{
    PseudoTerminalRequest request;
    const QStringList nmap = nmapArguments(options, route);
    if (route == PrivilegeRoute::sudo) {
        request.program = QString::fromLatin1(kSudoPath);
        request.arguments = QStringList {QStringLiteral("-n"), nmapPath} + nmap;
    } else {
        request.program = nmapPath;
        request.arguments = nmap;
    }
    request.inheritEnvironment = false;
    request.environment.insert(QStringLiteral("PATH"), searchPath().join(QLatin1Char(':')));
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        request.environment.insert(QStringLiteral("HOME"), QString::fromLocal8Bit(home));
    request.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    request.columns = 200;
    return request;
}

} // namespace NmapCommand

PortScannerService::PortScannerService(QObject *parent)
    : QObject(parent),
      m_runner(new PseudoTerminalRunner(this))
{
    connect(m_runner, &PseudoTerminalRunner::outputReceived, this,
            &PortScannerService::handleOutput);
    connect(m_runner, &PseudoTerminalRunner::finished, this, &PortScannerService::handleFinished);
}

PortScannerService::~PortScannerService()
{
    // The runner kills and reaps a scan still going; nobody is told any more.
    m_runner->disconnect(this);
}

void PortScannerService::startScan(const PortScanOptions &options, ProgressHandler progressHandler,
                                   CompletionHandler completionHandler)
{
    if (m_runner->isRunning()) {
        m_runner->disconnect(this);
        m_runner->deleteLater();
        m_runner = new PseudoTerminalRunner(this);
        connect(m_runner, &PseudoTerminalRunner::outputReceived, this,
                &PortScannerService::handleOutput);
        connect(m_runner, &PseudoTerminalRunner::finished, this,
                &PortScannerService::handleFinished);
        complete(PortScannerError {PortScannerError::Kind::cancelled, {}});
    }
    auto fail = [&completionHandler](PortScannerError::Kind kind) {
        if (completionHandler)
            completionHandler(PortScannerError {kind, {}});
    };
    const QString nmapPath = NmapCommand::findNmap();
    if (nmapPath.isEmpty())
        return fail(PortScannerError::Kind::nmapNotInstalled);
    if (options.target.isEmpty())
        return fail(PortScannerError::Kind::targetEmpty);
    if (options.target.trimmed().startsWith(QLatin1Char('-')))
        return fail(PortScannerError::Kind::targetRefused);

    m_scanStartTime = QDateTime::currentDateTimeUtc();
    m_wasCancelled = false;
    m_parser.reset();
    m_reader.reset();

    const PrivilegeRoute route = NmapCommand::privilegeRoute(
        PortScannerTypes::needsRoot(options.scanType, options.enableOSDetection), ::geteuid() == 0,
        [&] { return NmapCommand::hasRawSocketCapabilities(nmapPath); },
        [&] { return NmapCommand::sudoRunsWithoutPassword(nmapPath); });
    if (route == PrivilegeRoute::unavailable)
        return fail(PortScannerError::Kind::noRoot);

    m_lastRequest = NmapCommand::request(options, nmapPath, route);
    m_progress = std::move(progressHandler);
    m_completion = std::move(completionHandler);
    m_runner->start(m_lastRequest);
}

void PortScannerService::stopScan()
{
    m_wasCancelled = true;
    if (m_runner->isRunning())
        m_runner->terminate();
}

void PortScannerService::handleOutput(const QByteArray &bytes)
{
    const QString lines = m_reader.feed(bytes);
    if (!lines.isEmpty())
        parseText(lines);
}

void PortScannerService::parseText(const QString &text)
{
    const std::optional<ScanProgress> progress = m_parser.parse(text);
    if (progress && m_progress)
        m_progress(*progress);
}

void PortScannerService::handleFinished(const ProcessExit &exit)
{
    // Everything nmap printed has arrived before this; its last unfinished line counts too.
    const QString rest = m_reader.finish();
    if (!rest.isEmpty())
        parseText(rest);

    if (m_wasCancelled)
        return complete(PortScannerError {PortScannerError::Kind::cancelled, {}});
    if (m_parser.didEncounterRootError())
        return complete(PortScannerError {PortScannerError::Kind::noRoot, {}});
    if (exit.status == ProcessExitStatus::FailedToStart)
        return complete(PortScannerError {PortScannerError::Kind::scanFailed, exit.errorText});
    if (!exit.succeeded() || m_parser.scannedNoTarget()) {
        QString detail = exit.succeeded() ? QStringLiteral("nmap scanned no host")
                         : exit.status == ProcessExitStatus::Normal
                             ? QStringLiteral("nmap exited with status %1").arg(exit.exitCode)
                             : (exit.errorText.isEmpty() ? QStringLiteral("nmap was stopped")
                                                         : exit.errorText);
        if (!m_parser.lastErrorLine().isEmpty())
            detail += QStringLiteral(" (") + m_parser.lastErrorLine() + QLatin1Char(')');
        return complete(PortScannerError {PortScannerError::Kind::nmapFailed, detail + QLatin1Char('.')});
    }
    if (m_scanStartTime.isValid() && m_progress) {
        const double seconds = double(m_scanStartTime.msecsTo(QDateTime::currentDateTimeUtc()))
                               / 1000.0;
        ScanProgress last;
        last.percentComplete = 1.0;
        last.statusMessage = QStringLiteral("Scan finished in ")
                             + QString::asprintf("%.1f", seconds) + QStringLiteral(" seconds.");
        last.discoveredPorts = m_parser.results();
        m_progress(last);
    }
    complete(std::nullopt);
}

void PortScannerService::complete(const std::optional<PortScannerError> &error)
{
    CompletionHandler completion = std::exchange(m_completion, {});
    m_progress = {};
    if (completion)
        completion(error);
}
