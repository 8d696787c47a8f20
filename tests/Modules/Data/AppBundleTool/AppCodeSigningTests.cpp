#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/AppCodeSigning.h"
#include "Modules/Data/AppBundleTool/AppCodeSigningReader.h"

#include "CodeSignatureFixtures.h"
#include "MachOFixtures.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace AppBundleInspectorService;
using namespace AppBundleInspectorText;
using namespace AppCodeSigningReader;
using code_signature_fixtures::Signature;
using Status = AppCodeSigningInspection::Status;

namespace {

QByteArray plist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries
           + "</dict></plist>\n";
}

const QByteArray sandboxedEntitlements =
    plist("<key>com.apple.security.app-sandbox</key><true/>"
          "<key>com.apple.security.network.client</key><true/>"
          "<key>keychain-access-groups</key><array><string>TEAM123456.shared</string></array>");

// A bundle "Tool.app" whose Contents/MacOS/Tool holds EXECUTABLE; Info.plist and CodeResources
// are the bytes the signature binds unless replaced afterwards.
QString writeBundle(const QString &folder, const QByteArray &executable, const QByteArray &info = {},
                    const QByteArray &resources = {})
{
    const QString app = folder + "/Tool.app";
    const QByteArray infoBytes = info.isEmpty() ? plist("<key>CFBundleExecutable</key><string>Tool</string>") : info;
    mach_o_fixtures::write(app + "/Contents/Info.plist", infoBytes);
    if (!resources.isEmpty())
        mach_o_fixtures::write(app + "/Contents/_CodeSignature/CodeResources", resources);
    mach_o_fixtures::write(app + "/Contents/MacOS/Tool", executable);
    ::chmod((app + "/Contents/MacOS/Tool").toUtf8().constData(), 0755);
    return app;
}

const QByteArray defaultInfo = plist("<key>CFBundleExecutable</key><string>Tool</string>");
const QByteArray defaultResources = plist("<key>files2</key><dict/>");

std::unique_ptr<code_signature_fixtures::Identity> &developer()
{
    static auto identity = code_signature_fixtures::makeIdentity("Developer ID Application: Test Maker (TEAM123456)",
                                                                 "TEAM123456");
    return identity;
}

Signature developerSignature()
{
    Signature signature;
    signature.identifier = "com.example.tool";
    signature.teamIdentifier = "TEAM123456";
    signature.flags = 0x10000;
    signature.entitlementsXML = sandboxedEntitlements;
    signature.infoPlist = defaultInfo;
    signature.codeResources = defaultResources;
    signature.signer = developer().get();
    return signature;
}

TEST(AppCodeSigningRules, FlagNamesKeepTheTableOrder)
{
    EXPECT_EQ(codeSigningFlagNames(0x10002), (QStringList{"Ad Hoc", "Hardened Runtime"}));
    EXPECT_EQ(codeSigningFlagNames(0x20002), (QStringList{"Ad Hoc", "Linker Signed"}));
    EXPECT_TRUE(codeSigningFlagNames(0).isEmpty());
    EXPECT_TRUE(codeSigningFlagNames(0x4 | 0x8 | 0x4000).isEmpty()); // bits outside the table
    EXPECT_EQ(codeSigningFlagNames(0xFFFFFFFF),
              (QStringList{"Host", "Ad Hoc", "Force Hard", "Force Kill", "Force Expiration", "Restrict",
                           "Enforcement", "Library Validation", "Hardened Runtime", "Linker Signed"}));
    EXPECT_TRUE(hasFlag(0x10002, 0x10000));
    EXPECT_FALSE(hasFlag(0x2, 0x10000));
    EXPECT_FALSE(hasFlag(0x10000, 0x10002)); // every bit of the entry must be set
}

TEST(AppCodeSigningRules, MessagesForResultCodes)
{
    EXPECT_EQ(securityMessage(-67061), "The code signature is invalid: the code or its signature was modified.");
    EXPECT_EQ(securityMessage(-1), "Code-signing inspection failed with status -1.");
    EXPECT_EQ(securityMessage(12345), "Code-signing inspection failed with status 12345.");
}

