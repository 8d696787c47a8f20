#include "Modules/Data/AppBundleTool/AppCodeSigningReader.h"

#include "Modules/Data/AppBundleTool/AppBundle.h"
#include "Modules/Data/AppBundleTool/MachOReader.h"
#include "Modules/Data/AppBundleTool/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimeZone>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace AppCodeSigningReader {

using MachOReader::ByteOrder;

struct SliceSignature
{
    quint64 sliceOffset = 0;
    qint32 cpuType = 0;
    bool hasSignatureCommand = false;
    quint64 signatureOffset = 0; // from the slice's start
    OSStatus status = errSecSuccess;
    EmbeddedSignature signature;
};

struct StaticCodeData
{
    bool isMachO = false;
    bool isUniversal = false;
    QList<SliceSignature> slices;
    int preferredSlice = -1; // the slice whose signature is reported
};

namespace {

constexpr quint32 superBlobMagic = 0xFADE0CC0;
constexpr quint32 codeDirectoryMagic = 0xFADE0C02;
constexpr quint32 requirementsMagic = 0xFADE0C01;
constexpr quint32 entitlementsMagic = 0xFADE7171;
constexpr quint32 derEntitlementsMagic = 0xFADE7172;
constexpr quint32 cmsWrapperMagic = 0xFADE0B01;
constexpr quint32 codeSignatureCommand = 0x1D;
constexpr quint32 adHocFlag = 0x2;
constexpr int maximumDerDepth = PropertyList::maximumDepth;

// Slot numbers of the SuperBlob's index and of the CodeDirectory's special slots.
constexpr quint32 slotCodeDirectory = 0;
constexpr quint32 slotInfoPlist = 1;
constexpr quint32 slotRequirements = 2;
constexpr quint32 slotResourceDirectory = 3;
constexpr quint32 slotEntitlements = 5;
constexpr quint32 slotDerEntitlements = 7;
constexpr quint32 slotAlternateFirst = 0x1000;
constexpr quint32 slotAlternateLast = 0x1004;
constexpr quint32 slotSignature = 0x10000;

std::optional<quint32> be32(QByteArrayView bytes, qint64 offset)
{
    return MachOReader::uint32(bytes, offset, ByteOrder::big);
}

std::optional<quint64> be64(QByteArrayView bytes, qint64 offset)
{
    return MachOReader::uint64(bytes, offset, ByteOrder::big);
}

bool rangeFits(quint64 offset, quint64 count, quint64 size)
{
    quint64 end = 0;
    return !__builtin_add_overflow(offset, count, &end) && end <= size;
}

const EVP_MD *digestFor(quint8 hashType)
{
    switch (hashType) {
    case 1: return EVP_sha1();
    case 2:
    case 3: return EVP_sha256();
    case 4: return EVP_sha384();
    default: return nullptr;
    }
}

int digestSizeFor(quint8 hashType)
{
    switch (hashType) {
    case 1: return 20;
    case 2: return 32;
    case 3: return 20; // SHA-256 cut to 20 bytes
    case 4: return 48;
    default: return 0;
    }
}

QByteArray digest(quint8 hashType, QByteArrayView bytes)
{
    const EVP_MD *md = digestFor(hashType);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!md || EVP_Digest(bytes.data(), size_t(bytes.size()), out, &length, md, nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), std::min<int>(int(length), digestSizeFor(hashType)));
}

std::optional<QString> utf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A NUL-terminated string that starts at OFFSET and ends inside BLOB.
std::optional<QString> blobString(QByteArrayView blob, quint32 offset)
{
    if (offset >= quint64(blob.size()))
        return std::nullopt;
    const QByteArrayView tail = blob.sliced(offset);
    const qsizetype nul = tail.indexOf('\0');
    if (nul < 0)
        return std::nullopt;
    return utf8(tail.first(nul));
}

// One slice's LC_CODE_SIGNATURE: where its data lies from the slice's start.
struct SignatureRange
{
    quint64 offset = 0;
    quint64 size = 0;
};

struct SliceHeader
{
    qint32 cpuType = 0;
    std::optional<SignatureRange> signature;
};

std::optional<SliceHeader> readSliceHeader(const MachOReader::FileHandle &file, quint64 sliceOffset)
{
    const auto machO = MachOReader::readMachOSlice(file, sliceOffset);
    if (!machO)
        return std::nullopt;
    SliceHeader slice;
    slice.cpuType = machO->cpuType;
    MachOReader::forEachLoadCommand(*machO, [&](quint32 command, qint64 offset, quint32 size) {
        if (command != codeSignatureCommand || size < 16)
            return true;
        const auto start = MachOReader::uint32(*machO->bytes, offset + 8, machO->order);
        const auto length = MachOReader::uint32(*machO->bytes, offset + 12, machO->order);
        if (start && length)
            slice.signature = SignatureRange{*start, *length};
        return false;
    });
    return slice;
}

