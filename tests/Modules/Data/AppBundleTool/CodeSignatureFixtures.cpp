#include "CodeSignatureFixtures.h"

#include "MachOFixtures.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace code_signature_fixtures {

struct Identity::Parts
{
    EVP_PKEY *rootKey = nullptr;
    X509 *root = nullptr;
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    ~Parts()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
        X509_free(root);
        EVP_PKEY_free(rootKey);
    }
};

Identity::Identity() : parts(std::make_unique<Parts>()) {}
Identity::~Identity() = default;

namespace {

void put32(QByteArray &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void set32(QByteArray &out, qsizetype at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

QByteArray blob(uint32_t magic, const QByteArray &payload)
{
    QByteArray out;
    put32(out, magic);
    put32(out, uint32_t(payload.size() + 8));
    return out + payload;
}

QByteArray digest(uint8_t hashType, const QByteArray &bytes)
{
    const EVP_MD *md = hashType == 1 ? EVP_sha1() : hashType == 4 ? EVP_sha384() : EVP_sha256();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &length, md, nullptr);
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

X509 *certificate(const QString &commonName, const QString &team, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey,
                  long serial)
{
    X509 *made = X509_new();
    X509_set_version(made, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made), serial);
    X509_gmtime_adj(X509_getm_notBefore(made), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made), 3600L * 24 * 365);
    X509_set_pubkey(made, key);
    X509_NAME *name = X509_get_subject_name(made);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()),
                               -1, -1, 0);
    if (!team.isEmpty()) {
        const QByteArray ou = team.toUtf8();
        X509_NAME_add_entry_by_txt(name, "OU", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char *>(ou.constData()), -1, -1, 0);
    }
    X509_set_issuer_name(made, issuer ? X509_get_subject_name(issuer) : name);
    X509_sign(made, issuerKey ? issuerKey : key, EVP_sha256());
    return made;
}

QByteArray cmsSignature(const Identity &identity, const QByteArray &content)
{
    BIO *input = BIO_new_mem_buf(content.constData(), int(content.size()));
    STACK_OF(X509) *extra = sk_X509_new_null();
    sk_X509_push(extra, identity.parts->root);
    CMS_ContentInfo *cms = CMS_sign(identity.parts->certificate, identity.parts->key, extra, input,
                                    CMS_BINARY | CMS_DETACHED);
    sk_X509_free(extra);
    BIO_free(input);
    QByteArray out;
    unsigned char *der = nullptr;
    const int length = cms ? i2d_CMS_ContentInfo(cms, &der) : 0;
    if (length > 0)
        out = QByteArray(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    return out;
}

QByteArray derLength(qsizetype length)
{
    QByteArray out;
    if (length < 0x80) {
        out.append(char(length));
        return out;
    }
    QByteArray digits;
    for (qsizetype rest = length; rest > 0; rest >>= 8)
        digits.prepend(char(rest & 0xFF));
    out.append(char(0x80 | digits.size()));
    return out + digits;
}

QByteArray der(uint8_t tag, const QByteArray &content)
{
    return char(tag) + derLength(content.size()) + content;
}

QByteArray derValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return der(0x01, QByteArray(1, value.toBool() ? char(0xFF) : char(0)));
    case QMetaType::Int:
    case QMetaType::LongLong: {
        qint64 number = value.toLongLong();
        QByteArray bytes;
        do {
            bytes.prepend(char(number & 0xFF));
            number >>= 8;
        } while (number != 0 && number != -1);
        if ((value.toLongLong() >= 0) != ((uint8_t(bytes[0]) & 0x80) == 0))
            bytes.prepend(value.toLongLong() >= 0 ? char(0) : char(0xFF));
        return der(0x02, bytes);
    }
    case QMetaType::QVariantList: {
        QByteArray items;
        for (const QVariant &item : value.toList())
            items += derValue(item);
        return der(0x30, items);
    }
    case QMetaType::QVariantMap: {
        QByteArray pairs;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            pairs += der(0x30, der(0x0C, it.key().toUtf8()) + derValue(it.value()));
        return der(0xB0, pairs);
    }
    default: return der(0x0C, value.toString().toUtf8());
    }
}

} // namespace

std::unique_ptr<Identity> makeIdentity(const QString &commonName, const QString &team)
{
    auto identity = std::make_unique<Identity>();
    Identity::Parts &parts = *identity->parts;
    parts.rootKey = EVP_EC_gen("P-256");
    parts.key = EVP_EC_gen("P-256");
    parts.root = certificate(QStringLiteral("Brindlex Test Root CA"), QString(), parts.rootKey, nullptr, nullptr, 1);
    parts.certificate = certificate(commonName, team, parts.key, parts.root, parts.rootKey, 2);
    return identity;
}

QByteArray derEntitlements(const QVariantMap &entitlements)
{
    return der(0x70, der(0x02, QByteArray(1, char(1))) + derValue(entitlements));
}

qint64 signatureOffset(const QByteArray &file)
{
    // The command follows the library command; its data offset is stored little-endian.
    const qsizetype at = file.indexOf(QByteArray::fromHex("1d000000"));
    if (at < 0)
        return -1;
    return qint64(uint8_t(file[at + 8])) | qint64(uint8_t(file[at + 9])) << 8 | qint64(uint8_t(file[at + 10])) << 16
           | qint64(uint8_t(file[at + 11])) << 24;
}