TEST(AppCodeSigningRules, DisplayValues)
{
    struct Case
    {
        QVariant value;
        QString text;
    };
    const QList<Case> cases{
        {QVariant(), "null"},
        {true, "true"},
        {false, "false"},
        {QString(" spaced "), " spaced "},
        {qint64(42), "42"},
        {1.5, "1.5"},
        {2.0, "2"},
        {QVariantList{"x", qint64(42), QVariantList{"y"}}, "x, 42, y"},
        {QVariantList{}, ""},
        {QVariantList{true, QVariant()}, "true, null"},
        {QVariantMap{{"b", qint64(1)}, {"a", QVariantList{"x"}}, {"C", true}},
         "{\n    \"C\": true,\n    \"a\": [\n        \"x\"\n    ],\n    \"b\": 1\n}"},
        {QByteArray::fromHex("0102030405"), "<01020304 05>"},
        {QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0), Qt::UTC), "2024-05-01 12:30:00 +0000"},
        // JSON cannot carry data: the whole dictionary is described instead.
        {QVariantMap{{"k", QByteArray("\x01", 1)}, {"a", qint64(1)}}, "{a = 1; k = <01>;}"},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(displayValue(entry.value), entry.text) << entry.text.toStdString();
}

TEST(AppCodeSigningRules, EntitlementRowsAreSortedByCharacterCode)
{
    const QList<AppEntitlement> rows = entitlementRows({{"b", true}, {"a", qint64(3)}, {"C", QString("x")}});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (AppEntitlement{"C", "x"}));
    EXPECT_EQ(rows[1], (AppEntitlement{"a", "3"}));
    EXPECT_EQ(rows[2], (AppEntitlement{"b", "true"}));
    EXPECT_EQ(rows[0].id(), "C");
}

TEST(AppCodeSigningRules, SectionRowsAndTitles)
{
    EXPECT_EQ(AppCodeSigningInspection::title(Status::valid), "Valid");
    EXPECT_EQ(AppCodeSigningInspection::title(Status::unsigned_), "Unsigned");
    EXPECT_EQ(AppCodeSigningInspection::title(Status::invalid), "Invalid");
    EXPECT_EQ(AppCodeSigningInspection::title(Status::unavailable), "Unavailable");
    EXPECT_EQ(appSandboxTitle(true), "Enabled");
    EXPECT_EQ(appSandboxTitle(false), "Disabled");
    EXPECT_EQ(appSandboxTitle(std::nullopt), "Unknown");

    AppCodeSigningInspection unsignedCode;
    unsignedCode.status_ = Status::unsigned_;
    unsignedCode.statusMessage = "The application is not code signed.";
    unsignedCode.appSandbox = false;
    EXPECT_EQ(codeSigningSection(unsignedCode),
              (QList<InspectorValue>{{"Status", "Unsigned"},
                                     {"Details", "The application is not code signed."},
                                     {"Hardened Runtime", "Disabled"},
                                     {"App Sandbox", "Disabled"}}));

    AppCodeSigningInspection full;
    full.status_ = Status::valid;
    full.statusMessage = "The code signature is valid.";
    full.signingIdentifier = "com.example.tool";
    full.teamIdentifier = "TEAM123456";
    full.format = "app bundle with Mach-O thin (arm64)";
    full.source = "embedded";
    full.authorities = {"Leaf", "Root"};
    full.flags = {"Ad Hoc", "Hardened Runtime"};
    full.hardenedRuntime = true;
    EXPECT_EQ(codeSigningSection(full),
              (QList<InspectorValue>{{"Status", "Valid"},
                                     {"Details", "The code signature is valid."},
                                     {"Signing Identifier", "com.example.tool"},
                                     {"Team ID", "TEAM123456"},
                                     {"Format", "app bundle with Mach-O thin (arm64)"},
                                     {"Source", "embedded"},
                                     {"Signing Identity", "Leaf"},
                                     {"Certificate Chain", "Leaf\nRoot"},
                                     {"Hardened Runtime", "Enabled"},
                                     {"App Sandbox", "Unknown"},
                                     {"Flags", "Ad Hoc, Hardened Runtime"}}));
}

SigningCertificate certificateNamed(const char *field, const char *text)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    if (field)
        X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), field, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char *>(text), -1, -1, 0);
    X509_sign(certificate, key, EVP_sha256());
    unsigned char *der = nullptr;
    const int length = i2d_X509(certificate, &der);
    SigningCertificate result{QByteArray(reinterpret_cast<const char *>(der), length)};
    OPENSSL_free(der);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return result;
}

