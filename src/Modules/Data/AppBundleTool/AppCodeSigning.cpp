#include "Modules/Data/AppBundleTool/AppCodeSigning.h"

#include "Modules/Data/AppBundleTool/AppCodeSigningReader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <charconv>
#include <cmath>

namespace AppBundleInspectorService {
namespace {

using namespace AppCodeSigningReader;

struct FlagName
{
    quint32 bit;
    const char *name;
};

constexpr std::array<FlagName, 10> flagTable{{{0x1, "Host"},
                                              {0x2, "Ad Hoc"},
                                              {0x100, "Force Hard"},
                                              {0x200, "Force Kill"},
                                              {0x400, "Force Expiration"},
                                              {0x800, "Restrict"},
                                              {0x1000, "Enforcement"},
                                              {0x2000, "Library Validation"},
                                              {0x10000, "Hardened Runtime"},
                                              {0x20000, "Linker Signed"}}};

constexpr quint32 hardenedRuntimeFlag = 0x10000;

std::optional<QString> stringEntry(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}

QString numberText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
        return error == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(number);
    }
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    default: return QString::number(value.toLongLong());
    }
}

// Whether the JSON writer takes VALUE whole: strings, finite numbers, Booleans, lists and
// dictionaries all the way down.
bool isJSONCompatible(const QVariant &value, int depth = 0)
{
    if (depth > 512)
        return false;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool)
        return true;
    if (isNumber(value))
        return value.typeId() != QMetaType::Double || std::isfinite(value.toDouble());
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return std::all_of(list.begin(), list.end(), [&](const QVariant &item) { return isJSONCompatible(item, depth + 1); });
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), [&](const QVariant &item) { return isJSONCompatible(item, depth + 1); });
    }
    return false;
}

// A description in the old property-list style, for values that JSON cannot carry.
QString genericDescription(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray hex = value.toByteArray().toHex();
        QString text = QStringLiteral("<");
        for (qsizetype at = 0; at < hex.size(); at += 8) {
            if (at > 0)
                text += QLatin1Char(' ');
            text += QString::fromLatin1(hex.mid(at, 8));
        }
        return text + QLatin1Char('>');
    }
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList entries;
        for (auto it = map.begin(); it != map.end(); ++it)
            entries.append(it.key() + QStringLiteral(" = ") + genericDescription(it.value()) + QLatin1Char(';'));
        return QStringLiteral("{") + entries.join(QLatin1Char(' ')) + QLatin1Char('}');
    }
    case QMetaType::QVariantList: {
        QStringList entries;
        for (const QVariant &item : value.toList())
            entries.append(genericDescription(item));
        return QStringLiteral("(") + entries.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    default:
        if (!value.isValid() || value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QString
            || isNumber(value))
            return displayValue(value);
        return QString::fromLatin1(value.metaType().name());
    }
}

AppCodeSigningInspection unavailable(qint32 status)
{
    AppCodeSigningInspection inspection;
    inspection.status_ = AppCodeSigningInspection::Status::unavailable;
    inspection.statusMessage = securityMessage(status);
    return inspection;
}

} // namespace

QString securityMessage(qint32 status)
{
    if (auto message = AppCodeSigningReader::errorMessage(status))
        return *message;
    return QStringLiteral("Code-signing inspection failed with status ") + QString::number(status) + QLatin1Char('.');
}

QStringList certificateNames(const QVariantMap &information)
{
    QList<SigningCertificate> certificates;
    const QVariant listed = information.value(kSecCodeInfoCertificates);
    if (listed.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : listed.toList()) {
            if (item.metaType() == QMetaType::fromType<SigningCertificate>())
                certificates.append(item.value<SigningCertificate>());
        }
    }
    if (certificates.isEmpty()) {
        const QVariant trust = information.value(kSecCodeInfoTrust);
        if (trust.metaType() == QMetaType::fromType<SigningTrust>())
            certificates = certificateChain(trust.value<SigningTrust>()).value_or(QList<SigningCertificate>());
    }
    QStringList names;
    for (const SigningCertificate &certificate : certificates) {
        if (auto name = subjectSummary(certificate))
            names.append(*name);
    }
    return names;
}

bool hasFlag(quint32 flags, quint32 flag)
{
    return (flags & flag) == flag;
}

QStringList codeSigningFlagNames(quint32 flags)
{
    QStringList names;
    for (const FlagName &entry : flagTable) {
        if (hasFlag(flags, entry.bit))
            names.append(QLatin1String(entry.name));
    }
    return names;
}

QList<AppEntitlement> entitlementRows(const QVariantMap &entitlements)
{
    // QVariantMap keeps its keys in UTF-16 code-unit order: capitals before small letters.
    QList<AppEntitlement> rows;
    for (auto it = entitlements.begin(); it != entitlements.end(); ++it)
        rows.append({it.key(), displayValue(it.value())});
    return rows;
}

QString displayValue(const QVariant &value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isNumber(value))
        return numberText(value);
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts.append(displayValue(item));
        return parts.join(QStringLiteral(", "));
    }
    if (value.typeId() == QMetaType::QVariantMap && isJSONCompatible(value)) {
        // QJsonObject keeps its keys sorted; the text ends without the writer's last line break.
        QByteArray json = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Indented);
        if (json.endsWith('\n'))
            json.chop(1);
        return QString::fromUtf8(json);
    }
    return genericDescription(value);
}

