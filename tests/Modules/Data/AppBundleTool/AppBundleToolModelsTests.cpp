#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"

#include <gtest/gtest.h>

namespace {

TEST(AppBundleInspectionResult, SummarisesTheVersion)
{
    AppBundleInspectionResult result;
    EXPECT_FALSE(result.versionSummary());
    result.shortVersion = "1.0";
    EXPECT_EQ(result.versionSummary(), "Version 1.0");
    result.buildVersion = "417";
    result.shortVersion = "2.1";
    EXPECT_EQ(result.versionSummary(), "Version 2.1 (417)");
    result.shortVersion.reset();
    EXPECT_EQ(result.versionSummary(), "Build 417");
}

TEST(AppBundleInspectionResult, NamesTheArchitectureKind)
{
    const std::pair<QStringList, const char *> cases[] = {
        {{"arm64", "x86_64", "arm64e"}, "Universal"}, {{"arm64e"}, "Other"},
        {{"x86_64", "i386"}, "Other"},                {{"arm64", "arm64"}, "Apple Silicon"},
        {{"x86_64"}, "Intel"},                        {{"i386"}, "Intel"},
        {{}, "Unknown"},
    };
    for (const auto &[architectures, kind] : cases) {
        AppBundleInspectionResult result;
        result.architectures = architectures;
        EXPECT_EQ(result.architectureKind(), kind) << architectures.join(',').toStdString();
    }
}

TEST(AppBundleInspectorModels, IdentifyRowsAndConvertRawValues)
{
    const AppMachODependency weak{"/usr/lib/a", AppMachODependency::Kind::weak,
                                  AppMachODependency::Location::system};
    const AppMachODependency required{"/usr/lib/a", AppMachODependency::Kind::required,
                                      AppMachODependency::Location::system};
    EXPECT_EQ(weak.id(), "Weak:/usr/lib/a");
    EXPECT_NE(weak.id(), required.id());
    EXPECT_EQ(AppMachODependency::rawValue(AppMachODependency::Kind::reexported), "Re-exported");
    EXPECT_EQ(AppMachODependency::kind("Lazy"), AppMachODependency::Kind::lazy);
    EXPECT_FALSE(AppMachODependency::kind("lazy"));
    EXPECT_EQ(AppMachODependency::rawValue(AppMachODependency::Location::unresolved), "Unresolved");
    EXPECT_EQ(AppEmbeddedComponent::rawValue(AppEmbeddedComponent::ComponentType::helperApp),
              "Helper Application");
    EXPECT_EQ(AppPackagedDependency::packageType("Resource Bundle"),
              AppPackagedDependency::PackageType::resourceBundle);
    EXPECT_EQ(AppCodeSigningInspection::rawValue(AppCodeSigningInspection::Status::unsigned_), "unsigned");
    QStringList kinds;
    for (const auto kind : AppBundleSizeCategory::allKinds())
        kinds.append(AppBundleSizeCategory::rawValue(kind));
    EXPECT_EQ(kinds, (QStringList{"Main Executable", "Other Executables", "Extensions & Services",
                                  "Frameworks", "Resources", "Other"}));
    EXPECT_EQ(description(AppBundleInspectorError::missingInfoDictionary),
              "The application bundle does not contain a readable Info.plist.");
}

} // namespace