TEST(AppCodeSigningRules, CertificateNamesFromTheListOrTheTrust)
{
    const SigningCertificate leaf = certificateNamed("CN", "Leaf Name");
    const SigningCertificate unit = certificateNamed("OU", "Unit Only");
    const SigningCertificate nameless = certificateNamed(nullptr, nullptr);
    QVariantMap listed{{kSecCodeInfoCertificates,
                        QVariantList{QVariant::fromValue(leaf), QVariant::fromValue(nameless), QVariant::fromValue(unit)}}};
    EXPECT_EQ(certificateNames(listed), (QStringList{"Leaf Name", "Unit Only"}));

    // The trust is looked at only when no certificates are listed.
    listed.insert(kSecCodeInfoTrust, QVariant::fromValue(SigningTrust{{unit}}));
    EXPECT_EQ(certificateNames(listed), (QStringList{"Leaf Name", "Unit Only"}));
    const QVariantMap trusted{{kSecCodeInfoTrust, QVariant::fromValue(SigningTrust{{unit, leaf}})}};
    EXPECT_EQ(certificateNames(trusted), (QStringList{"Unit Only", "Leaf Name"}));
    EXPECT_TRUE(certificateNames({{kSecCodeInfoTrust, QVariant::fromValue(SigningTrust{})}}).isEmpty());
    // A value of another type counts as missing.
    EXPECT_TRUE(certificateNames({{kSecCodeInfoTrust, QString("trust")}, {kSecCodeInfoCertificates, "x"}}).isEmpty());
    EXPECT_TRUE(certificateNames({}).isEmpty());
}

TEST(AppCodeSigningReader, ReadsDerEntitlements)
{
    const QVariantMap entitlements{{"com.apple.security.app-sandbox", true},
                                   {"count", qint64(-129)},
                                   {"big", qint64(1) << 40},
                                   {"groups", QVariantList{"a", QVariantList{"b"}}},
                                   {"nested", QVariantMap{{"on", false}}}};
    EXPECT_EQ(derEntitlements(code_signature_fixtures::derEntitlements(entitlements)), entitlements);
    EXPECT_EQ(derEntitlements(QByteArray::fromHex("70050201 01b000")), QVariantMap());

    const QByteArray valid = code_signature_fixtures::derEntitlements({{"key", true}});
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const QList<Case> malformed{
        {"empty", {}},
        {"another top tag", QByteArray::fromHex("30050201 01b000")},
        {"length past the end", QByteArray::fromHex("70060201 01b000")},
        {"trailing bytes", valid + '\0'},
        {"a key that is not a string", QByteArray::fromHex("700d0201 01b00830 06020101 0101ff")},
        {"an unknown value type", QByteArray::fromHex("700d0201 01b00830 060c016b 040100")},
        {"an integer of nine bytes", QByteArray::fromHex("70130201 01b00e30 0c0c016b 02090102 03040506 070809")},
        {"a five-byte length form", QByteArray::fromHex("70850000 00000502 0101b000")},
    };
    for (const Case &entry : malformed)
        EXPECT_FALSE(derEntitlements(entry.bytes)) << entry.name;
    for (qsizetype cut = 0; cut < valid.size(); ++cut)
        EXPECT_FALSE(derEntitlements(valid.first(cut))) << cut;
    // Nesting beyond the property lists' depth limit is refused.
    QVariant value = true;
    for (int i = 0; i < 200; ++i)
        value = QVariantList{value};
    EXPECT_FALSE(derEntitlements(code_signature_fixtures::derEntitlements({{"deep", value}})));
}

// The SuperBlob of a signed file and a way to rewrite a 32-bit big-endian field in it.
struct SignedFile
{
    QByteArray file;
    qint64 offset = 0;
    QByteArray super() const { return file.mid(offset); }
};

SignedFile makeSigned(const Signature &signature)
{
    SignedFile made;
    made.file = code_signature_fixtures::signedMachO(signature);
    made.offset = code_signature_fixtures::signatureOffset(made.file);
    return made;
}

void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

quint32 get32(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
           | quint32(quint8(bytes[at + 2])) << 8 | quint8(bytes[at + 3]);
}

