#include "Modules/Network/CertificateTool/CertificateToolModels.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

constexpr qint64 kReferenceEpochMs = 978'307'200'000; // 2001-01-01 00:00:00 UTC

std::optional<QString> stringField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Absent and null read as no date; any other non-number spoils the object.
bool readOptionalDate(const QJsonObject &object, const char *key, std::optional<QDateTime> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isDouble())
        return false;
    out = dateFromReferenceSeconds(value.toDouble());
    return true;
}

} // namespace

double referenceDateSeconds(const QDateTime &instant)
{
    return double(instant.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(kReferenceEpochMs + qint64(std::llround(seconds * 1000.0)),
                                          Qt::UTC);
}

QString rawValue(CertificateValidity validity)
{
    switch (validity) {
    case CertificateValidity::valid: return QStringLiteral("valid");
    case CertificateValidity::expiringSoon: return QStringLiteral("expiringSoon");
    case CertificateValidity::expired: return QStringLiteral("expired");
    case CertificateValidity::notYetValid: return QStringLiteral("notYetValid");
    case CertificateValidity::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString title(CertificateValidity validity)
{
    switch (validity) {
    case CertificateValidity::valid: return QStringLiteral("Valid");
    case CertificateValidity::expiringSoon: return QStringLiteral("Expiring Soon");
    case CertificateValidity::expired: return QStringLiteral("Expired");
    case CertificateValidity::notYetValid: return QStringLiteral("Not Valid Yet");
    case CertificateValidity::unknown: break;
    }
    return QStringLiteral("Unknown");
}

QString rawValue(CertificateInspectorMode mode)
{
    return mode == CertificateInspectorMode::local ? QStringLiteral("local") : QStringLiteral("remote");
}

QString title(CertificateInspectorMode mode)
{
    return mode == CertificateInspectorMode::local ? QStringLiteral("Local Certificate")
                                                   : QStringLiteral("Remote Host");
}

CertificateInspectorMode certificateInspectorMode(const QString &raw)
{
    return raw == QLatin1String("local") ? CertificateInspectorMode::local : CertificateInspectorMode::remote;
}

CertificateValidity CertificateDetails::validity(const QDateTime &now) const
{
    if (validFrom && *validFrom > now)
        return CertificateValidity::notYetValid;
    if (!validUntil)
        return CertificateValidity::unknown;
    if (now < *validUntil) {
        const qint64 left = now.msecsTo(*validUntil);
        return left <= expiringSoonSeconds * 1000 ? CertificateValidity::expiringSoon : CertificateValidity::valid;
    }
    return CertificateValidity::expired;
}

std::optional<qint64> CertificateDetails::remainingDays(const QDateTime &now) const
{
    if (!validUntil)
        return std::nullopt;
    const double seconds = double(now.msecsTo(*validUntil)) / 1000.0;
    return qint64(std::ceil(seconds / 86400.0));
}

QJsonObject CertificateDetails::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("commonName"), commonName);
    object.insert(QStringLiteral("subject"), subject);
    object.insert(QStringLiteral("issuer"), issuer);
    object.insert(QStringLiteral("alternativeNames"), QJsonArray::fromStringList(alternativeNames));
    object.insert(QStringLiteral("serialNumber"), serialNumber);
    if (validFrom)
        object.insert(QStringLiteral("validFrom"), referenceDateSeconds(*validFrom));
    if (validUntil)
        object.insert(QStringLiteral("validUntil"), referenceDateSeconds(*validUntil));
    object.insert(QStringLiteral("sha256Fingerprint"), sha256Fingerprint);
    object.insert(QStringLiteral("publicKey"), publicKey);
    object.insert(QStringLiteral("signatureAlgorithm"), signatureAlgorithm);
    return object;
}

std::optional<CertificateDetails> CertificateDetails::fromJson(const QJsonObject &object)
{
    CertificateDetails details;
    const auto id = stringField(object, "id");
    const auto commonName = stringField(object, "commonName");
    const auto subject = stringField(object, "subject");
    const auto issuer = stringField(object, "issuer");
    const auto serial = stringField(object, "serialNumber");
    const auto fingerprint = stringField(object, "sha256Fingerprint");
    const auto publicKey = stringField(object, "publicKey");
    const auto signature = stringField(object, "signatureAlgorithm");
    const QJsonValue names = object.value(QLatin1String("alternativeNames"));
    if (!id || !commonName || !subject || !issuer || !serial || !fingerprint || !publicKey || !signature
        || !names.isArray())
        return std::nullopt;
    for (const QJsonValue &name : names.toArray()) {
        if (!name.isString())
            return std::nullopt;
        details.alternativeNames.append(name.toString());
    }
    if (!readOptionalDate(object, "validFrom", details.validFrom)
        || !readOptionalDate(object, "validUntil", details.validUntil))
        return std::nullopt;
    details.id = *id;
    details.commonName = *commonName;
    details.subject = *subject;
    details.issuer = *issuer;
    details.serialNumber = *serial;
    details.sha256Fingerprint = *fingerprint;
    details.publicKey = *publicKey;
    details.signatureAlgorithm = *signature;
    return details;
}

QJsonObject CertificateInspectionResult::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("source"), source);
    object.insert(QStringLiteral("inspectedAt"), referenceDateSeconds(inspectedAt));
    object.insert(QStringLiteral("isTrusted"), isTrusted);
    object.insert(QStringLiteral("trustMessage"), trustMessage);
    QJsonArray list;
    for (const CertificateDetails &certificate : certificates)
        list.append(certificate.toJson());
    object.insert(QStringLiteral("certificates"), list);
    return object;
}

