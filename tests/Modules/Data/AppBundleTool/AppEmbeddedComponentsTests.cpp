#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/AppEmbeddedComponents.h"

#include "MachOFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace AppBundleInspectorService;
using namespace AppBundleInspectorText;
using Type = AppEmbeddedComponent::ComponentType;

namespace {

QByteArray info(const QByteArray &entries)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

QByteArray machO(int32_t cpuType)
{
    mach_o_fixtures::Thin spec;
    spec.cpuType = cpuType;
    return mach_o_fixtures::thin(spec);
}

constexpr int32_t arm64 = 0x0100000C;
constexpr int32_t x86_64 = 0x01000007;

class EmbeddedComponents : public testing::Test
{
protected:
    void put(const QString &relative, const QByteArray &bytes = "x", mode_t mode = 0644)
    {
        const QString path = app + '/' + relative;
        ASSERT_TRUE(mach_o_fixtures::write(path, bytes)) << path.toStdString();
        ASSERT_EQ(::chmod(path.toUtf8().constData(), mode), 0);
    }
    void folder(const QString &relative) { ASSERT_TRUE(QDir().mkpath(app + '/' + relative)); }
    QList<std::pair<QString, Type>> found()
    {
        QList<std::pair<QString, Type>> out;
        for (const AppEmbeddedComponent &component : inspectEmbeddedComponents(app, {}).components)
            out.append({component.relativePath, component.type});
        return out;
    }