TEST(AppCodeSigningReader, ParsesTheSuperBlobAndCodeDirectory)
{
    Signature signature = developerSignature();
    signature.entitlementsDER = code_signature_fixtures::derEntitlements({{"com.apple.security.app-sandbox", true}});
    const SignedFile made = makeSigned(signature);
    const SuperBlobParse parse = parseSuperBlob(made.super());
    ASSERT_EQ(parse.status, errSecSuccess);
    ASSERT_EQ(parse.signature.codeDirectories.size(), 1);
    const CodeDirectory &directory = parse.signature.codeDirectories.first();
    EXPECT_EQ(directory.version, 0x20200u);
    EXPECT_EQ(directory.flags, 0x10000u);
    EXPECT_EQ(directory.identifier, "com.example.tool");
    EXPECT_EQ(directory.teamIdentifier, "TEAM123456");
    EXPECT_EQ(directory.hashType, 2);
    EXPECT_EQ(directory.hashSize, 32);
    EXPECT_EQ(directory.pageSizeLog2, 12);
    EXPECT_EQ(quint64(directory.codeLimit), quint64(made.offset));
    EXPECT_EQ(directory.codeSlotCount, quint32((made.offset + 4095) / 4096));
    EXPECT_EQ(directory.specialSlotCount, 7u);
    EXPECT_TRUE(directory.specialSlotHash(1));
    EXPECT_FALSE(directory.specialSlotHash(4)); // zero: nothing bound
    EXPECT_FALSE(directory.specialSlotHash(8)); // beyond the slots
    EXPECT_TRUE(parse.signature.requirements);
    EXPECT_TRUE(parse.signature.entitlements);
    EXPECT_TRUE(parse.signature.derEntitlements);
    EXPECT_FALSE(parse.signature.cms.isEmpty());
    const auto cms = cmsDetails(parse.signature.cms);
    ASSERT_TRUE(cms);
    ASSERT_EQ(cms->certificates.size(), 2);
    EXPECT_EQ(subjectSummary(cms->certificates[0]), "Developer ID Application: Test Maker (TEAM123456)");
    EXPECT_EQ(subjectSummary(cms->certificates[1]), "Brindlex Test Root CA");
    ASSERT_TRUE(cms->signingTime);
    EXPECT_LE(std::abs(cms->signingTime->secsTo(QDateTime::currentDateTimeUtc())), 300);
    EXPECT_TRUE(cmsSignatureMatches(parse.signature.cms, directory.blob));
    QByteArray other = directory.blob;
    other[other.size() - 1] = char(other.back() ^ 1);
    EXPECT_FALSE(cmsSignatureMatches(parse.signature.cms, other));
}

TEST(AppCodeSigningReader, RefusesMalformedBlobsWithAClearCode)
{
    const SignedFile made = makeSigned(developerSignature());
    const QByteArray super = made.super();
    const quint32 directoryAt = get32(super, 16); // the first index entry is the CodeDirectory
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> change;
        OSStatus status;
    };
    const QList<Case> cases{
        {"another magic", [](QByteArray &b) { put32(b, 0, 0xFADE0CC1); }, errSecCSBadObjectFormat},
        {"a length past the data", [](QByteArray &b) { put32(b, 4, quint32(b.size() + 1)); }, errSecCSBadObjectFormat},
        {"a length below the header", [](QByteArray &b) { put32(b, 4, 11); }, errSecCSBadObjectFormat},
        {"more entries than fit", [](QByteArray &b) { put32(b, 8, 0xFFFFFFFF); }, errSecCSBadObjectFormat},
        {"an entry past the end", [](QByteArray &b) { put32(b, 16, 0xFFFFFFF0); }, errSecCSBadObjectFormat},
        {"a slot twice", [](QByteArray &b) { put32(b, 20, 0); }, errSecCSBadObjectFormat},
        {"a blob length past the end",
         [&](QByteArray &b) { put32(b, directoryAt + 4, 0x7FFFFFFF); }, errSecCSBadObjectFormat},
        {"an unknown digest", [&](QByteArray &b) { b[directoryAt + 37] = char(9); }, errSecCSUnsupportedDigestAlgorithm},
        {"a hash size that does not fit the digest", [&](QByteArray &b) { b[directoryAt + 36] = char(20); },
         errSecCSBadObjectFormat},
        {"fewer code slots than pages",
         [&](QByteArray &b) { put32(b, directoryAt + 28, get32(b, directoryAt + 28) - 1); }, errSecCSBadObjectFormat},
        {"a hash table past the blob", [&](QByteArray &b) { put32(b, directoryAt + 16, 0xFFFFFF00); },
         errSecCSBadObjectFormat},
        {"special slots below the header", [&](QByteArray &b) { put32(b, directoryAt + 24, 0x10000000); },
         errSecCSBadObjectFormat},
        {"an identifier outside the blob", [&](QByteArray &b) { put32(b, directoryAt + 20, 0xFFFFFFFF); },
         errSecCSBadObjectFormat},
        {"a code limit whose pages do not match", [&](QByteArray &b) { put32(b, directoryAt + 32, 1); },
         errSecCSBadObjectFormat},
        {"an old version", [&](QByteArray &b) { put32(b, directoryAt + 8, 0x20000); }, errSecCSBadObjectFormat},
        {"entitlements with another magic",
         [&](QByteArray &b) { put32(b, get32(b, 12 + 2 * 8 + 4), 0xFADE7172); }, errSecCSBadObjectFormat},
    };
    for (const Case &entry : cases) {
        QByteArray changed = super;
        entry.change(changed);
        EXPECT_EQ(parseSuperBlob(changed).status, entry.status) << entry.name;
    }
    // Every cut of the SuperBlob is refused, never read past.
    const qsizetype length = get32(super, 4);
    for (qsizetype cut = 0; cut < length; ++cut)
        EXPECT_NE(parseSuperBlob(QByteArrayView(super).first(cut)).status, errSecSuccess) << cut;
}