SliceSignature readSlice(const MachOReader::FileHandle &file, quint64 fileSize, quint64 sliceOffset,
                         const SliceHeader &header)
{
    SliceSignature slice;
    slice.sliceOffset = sliceOffset;
    slice.cpuType = header.cpuType;
    if (!header.signature)
        return slice;
    slice.hasSignatureCommand = true;
    slice.signatureOffset = header.signature->offset;
    quint64 start = 0;
    if (__builtin_add_overflow(sliceOffset, header.signature->offset, &start)
        || !rangeFits(start, header.signature->size, fileSize)
        || header.signature->size > quint64(maximumSignatureSize)) {
        slice.status = errSecCSBadObjectFormat;
        return slice;
    }
    const auto bytes = MachOReader::readData(file, start, qint64(header.signature->size));
    if (!bytes || quint64(bytes->size()) < header.signature->size) {
        slice.status = errSecCSBadObjectFormat;
        return slice;
    }
    SuperBlobParse parsed = parseSuperBlob(*bytes);
    slice.status = parsed.status;
    slice.signature = std::move(parsed.signature);
    return slice;
}

std::shared_ptr<StaticCodeData> readStaticCode(const std::optional<QString> &executable)
{
    auto data = std::make_shared<StaticCodeData>();
    if (!executable)
        return data;
    const MachOReader::FileHandle file(*executable);
    struct stat info{};
    if (!file.isOpen() || ::fstat(file.descriptor(), &info) != 0)
        return data;
    const quint64 fileSize = quint64(info.st_size);
    const auto head = MachOReader::readData(file, 0, 4);
    const auto magic = head ? be32(*head, 0) : std::nullopt;
    if (!magic)
        return data;
    data->isUniversal = MachOReader::isUniversalMagic(*magic);
    for (const quint64 offset : MachOReader::machOSliceOffsets(file)) {
        const auto header = readSliceHeader(file, offset);
        if (!header)
            continue;
        data->isMachO = true;
        data->slices.append(readSlice(file, fileSize, offset, *header));
    }
    // The platform reports the slice it would run: arm64 when there is one.
    for (int index = 0; index < data->slices.size(); ++index) {
        if (data->slices[index].cpuType == 0x0100000C) {
            data->preferredSlice = index;
            break;
        }
    }
    if (data->preferredSlice < 0 && !data->slices.isEmpty())
        data->preferredSlice = 0;
    return data;
}

QString formatText(const StaticCode &code)
{
    QString kind;
    if (code.isBundle)
        kind = code.path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) ? QStringLiteral("app bundle")
                                                                              : QStringLiteral("bundle");
    const StaticCodeData &data = *code.data;
    if (!data.isMachO) {
        if (!code.mainExecutable)
            return kind;
        return kind.isEmpty() ? QStringLiteral("generic") : kind + QStringLiteral(" with generic");
    }
    QStringList architectures;
    for (const SliceSignature &slice : data.slices)
        architectures.append(MachOReader::architectureName(slice.cpuType));
    const QString machO = data.isUniversal ? QStringLiteral("Mach-O universal (") + architectures.join(QLatin1Char(' ')) + QLatin1Char(')')
                                           : QStringLiteral("Mach-O thin (") + architectures.value(0) + QLatin1Char(')');
    return kind.isEmpty() ? machO : kind + QStringLiteral(" with ") + machO;
}

struct X509Free
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using X509Pointer = std::unique_ptr<X509, X509Free>;

struct CMSFree
{
    void operator()(CMS_ContentInfo *cms) const { CMS_ContentInfo_free(cms); }
};
using CMSPointer = std::unique_ptr<CMS_ContentInfo, CMSFree>;

CMSPointer parseCMS(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    CMSPointer cms(d2i_CMS_ContentInfo(nullptr, &data, long(bytes.size())));
    if (cms && OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        cms.reset();
    return cms;
}

SigningCertificate toCertificate(X509 *certificate)
{
    unsigned char *der = nullptr;
    const int length = i2d_X509(certificate, &der);
    SigningCertificate result;
    if (length > 0)
        result.der = QByteArray(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return result;
}

std::optional<QDateTime> asn1Time(const ASN1_TYPE *value)
{
    if (!value)
        return std::nullopt;
    const ASN1_TIME *time = nullptr;
    if (value->type == V_ASN1_UTCTIME)
        time = value->value.utctime;
    else if (value->type == V_ASN1_GENERALIZEDTIME)
        time = value->value.generalizedtime;
    struct tm parts{};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return std::nullopt;
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), QTimeZone::utc());
}

// The hash of a file that a special slot binds; nothing when the file cannot be read.
std::optional<QByteArray> fileDigest(quint8 hashType, const QString &path)
{
    const auto bytes = PropertyList::readRegularFile(path);
    if (!bytes)
        return std::nullopt;
    return digest(hashType, *bytes);
}

