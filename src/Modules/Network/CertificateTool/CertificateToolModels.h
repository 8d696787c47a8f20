#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// How a certificate's validity period relates to now.
enum class CertificateValidity { valid, expiringSoon, expired, notYetValid, unknown };

[[nodiscard]] QString rawValue(CertificateValidity validity);
[[nodiscard]] QString title(CertificateValidity validity);

// The two kinds of inspection, in picker order.
enum class CertificateInspectorMode { remote, local };

inline constexpr CertificateInspectorMode kCertificateInspectorModes[] = {
    CertificateInspectorMode::remote, CertificateInspectorMode::local};

[[nodiscard]] QString rawValue(CertificateInspectorMode mode);
[[nodiscard]] QString title(CertificateInspectorMode mode);
// Any text other than "local" reads as remote.
[[nodiscard]] CertificateInspectorMode certificateInspectorMode(const QString &raw);

// The fields of one certificate as the inspector shows them.
struct CertificateDetails
{
    // Within an expiring-soon window of 30 days.
    static constexpr qint64 expiringSoonSeconds = 2'592'000;

    QString id; // always the fingerprint
    QString commonName;
    QString subject;
    QString issuer;
    QStringList alternativeNames;
    QString serialNumber;
    std::optional<QDateTime> validFrom;
    std::optional<QDateTime> validUntil;
    QString sha256Fingerprint;
    QString publicKey;
    QString signatureAlgorithm;

    // Both computed against NOW (the current time when omitted) on every call.
    [[nodiscard]] CertificateValidity validity(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // Whole days until validUntil, rounded up; negative once it has passed.
    [[nodiscard]] std::optional<qint64> remainingDays(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when a required key is missing or of the wrong type.
    [[nodiscard]] static std::optional<CertificateDetails> fromJson(const QJsonObject &object);

    friend bool operator==(const CertificateDetails &, const CertificateDetails &) = default;
};

// The outcome of one inspection, leaf first.
struct CertificateInspectionResult
{
    QString source;
    QDateTime inspectedAt;
    bool isTrusted = false;
    QString trustMessage;
    QList<CertificateDetails> certificates;

    [[nodiscard]] const CertificateDetails *leaf() const
    {
        return certificates.isEmpty() ? nullptr : &certificates.first();
    }

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<CertificateInspectionResult> fromJson(const QJsonObject &object);

    friend bool operator==(const CertificateInspectionResult &, const CertificateInspectionResult &) = default;
};

// What can go wrong, with the text the inspector shows.
struct CertificateInspectorError
{
    enum class Kind { connectionFailed, invalidHost, invalidPort, noCertificate, unsupportedFile, timedOut };

    Kind kind = Kind::connectionFailed;
    QString message; // connectionFailed only: the network layer's description

    [[nodiscard]] QString errorDescription() const;

    friend bool operator==(const CertificateInspectorError &, const CertificateInspectorError &) = default;
};

// A result, or the message of a failure (an inspector error or a file that could not be read).
using CertificateInspectionOutcome = std::variant<CertificateInspectionResult, QString>;

// What the inspector keeps of a window: both results and the chosen file's name.
struct CertificateInspectorSnapshot
{
    std::optional<CertificateInspectionResult> remoteResult;
    std::optional<CertificateInspectionResult> localResult;
    std::optional<QString> localFileName;

    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when any result in it is unreadable; unknown keys are ignored.
    [[nodiscard]] static std::optional<CertificateInspectorSnapshot> fromJson(const QJsonObject &object);

    // Compact JSON; the parse fails as a whole for anything that is not such an object.
    [[nodiscard]] QByteArray encoded() const;
    [[nodiscard]] static std::optional<CertificateInspectorSnapshot> decoded(const QByteArray &bytes);

    friend bool operator==(const CertificateInspectorSnapshot &, const CertificateInspectorSnapshot &) = default;
};

// Texts of the result view, kept beside the types so they are tested without a window.
namespace CertificatePresentation {

// "45 days", "1 day", "Expired 12 days ago", "Expired 1 day ago".
[[nodiscard]] QString remainingDaysText(qint64 days);

enum class StatusTone { green, orange, red, secondary };

// The leaf's headline: a date problem first, then distrust, then the validity's title.
[[nodiscard]] QString overallStatus(const CertificateInspectionResult &result, const CertificateDetails &leaf,
                                    const QDateTime &now = QDateTime::currentDateTimeUtc());
[[nodiscard]] StatusTone overallStatusTone(const CertificateInspectionResult &result,
                                           const CertificateDetails &leaf,
                                           const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace CertificatePresentation

// Seconds since 2001-01-01 00:00:00 UTC, the form dates take in the snapshot file.
[[nodiscard]] double referenceDateSeconds(const QDateTime &instant);
[[nodiscard]] QDateTime dateFromReferenceSeconds(double seconds);