QByteArray signedMachO(const Signature &signature)
{
    constexpr uint32_t pageSize = 4096;
    const auto build = [&](uint32_t reserved) {
        mach_o_fixtures::Thin spec;
        spec.commands.append(mach_o_fixtures::stringCommand(0xC, "/usr/lib/libSystem.B.dylib", 24));
        mach_o_fixtures::Command codeSignature;
        codeSignature.cmd = 0x1D;
        // The code: the header and commands, then 9,000 bytes of a pattern, 16-byte aligned.
        mach_o_fixtures::Thin probe = spec;
        codeSignature.payload = QByteArray(8, '\0');
        probe.commands.append(codeSignature);
        const qsizetype headerSize = mach_o_fixtures::thin(probe).size();
        const uint32_t codeLimit = uint32_t((headerSize + 9000 + 15) / 16 * 16);
        QByteArray payload;
        for (const uint32_t value : {codeLimit, reserved}) {
            for (int i = 0; i < 4; ++i)
                payload.append(char((value >> (8 * i)) & 0xFF));
        }
        codeSignature.payload = payload;
        spec.commands.append(codeSignature);
        QByteArray code = mach_o_fixtures::thin(spec);
        for (qsizetype i = 0; code.size() < codeLimit; ++i)
            code.append(char('A' + i % 23));

        const uint8_t hashType = signature.hashType;
        const uint8_t hashSize = uint8_t(digest(hashType, {}).size());
        const QByteArray requirements = blob(0xFADE0C01, QByteArray(4, '\0'));
        const std::optional<QByteArray> entitlements =
            signature.entitlementsXML ? std::optional(blob(0xFADE7171, *signature.entitlementsXML)) : std::nullopt;
        const std::optional<QByteArray> derBlob =
            signature.entitlementsDER ? std::optional(blob(0xFADE7172, *signature.entitlementsDER)) : std::nullopt;
        QList<std::pair<uint32_t, QByteArray>> special{{2, requirements}};
        if (signature.infoPlist)
            special.append({1, *signature.infoPlist});
        if (signature.codeResources)
            special.append({3, *signature.codeResources});
        if (entitlements && signature.bindEntitlements)
            special.append({5, *entitlements});
        if (derBlob && signature.bindEntitlements)
            special.append({7, *derBlob});
        uint32_t specialCount = 0;
        for (const auto &entry : special)
            specialCount = std::max(specialCount, entry.first);
        QByteArray slotHashes(qsizetype(specialCount) * hashSize, '\0');
        for (const auto &[slot, bytes] : special)
            slotHashes.replace(qsizetype(specialCount - slot) * hashSize, hashSize, digest(hashType, bytes).left(hashSize));
        const uint32_t codeSlots = (codeLimit + pageSize - 1) / pageSize;
        QByteArray codeHashes;
        for (uint32_t page = 0; page < codeSlots; ++page)
            codeHashes += digest(hashType, code.mid(qsizetype(page) * pageSize, pageSize)).left(hashSize);

        QByteArray strings = signature.identifier + '\0';
        const uint32_t identOffset = 52;
        uint32_t teamOffset = 0;
        if (signature.teamIdentifier) {
            teamOffset = identOffset + uint32_t(strings.size());
            strings += *signature.teamIdentifier + '\0';
        }
        const uint32_t hashOffset = identOffset + uint32_t(strings.size()) + uint32_t(slotHashes.size());
        QByteArray directory;
        put32(directory, 0xFADE0C02);
        put32(directory, 0); // length, set below
        put32(directory, 0x20200);
        put32(directory, signature.flags);
        put32(directory, hashOffset);
        put32(directory, identOffset);
        put32(directory, specialCount);
        put32(directory, codeSlots);
        put32(directory, codeLimit);
        directory.append(char(hashSize));
        directory.append(char(hashType));
        directory.append(char(0));  // platform
        directory.append(char(12)); // 4096-byte pages
        put32(directory, 0);        // spare
        put32(directory, 0);        // scatter
        put32(directory, teamOffset);
        directory += strings + slotHashes + codeHashes;
        set32(directory, 4, uint32_t(directory.size()));

        QList<std::pair<uint32_t, QByteArray>> blobs{{0, directory}, {2, requirements}};
        if (entitlements)
            blobs.append({5, *entitlements});
        if (derBlob)
            blobs.append({7, *derBlob});
        if (signature.signer)
            blobs.append({0x10000, blob(0xFADE0B01, cmsSignature(*signature.signer, directory))});
        else if (signature.emptyCMS)
            blobs.append({0x10000, blob(0xFADE0B01, {})});
        QByteArray super;
        put32(super, 0xFADE0CC0);
        put32(super, 0);
        put32(super, uint32_t(blobs.size()));
        uint32_t offset = 12 + 8 * uint32_t(blobs.size());
        for (const auto &[type, bytes] : blobs) {
            put32(super, type);
            put32(super, offset);
            offset += uint32_t(bytes.size());
        }
        for (const auto &entry : blobs)
            super += entry.second;
        set32(super, 4, uint32_t(super.size()));
        return std::pair{code, super};
    };
    // The reserved size is written into the hashed header, so measure first, then sign for real.
    const uint32_t reserved = uint32_t((build(0).second.size() + 512 + 15) / 16 * 16);
    auto [code, super] = build(reserved);
    QByteArray file = code + super;
    file.resize(code.size() + reserved, '\0');
    return file;
}

} // namespace code_signature_fixtures