// The hash of a file of any size, read a bounded chunk at a time; only regular files.
std::optional<QByteArray> streamedDigest(quint8 hashType, const QString &path)
{
    const MachOReader::FileHandle file(path);
    const EVP_MD *md = digestFor(hashType);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!file.isOpen() || !md || !context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
        return std::nullopt;
    constexpr qint64 chunkSize = 1024 * 1024;
    quint64 done = 0;
    while (true) {
        const auto bytes = MachOReader::readData(file, done, chunkSize);
        if (!bytes)
            return std::nullopt;
        if (bytes->isEmpty())
            break;
        EVP_DigestUpdate(context.get(), bytes->constData(), size_t(bytes->size()));
        done += quint64(bytes->size());
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), out, &length) != 1)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(out), std::min<int>(int(length), digestSizeFor(hashType)));
}

// Whether every file that CodeResources seals under CONTENTS is there with its hash: the
// "files2" table (SHA-256, SHA-1 or a link target; nested code only has to exist), else the
// older "files" table of SHA-1 hashes. Optional entries may be missing. Files the table does not
// list are not looked for.
OSStatus checkSealedResources(const QString &contents, const QByteArray &codeResources)
{
    const auto table = PropertyList::dictionary(codeResources);
    if (!table)
        return errSecCSResourcesInvalid;
    const bool modern = table->value(QStringLiteral("files2")).typeId() == QMetaType::QVariantMap;
    const QVariantMap files = table->value(modern ? QStringLiteral("files2") : QStringLiteral("files")).toMap();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString &name = it.key();
        if (name.isEmpty() || name.startsWith(QLatin1Char('/'))
            || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return errSecCSBadResource; // a sealed path must stay inside the bundle
        const QVariantMap entry = it.value().typeId() == QMetaType::QVariantMap ? it.value().toMap() : QVariantMap();
        const bool optional = entry.value(QStringLiteral("optional")).toBool();
        const QString path = contents + QLatin1Char('/') + name;
        struct stat info{};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            if (optional)
                continue;
            return errSecCSBadResource;
        }
        const QVariant link = entry.value(QStringLiteral("symlink"));
        if (link.typeId() == QMetaType::QString) {
            if (!S_ISLNK(info.st_mode))
                return errSecCSBadResource;
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            if (length < 0 || QString::fromUtf8(target, int(length)) != link.toString())
                return errSecCSBadResource;
            continue;
        }
        if (entry.contains(QStringLiteral("cdhash")))
            continue; // nested code: its own signature, which this check does not evaluate
        QByteArray expected;
        quint8 hashType = 1;
        if (it.value().typeId() == QMetaType::QByteArray) {
            expected = it.value().toByteArray();
        } else if (entry.value(QStringLiteral("hash2")).typeId() == QMetaType::QByteArray) {
            expected = entry.value(QStringLiteral("hash2")).toByteArray();
            hashType = 2;
        } else if (entry.value(QStringLiteral("hash")).typeId() == QMetaType::QByteArray) {
            expected = entry.value(QStringLiteral("hash")).toByteArray();
        } else {
            return errSecCSBadResource;
        }
        if (!S_ISREG(info.st_mode))
            return errSecCSBadResource;
        const auto actual = streamedDigest(hashType, path);
        if (!actual || *actual != expected)
            return errSecCSBadResource;
    }
    return errSecSuccess;
}

OSStatus checkSpecialSlots(const StaticCode &code, const EmbeddedSignature &signature, const CodeDirectory &directory)
{
    const auto bound = [&](quint32 slot, const std::optional<QByteArray> &blob) -> OSStatus {
        const auto expected = directory.specialSlotHash(slot);
        if (!expected)
            return blob ? errSecCSSignatureFailed : errSecSuccess; // a blob the signature does not bind
        if (!blob || digest(directory.hashType, *blob) != *expected)
            return errSecCSSignatureFailed;
        return errSecSuccess;
    };
    for (const auto &[slot, blob] : {std::pair{slotRequirements, signature.requirements},
                                     std::pair{slotEntitlements, signature.entitlements},
                                     std::pair{slotDerEntitlements, signature.derEntitlements}}) {
        if (const OSStatus status = bound(slot, blob))
            return status;
    }
    // Files of the bundle are bound only when the code is a bundle; a bare Mach-O file carries
    // its Info.plist in a section, which is part of the hashed pages.
    if (!code.isBundle)
        return errSecSuccess;
    const QString &contents = code.contentsPath;
    if (const auto expected = directory.specialSlotHash(slotInfoPlist)) {
        const auto actual = fileDigest(directory.hashType, contents + QStringLiteral("/Info.plist"));
        if (!actual || *actual != *expected)
            return errSecCSInfoPlistFailed;
    }
    if (const auto expected = directory.specialSlotHash(slotResourceDirectory)) {
        const auto actual = fileDigest(directory.hashType, contents + QStringLiteral("/_CodeSignature/CodeResources"));
        if (!actual)
            return errSecCSResourcesNotFound;
        if (*actual != *expected)
            return errSecCSResourcesInvalid;
    }
    return errSecSuccess;
}