std::optional<CertificateInspectionResult> CertificateInspectionResult::fromJson(const QJsonObject &object)
{
    const auto source = stringField(object, "source");
    const auto message = stringField(object, "trustMessage");
    const QJsonValue inspectedAt = object.value(QLatin1String("inspectedAt"));
    const QJsonValue trusted = object.value(QLatin1String("isTrusted"));
    const QJsonValue list = object.value(QLatin1String("certificates"));
    if (!source || !message || !inspectedAt.isDouble() || !trusted.isBool() || !list.isArray())
        return std::nullopt;
    CertificateInspectionResult result;
    result.source = *source;
    result.trustMessage = *message;
    result.inspectedAt = dateFromReferenceSeconds(inspectedAt.toDouble());
    result.isTrusted = trusted.toBool();
    for (const QJsonValue &entry : list.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        auto details = CertificateDetails::fromJson(entry.toObject());
        if (!details)
            return std::nullopt;
        result.certificates.append(std::move(*details));
    }
    return result;
}

QString CertificateInspectorError::errorDescription() const
{
    switch (kind) {
    case Kind::connectionFailed: return QStringLiteral("Connection failed: ") + message;
    case Kind::invalidHost: return QStringLiteral("Enter a valid hostname.");
    case Kind::invalidPort: return QStringLiteral("Enter a port between 1 and 65535.");
    case Kind::noCertificate: return QStringLiteral("The server did not provide a certificate.");
    case Kind::unsupportedFile: return QStringLiteral("The file does not contain a supported certificate.");
    case Kind::timedOut: break;
    }
    return QStringLiteral("The connection timed out.");
}

QJsonObject CertificateInspectorSnapshot::toJson() const
{
    QJsonObject object;
    if (remoteResult)
        object.insert(QStringLiteral("remoteResult"), remoteResult->toJson());
    if (localResult)
        object.insert(QStringLiteral("localResult"), localResult->toJson());
    if (localFileName)
        object.insert(QStringLiteral("localFileName"), *localFileName);
    return object;
}

std::optional<CertificateInspectorSnapshot> CertificateInspectorSnapshot::fromJson(const QJsonObject &object)
{
    CertificateInspectorSnapshot snapshot;
    const auto readResult = [&object](const char *key, std::optional<CertificateInspectionResult> &out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isObject())
            return false;
        out = CertificateInspectionResult::fromJson(value.toObject());
        return out.has_value();
    };
    if (!readResult("remoteResult", snapshot.remoteResult) || !readResult("localResult", snapshot.localResult))
        return std::nullopt;
    const QJsonValue name = object.value(QLatin1String("localFileName"));
    if (name.isString())
        snapshot.localFileName = name.toString();
    else if (!name.isUndefined() && !name.isNull())
        return std::nullopt;
    return snapshot;
}

QByteArray CertificateInspectorSnapshot::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<CertificateInspectorSnapshot> CertificateInspectorSnapshot::decoded(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

namespace CertificatePresentation {

QString remainingDaysText(qint64 days)
{
    if (days < 0) {
        const qint64 ago = -days;
        return QStringLiteral("Expired ") + QString::number(ago) + QStringLiteral(" day")
               + (ago == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" ago");
    }
    return QString::number(days) + QStringLiteral(" day") + (days == 1 ? QString() : QStringLiteral("s"));
}

QString overallStatus(const CertificateInspectionResult &result, const CertificateDetails &leaf, const QDateTime &now)
{
    const CertificateValidity validity = leaf.validity(now);
    if (validity == CertificateValidity::expired || validity == CertificateValidity::notYetValid)
        return title(validity);
    if (!result.isTrusted)
        return QStringLiteral("Not Trusted");
    return title(validity);
}

StatusTone overallStatusTone(const CertificateInspectionResult &result, const CertificateDetails &leaf,
                             const QDateTime &now)
{
    switch (leaf.validity(now)) {
    case CertificateValidity::valid: return result.isTrusted ? StatusTone::green : StatusTone::red;
    case CertificateValidity::expiringSoon: return result.isTrusted ? StatusTone::orange : StatusTone::red;
    case CertificateValidity::expired:
    case CertificateValidity::notYetValid: return StatusTone::red;
    case CertificateValidity::unknown: break;
    }
    return StatusTone::secondary;
}

} // namespace CertificatePresentation
