#include "Intents/IntentLinkOpener.h"

#include "Platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <optional>

namespace IntentLinkOpener {

namespace {

// How often a started application is asked again while it opens its first window.
constexpr int kPollIntervalMs = 20;

// The outcome of handing LINK over, or nothing when no instance listens.
std::optional<Outcome> deliver(const QString &path, const QString &link, int timeoutMs)
{
    QString error;
    switch (SingleInstance::send(path, {link}, timeoutMs, &error)) {
    case SingleInstance::Delivery::Delivered:
        return Outcome {true, {}};
    case SingleInstance::Delivery::Failed:
        return Outcome {false, error};
    case SingleInstance::Delivery::NoInstance:
        break;
    }
    return std::nullopt;
}

} // namespace

Outcome open(const QString &link, const QString &application, const QString &socketPath,
             int startTimeoutMs)
{
    const QString path = socketPath.isEmpty() ? SingleInstance::defaultSocketPath() : socketPath;
    if (path.isEmpty())
        return {false, QStringLiteral("No private folder for the instance socket.")};
    if (!SingleInstance::encodeMessage({link}))
        return {false,
                QStringLiteral("The input is too long to hand to Brindlex (at most %1 MB).")
                    .arg(SingleInstance::kMaxPayloadBytes / (1024 * 1024))};

    if (std::optional<Outcome> outcome = deliver(path, link, SingleInstance::kDefaultTimeoutMs))
        return *outcome;

    if (application.isEmpty())
        return {false, QStringLiteral("Brindlex is not running and its program was not found.")};
    // Started with no arguments: the link follows over the socket once the application listens,
    // like any later link, so it never shows in the process list.
    QProcess process;
    process.setProgram(application);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return {false,
                QStringLiteral("Brindlex could not be started: %1").arg(process.errorString())};

    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(kPollIntervalMs);
        const int remaining
            = int(std::min<qint64>(deadline.remainingTime(), SingleInstance::kDefaultTimeoutMs));
        if (std::optional<Outcome> outcome = deliver(path, link, std::max(remaining, 1)))
            return *outcome;
    }
    return {false,
            QStringLiteral("Brindlex was started but did not answer within %1 s.")
                .arg(startTimeoutMs / 1000)};
}

QString applicationPath()
{
    const QString beside
        = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/brindlex");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("brindlex"));
}

} // namespace IntentLinkOpener