    QTemporaryDir dir;
    QString app = dir.filePath("E.app");
};

TEST_F(EmbeddedComponents, FindsComponentsInTheStandardFoldersByKind)
{
    folder("Contents/Frameworks/Kit.framework");
    put("Contents/Frameworks/libz2.dylib");
    put("Contents/Frameworks/lib10.dylib");
    folder("Contents/Frameworks/Zeta.framework");
    folder("Contents/Frameworks/alpha.framework");
    folder("Contents/Frameworks/Outer.framework/Frameworks/Inner.framework");
    folder("Contents/Frameworks/Up.FRAMEWORK");
    folder("Contents/Frameworks/.Hidden.framework");
    put("Contents/Frameworks/tool", "x", 0755);         // plain executables only count in Helpers
    put("Contents/Frameworks/Files.framework");          // a file with the name counts as well
    folder("Contents/Library/LoginItems/Launcher.app");
    folder("Contents/Library/LoginItems/Sync.appex");
    folder("Contents/Helpers/Launcher.app");
    put("Contents/Helpers/runner", "x", 0755);
    put("Contents/Helpers/notes.txt", "x", 0644);
    put("Contents/Helpers/.hidden-runner", "x", 0755);
    folder("Contents/PlugIns/Share.appex");
    folder("Contents/PlugIns/Filter.plugin");
    folder("Contents/PlugIns/Data.bundle");
    folder("Contents/XPCServices/Fetch.xpc");
    folder("Contents/XPCServices/Agent.app");
    put("Contents/Library/LaunchServices/com.example.helper", "x", 0755);
    folder("Contents/SharedFrameworks/Shared.framework");
    folder("Contents/Resources/Other.framework");

    const QList<std::pair<QString, Type>> expected{
        {"Contents/Frameworks/Files.framework", Type::framework},
        {"Contents/Frameworks/Kit.framework", Type::framework},
        {"Contents/Frameworks/Outer.framework", Type::framework},
        {"Contents/Frameworks/Up.FRAMEWORK", Type::framework},
        {"Contents/Frameworks/Zeta.framework", Type::framework},
        {"Contents/Frameworks/alpha.framework", Type::framework},
        {"Contents/Frameworks/lib10.dylib", Type::dynamicLibrary},
        {"Contents/Frameworks/libz2.dylib", Type::dynamicLibrary},
        {"Contents/Helpers/Launcher.app", Type::helperApp},
        {"Contents/Helpers/runner", Type::helperExecutable},
        {"Contents/Library/LaunchServices/com.example.helper", Type::helperExecutable},
        {"Contents/Library/LoginItems/Launcher.app", Type::loginItem},
        {"Contents/Library/LoginItems/Sync.appex", Type::appExtension},
        {"Contents/PlugIns/Data.bundle", Type::bundle},
        {"Contents/PlugIns/Filter.plugin", Type::plugin},
        {"Contents/PlugIns/Share.appex", Type::appExtension},
        {"Contents/SharedFrameworks/Shared.framework", Type::framework},
        {"Contents/XPCServices/Agent.app", Type::helperApp},
        {"Contents/XPCServices/Fetch.xpc", Type::xpcService},
    };
    EXPECT_EQ(found(), expected);
    EXPECT_TRUE(inspectEmbeddedComponents(dir.filePath("missing.app"), {}).components.isEmpty());
}

TEST_F(EmbeddedComponents, ReadsIdentityArchitecturesAndSize)
{
    put("Contents/Frameworks/Kit.framework/Resources/Info.plist",
        info("<key>CFBundleDisplayName</key><string>  </string><key>CFBundleName</key><string>Kit Core</string>"
             "<key>CFBundleIdentifier</key><string>com.example.kit</string>"
             "<key>CFBundleExecutable</key><string>Kit</string>"));
    put("Contents/Frameworks/Kit.framework/Versions/A/Kit", mach_o_fixtures::fat({{arm64, machO(arm64)},
                                                                                  {x86_64, machO(x86_64)}}));
    ASSERT_EQ(::symlink("Versions/A/Kit", (app + "/Contents/Frameworks/Kit.framework/Kit").toUtf8().constData()), 0);
    put("Contents/Frameworks/Kit.framework/.cache", QByteArray(5000, 'c'));
    put("Contents/Frameworks/Kit.framework/.git/objects", QByteArray(7000, 'g'));
    put("Contents/Frameworks/libfast.dylib", machO(arm64));
    put("Contents/XPCServices/Fetch.xpc/Contents/Info.plist", info("<key>CFBundleExecutable</key><string>Fetch</string>"));
    put("Contents/XPCServices/Fetch.xpc/Contents/MacOS/Fetch", machO(x86_64));
    folder("Contents/PlugIns/Empty.plugin");

    const EmbeddedInspection inspection = inspectEmbeddedComponents(app, {});
    ASSERT_EQ(inspection.components.size(), 4);
    const AppEmbeddedComponent &kit = inspection.components[0];
    EXPECT_EQ(kit.displayName, "Kit Core");
    EXPECT_EQ(kit.bundleIdentifier, "com.example.kit");
    EXPECT_EQ(kit.architectures, (QStringList{"arm64", "x86_64"}));
    EXPECT_EQ(kit.architectureSummary(), "arm64, x86_64");
    const qint64 kitFiles = QFileInfo(app + "/Contents/Frameworks/Kit.framework/Resources/Info.plist").size()
                            + QFileInfo(app + "/Contents/Frameworks/Kit.framework/Versions/A/Kit").size();
    EXPECT_EQ(kit.sizeInBytes, kitFiles); // hidden items and the link are not counted

    const AppEmbeddedComponent &library = inspection.components[1];
    EXPECT_EQ(library.relativePath, "Contents/Frameworks/libfast.dylib");
    EXPECT_EQ(library.displayName, "libfast");
    EXPECT_FALSE(library.bundleIdentifier);
    EXPECT_EQ(library.architectures, QStringList{"arm64"});
    EXPECT_EQ(library.sizeInBytes, QFileInfo(app + "/Contents/Frameworks/libfast.dylib").size());

    const AppEmbeddedComponent &plugin = inspection.components[2];
    EXPECT_EQ(plugin.displayName, "Empty");
    EXPECT_TRUE(plugin.architectures.isEmpty());
    EXPECT_EQ(plugin.architectureSummary(), "Unknown");
    EXPECT_EQ(plugin.sizeInBytes, 0);

    const AppEmbeddedComponent &service = inspection.components[3];
    EXPECT_EQ(service.type, Type::xpcService);
    EXPECT_EQ(service.displayName, "Fetch");
    EXPECT_EQ(service.architectures, QStringList{"x86_64"});
}

TEST_F(EmbeddedComponents, NeverBlocksOnPipesOrFollowsLinks)
{
    folder("Contents/Frameworks");
    folder("Contents/Helpers");
    ASSERT_EQ(::mkfifo((app + "/Contents/Frameworks/libpipe.dylib").toUtf8().constData(), 0700), 0);
    ASSERT_EQ(::mkfifo((app + "/Contents/Helpers/pipe").toUtf8().constData(), 0700), 0);
    folder("outside.framework");
    put("outside.framework/big", QByteArray(9000, 'b'));
    ASSERT_EQ(::symlink((app + "/outside.framework").toUtf8().constData(),
                        (app + "/Contents/Frameworks/Linked.framework").toUtf8().constData()),
              0);
    const EmbeddedInspection inspection = inspectEmbeddedComponents(app, {});
    ASSERT_EQ(inspection.components.size(), 3);
    for (const AppEmbeddedComponent &component : inspection.components) {
        EXPECT_EQ(component.sizeInBytes, 0) << component.relativePath.toStdString();
        EXPECT_TRUE(component.architectures.isEmpty());
    }
    EXPECT_EQ(inspection.components[0].relativePath, "Contents/Frameworks/Linked.framework");
}

TEST_F(EmbeddedComponents, ReadFromTheListingAsFromTheFolders)
{
    // Folders the listing shows without Info.plist or executable are not looked at again; every
    // component must still come out as when each folder is read on its own.
    folder("Contents/PlugIns/Empty.plugin");
    folder("Contents/Frameworks/Bare.framework/Versions/A/Resources");
    put("Contents/Frameworks/Bare.framework/Versions/A/Bare", machO(arm64));
    folder("Contents/Frameworks/Hollow.app/Contents/MacOS");
    put("Contents/Frameworks/Named.framework/Named", machO(x86_64));
    put("Contents/Frameworks/Listed.framework/Resources/Info.plist",
        info("<key>CFBundleIdentifier</key><string>com.example.listed</string>"));
    put("Contents/Frameworks/libplain.dylib", machO(arm64));
    put("Contents/Helpers/tool", machO(arm64), 0755);
    folder("Contents/Library/LoginItems/Starter.app");
    const BundleTree tree = BundleTree::read(app);
    const EmbeddedInspection fromListing = inspectEmbeddedComponents(tree, {});
    const EmbeddedInspection fromFolders = inspectEmbeddedComponents(app, {});
    ASSERT_EQ(fromListing.components.size(), 8);
    EXPECT_EQ(fromListing.components, fromFolders.components);
    EXPECT_EQ(fromListing.wasTruncated, fromFolders.wasTruncated);
    const auto empty = std::find_if(fromListing.components.begin(), fromListing.components.end(),
                                    [](const AppEmbeddedComponent &c) { return c.displayName == "Empty"; });
    ASSERT_NE(empty, fromListing.components.end());
    EXPECT_EQ(empty->codeSigning.status_, AppCodeSigningInspection::Status::unsigned_);
    EXPECT_EQ(empty->codeSigning.format, "bundle");
}

TEST_F(EmbeddedComponents, KeepsTheFirst250)
{
    for (int index = 0; index < 250; ++index)
        put(QStringLiteral("Contents/Frameworks/lib%1.dylib").arg(index, 3, 10, QLatin1Char('0')));
    EmbeddedInspection inspection = inspectEmbeddedComponents(app, {});
    EXPECT_EQ(inspection.components.size(), 250);
    EXPECT_FALSE(inspection.wasTruncated);
    put("Contents/Helpers/zz", "x", 0755);
    inspection = inspectEmbeddedComponents(app, {});
    EXPECT_EQ(inspection.components.size(), 250);
    EXPECT_TRUE(inspection.wasTruncated);
    EXPECT_EQ(inspection.components.last().relativePath, "Contents/Frameworks/lib249.dylib");
}

TEST(EmbeddedComponentSigner, ComparesTeamsThenFirstAuthorities)
{
    const auto signing = [](std::optional<QString> team, QStringList authorities) {
        AppCodeSigningInspection inspection;
        inspection.teamIdentifier = std::move(team);
        inspection.authorities = std::move(authorities);
        return inspection;
    };
    const auto app = signing("TEAM1", {"Developer ID Application: Example", "Developer ID CA"});
    struct Case
    {
        const char *name;
        AppCodeSigningInspection component;
        std::optional<bool> matches;
    };
    const Case cases[] = {
        {"same team", signing("TEAM1", {}), true},
        {"another team, same authority", signing("TEAM2", {"Developer ID Application: Example"}), false},
        {"no team, same first authority", signing(std::nullopt, {"Developer ID Application: Example"}), true},
        {"no team, another first authority", signing(std::nullopt, {"Developer ID CA"}), false},
        {"unsigned", signing(std::nullopt, {}), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(signerMatch(app, c.component), c.matches) << c.name;
    EXPECT_EQ(signerMatch(signing(std::nullopt, {}), signing("TEAM1", {"x"})), std::nullopt);
    EXPECT_EQ(signerRelationshipTitle(true), "Matches");
    EXPECT_EQ(signerRelationshipTitle(false), "Different");
    EXPECT_EQ(signerRelationshipTitle(std::nullopt), "Unknown");
}

TEST(EmbeddedComponentSigner, DetailRowsNameEveryFact)
{
    AppEmbeddedComponent component;
    component.relativePath = "Contents/Frameworks/Kit.framework";
    component.type = Type::framework;
    component.bundleIdentifier = "com.example.kit";
    component.sizeInBytes = 999;
    component.codeSigning.status_ = AppCodeSigningInspection::Status::valid;
    component.codeSigning.statusMessage = "The code signature is valid.";
    component.codeSigning.teamIdentifier = "TEAM2";
    component.signerMatchesParent = false;
    using Tone = InspectorDetailRow::Tone;
    EXPECT_EQ(embeddedComponentDetailRows(component),
              (QList<InspectorDetailRow>{{"Type", "Framework"},
                                         {"Path", "Contents/Frameworks/Kit.framework"},
                                         {"Bundle Identifier", "com.example.kit"},
                                         {"Architectures", "Unknown"},
                                         {"Size", "999 bytes"},
                                         {"Signature", "Valid \u2014 The code signature is valid."},
                                         {"Team ID", "TEAM2"},
                                         {"Parent Signer", "Different", Tone::red}}));
    AppEmbeddedComponent library;
    library.relativePath = "Contents/Frameworks/libz.dylib";
    library.type = Type::dynamicLibrary;
    library.architectures = {"arm64", "x86_64"};
    library.codeSigning.status_ = AppCodeSigningInspection::Status::unsigned_;
    library.codeSigning.statusMessage = "The application is not code signed.";
    EXPECT_EQ(embeddedComponentDetailRows(library),
              (QList<InspectorDetailRow>{{"Type", "Dynamic Library"},
                                         {"Path", "Contents/Frameworks/libz.dylib"},
                                         {"Architectures", "arm64, x86_64"},
                                         {"Size", "Zero KB"},
                                         {"Signature", "Unsigned \u2014 The application is not code signed."},
                                         {"Parent Signer", "Unknown"}}));
}

} // namespace