// Hashes the code pages of one slice against DIRECTORY as they stream by, a bounded chunk at
// a time, so neither a large page nor a large file is ever held whole.
OSStatus checkCodePages(const MachOReader::FileHandle &file, const SliceSignature &slice,
                        const CodeDirectory &directory)
{
    if (directory.codeLimit > slice.signatureOffset)
        return errSecCSBadObjectFormat; // the pages would cover the signature itself
    const quint64 pageSize = directory.pageSizeLog2 == 0 ? directory.codeLimit
                                                         : quint64(1) << directory.pageSizeLog2;
    const EVP_MD *md = digestFor(directory.hashType);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!md || !context)
        return errSecCSUnsupportedDigestAlgorithm;
    constexpr quint64 chunkSize = 1024 * 1024;
    quint64 done = 0;
    quint32 page = 0;
    quint64 pageFilled = 0;
    if (directory.codeSlotCount > 0 && EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
        return errSecCSSignatureFailed;
    while (done < directory.codeLimit) {
        const quint64 length = std::min(directory.codeLimit - done, chunkSize);
        quint64 position = 0;
        if (__builtin_add_overflow(slice.sliceOffset, done, &position))
            return errSecCSBadObjectFormat;
        const auto bytes = MachOReader::readData(file, position, qint64(length));
        if (!bytes || quint64(bytes->size()) < length)
            return errSecCSSignatureFailed; // the file ends before the signed code does
        quint64 at = 0;
        while (at < length) {
            const quint64 take = std::min(length - at, pageSize - pageFilled);
            EVP_DigestUpdate(context.get(), bytes->constData() + at, size_t(take));
            at += take;
            pageFilled += take;
            if (pageFilled == pageSize || done + at == directory.codeLimit) {
                unsigned char out[EVP_MAX_MD_SIZE];
                unsigned int size = 0;
                if (EVP_DigestFinal_ex(context.get(), out, &size) != 1)
                    return errSecCSSignatureFailed;
                const QByteArray hash(reinterpret_cast<const char *>(out), directory.hashSize);
                if (page >= directory.codeSlotCount || hash != directory.codeSlotHash(page))
                    return errSecCSSignatureFailed;
                ++page;
                pageFilled = 0;
                if (done + at < directory.codeLimit && EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
                    return errSecCSSignatureFailed;
            }
        }
        done += length;
    }
    return page == directory.codeSlotCount ? errSecSuccess : errSecCSSignatureFailed;
}

OSStatus checkSlice(const StaticCode &code, const MachOReader::FileHandle &file, const SliceSignature &slice)
{
    if (!slice.hasSignatureCommand)
        return errSecCSUnsigned;
    if (slice.status != errSecSuccess)
        return slice.status;
    const EmbeddedSignature &signature = slice.signature;
    if (signature.codeDirectories.isEmpty())
        return errSecCSBadObjectFormat;
    for (const CodeDirectory &directory : signature.codeDirectories) {
        if (const OSStatus status = checkSpecialSlots(code, signature, directory))
            return status;
    }
    const CodeDirectory &primary = signature.codeDirectories.first();
    if (!signature.cms.isEmpty()) {
        if (!parseCMS(signature.cms))
            return errSecCSBadObjectFormat;
        if (!cmsSignatureMatches(signature.cms, primary.blob))
            return errSecCSSignatureFailed;
    } else if (!(primary.flags & adHocFlag)) {
        return errSecCSSignatureNotVerifiable; // neither signed by anyone nor marked ad hoc
    }
    for (const CodeDirectory &directory : signature.codeDirectories) {
        if (const OSStatus status = checkCodePages(file, slice, directory))
            return status;
    }
    return errSecSuccess;
}

// One value of the DER form of a property list.
struct DerReader
{
    QByteArrayView bytes;
    qint64 nodes = 0;

    struct Element
    {
        quint8 tag = 0;
        QByteArrayView content;
    };

    // The element at the front of INPUT, which then holds what follows it.
    static std::optional<Element> next(QByteArrayView &input)
    {
        if (input.size() < 2)
            return std::nullopt;
        const auto tag = quint8(input[0]);
        if ((tag & 0x1F) == 0x1F)
            return std::nullopt; // multi-byte tags are not part of the form
        quint64 length = quint8(input[1]);
        qsizetype header = 2;
        if (length & 0x80) {
            const int width = int(length & 0x7F);
            if (width == 0 || width > 4 || input.size() < 2 + width)
                return std::nullopt;
            length = 0;
            for (int i = 0; i < width; ++i)
                length = (length << 8) | quint8(input[2 + i]);
            header += width;
        }
        if (length > quint64(input.size() - header))
            return std::nullopt;
        Element element{tag, input.sliced(header, qsizetype(length))};
        input = input.sliced(header + qsizetype(length));
        return element;
    }

    std::optional<QVariant> value(const Element &element, int depth)
    {
        if (depth > maximumDerDepth || ++nodes > PropertyList::maximumNodes)
            return std::nullopt;
        switch (element.tag) {
        case 0x01: // BOOLEAN
            if (element.content.size() != 1)
                return std::nullopt;
            return QVariant(element.content[0] != 0);
        case 0x02: { // INTEGER, two's complement
            if (element.content.isEmpty() || element.content.size() > 8)
                return std::nullopt;
            qint64 number = qint8(element.content[0]);
            for (qsizetype i = 1; i < element.content.size(); ++i)
                number = qint64(quint64(number) << 8 | quint8(element.content[i]));
            return QVariant(number);
        }
        case 0x0C: { // UTF8String
            auto text = utf8(element.content);
            return text ? std::optional<QVariant>(*text) : std::nullopt;
        }
        case 0x30: { // SEQUENCE: an array
            QVariantList list;
            QByteArrayView rest = element.content;
            while (!rest.isEmpty()) {
                const auto item = next(rest);
                const auto converted = item ? value(*item, depth + 1) : std::nullopt;
                if (!converted)
                    return std::nullopt;
                list.append(*converted);
            }
            return list;
        }
        case 0xB0: { // [16]: a dictionary of SEQUENCE { UTF8String key, value } pairs
            QVariantMap map;
            QByteArrayView rest = element.content;
            while (!rest.isEmpty()) {
                const auto pair = next(rest);
                if (!pair || pair->tag != 0x30)
                    return std::nullopt;
                QByteArrayView inside = pair->content;
                const auto key = next(inside);
                const auto item = key ? next(inside) : std::nullopt;
                if (!key || key->tag != 0x0C || !item || !inside.isEmpty())
                    return std::nullopt;
                const auto name = utf8(key->content);
                const auto converted = name ? value(*item, depth + 1) : std::nullopt;
                if (!converted)
                    return std::nullopt;
                map.insert(*name, *converted);
            }
            return map;
        }
        default: return std::nullopt;
        }
    }
};

} // namespace