namespace {

AppCodeSigningInspection inspectCodeSigning(const StaticCodeCreation &creation)
{
    using Status = AppCodeSigningInspection::Status;
    if (creation.status != errSecSuccess || !creation.code)
        return unavailable(creation.status != errSecSuccess ? creation.status : errSecCSStaticCodeNotFound);
    const StaticCode &code = *creation.code;
    // The plain copy is only the fallback for a signature whose details cannot be read.
    const std::optional<QVariantMap> detailed = copySigningInformation(code, kSecCSSigningInformation);
    const QVariantMap information = detailed ? *detailed
                                             : copySigningInformation(code, kSecCSDefaultFlags).value_or(QVariantMap());

    AppCodeSigningInspection inspection;
    const qint32 validity = checkValidity(code, kSecCSCheckAllArchitectures);
    if (validity == errSecSuccess) {
        inspection.status_ = Status::valid;
        inspection.statusMessage = QStringLiteral("The code signature is valid.");
    } else if (validity == errSecCSUnsigned) {
        inspection.status_ = Status::unsigned_;
        inspection.statusMessage = QStringLiteral("The application is not code signed.");
    } else {
        inspection.status_ = Status::invalid;
        inspection.statusMessage = securityMessage(validity);
    }

    const QVariant flagsValue = information.value(kSecCodeInfoFlags);
    const quint32 flags = isNumber(flagsValue) && flagsValue.typeId() != QMetaType::Double
                              ? quint32(flagsValue.toLongLong())
                              : 0;
    const QVariant entitlementsValue = information.value(kSecCodeInfoEntitlementsDict);
    const bool hasEntitlements = entitlementsValue.typeId() == QMetaType::QVariantMap;
    const QVariantMap entitlements = hasEntitlements ? entitlementsValue.toMap() : QVariantMap();

    inspection.signingIdentifier = stringEntry(information, kSecCodeInfoIdentifier);
    inspection.teamIdentifier = stringEntry(information, kSecCodeInfoTeamIdentifier);
    if (!inspection.teamIdentifier)
        inspection.teamIdentifier = stringEntry(entitlements, QStringLiteral("com.apple.developer.team-identifier"));
    if (hasEntitlements) {
        const QVariant sandbox = entitlements.value(QStringLiteral("com.apple.security.app-sandbox"));
        inspection.appSandbox = sandbox.typeId() == QMetaType::Bool && sandbox.toBool();
    } else if (inspection.status_ != Status::invalid) {
        inspection.appSandbox = false;
    }
    inspection.format = stringEntry(information, kSecCodeInfoFormat);
    inspection.source = stringEntry(information, kSecCodeInfoSource);
    inspection.authorities = certificateNames(information);
    inspection.flags = codeSigningFlagNames(flags);
    inspection.hardenedRuntime = hasFlag(flags, hardenedRuntimeFlag);
    inspection.entitlements = entitlementRows(entitlements);
    return inspection;
}

} // namespace

AppCodeSigningInspection inspectCodeSigning(const QString &bundlePath)
{
    return inspectCodeSigning(createStaticCode(bundlePath, kSecCSDefaultFlags));
}

AppCodeSigningInspection inspectCodeSigningWithoutExecutable(const QString &bundlePath)
{
    return inspectCodeSigning(createBundleStaticCode(bundlePath, std::nullopt));
}

} // namespace AppBundleInspectorService

namespace AppBundleInspectorText {

QString appSandboxTitle(const std::optional<bool> &appSandbox)
{
    if (!appSandbox)
        return QStringLiteral("Unknown");
    return *appSandbox ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

QList<InspectorValue> codeSigningSection(const AppCodeSigningInspection &signing)
{
    QList<InspectorValue> rows;
    const auto optional = [&](const QString &label, const std::optional<QString> &value) {
        if (value)
            rows.append({label, *value});
    };
    rows.append({QStringLiteral("Status"), AppCodeSigningInspection::title(signing.status_)});
    rows.append({QStringLiteral("Details"), signing.statusMessage});
    optional(QStringLiteral("Signing Identifier"), signing.signingIdentifier);
    optional(QStringLiteral("Team ID"), signing.teamIdentifier);
    optional(QStringLiteral("Format"), signing.format);
    optional(QStringLiteral("Source"), signing.source);
    if (!signing.authorities.isEmpty()) {
        rows.append({QStringLiteral("Signing Identity"), signing.authorities.first()});
        rows.append({QStringLiteral("Certificate Chain"), signing.authorities.join(QLatin1Char('\n'))});
    }
    rows.append({QStringLiteral("Hardened Runtime"),
                 signing.hardenedRuntime ? QStringLiteral("Enabled") : QStringLiteral("Disabled")});
    rows.append({QStringLiteral("App Sandbox"), appSandboxTitle(signing.appSandbox)});
    if (!signing.flags.isEmpty())
        rows.append({QStringLiteral("Flags"), signing.flags.join(QStringLiteral(", "))});
    return rows;
}

} // namespace AppBundleInspectorText