class SignedBundle : public testing::Test
{
protected:
    QTemporaryDir dir;

    AppCodeSigningInspection inspectFile(const QByteArray &executable, const QByteArray &info = defaultInfo,
                                         const QByteArray &resources = defaultResources)
    {
        return inspectCodeSigning(writeBundle(dir.path(), executable, info, resources));
    }
};

TEST_F(SignedBundle, ReportsADeveloperSignature)
{
    const AppCodeSigningInspection signing = inspectFile(makeSigned(developerSignature()).file);
    EXPECT_EQ(signing.status_, Status::valid);
    EXPECT_EQ(signing.statusMessage, "The code signature is valid.");
    EXPECT_EQ(signing.signingIdentifier, "com.example.tool");
    EXPECT_EQ(signing.teamIdentifier, "TEAM123456");
    EXPECT_EQ(signing.format, "app bundle with Mach-O thin (arm64)");
    EXPECT_EQ(signing.source, "embedded");
    EXPECT_EQ(signing.authorities,
              (QStringList{"Developer ID Application: Test Maker (TEAM123456)", "Brindlex Test Root CA"}));
    EXPECT_EQ(signing.flags, QStringList{"Hardened Runtime"});
    EXPECT_TRUE(signing.hardenedRuntime);
    EXPECT_EQ(signing.appSandbox, true);
    EXPECT_EQ(signing.entitlements,
              (QList<AppEntitlement>{{"com.apple.security.app-sandbox", "true"},
                                     {"com.apple.security.network.client", "true"},
                                     {"keychain-access-groups", "TEAM123456.shared"}}));
}

TEST_F(SignedBundle, ReadsOtherDigestsAndDerEntitlements)
{
    for (const uint8_t hashType : {uint8_t(1), uint8_t(4)}) {
        Signature signature = developerSignature();
        signature.hashType = hashType;
        signature.entitlementsXML.reset();
        signature.entitlementsDER = code_signature_fixtures::derEntitlements(
            {{"com.apple.security.app-sandbox", false}, {"com.apple.developer.team-identifier", "OTHER"}});
        const AppCodeSigningInspection signing = inspectFile(makeSigned(signature).file);
        EXPECT_EQ(signing.status_, Status::valid) << int(hashType) << signing.statusMessage.toStdString();
        EXPECT_EQ(signing.appSandbox, false);
        EXPECT_EQ(signing.teamIdentifier, "TEAM123456"); // the signature's own comes first
        EXPECT_EQ(signing.entitlements.size(), 2);
    }
}

TEST_F(SignedBundle, FindsTheTeamInTheEntitlementsOrTheCertificate)
{
    Signature signature = developerSignature();
    signature.teamIdentifier.reset();
    signature.entitlementsXML =
        plist("<key>com.apple.developer.team-identifier</key><string>ENTITLED1</string>"
              "<key>com.apple.security.app-sandbox</key><string>YES</string>");
    AppCodeSigningInspection signing = inspectFile(makeSigned(signature).file);
    EXPECT_EQ(signing.status_, Status::valid);
    // The certificate's unit names the team when the signature does not.
    EXPECT_EQ(signing.teamIdentifier, "TEAM123456");
    EXPECT_EQ(signing.appSandbox, false); // a string, not a Boolean

    const auto unitless = code_signature_fixtures::makeIdentity("Plain Signer", QString());
    signature.signer = unitless.get();
    signing = inspectFile(makeSigned(signature).file);
    EXPECT_EQ(signing.teamIdentifier, "ENTITLED1");
    EXPECT_EQ(signing.authorities, (QStringList{"Plain Signer", "Brindlex Test Root CA"}));
}

TEST_F(SignedBundle, ReportsAnAdHocSignature)
{
    for (const bool emptyCMS : {false, true}) {
        Signature signature;
        signature.identifier = "Tool";
        signature.flags = 0x20002;
        signature.emptyCMS = emptyCMS;
        const AppCodeSigningInspection signing = inspectFile(makeSigned(signature).file);
        EXPECT_EQ(signing.status_, Status::valid) << signing.statusMessage.toStdString();
        EXPECT_EQ(signing.flags, (QStringList{"Ad Hoc", "Linker Signed"}));
        EXPECT_FALSE(signing.hardenedRuntime);
        EXPECT_TRUE(signing.authorities.isEmpty());
        EXPECT_FALSE(signing.teamIdentifier);
        EXPECT_EQ(signing.appSandbox, false); // valid, without an entitlements dictionary
        EXPECT_TRUE(signing.entitlements.isEmpty());
    }
}

