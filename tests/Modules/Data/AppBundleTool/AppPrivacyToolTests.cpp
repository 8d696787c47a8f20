#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/AppPrivacyTool.h"
#include "Modules/Data/AppBundleTool/AppCodeSigning.h"
#include "Modules/Data/AppBundleTool/PropertyList.h"

#include "MachOFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace AppBundleInspectorService;
using namespace AppBundleInspectorText;

namespace {

QByteArray plist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

QByteArray binary(const QByteArray &xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    if (!root)
        return {};
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    const QByteArray out(bytes, qsizetype(length));
    free(bytes);
    return out;
}

QStringList ids(const QList<AppPrivacyWarning> &warnings)
{
    QStringList out;
    for (const AppPrivacyWarning &warning : warnings)
        out.append(warning.id);
    return out;
}

TEST(AppPrivacyInspector, ReadsUsageDescriptions)
{
    const QVariantMap info{
        {"NSCameraUsageDescription", "   "},
        {"NSMicrophoneUsageDescription", "Plain words"},
        {"NSContactsUsageDescription", 5},
        {"NSLocationUsageDescription", "Where you are"},
        {"NSLocationAlwaysAndWhenInUseUsageDescription", "Always"},
        {"NSFooUsageDescription", "Not in the table"},
        {"NSDesktopFolderUsageDescription", QVariantList{"a", true}},
    };
    const QVariantMap localized{{"NSMicrophoneUsageDescription", "Localised words"}};
    const AppPrivacyInspection privacy = inspectPrivacy("/nowhere.app", info, localized, {});
    QList<AppPrivacyUsageDescription> expected{
        {"NSCameraUsageDescription", "Camera", "   "},
        {"NSContactsUsageDescription", "Contacts", "5"},
        {"NSDesktopFolderUsageDescription", "Desktop Folder", "a, true"},
        {"NSLocationAlwaysAndWhenInUseUsageDescription", "Location", "Always"},
        {"NSLocationUsageDescription", "Location", "Where you are"},
        {"NSMicrophoneUsageDescription", "Microphone", "Localised words"},
    };
    EXPECT_EQ(privacy.usageDescriptions, expected);
    ASSERT_EQ(privacy.warnings.size(), 1);
    EXPECT_EQ(privacy.warnings[0].id, "empty-usage-description-NSCameraUsageDescription");
    EXPECT_EQ(privacy.warnings[0].message, "NSCameraUsageDescription is present but its explanation is empty.");

    // An empty text and line breaks count as empty; a key absent everywhere gives nothing.
    QList<AppPrivacyWarning> warnings;
    EXPECT_EQ(usageDescription("NSMotionUsageDescription", {{"NSMotionUsageDescription", "\n\t "}}, {}, warnings)
                  ->value,
              "\n\t ");
    EXPECT_FALSE(usageDescription("NSMotionUsageDescription", {}, {}, warnings));
    EXPECT_EQ(ids(warnings), QStringList{"empty-usage-description-NSMotionUsageDescription"});
    EXPECT_EQ(usageDescriptionTitles().size(), 27);
    EXPECT_EQ(capabilityTitles().size(), 24);
}

TEST(AppPrivacyInspector, TakesCapabilitiesFromEntitlements)
{
    struct Case
    {
        const char *key;
        std::optional<const char *> title;
        bool warns;
    };
    const Case cases[] = {
        {"com.apple.security.app-sandbox", "App Sandbox", false},
        {"keychain-access-groups", "Keychain Access Groups", false},
        {"com.apple.security.temporary-exception.files.absolute-path.read-only", "Temporary Sandbox Exception", true},
        {"com.example.com.apple.security.temporary-exception.x", std::nullopt, false},
        {"com.apple.security.Temporary-exception.x", std::nullopt, false},
        {"com.apple.security.get-task-allow", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QList<AppPrivacyWarning> warnings;
        const auto row = capability({c.key, "true"}, warnings);
        ASSERT_EQ(row.has_value(), c.title.has_value());
        if (row) {
            EXPECT_EQ(*row, (AppPrivacyCapability{c.key, *c.title, "true"}));
        }
        ASSERT_EQ(warnings.size(), c.warns ? 1 : 0);
        if (c.warns) {
            EXPECT_EQ(warnings[0].id, QStringLiteral("temporary-exception-") + c.key);
            EXPECT_EQ(warnings[0].message,
                      QStringLiteral("The app uses the temporary sandbox exception ") + c.key + ".");
        }
    }
}

TEST(AppPrivacyInspector, RendersValuesAsText)
{
    const QDateTime date(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    const std::pair<QVariant, QString> cases[] = {
        {QVariant(), "null"},
        {true, "true"},
        {"  text ", "  text "},
        {qint64(42), "42"},
        {1.5, "1.5"},
        {QVariantList{"x", qint64(42), QVariantList{"y"}}, "x, 42, y"},
        {QVariantList{}, ""},
        {QVariantMap{{"b", 1}, {"a", QVariantList{true}}}, "{\n    \"a\": [\n        true\n    ],\n    \"b\": 1\n}"},
        {QByteArray("ab"), "<6162>"},
        {date, "2024-01-02 03:04:05 +0000"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(displayValue(value), text);
    // A dictionary the JSON writer refuses (a date inside) is described instead.
    const QString described = displayValue(QVariant(QVariantMap{{"when", date}}));
    EXPECT_TRUE(described.contains("when = 2024-01-02 03:04:05 +0000;")) << described.toStdString();
}

class PrivacyManifests : public testing::Test
{
protected:
    QString put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = app + '/' + relative;
        EXPECT_TRUE(mach_o_fixtures::write(path, bytes)) << path.toStdString();
        return path;
    }
    AppPrivacyManifest read(const QString &relative, const QByteArray &bytes, QList<AppPrivacyWarning> &warnings)
    {
        return privacyManifest(put(relative, bytes), app, warnings);
    }

    QTemporaryDir dir;
    QString app = dir.filePath("M.app");
};

TEST_F(PrivacyManifests, ReadsEveryDeclaredPart)
{
    const QByteArray xml = plist(
        "<dict><key>NSPrivacyTracking</key><true/>"
        "<key>NSPrivacyTrackingDomains</key><array><string>b.example</string><string>a.example</string></array>"
        "<key>NSPrivacyAccessedAPITypes</key><array>"
        "<dict><key>NSPrivacyAccessedAPIType</key><string>NSPrivacyAccessedAPICategoryFileTimestamp</string>"
        "<key>NSPrivacyAccessedAPITypeReasons</key><array><string>C617.1</string><string>3B52.1</string></array></dict>"
        "<dict><key>NSPrivacyAccessedAPITypeReasons</key><array><string>CA92.1</string></array></dict>"
        "</array>"
        "<key>NSPrivacyCollectedDataTypes</key><array>"
        "<dict><key>NSPrivacyCollectedDataType</key><string>NSPrivacyCollectedDataTypeEmailAddress</string>"
        "<key>NSPrivacyCollectedDataTypeLinked</key><false/><key>NSPrivacyCollectedDataTypeTracking</key><true/>"
        "<key>NSPrivacyCollectedDataTypePurposes</key><array><string>Analytics</string><string>AppFunctionality</string></array></dict>"
        "<dict><key>NSPrivacyCollectedDataTypeLinked</key><string>YES</string></dict>"
        "</array><key>Other</key><string>ignored</string></dict>");
    for (const bool asBinary : {false, true}) {
        SCOPED_TRACE(asBinary ? "binary" : "XML");
        QList<AppPrivacyWarning> warnings;
        const AppPrivacyManifest manifest
            = read("Contents/Resources/PrivacyInfo.xcprivacy", asBinary ? binary(xml) : xml, warnings);
        const QString path = "Contents/Resources/PrivacyInfo.xcprivacy";
        EXPECT_EQ(manifest.relativePath, path);
        EXPECT_EQ(manifest.tracking, true);
        EXPECT_EQ(manifest.trackingDomains, (QStringList{"a.example", "b.example"}));
        EXPECT_EQ(manifest.accessedAPIs,
                  (QList<AppPrivacyAccessedAPI>{
                      {path + "-api-0", "NSPrivacyAccessedAPICategoryFileTimestamp", {"C617.1", "3B52.1"}},
                      {path + "-api-1", "Unknown API Category", {"CA92.1"}}}));
        EXPECT_EQ(manifest.collectedDataTypes,
                  (QList<AppPrivacyCollectedData>{
                      {path + "-data-0", "NSPrivacyCollectedDataTypeEmailAddress", false, true,
                       {"Analytics", "AppFunctionality"}},
                      {path + "-data-1", "Unknown Data Type", std::nullopt, std::nullopt, {}}}));
        EXPECT_FALSE(manifest.errorMessage);
        EXPECT_TRUE(warnings.isEmpty());
    }
}

TEST_F(PrivacyManifests, WarnsAboutMissingReasonsAndUndeclaredTracking)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        QStringList domains;
        QStringList warnings;
    };
    const QString path = "Contents/Resources/PrivacyInfo.xcprivacy";
    const QByteArray domains = "<key>NSPrivacyTrackingDomains</key><array><string>t.example</string></array>";
    const Case cases[] = {
        {"domains without tracking", domains, {"t.example"}, {"tracking-domains-" + path}},
        {"domains with tracking false", domains + "<key>NSPrivacyTracking</key><false/>", {"t.example"},
         {"tracking-domains-" + path}},
        {"domains with tracking", domains + "<key>NSPrivacyTracking</key><true/>", {"t.example"}, {}},
        {"tracking written as a number", domains + "<key>NSPrivacyTracking</key><integer>1</integer>",
         {"t.example"}, {"tracking-domains-" + path}},
        {"a number among the domains",
         "<key>NSPrivacyTrackingDomains</key><array><string>t.example</string><integer>3</integer></array>", {}, {}},
        {"an API without reasons or category",
         "<key>NSPrivacyAccessedAPITypes</key><array><dict/><dict><key>NSPrivacyAccessedAPIType</key>"
         "<string>Disk</string><key>NSPrivacyAccessedAPITypeReasons</key><array/></dict></array>",
         {}, {"missing-reasons-" + path + "-api-0", "missing-reasons-" + path + "-api-1"}},
        {"APIs mixed with a string", "<key>NSPrivacyAccessedAPITypes</key><array><dict/><string>x</string></array>",
         {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<AppPrivacyWarning> warnings;
        const AppPrivacyManifest manifest = read(path, plist("<dict>" + c.body + "</dict>"), warnings);
        EXPECT_EQ(manifest.trackingDomains, c.domains);
        EXPECT_EQ(ids(warnings), c.warnings);
    }
    QList<AppPrivacyWarning> warnings;
    read(path, plist("<dict><key>NSPrivacyAccessedAPITypes</key><array><dict/></array>" + domains + "</dict>"),
         warnings);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].message, path + " declares Unknown API Category without any approved reason codes.");
    EXPECT_EQ(warnings[1].message, path + " declares tracking domains but does not enable NSPrivacyTracking.");
}

TEST_F(PrivacyManifests, ReportsFilesThatAreNoDictionaryList)
{
    QByteArray cyclic("bplist00"); // an array holding itself
    cyclic.append(char(0xA1)).append(char(0x00)).append(char(0x08));
    QByteArray trailer(26, '\0');
    trailer.append(char(1)).append(char(1));
    for (const quint64 value : {quint64(1), quint64(0), quint64(10)})
        for (int shift = 56; shift >= 0; shift -= 8)
            trailer.append(char((value >> shift) & 0xFF));
    cyclic.append(trailer.right(32));
    const std::pair<const char *, QByteArray> cases[] = {
        {"text", "not a property list"},
        {"a list at the root", plist("<array><string>x</string></array>")},
        {"a string at the root", plist("<string>x</string>")},
        {"an empty file", ""},
        {"nesting past the limit", plist("<dict><key>a</key>" + QByteArray("<array>").repeated(300)
                                         + QByteArray("</array>").repeated(300) + "</dict>")},
        {"a binary list that holds itself", cyclic},
        {"truncated binary", binary(plist("<dict><key>NSPrivacyTracking</key><true/></dict>")).chopped(6)},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        QList<AppPrivacyWarning> warnings;
        const QString path = "Contents/Frameworks/Kit.framework/Resources/PrivacyInfo.xcprivacy";
        const AppPrivacyManifest manifest = read(path, bytes, warnings);
        const QString message = "The privacy manifest at " + path + " could not be read as a property list.";
        EXPECT_EQ(manifest.errorMessage, message);
        EXPECT_FALSE(manifest.tracking);
        EXPECT_TRUE(manifest.trackingDomains.isEmpty() && manifest.accessedAPIs.isEmpty()
                    && manifest.collectedDataTypes.isEmpty());
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0], (AppPrivacyWarning{"invalid-manifest-" + path, message}));
    }
    // Past the read limit the file is not read at all.
    QList<AppPrivacyWarning> warnings;
    const QString big = put("Contents/Resources/PrivacyInfo.xcprivacy", QByteArray());
    ASSERT_EQ(::truncate(big.toUtf8().constData(), PropertyList::maximumFileSize + 1), 0);
    EXPECT_TRUE(privacyManifest(big, app, warnings).errorMessage);
}

