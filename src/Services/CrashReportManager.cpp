#include "Services/CrashReportManager.h"

#include "Platform/StorageLocations.h"
#include "Platform/UserDefaults.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <set>

namespace {

constexpr qint64 kMaxReportBytes = qint64(64) << 20;

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Splits LINE at its first ":" into at most two pieces, leaving out empty pieces.
QStringList splitAtFirstColon(QStringView line)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u':')
            continue;
        if (i > start) {
            pieces.append(line.mid(start, i - start).toString());
            start = i + 1;
            if (start < line.size())
                pieces.append(line.mid(start).toString());
            return pieces;
        }
        start = i + 1; // an empty piece does not count as a split
    }
    if (start < line.size())
        pieces.append(line.mid(start).toString());
    return pieces;
}

} // namespace

CrashReportManager::CrashReportManager(QString supportEmail, QObject *parent)
    : QObject(parent),
      m_supportEmail(std::move(supportEmail)),
      m_bundleIdentifier(StorageLocations::bundleIdentifier()),
      m_shortVersion(QStringLiteral(BRINDLEX_VERSION))
{ }

CrashReportManager::~CrashReportManager() = default;

QString CrashReportManager::seenReportsDefaultsKey() const
{
    return QString::fromLatin1(kSeenReportsDefaultsKey);
}

void CrashReportManager::setVersions(const QString &shortVersion, const QString &buildVersion)
{
    m_shortVersion = shortVersion;
    m_buildVersion = buildVersion;
}

QString CrashReportManager::reportsDirectory() const
{
    const std::optional<QString> chosen
        = UserDefaults::standard().string(QString::fromLatin1(kDirectoryDefaultsKey));
    if (chosen && !chosen->trimmed().isEmpty())
        return *chosen;
    return StorageLocations::crashReportsDirectory();
}

QDateTime CrashReportManager::reportDate(const QString &path)
{
    const QFileInfo info(path);
    if (const QDateTime modified = info.lastModified(); modified.isValid())
        return modified;
    if (const QDateTime created = info.birthTime(); created.isValid())
        return created;
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

bool CrashReportManager::isBrindlexCrashReport(const QString &path, const QString &bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReportBytes)
        return false;
    const QByteArray bytes = file.readAll();

    // A report of the "ips" kind starts with a line of JSON naming the application.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("ips")) {
        if (const qsizetype newline = bytes.indexOf('\n'); newline >= 0) {
            QJsonParseError error;
            const QJsonDocument header = QJsonDocument::fromJson(bytes.left(newline), &error);
            if (error.error == QJsonParseError::NoError && header.isObject()) {
                const QJsonValue bundleID = header.object().value(QStringLiteral("bundleID"));
                return bundleID.isString() && bundleID.toString() == bundleIdentifier;
            }
        }
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNewline(text[i]))
            continue;
        QStringList pieces = splitAtFirstColon(QStringView(text).mid(lineStart, i - lineStart));
        lineStart = i + 1;
        if (pieces.size() != 2)
            continue;
        const QString key = pieces[0].trimmed();
        const QString value = pieces[1].trimmed();
        if (key.compare(QLatin1String("Identifier"), Qt::CaseInsensitive) == 0
            && value == bundleIdentifier)
            return true;
    }
    return false;
}

QStringList CrashReportManager::matchingCrashReports() const
{
    const QDir folder(reportsDirectory());
    if (!folder.exists())
        return {};
    QStringList reports;
    for (const QFileInfo &info :
         folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString suffix = info.suffix().toLower();
        if ((suffix == QLatin1String("ips") || suffix == QLatin1String("crash"))
            && isBrindlexCrashReport(info.filePath(), m_bundleIdentifier))
            reports.append(info.filePath());
    }
    std::stable_sort(reports.begin(), reports.end(), [](const QString &a, const QString &b) {
        return reportDate(a) > reportDate(b);
    });
    return reports;
}

void CrashReportManager::presentPendingCrashReportIfNeeded()
{
    const QStringList reports = matchingCrashReports();
    QStringList names;
    for (const QString &report : reports)
        names.append(QFileInfo(report).fileName());

    UserDefaults &defaults = UserDefaults::standard();
    const QString key = seenReportsDefaultsKey();
    if (!defaults.contains(key)) {
        // The first run: what is there already is never offered.
        defaults.set(key, names);
        return;
    }
    const QStringList stored = defaults.stringArray(key).value_or(QStringList());
    std::set<QString> seen(stored.cbegin(), stored.cend());
    QStringList unseen;
    for (int i = 0; i < reports.size(); ++i) {
        if (!seen.count(names[i]))
            unseen.append(reports[i]);
    }
    seen.insert(names.cbegin(), names.cend());
    defaults.set(key, QStringList(seen.cbegin(), seen.cend())); // ascending
    if (unseen.isEmpty())
        return;
    if (m_presenter && m_presenter->askToSendReport(m_supportEmail))
        composeEmail(unseen.first());
}

QString CrashReportManager::mailBody() const
{
    const QString shortVersion
        = m_shortVersion.isEmpty() ? QStringLiteral("Unknown") : m_shortVersion;
    const QString build = m_buildVersion.isEmpty() ? QStringLiteral("Unknown") : m_buildVersion;
    return QStringLiteral(
               "Hello,\n\nBrindlex quit unexpectedly. I have attached the crash report.\n\n"
               "Brindlex version: %1 (%2)\nSystem version: %3 (kernel %4)\n")
        .arg(shortVersion, build, QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

QStringList CrashReportManager::composeArguments(const QString &report) const
{
    return {QStringLiteral("--utf8"),
            QStringLiteral("--subject"),
            QStringLiteral("Brindlex crash report"),
            QStringLiteral("--body"),
            mailBody(),
            QStringLiteral("--attach"),
            QFileInfo(report).absoluteFilePath(),
            m_supportEmail};
}

void CrashReportManager::composeEmail(const QString &report)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty() || m_supportEmail.isEmpty()
        || m_supportEmail.startsWith(QLatin1Char('-'))) {
        presentEmailUnavailable(report);
        return;
    }
    if (m_activeComposer)
        m_activeComposer->disconnect(this);
    auto *process = new QProcess(this);
    m_activeComposer = process;
    process->setProgram(program);
    process->setArguments(composeArguments(report));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto ended = [this, process, report](bool opened) {
        process->deleteLater();
        if (!opened)
            presentEmailUnavailable(report);
        Q_EMIT composeFinished(opened);
    };
    // A composer that cannot start ends here; every other ending comes through finished().
    connect(process, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(false);
    });
    connect(process, &QProcess::finished, this, [ended](int exitCode, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && exitCode == 0);
    });
    process->start();
}

void CrashReportManager::presentEmailUnavailable(const QString &report)
{
    if (m_presenter && m_presenter->askToRevealReport(m_supportEmail))
        revealFile(report);
}

void CrashReportManager::revealFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call.setArguments(
        {QStringList {QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)}, QString()});
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()
        && bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
        return;
    QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(absolute).absolutePath()});
}