std::optional<QByteArray> CodeDirectory::specialSlotHash(quint32 slot) const
{
    if (slot == 0 || slot > specialSlotCount)
        return std::nullopt;
    const qint64 offset = qint64(hashOffset) - qint64(slot) * hashSize;
    if (offset < 0 || offset + hashSize > blob.size())
        return std::nullopt;
    QByteArray hash = blob.mid(qsizetype(offset), hashSize);
    if (std::all_of(hash.cbegin(), hash.cend(), [](char byte) { return byte == 0; }))
        return std::nullopt;
    return hash;
}

QByteArray CodeDirectory::codeSlotHash(quint32 index) const
{
    return blob.mid(qsizetype(quint64(hashOffset) + quint64(index) * hashSize), hashSize);
}

std::optional<CodeDirectory> parseCodeDirectory(QByteArrayView blob, OSStatus *status)
{
    const auto fail = [&](OSStatus code) {
        if (status)
            *status = code;
        return std::nullopt;
    };
    const auto magic = be32(blob, 0);
    const auto length = be32(blob, 4);
    if (!magic || *magic != codeDirectoryMagic || !length || *length != quint64(blob.size()) || blob.size() < 44)
        return fail(errSecCSBadObjectFormat);
    CodeDirectory directory;
    directory.blob = blob.toByteArray();
    directory.version = *be32(blob, 8);
    directory.flags = *be32(blob, 12);
    directory.hashOffset = *be32(blob, 16);
    const quint32 identOffset = *be32(blob, 20);
    directory.specialSlotCount = *be32(blob, 24);
    directory.codeSlotCount = *be32(blob, 28);
    directory.codeLimit = *be32(blob, 32);
    directory.hashSize = quint8(blob[36]);
    directory.hashType = quint8(blob[37]);
    directory.pageSizeLog2 = quint8(blob[39]);
    if (directory.version < 0x20001)
        return fail(errSecCSBadObjectFormat);
    if (directory.version >= 0x20300 && blob.size() >= 64) {
        if (const quint64 large = *be64(blob, 56); large != 0)
            directory.codeLimit = large;
    }
    if (!digestFor(directory.hashType))
        return fail(errSecCSUnsupportedDigestAlgorithm);
    if (directory.hashSize != digestSizeFor(directory.hashType) || directory.pageSizeLog2 > 30)
        return fail(errSecCSBadObjectFormat);
    // The hash table, special slots below the offset and code slots above it, inside the blob.
    const quint64 specialBytes = quint64(directory.specialSlotCount) * directory.hashSize;
    const quint64 codeBytes = quint64(directory.codeSlotCount) * directory.hashSize;
    if (specialBytes > directory.hashOffset || directory.hashOffset - specialBytes < 44
        || !rangeFits(directory.hashOffset, codeBytes, quint64(blob.size())))
        return fail(errSecCSBadObjectFormat);
    // Every byte up to the code limit must be covered by exactly the slots present.
    const quint64 pageSize = directory.pageSizeLog2 == 0 ? 0 : quint64(1) << directory.pageSizeLog2;
    const quint64 expectedSlots = directory.codeLimit == 0 ? 0
                                  : pageSize == 0          ? 1
                                                           : (directory.codeLimit + pageSize - 1) / pageSize;
    if (expectedSlots != directory.codeSlotCount)
        return fail(errSecCSBadObjectFormat);
    const auto identifier = blobString(blob, identOffset);
    if (!identifier || identOffset < 44)
        return fail(errSecCSBadObjectFormat);
    directory.identifier = *identifier;
    if (directory.version >= 0x20200 && blob.size() >= 52) {
        if (const quint32 teamOffset = *be32(blob, 48); teamOffset != 0) {
            const auto team = blobString(blob, teamOffset);
            if (!team || teamOffset < 44)
                return fail(errSecCSBadObjectFormat);
            directory.teamIdentifier = *team;
        }
    }
    if (status)
        *status = errSecSuccess;
    return directory;
}