TEST_F(SignedBundle, ReportsCodeWithoutASignature)
{
    mach_o_fixtures::Thin thin;
    thin.commands.append(mach_o_fixtures::stringCommand(0xC, "/usr/lib/libSystem.B.dylib", 24));
    const AppCodeSigningInspection signing = inspectFile(mach_o_fixtures::thin(thin));
    EXPECT_EQ(signing.status_, Status::unsigned_);
    EXPECT_EQ(signing.statusMessage, "The application is not code signed.");
    EXPECT_EQ(signing.format, "app bundle with Mach-O thin (arm64)");
    EXPECT_EQ(signing.appSandbox, false);
    EXPECT_FALSE(signing.hardenedRuntime);
    EXPECT_TRUE(signing.flags.isEmpty());
    EXPECT_FALSE(signing.signingIdentifier);
    EXPECT_EQ(appSandboxTitle(signing.appSandbox), "Disabled");

    // A script is not signed either, and a pipe in its place never blocks the reader.
    EXPECT_EQ(inspectFile("#!/bin/sh\necho hi\n").status_, Status::unsigned_);
    const QString app = dir.path() + "/Tool.app";
    QFile::remove(app + "/Contents/MacOS/Tool");
    ASSERT_EQ(::mkfifo((app + "/Contents/MacOS/Tool").toUtf8().constData(), 0700), 0);
    EXPECT_EQ(inspectCodeSigning(app).status_, Status::unsigned_);
}

TEST_F(SignedBundle, ReportsAPathWithoutCode)
{
    const AppCodeSigningInspection signing = inspectCodeSigning(dir.path() + "/Missing.app");
    EXPECT_EQ(signing.status_, Status::unavailable);
    EXPECT_EQ(signing.statusMessage, "The code could not be found at its path.");
    EXPECT_FALSE(signing.appSandbox);
    EXPECT_FALSE(signing.format);
    EXPECT_EQ(AppCodeSigningInspection::title(signing.status_), "Unavailable");
}

TEST_F(SignedBundle, ReportsBrokenSignaturesAsInvalid)
{
    struct Case
    {
        const char *name;
        std::function<void(Signature &)> sign;
        std::function<void(QByteArray &file, qint64 superBlob)> damage;
        std::function<void(const QString &app)> afterwards;
        QString message;
        std::optional<bool> appSandbox;
    };
    const auto none = [](auto &&...) {};
    const QString modified = "The code signature is invalid: the code or its signature was modified.";
    const QList<Case> cases{
        {"a changed code byte", none, [](QByteArray &file, qint64) { file[600] = char(file[600] ^ 1); }, none,
         modified, true},
        {"a changed code byte, no entitlements",
         [](Signature &s) { s.entitlementsXML.reset(); },
         [](QByteArray &file, qint64) { file[5000] = char(file[5000] ^ 1); }, none, modified, std::nullopt},
        {"a changed identifier under the CMS", none,
         [](QByteArray &file, qint64 at) {
             const qsizetype name = file.indexOf("com.example.tool", at);
             file[name] = 'C';
         },
         none, modified, true},
        {"unbound entitlements", [](Signature &s) { s.bindEntitlements = false; }, none, none, modified, true},
        {"changed entitlements", none,
         [](QByteArray &file, qint64 at) {
             const qsizetype key = file.indexOf("network.client", at);
             file[key] = 'N';
         },
         none, modified, true},
        {"an Info.plist changed after signing", none, none,
         [](const QString &app) { mach_o_fixtures::write(app + "/Contents/Info.plist", defaultInfo + " "); },
         "The Info.plist bound to the signature is missing or was modified.", true},
        {"missing sealed resources", none, none,
         [](const QString &app) { QFile::remove(app + "/Contents/_CodeSignature/CodeResources"); },
         "The sealed resources of the bundle are missing.", true},
        {"changed sealed resources", none, none,
         [](const QString &app) {
             mach_o_fixtures::write(app + "/Contents/_CodeSignature/CodeResources", defaultResources + " ");
         },
         "The sealed resources of the bundle were modified.", true},
        {"no signer and not ad hoc", [](Signature &s) { s.signer = nullptr; }, none, none,
         "The code signature cannot be verified: it has no signer and is not ad hoc.", true},
        {"a signature cut short by the end of the file", none,
         [](QByteArray &file, qint64 at) { file.truncate(at + 100); }, none,
         "The code signature is malformed or truncated.", std::nullopt},
        {"a CMS blob that is not CMS", none,
         [](QByteArray &file, qint64 at) {
             const qsizetype wrapper = file.indexOf(QByteArray::fromHex("fade0b01"), at);
             file[wrapper + 8] = char(0x05);
         },
         none, "The code signature is malformed or truncated.", true},
    };
    for (const Case &entry : cases) {
        Signature signature = developerSignature();
        entry.sign(signature);
        SignedFile made = makeSigned(signature);
        entry.damage(made.file, made.offset);
        const QString app = writeBundle(dir.path(), made.file, defaultInfo, defaultResources);
        entry.afterwards(app);
        const AppCodeSigningInspection signing = inspectCodeSigning(app);
        EXPECT_EQ(signing.status_, Status::invalid) << entry.name;
        EXPECT_EQ(signing.statusMessage, entry.message) << entry.name;
        EXPECT_EQ(signing.appSandbox, entry.appSandbox) << entry.name;
        EXPECT_EQ(AppCodeSigningInspection::title(signing.status_), "Invalid");
    }
}

