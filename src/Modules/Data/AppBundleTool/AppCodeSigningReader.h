#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// Our stand-in for the platform's static code-signing calls: reads the embedded signature of a
// bundle's main executable (or of a Mach-O file) from LC_CODE_SIGNATURE, with its SuperBlob,
// CodeDirectories, entitlements and CMS blob, and checks it statically. Result codes are the
// platform's numbers; messages are ours. Every read is bounded and 64-bit checked, only regular
// files are opened, and bad input gives a result code, never a crash. Stateless; any thread.
//
// What the check covers: every CodeDirectory's page hashes over each slice (all slices of a
// universal file), the hashes of the special slots that are bound (Info.plist, requirements,
// CodeResources file, entitlements XML and DER), entitlement blobs that are not bound, the
// files CodeResources seals (hashes, link targets, presence of nested code) and the CMS
// signature over the CodeDirectory against the signer certificate it carries. What it does
// not: the certificate chain is not evaluated against any trust anchor (there is none for the
// platform vendor's certificates here), certificate dates and revocation, the designated
// requirement, nested code's own signatures, and files added that CodeResources does not list.
namespace AppCodeSigningReader {

using OSStatus = qint32;
constexpr OSStatus errSecSuccess = 0;
constexpr OSStatus errSecCSStaticCodeNotFound = -67068;
constexpr OSStatus errSecCSUnsigned = -67062;
constexpr OSStatus errSecCSSignatureFailed = -67061;
constexpr OSStatus errSecCSSignatureNotVerifiable = -67060;
constexpr OSStatus errSecCSResourcesNotFound = -67056;
constexpr OSStatus errSecCSResourcesInvalid = -67055;
constexpr OSStatus errSecCSBadResource = -67054;
constexpr OSStatus errSecCSBadObjectFormat = -67049;
constexpr OSStatus errSecCSInfoPlistFailed = -67030;
constexpr OSStatus errSecCSUnsupportedDigestAlgorithm = -67000;

// Flags of the calls, as the platform numbers them.
constexpr quint32 kSecCSDefaultFlags = 0;
constexpr quint32 kSecCSCheckAllArchitectures = 1;
constexpr quint32 kSecCSSigningInformation = 2;

// Keys of the signing-information dictionary.
inline const QString kSecCodeInfoFlags = QStringLiteral("flags");
inline const QString kSecCodeInfoEntitlementsDict = QStringLiteral("entitlements-dict");
inline const QString kSecCodeInfoIdentifier = QStringLiteral("identifier");
inline const QString kSecCodeInfoTeamIdentifier = QStringLiteral("teamid");
inline const QString kSecCodeInfoFormat = QStringLiteral("format");
inline const QString kSecCodeInfoSource = QStringLiteral("source");
inline const QString kSecCodeInfoCertificates = QStringLiteral("certificates");
inline const QString kSecCodeInfoTrust = QStringLiteral("trust");
inline const QString kSecCodeInfoTime = QStringLiteral("signing-time");
inline const QString kSecCodeInfoMainExecutable = QStringLiteral("main-executable");

// One certificate as DER bytes.
struct SigningCertificate
{
    QByteArray der;
    friend bool operator==(const SigningCertificate &, const SigningCertificate &) = default;
};

// A trust object: the chain it was built over, leaf first.
struct SigningTrust
{
    QList<SigningCertificate> chain;
};

struct StaticCodeData;
// The code of one path: a bundle folder with its main executable, or a Mach-O file.
struct StaticCode
{
    QString path;
    bool isBundle = false;
    QString contentsPath; // a bundle's Contents folder (the bundle itself when shallow)
    std::optional<QString> mainExecutable;
    std::shared_ptr<const StaticCodeData> data; // the signatures read when the code was made
};

struct StaticCodeCreation
{
    OSStatus status = errSecSuccess;
    std::optional<StaticCode> code;
};

[[nodiscard]] StaticCodeCreation createStaticCode(const QString &path, quint32 flags);
// The code of the bundle folder PATH whose main executable is already known (from a listing of
// the folder; nothing when it has none): what createStaticCode gives for it, without looking again.
[[nodiscard]] StaticCodeCreation createBundleStaticCode(const QString &path, const std::optional<QString> &mainExecutable);
// Nothing only when CODE holds no data at all; unsigned code still reports its format.
[[nodiscard]] std::optional<QVariantMap> copySigningInformation(const StaticCode &code, quint32 flags);
[[nodiscard]] OSStatus checkValidity(const StaticCode &code, quint32 flags);
[[nodiscard]] std::optional<QString> errorMessage(OSStatus status);
// The subject's common name, else its organisational unit, organisation or e-mail address.
[[nodiscard]] std::optional<QString> subjectSummary(const SigningCertificate &certificate);
[[nodiscard]] std::optional<QList<SigningCertificate>> certificateChain(const SigningTrust &trust);

// The pieces, for tests.
constexpr qint64 maximumSignatureSize = 64 * 1024 * 1024;

struct CodeDirectory
{
    QByteArray blob; // the whole blob, magic and length included
    quint32 version = 0;
    quint32 flags = 0;
    quint32 hashOffset = 0;
    quint32 specialSlotCount = 0;
    quint32 codeSlotCount = 0;
    quint64 codeLimit = 0;
    quint8 hashSize = 0;
    quint8 hashType = 0;
    quint8 pageSizeLog2 = 0;
    QString identifier;
    std::optional<QString> teamIdentifier;
    // The hash of special slot SLOT (1 = Info.plist, 2 = requirements, 3 = CodeResources,
    // 5 = entitlements, 7 = DER entitlements); nothing when the slot is absent or all zero.
    [[nodiscard]] std::optional<QByteArray> specialSlotHash(quint32 slot) const;
    [[nodiscard]] QByteArray codeSlotHash(quint32 index) const;
};

struct EmbeddedSignature
{
    QList<CodeDirectory> codeDirectories; // the primary first, then the alternates
    std::optional<QByteArray> requirements;        // whole blobs, as hashed into the slots
    std::optional<QByteArray> entitlements;
    std::optional<QByteArray> derEntitlements;
    QByteArray cms; // the CMS blob's payload; empty for an ad hoc signature
};

// The SuperBlob in BYTES, or the result code that says why it cannot be read.
struct SuperBlobParse
{
    OSStatus status = errSecSuccess;
    EmbeddedSignature signature;
};
[[nodiscard]] SuperBlobParse parseSuperBlob(QByteArrayView bytes);
[[nodiscard]] std::optional<CodeDirectory> parseCodeDirectory(QByteArrayView blob, OSStatus *status = nullptr);
// Entitlements in the DER form ([APPLICATION 16] { version, [16] { key/value pairs } }).
[[nodiscard]] std::optional<QVariantMap> derEntitlements(QByteArrayView payload);
// The entitlements of a signature: the XML blob when it reads, else the DER blob.
[[nodiscard]] std::optional<QVariantMap> entitlements(const EmbeddedSignature &signature);

struct CMSDetails
{
    QList<SigningCertificate> certificates; // signer first, then up its issuers, then the rest
    std::optional<QDateTime> signingTime;
};
[[nodiscard]] std::optional<CMSDetails> cmsDetails(const QByteArray &cms);
// Whether CMS signs CONTENT with the signer certificate it carries (no chain evaluation).
[[nodiscard]] bool cmsSignatureMatches(const QByteArray &cms, const QByteArray &content);

} // namespace AppCodeSigningReader

Q_DECLARE_METATYPE(AppCodeSigningReader::SigningCertificate)
Q_DECLARE_METATYPE(AppCodeSigningReader::SigningTrust)