SuperBlobParse parseSuperBlob(QByteArrayView bytes)
{
    SuperBlobParse parse;
    const auto fail = [&](OSStatus status) {
        parse.status = status;
        parse.signature = {};
        return parse;
    };
    const auto magic = be32(bytes, 0);
    const auto length = be32(bytes, 4);
    const auto count = be32(bytes, 8);
    if (!magic || *magic != superBlobMagic || !length || !count || *length < 12 || *length > quint64(bytes.size()))
        return fail(errSecCSBadObjectFormat);
    const QByteArrayView blob = bytes.first(qsizetype(*length));
    if (quint64(*count) > (quint64(*length) - 12) / 8)
        return fail(errSecCSBadObjectFormat);
    QList<std::pair<quint32, CodeDirectory>> alternates;
    QList<quint32> seen;
    for (quint32 index = 0; index < *count; ++index) {
        const quint32 type = *be32(blob, 12 + qint64(index) * 8);
        const quint32 offset = *be32(blob, 16 + qint64(index) * 8);
        const auto blobLength = be32(blob, qint64(offset) + 4);
        if (!be32(blob, offset) || !blobLength || *blobLength < 8 || !rangeFits(offset, *blobLength, *length))
            return fail(errSecCSBadObjectFormat);
        if (seen.contains(type))
            return fail(errSecCSBadObjectFormat);
        seen.append(type);
        const QByteArrayView item = blob.sliced(offset, qsizetype(*blobLength));
        const quint32 itemMagic = *be32(item, 0);
        const auto expect = [&](quint32 wanted) { return itemMagic == wanted; };
        if (type == slotCodeDirectory || (type >= slotAlternateFirst && type <= slotAlternateLast)) {
            OSStatus status = errSecSuccess;
            auto directory = parseCodeDirectory(item, &status);
            if (!directory)
                return fail(status);
            if (type == slotCodeDirectory)
                parse.signature.codeDirectories.prepend(std::move(*directory));
            else
                alternates.append({type, std::move(*directory)});
        } else if (type == slotRequirements) {
            if (!expect(requirementsMagic))
                return fail(errSecCSBadObjectFormat);
            parse.signature.requirements = item.toByteArray();
        } else if (type == slotEntitlements) {
            if (!expect(entitlementsMagic))
                return fail(errSecCSBadObjectFormat);
            parse.signature.entitlements = item.toByteArray();
        } else if (type == slotDerEntitlements) {
            if (!expect(derEntitlementsMagic))
                return fail(errSecCSBadObjectFormat);
            parse.signature.derEntitlements = item.toByteArray();
        } else if (type == slotSignature) {
            if (!expect(cmsWrapperMagic))
                return fail(errSecCSBadObjectFormat);
            parse.signature.cms = item.sliced(8).toByteArray();
        }
    }
    std::sort(alternates.begin(), alternates.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (parse.signature.codeDirectories.isEmpty() && !alternates.isEmpty())
        return fail(errSecCSBadObjectFormat); // alternates without the primary that CMS signs
    for (auto &[type, directory] : alternates)
        parse.signature.codeDirectories.append(std::move(directory));
    return parse;
}

std::optional<QVariantMap> derEntitlements(QByteArrayView payload)
{
    QByteArrayView input = payload;
    const auto top = DerReader::next(input);
    if (!top || top->tag != 0x70 || !input.isEmpty())
        return std::nullopt;
    QByteArrayView inside = top->content;
    const auto version = DerReader::next(inside);
    const auto body = version ? DerReader::next(inside) : std::nullopt;
    if (!version || version->tag != 0x02 || !body || body->tag != 0xB0 || !inside.isEmpty())
        return std::nullopt;
    DerReader reader{payload};
    const auto value = reader.value(*body, 0);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

std::optional<QVariantMap> entitlements(const EmbeddedSignature &signature)
{
    if (signature.entitlements && signature.entitlements->size() > 8) {
        if (auto dictionary = PropertyList::dictionary(signature.entitlements->sliced(8)))
            return dictionary;
    }
    if (signature.derEntitlements && signature.derEntitlements->size() > 8)
        return derEntitlements(QByteArrayView(*signature.derEntitlements).sliced(8));
    return std::nullopt;
}

std::optional<CMSDetails> cmsDetails(const QByteArray &bytes)
{
    CMSPointer cms = parseCMS(bytes);
    if (!cms)
        return std::nullopt;
    CMSDetails details;
    STACK_OF(X509) *certificates = CMS_get1_certs(cms.get());
    QList<X509 *> bag;
    for (int i = 0; i < sk_X509_num(certificates); ++i)
        bag.append(sk_X509_value(certificates, i));
    // The signer first, then each certificate's issuer as found in the bag, then the rest.
    X509 *current = nullptr;
    STACK_OF(CMS_SignerInfo) *signers = CMS_get0_SignerInfos(cms.get());
    CMS_SignerInfo *signer = sk_CMS_SignerInfo_num(signers) > 0 ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
    if (signer) {
        for (X509 *candidate : bag) {
            if (CMS_SignerInfo_cert_cmp(signer, candidate) == 0) {
                current = candidate;
                break;
            }
        }
        const int index = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
        if (index >= 0)
            details.signingTime = asn1Time(X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(signer, index), 0));
    }
    QList<X509 *> ordered;
    while (current && !ordered.contains(current)) {
        ordered.append(current);
        X509 *issuer = nullptr;
        if (X509_check_issued(current, current) != X509_V_OK) {
            for (X509 *candidate : bag) {
                if (candidate != current && X509_check_issued(candidate, current) == X509_V_OK) {
                    issuer = candidate;
                    break;
                }
            }
        }
        current = issuer;
    }
    for (X509 *certificate : bag) {
        if (!ordered.contains(certificate))
            ordered.append(certificate);
    }
    for (X509 *certificate : ordered)
        details.certificates.append(toCertificate(certificate));
    sk_X509_pop_free(certificates, X509_free);
    return details;
}

bool cmsSignatureMatches(const QByteArray &bytes, const QByteArray &content)
{
    CMSPointer cms = parseCMS(bytes);
    if (!cms)
        return false;
    BIO *input = BIO_new_mem_buf(content.constData(), int(content.size()));
    if (!input)
        return false;
    // No store: the signer's own certificate checks the signature, the chain is not evaluated.
    const int verified = CMS_verify(cms.get(), nullptr, nullptr, input, nullptr,
                                    CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY | CMS_DETACHED);
    BIO_free(input);
    return verified == 1;
}

StaticCodeCreation createStaticCode(const QString &path, quint32)
{
    StaticCodeCreation creation;
    struct stat info{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0
        || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
        creation.status = errSecCSStaticCodeNotFound;
        return creation;
    }
    StaticCode code;
    code.path = path;
    code.isBundle = S_ISDIR(info.st_mode);
    if (code.isBundle) {
        const auto bundle = AppBundle::open(path);
        if (!bundle) {
            creation.status = errSecCSStaticCodeNotFound;
            return creation;
        }
        code.mainExecutable = bundle->executablePath();
        code.contentsPath = bundle->contentsPath();
    } else {
        code.mainExecutable = path;
    }
    code.data = readStaticCode(code.mainExecutable);
    creation.code = std::move(code);
    return creation;
}

StaticCodeCreation createBundleStaticCode(const QString &path, const std::optional<QString> &mainExecutable)
{
    StaticCode code;
    code.path = path;
    code.isBundle = true;
    code.contentsPath = AppBundle::contentsPathOf(path);
    code.mainExecutable = mainExecutable;
    code.data = readStaticCode(code.mainExecutable);
    StaticCodeCreation creation;
    creation.code = std::move(code);
    return creation;
}

std::optional<QVariantMap> copySigningInformation(const StaticCode &code, quint32 flags)
{
    if (!code.data)
        return std::nullopt;
    QVariantMap information;
    information.insert(kSecCodeInfoFormat, formatText(code));
    if (code.mainExecutable)
        information.insert(kSecCodeInfoMainExecutable, *code.mainExecutable);
    const StaticCodeData &data = *code.data;
    if (data.preferredSlice < 0)
        return information;
    const SliceSignature &slice = data.slices[data.preferredSlice];
    if (!slice.hasSignatureCommand || slice.status != errSecSuccess || slice.signature.codeDirectories.isEmpty())
        return information;
    const CodeDirectory &directory = slice.signature.codeDirectories.first();
    information.insert(kSecCodeInfoIdentifier, directory.identifier);
    information.insert(kSecCodeInfoFlags, qint64(directory.flags));
    information.insert(kSecCodeInfoSource, QStringLiteral("embedded"));
    if (!(flags & kSecCSSigningInformation))
        return information;
    if (const auto dictionary = entitlements(slice.signature))
        information.insert(kSecCodeInfoEntitlementsDict, *dictionary);
    std::optional<CMSDetails> cms = slice.signature.cms.isEmpty() ? std::nullopt : cmsDetails(slice.signature.cms);
    if (cms) {
        QVariantList certificates;
        for (const SigningCertificate &certificate : cms->certificates)
            certificates.append(QVariant::fromValue(certificate));
        information.insert(kSecCodeInfoCertificates, certificates);
        if (cms->signingTime)
            information.insert(kSecCodeInfoTime, *cms->signingTime);
    }
    if (directory.teamIdentifier) {
        information.insert(kSecCodeInfoTeamIdentifier, *directory.teamIdentifier);
    } else if (cms && !cms->certificates.isEmpty() && !(directory.flags & adHocFlag)) {
        // Older signatures name the team only in the signer's organisational unit.
        const auto *der = reinterpret_cast<const unsigned char *>(cms->certificates.first().der.constData());
        X509Pointer leaf(d2i_X509(nullptr, &der, long(cms->certificates.first().der.size())));
        const X509_NAME *subject = leaf ? X509_get_subject_name(leaf.get()) : nullptr;
        const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, -1) : -1;
        if (index >= 0) {
            const ASN1_STRING *value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
            unsigned char *text = nullptr;
            const int length = ASN1_STRING_to_UTF8(&text, value);
            if (length > 0)
                information.insert(kSecCodeInfoTeamIdentifier, QString::fromUtf8(reinterpret_cast<char *>(text), length));
            OPENSSL_free(text);
        }
    }
    return information;
}