QByteArray dataEntry(const QByteArray &bytes)
{
    return "<data>" + bytes.toBase64() + "</data>";
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

TEST_F(SignedBundle, ChecksTheFilesCodeResourcesSeals)
{
    const QByteArray modern = plist(
        "<key>files2</key><dict>"
        "<key>Resources/a.txt</key><dict><key>hash2</key>" + dataEntry(sha256("alpha")) + "</dict>"
        "<key>Resources/b.txt</key><dict><key>hash</key>"
        + dataEntry(QCryptographicHash::hash("beta", QCryptographicHash::Sha1)) + "</dict>"
        "<key>Resources/extra.txt</key><dict><key>hash2</key>" + dataEntry(sha256("x"))
        + "<key>optional</key><true/></dict>"
        "<key>Resources/current</key><dict><key>symlink</key><string>a.txt</string></dict>"
        "<key>Frameworks/Kit.framework</key><dict><key>cdhash</key>" + dataEntry("0123") + "</dict>"
        "</dict>");
    const QByteArray legacy = plist("<key>files</key><dict><key>Resources/a.txt</key>"
                                    + dataEntry(QCryptographicHash::hash("alpha", QCryptographicHash::Sha1))
                                    + "</dict>");
    const QByteArray escaping = plist("<key>files2</key><dict><key>Resources/../../x</key><dict><key>hash2</key>"
                                      + dataEntry(sha256("")) + "</dict></dict>");
    struct Case
    {
        const char *name;
        QByteArray table;
        std::function<void(const QString &contents)> change;
        Status status;
    };
    const auto none = [](const QString &) {};
    const QList<Case> cases{
        {"everything in place", modern, none, Status::valid},
        {"the older table", legacy, none, Status::valid},
        {"a changed file", modern,
         [](const QString &c) { mach_o_fixtures::write(c + "/Resources/a.txt", "alphA"); }, Status::invalid},
        {"a changed file in the older table", legacy,
         [](const QString &c) { mach_o_fixtures::write(c + "/Resources/a.txt", "alphA"); }, Status::invalid},
        {"a missing file", modern, [](const QString &c) { QFile::remove(c + "/Resources/b.txt"); }, Status::invalid},
        {"a link to a changed target", modern,
         [](const QString &c) {
             QFile::remove(c + "/Resources/current");
             QFile::link("b.txt", c + "/Resources/current");
         },
         Status::invalid},
        {"a file swapped for a link to the same bytes", modern,
         [](const QString &c) {
             mach_o_fixtures::write(c + "/copy.txt", "alpha");
             QFile::remove(c + "/Resources/a.txt");
             QFile::link("../copy.txt", c + "/Resources/a.txt");
         },
         Status::invalid},
        {"missing nested code", modern, [](const QString &c) { QDir(c + "/Frameworks").removeRecursively(); },
         Status::invalid},
        {"a sealed path that leaves the bundle", escaping, none, Status::invalid},
        {"a table that is not a property list", "not a list", none, Status::invalid},
    };
    for (const Case &entry : cases) {
        QTemporaryDir folder;
        Signature signature = developerSignature();
        signature.codeResources = entry.table;
        const QString app = writeBundle(folder.path(), makeSigned(signature).file, defaultInfo, entry.table);
        const QString contents = app + "/Contents";
        mach_o_fixtures::write(contents + "/Resources/a.txt", "alpha");
        mach_o_fixtures::write(contents + "/Resources/b.txt", "beta");
        QFile::link("a.txt", contents + "/Resources/current");
        QDir().mkpath(contents + "/Frameworks/Kit.framework");
        entry.change(contents);
        const AppCodeSigningInspection signing = inspectCodeSigning(app);
        EXPECT_EQ(signing.status_, entry.status) << entry.name << ": " << signing.statusMessage.toStdString();
        if (entry.status == Status::invalid && entry.table.startsWith("<?xml")) {
            EXPECT_EQ(signing.statusMessage, "A sealed resource of the bundle is missing or was modified.")
                << entry.name;
        }
    }
}

TEST_F(SignedBundle, ChecksEverySliceOfAUniversalFile)
{
    Signature signature;
    signature.flags = 0x2;
    const QByteArray arm = makeSigned(signature).file;
    mach_o_fixtures::Thin intel;
    intel.cpuType = 0x01000007;
    const QByteArray partial = mach_o_fixtures::fat({{0x01000007, mach_o_fixtures::thin(intel)}, {0x0100000C, arm}});
    AppCodeSigningInspection signing = inspectFile(partial);
    EXPECT_EQ(signing.status_, Status::invalid);
    EXPECT_EQ(signing.format, "app bundle with Mach-O universal (x86_64 arm64)");
    // The arm64 slice is the one reported.
    EXPECT_EQ(signing.flags, QStringList{"Ad Hoc"});

    const QByteArray both = mach_o_fixtures::fat({{0x0100000C, arm}, {0x0100000C, arm}});
    EXPECT_EQ(inspectFile(both).status_, Status::valid);
}

TEST_F(SignedBundle, InspectsTheBundleEndToEnd)
{
    const QByteArray info = plist("<key>CFBundleExecutable</key><string>Tool</string>"
                                  "<key>CFBundleIdentifier</key><string>com.example.tool</string>");
    Signature signature = developerSignature();
    signature.infoPlist = info;
    const QString app = writeBundle(dir.path(), makeSigned(signature).file, info, defaultResources);
    const Outcome outcome = inspect(app);
    ASSERT_TRUE(std::holds_alternative<AppBundleInspectionResult>(outcome));
    const AppCodeSigningInspection &signing = std::get<AppBundleInspectionResult>(outcome).codeSigning;
    EXPECT_EQ(signing.status_, Status::valid) << signing.statusMessage.toStdString();
    EXPECT_EQ(signing.signingIdentifier, "com.example.tool");
    EXPECT_EQ(signing.entitlements.size(), 3);
    EXPECT_EQ(signing, inspectCodeSigning(app));
}

class LinkerSignedBundle : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mach_o_fixtures::haveToolchain())
            GTEST_SKIP() << "clang, ld64.lld or llvm-lipo is not installed";
        QString log;
        ASSERT_TRUE(mach_o_fixtures::buildToolchainFixtures(tools.path(), &log)) << log.toStdString();
    }

    QByteArray read(const QString &name)
    {
        QFile file(tools.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir tools;
    QTemporaryDir dir;
};

TEST_F(LinkerSignedBundle, ReadsTheLinkersAdHocSignature)
{
    const QString app = writeBundle(dir.path(), read("main"));
    AppCodeSigningInspection signing = inspectCodeSigning(app);
    EXPECT_EQ(signing.status_, Status::valid) << signing.statusMessage.toStdString();
    EXPECT_EQ(signing.signingIdentifier, "main");
    EXPECT_EQ(signing.flags, (QStringList{"Ad Hoc", "Linker Signed"}));
    EXPECT_EQ(signing.format, "app bundle with Mach-O thin (arm64)");

    // A bare Mach-O file is code of its own, and a changed instruction breaks its signature.
    EXPECT_EQ(inspectCodeSigning(tools.filePath("libA.dylib")).format, "Mach-O thin (arm64)");
    EXPECT_EQ(inspectCodeSigning(tools.filePath("libA.dylib")).status_, Status::valid);
    QByteArray changed = read("main");
    changed[41] = char(changed[41] ^ 0x20); // the first segment's name, inside the hashed header
    signing = inspectCodeSigning(writeBundle(dir.path(), changed));
    EXPECT_EQ(signing.status_, Status::invalid);

    // The linker signs arm64 only: an x86_64 library is unsigned, a universal one half signed.
    EXPECT_EQ(inspectCodeSigning(tools.filePath("libAx.dylib")).status_, Status::unsigned_);
    EXPECT_EQ(inspectCodeSigning(tools.filePath("libU.dylib")).status_, Status::invalid);
}

} // namespace
