#include "Modules/Network/PortScanner/PortScannerTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace PortScannerTypes {

QString rawValue(ScanType type)
{
    return type == ScanType::syn ? QStringLiteral("syn") : QStringLiteral("connect");
}

QString rawValue(PortRangeMode mode)
{
    switch (mode) {
    case PortRangeMode::all:
        return QStringLiteral("all");
    case PortRangeMode::top100:
        return QStringLiteral("top100");
    case PortRangeMode::top1000:
        return QStringLiteral("top1000");
    case PortRangeMode::custom:
        return QStringLiteral("custom");
    }
    return {};
}

QString rawValue(ScanPhase phase)
{
    switch (phase) {
    case ScanPhase::syn:
        return QStringLiteral("SYN Stealth Scan");
    case ScanPhase::connect:
        return QStringLiteral("Connect Scan");
    case ScanPhase::service:
        return QStringLiteral("Service Scan");
    case ScanPhase::nse:
        return QStringLiteral("NSE");
    }
    return {};
}

std::optional<ScanType> scanType(const QString &rawValue)
{
    if (rawValue == QLatin1String("connect"))
        return ScanType::connect;
    if (rawValue == QLatin1String("syn"))
        return ScanType::syn;
    return std::nullopt;
}

std::optional<PortRangeMode> portRangeMode(const QString &value)
{
    for (PortRangeMode mode : {PortRangeMode::all, PortRangeMode::top100, PortRangeMode::top1000,
                               PortRangeMode::custom})
        if (rawValue(mode) == value)
            return mode;
    return std::nullopt;
}

bool needsRoot(ScanType type, bool osDetection)
{
    return type == ScanType::syn || osDetection;
}

} // namespace PortScannerTypes

QByteArray ScanResult::encodeList(const QList<ScanResult> &results)
{
    QJsonArray array;
    for (const ScanResult &result : results)
        array.append(QJsonObject {{QStringLiteral("port"), result.port},
                                  {QStringLiteral("state"), result.state},
                                  {QStringLiteral("service"), result.service},
                                  {QStringLiteral("version"), result.version}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ScanResult>> ScanResult::decodeList(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<QList<ScanResult>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!document.isArray())
        return fail(QStringLiteral("The results are not a list."));
    QList<ScanResult> results;
    const QJsonArray array = document.array();
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonObject object = array.at(index).toObject();
        const QJsonValue port = object.value(QStringLiteral("port"));
        const QJsonValue state = object.value(QStringLiteral("state"));
        const QJsonValue service = object.value(QStringLiteral("service"));
        const QJsonValue version = object.value(QStringLiteral("version"));
        const bool integral = port.isDouble() && port.toDouble() == double(port.toInteger());
        if (!array.at(index).isObject() || !integral || !state.isString() || !service.isString()
            || !version.isString())
            return fail(QStringLiteral("Entry %1 lacks a port, state, service or version.")
                            .arg(index + 1));
        results.append(ScanResult {port.toInteger(), state.toString(), service.toString(),
                                   version.toString()});
    }
    return results;
}

QString PortScannerError::description() const
{
    switch (kind) {
    case Kind::targetRefused:
        return QStringLiteral("The target cannot begin with \u201c-\u201d.");
    case Kind::nmapFailed:
        return QStringLiteral("The scan failed: ") + detail;
    case Kind::scanFailed:
        return QStringLiteral("The scan could not be started: ") + detail;
    case Kind::cancelled:
    case Kind::targetEmpty:
    case Kind::noRoot:
    case Kind::nmapNotInstalled:
        break;
    }
    return QStringLiteral("The operation could not be completed. (PortScannerError error %1.)")
        .arg(int(kind));
}