OSStatus checkValidity(const StaticCode &code, quint32 flags)
{
    if (!code.data)
        return errSecCSStaticCodeNotFound;
    const StaticCodeData &data = *code.data;
    if (data.preferredSlice < 0)
        return errSecCSUnsigned; // no Mach-O code, so no embedded signature
    const MachOReader::FileHandle file(*code.mainExecutable);
    if (!file.isOpen())
        return errSecCSStaticCodeNotFound;
    QList<int> order{data.preferredSlice};
    if (flags & kSecCSCheckAllArchitectures) {
        for (int index = 0; index < data.slices.size(); ++index) {
            if (index != data.preferredSlice)
                order.append(index);
        }
    }
    bool sealsResources = false;
    for (const int index : order) {
        OSStatus status = checkSlice(code, file, data.slices[index]);
        // A universal file signed only in part is not "unsigned": its signed slice says otherwise.
        if (status == errSecCSUnsigned && index != data.preferredSlice)
            status = errSecCSSignatureFailed;
        if (status != errSecSuccess)
            return status;
        const CodeDirectory &primary = data.slices[index].signature.codeDirectories.first();
        sealsResources = sealsResources || primary.specialSlotHash(slotResourceDirectory).has_value();
    }
    // The resources once for all slices: the slots above have bound the table itself.
    if (sealsResources && code.isBundle) {
        const auto table
            = PropertyList::readRegularFile(code.contentsPath + QStringLiteral("/_CodeSignature/CodeResources"));
        if (!table)
            return errSecCSResourcesNotFound;
        return checkSealedResources(code.contentsPath, *table);
    }
    return errSecSuccess;
}

