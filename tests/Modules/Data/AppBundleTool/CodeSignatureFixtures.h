#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

// Signed Mach-O files for tests: a signer of our own that writes the SuperBlob (CodeDirectory,
// requirements, XML and DER entitlements, CMS) into a small arm64 file, and test certificates
// made with OpenSSL at run time (a root and a leaf issued by it). Nothing is copied from
// elsewhere.
namespace code_signature_fixtures {

// A key and certificate pair, with the certificates a CMS blob carries beside the signer's.
struct Identity
{
    Identity();
    ~Identity();
    Identity(const Identity &) = delete;
    Identity &operator=(const Identity &) = delete;
    struct Parts;
    std::unique_ptr<Parts> parts;
};

// A leaf "COMMONNAME" with the organisational unit TEAM (none when empty), issued by a root
// named "Brindlex Test Root CA"; the CMS carries both.
std::unique_ptr<Identity> makeIdentity(const QString &commonName, const QString &team);

struct Signature
{
    QByteArray identifier = "com.example.tool";
    std::optional<QByteArray> teamIdentifier;
    uint32_t flags = 0;
    std::optional<QByteArray> entitlementsXML; // the property list's text
    std::optional<QByteArray> entitlementsDER; // the DER payload
    bool bindEntitlements = true;              // their hashes in the special slots
    std::optional<QByteArray> infoPlist;       // bytes bound in the Info.plist slot
    std::optional<QByteArray> codeResources;   // bytes bound in the CodeResources slot
    uint8_t hashType = 2;                      // 1 SHA-1, 2 SHA-256, 4 SHA-384
    const Identity *signer = nullptr;          // a CMS signature when given
    bool emptyCMS = false;                     // an empty CMS wrapper, as ad hoc signers write
};

// A thin arm64 Mach-O file of a few pages with LC_CODE_SIGNATURE and SIGNATURE over it.
QByteArray signedMachO(const Signature &signature);
// The offset of the SuperBlob in a file from signedMachO.
qint64 signatureOffset(const QByteArray &file);

// Entitlements in the DER form: [APPLICATION 16] { 1, [16] { pairs } }, keys sorted.
QByteArray derEntitlements(const QVariantMap &entitlements);

} // namespace code_signature_fixtures