TEST_F(PrivacyManifests, FindsOnlyRegularFilesWithTheExactName)
{
    const QByteArray empty = plist("<dict/>");
    put("Contents/Resources/PrivacyInfo.xcprivacy", empty);
    put("Contents/Frameworks/Kit10.framework/Versions/A/Resources/PrivacyInfo.xcprivacy", empty);
    put("Contents/Frameworks/Kit2.framework/Versions/A/Resources/PrivacyInfo.xcprivacy", empty);
    put("Contents/Frameworks/.hidden/PrivacyInfo.xcprivacy", empty);
    put("Contents/Resources/privacyinfo.xcprivacy", empty);
    put("Contents/Other/PrivacyInfo.xcprivacy/inside", empty); // a folder of that name
    QDir().mkpath(app + "/Contents/Linked");
    ASSERT_EQ(::symlink((app + "/Contents/Resources/PrivacyInfo.xcprivacy").toUtf8().constData(),
                        (app + "/Contents/Linked/PrivacyInfo.xcprivacy").toUtf8().constData()),
              0);
    // A link to a folder is not entered.
    ASSERT_EQ(::symlink((app + "/Contents/Resources").toUtf8().constData(),
                        (app + "/Contents/ResourcesLink").toUtf8().constData()),
              0);
    // A pipe with the manifest's name is passed over, never opened.
    QDir().mkpath(app + "/Contents/Pipe");
    ASSERT_EQ(::mkfifo((app + "/Contents/Pipe/PrivacyInfo.xcprivacy").toUtf8().constData(), 0600), 0);

    QList<AppPrivacyWarning> warnings;
    QStringList paths;
    for (const AppPrivacyManifest &manifest : inspectPrivacyManifests(app, warnings))
        paths.append(manifest.relativePath);
    EXPECT_EQ(paths, (QStringList{"Contents/Frameworks/.hidden/PrivacyInfo.xcprivacy",
                                  "Contents/Frameworks/Kit2.framework/Versions/A/Resources/PrivacyInfo.xcprivacy",
                                  "Contents/Frameworks/Kit10.framework/Versions/A/Resources/PrivacyInfo.xcprivacy",
                                  "Contents/Resources/PrivacyInfo.xcprivacy"}));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(inspectPrivacyManifests(dir.filePath("missing.app"), warnings).isEmpty());
}