std::optional<QString> errorMessage(OSStatus status)
{
    switch (status) {
    case errSecSuccess: return QStringLiteral("No error.");
    case errSecCSStaticCodeNotFound: return QStringLiteral("The code could not be found at its path.");
    case errSecCSUnsigned: return QStringLiteral("The code object is not signed at all.");
    case errSecCSSignatureFailed:
        return QStringLiteral("The code signature is invalid: the code or its signature was modified.");
    case errSecCSSignatureNotVerifiable:
        return QStringLiteral("The code signature cannot be verified: it has no signer and is not ad hoc.");
    case errSecCSResourcesNotFound: return QStringLiteral("The sealed resources of the bundle are missing.");
    case errSecCSResourcesInvalid: return QStringLiteral("The sealed resources of the bundle were modified.");
    case errSecCSBadResource: return QStringLiteral("A sealed resource of the bundle is missing or was modified.");
    case errSecCSBadObjectFormat: return QStringLiteral("The code signature is malformed or truncated.");
    case errSecCSInfoPlistFailed: return QStringLiteral("The Info.plist bound to the signature is missing or was modified.");
    case errSecCSUnsupportedDigestAlgorithm:
        return QStringLiteral("The code signature uses an unsupported digest algorithm.");
    default: return std::nullopt;
    }
}

std::optional<QString> subjectSummary(const SigningCertificate &certificate)
{
    const auto *der = reinterpret_cast<const unsigned char *>(certificate.der.constData());
    X509Pointer parsed(d2i_X509(nullptr, &der, long(certificate.der.size())));
    if (!parsed)
        return std::nullopt;
    const X509_NAME *subject = X509_get_subject_name(parsed.get());
    for (const int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        const int index = X509_NAME_get_index_by_NID(subject, nid, -1);
        if (index < 0)
            continue;
        unsigned char *text = nullptr;
        const int length = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
        QString value = length > 0 ? QString::fromUtf8(reinterpret_cast<char *>(text), length) : QString();
        OPENSSL_free(text);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

std::optional<QList<SigningCertificate>> certificateChain(const SigningTrust &trust)
{
    if (trust.chain.isEmpty())
        return std::nullopt;
    return trust.chain;
}

} // namespace AppCodeSigningReader