TEST_F(PrivacyManifests, WarningsFollowTheOrderOfTheSteps)
{
    put("Contents/Resources/PrivacyInfo.xcprivacy", "broken");
    AppCodeSigningInspection signing;
    signing.entitlements = {{"com.apple.security.app-sandbox", "true"},
                            {"com.apple.security.temporary-exception.mach-lookup.global-name", "x"}};
    const AppPrivacyInspection privacy = inspectPrivacy(
        app, {{"NSCameraUsageDescription", ""}, {"NSAppleEventsUsageDescription", " "}}, {}, signing);
    EXPECT_EQ(ids(privacy.warnings),
              (QStringList{"empty-usage-description-NSAppleEventsUsageDescription",
                           "empty-usage-description-NSCameraUsageDescription",
                           "temporary-exception-com.apple.security.temporary-exception.mach-lookup.global-name",
                           "invalid-manifest-Contents/Resources/PrivacyInfo.xcprivacy"}));
    EXPECT_EQ(privacy.capabilities.size(), 2);
    EXPECT_EQ(privacy.manifests.size(), 1);
}

TEST(AppPrivacyText, NamesManifestOwnersAndBooleans)
{
    const std::pair<const char *, const char *> owners[] = {
        {"Contents/Frameworks/Kit.framework/Versions/A/Resources/PrivacyInfo.xcprivacy", "Kit"},
        {"Contents/Resources/PrivacyInfo.xcprivacy", "Application"},
        {"Contents/Resources/Tools.BUNDLE/PrivacyInfo.xcprivacy", "Tools"},
        {"Contents/PlugIns/Share.appex/Contents/Frameworks/Inner.framework/PrivacyInfo.xcprivacy", "Inner"},
        {"Contents/XPCServices/Fetch.xpc//Contents/Resources/PrivacyInfo.xcprivacy", "Fetch"},
        {"Contents/Library/LoginItems/Helper.app/Contents/Resources/PrivacyInfo.xcprivacy", "Helper"},
        {"Contents/Resources/my.frameworks/PrivacyInfo.xcprivacy", "Application"},
        {"PrivacyInfo.xcprivacy", "Application"},
    };
    for (const auto &[path, owner] : owners)
        EXPECT_EQ(privacyManifestOwnerName(path), owner) << path;
    EXPECT_EQ(privacyBooleanTitle(true), "Yes");
    EXPECT_EQ(privacyBooleanTitle(false), "No");
    EXPECT_EQ(privacyBooleanTitle(std::nullopt), "Not Declared");
}

} // namespace
