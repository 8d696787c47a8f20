#include "Modules/Data/AppBundleTool/AppBundleToolService.h"

#include "MachOFixtures.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace AppBundleInspectorService;
using namespace AppBundleInspectorText;
using Location = AppMachODependency::Location;
using Kind = AppMachODependency::Kind;

namespace {

QByteArray infoPlist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries
           + "</dict></plist>\n";
}

QByteArray entry(const char *key, const char *value)
{
    return QByteArray("<key>") + key + "</key><string>" + value + "</string>";
}

void link(const QString &target, const QString &path)
{
    ASSERT_EQ(::symlink(target.toUtf8().constData(), path.toUtf8().constData()), 0);
}

void copy(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

AppBundleInspectionResult inspected(const QString &path)
{
    const Outcome outcome = inspect(path);
    EXPECT_TRUE(std::holds_alternative<AppBundleInspectionResult>(outcome)) << path.toStdString();
    return std::holds_alternative<AppBundleInspectionResult>(outcome)
               ? std::get<AppBundleInspectionResult>(outcome)
               : AppBundleInspectionResult{};
}

TEST(AppBundleInspectorRules, RelativePathsAndStringValues)
{
    EXPECT_EQ(relativePath("/Apps/Tool.app/Contents/Info.plist", "/Apps/Tool.app"), "Contents/Info.plist");
    EXPECT_FALSE(relativePath("/Apps/Tool.app", "/Apps/Tool.app"));
    EXPECT_FALSE(relativePath("/Apps/Tool.application/x", "/Apps/Tool.app"));
    EXPECT_FALSE(relativePath("/apps/tool.app/x", "/Apps/Tool.app"));
    const QVariantMap info{{"CFBundleDisplayName", "   "}, {"CFBundleName", " Kit "}, {"Number", 5}};
    EXPECT_EQ(stringValue(info, {"Number", "CFBundleDisplayName", "CFBundleName"}), " Kit ");
    EXPECT_FALSE(stringValue(info, {"Number", "Missing"}));
}

TEST(AppBundleInspectorText, TitlesByteCountsNamesAndPercentages)
{
    EXPECT_EQ(countedSectionTitle("Embedded Code", 5), "Embedded Code");
    EXPECT_EQ(countedSectionTitle("Embedded Code", 0), "Embedded Code");
    EXPECT_EQ(countedSectionTitle("Embedded Code", 6), "Embedded Code (6)");
    EXPECT_EQ(countedSectionTitle("Embedded Code", 1000), "Embedded Code (1000)");
    EXPECT_EQ(formattedByteCount(0), "Zero KB");
    EXPECT_EQ(formattedByteCount(1), "1 byte");
    EXPECT_EQ(formattedByteCount(999), "999 bytes");
    EXPECT_EQ(machODependencyName("/System/Library/Frameworks/AppKit.framework/Versions/C/AppKit"), "AppKit");
    EXPECT_EQ(machODependencyName("/usr/lib/libobjc.A.dylib"), "libobjc.A.dylib");
    EXPECT_EQ(machODependencyName("@rpath/Foo.framework/Versions/A/Foo"), "Foo");

    using K = AppBundleSizeCategory::Kind;
    struct Case
    {
        QList<qint64> sizes;
        QList<int> expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, {34, 33, 33}},
        {{1, 999999}, {1, 99}},
        {{1, 1, 999998}, {1, 1, 98}},
        {{500, 500}, {50, 50}},
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
        {{3, 3, 3, 3, 3, 3}, {16, 16, 17, 17, 17, 17}},
    };
    for (const Case &c : cases) {
        QList<AppBundleSizeCategory> categories;
        qint64 total = 0;
        for (const qint64 size : c.sizes) {
            categories.append({K::other, size});
            total += size;
        }
        const QList<int> values = bundleSizePercentages(categories, total);
        EXPECT_EQ(values, c.expected);
        EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0), 100);
    }
    EXPECT_EQ(bundleSizePercentages({{K::other, 5}}, 0), QList<int>{0});
    EXPECT_TRUE(bundleSizePercentages({}, 10).isEmpty());
}

TEST(AppBundleInspectorService, RefusesWhatIsNotAnApplicationBundle)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Plain"));
    mach_o_fixtures::write(dir.filePath("File.app"), "x");
    QDir().mkpath(dir.filePath("Empty.APP"));
    for (const QString &path : {dir.filePath("Plain"), dir.filePath("File.app"), dir.filePath("Missing.app"),
                                QStringLiteral("https://example.com/Tool.app")}) {
        const Outcome outcome = inspect(path);
        ASSERT_TRUE(std::holds_alternative<AppBundleInspectorError>(outcome)) << path.toStdString();
        EXPECT_EQ(std::get<AppBundleInspectorError>(outcome), AppBundleInspectorError::invalidApplicationBundle);
    }
    const Outcome noInfo = inspect(dir.filePath("Empty.APP"));
    ASSERT_TRUE(std::holds_alternative<AppBundleInspectorError>(noInfo));
    EXPECT_EQ(std::get<AppBundleInspectorError>(noInfo), AppBundleInspectorError::missingInfoDictionary);
}

TEST(AppBundleInspectorService, ClassifiesDependencyLocations)
{
    QTemporaryDir dir;
    const QString app = dir.filePath("T.app");
    const QString main = app + "/Contents/MacOS/T";
    mach_o_fixtures::write(main, "x");
    mach_o_fixtures::write(app + "/Contents/Frameworks/libswiftCore.dylib", "x");
    mach_o_fixtures::write(app + "/Contents/Frameworks/Foo.framework/Versions/A/Foo", "x");
    mach_o_fixtures::write(dir.filePath("outside/libX.dylib"), "x");
    const QStringList inside{"@executable_path/../Frameworks"};
    EXPECT_EQ(machODependencyLocation("/System/Library/Frameworks/AppKit.framework/AppKit", main, main, {}, app),
              Location::system);
    EXPECT_EQ(machODependencyLocation("@rpath/libswiftCore.dylib", main, main, {"/usr/lib/swift", inside[0]}, app),
              Location::system);
    EXPECT_EQ(machODependencyLocation("@rpath/libswiftCore.dylib", main, main, inside, app), Location::bundled);
    EXPECT_EQ(machODependencyLocation("@rpath/Foo.framework/Versions/A/Foo", main, main, inside, app),
              Location::bundled);
    EXPECT_EQ(machODependencyLocation("@executable_path/../Frameworks/libswiftCore.dylib", main, std::nullopt,
                                      {}, app),
              Location::unresolved);
    EXPECT_EQ(machODependencyLocation(dir.filePath("outside/libX.dylib"), main, main, {}, app), Location::external);
    EXPECT_EQ(machODependencyLocation(dir.filePath("outside/libY.dylib"), main, main, {}, app), Location::unresolved);
    EXPECT_EQ(machODependencyLocation("libZ.dylib", main, main, {}, app), Location::unresolved);
    // The run path that sorts first decides: @executable_path before @loader_path.
    mach_o_fixtures::write(dir.filePath("outside/libswiftCore.dylib"), "x");
    const QString loader = dir.filePath("outside/loader");
    EXPECT_EQ(machODependencyLocation("@rpath/libswiftCore.dylib", loader, main,
                                      {"@executable_path/../Frameworks", "@loader_path"}, app),
              Location::bundled);
    EXPECT_EQ(expandMachOPath("@loader_path/../x/", app + "/Contents/MacOS/T", std::nullopt),
              app + "/Contents/x");
    EXPECT_FALSE(expandMachOPath("@rpath/x", main, main));
}

TEST(AppBundleInspectorService, NamesPackagedLibraries)
{
    using Type = AppPackagedDependency::PackageType;
    using Parts = std::pair<QString, std::optional<QString>>;
    const std::pair<const char *, Parts> bundles[] = {
        {"Kit_Core.bundle", {"Kit", "Core"}},        {"Kit_Core_Extras.bundle", {"Kit", "Core_Extras"}},
        {"Kit_kit.bundle", {"Kit", std::nullopt}},   {"Assets.bundle", {"Assets", std::nullopt}},
        {"_Core.bundle", {"_Core", std::nullopt}},   {"Kit_.bundle", {"Kit_", std::nullopt}},
    };
    for (const auto &[name, parts] : bundles)
        EXPECT_EQ(packageNameParts(QStringLiteral("/A.app/Contents/Resources/") + name, Type::resourceBundle), parts)
            << name;
    EXPECT_EQ(packageNameParts("/A.app/Contents/Frameworks/Kit_Core.framework", Type::framework),
              (Parts{"Kit_Core", std::nullopt}));
}

TEST(AppBundleInspectorService, FindsFrameworksAndResourceBundlesInFinderOrder)
{
    QTemporaryDir dir;
    const QString app = dir.filePath("P.app");
    const QString contents = app + "/Contents";
    mach_o_fixtures::write(contents + "/Info.plist", infoPlist(entry("CFBundleName", "P")));
    mach_o_fixtures::write(contents + "/Frameworks/Kit10.framework/Resources/Info.plist",
                           infoPlist(entry("CFBundleVersion", "45") + entry("CFBundleIdentifier", "com.kit")));
    mach_o_fixtures::write(contents + "/Frameworks/Kit2.framework/Resources/Info.plist",
                           infoPlist(entry("CFBundleShortVersionString", "2.3") + entry("CFBundleVersion", "45")));
    mach_o_fixtures::write(contents + "/Frameworks/Kit2.framework/Frameworks/Inner.framework/Inner", "xyz");
    mach_o_fixtures::write(contents + "/Resources/Kit_Core.bundle/Contents/Info.plist",
                           infoPlist(entry("CFBundleShortVersionString", "9")));
    mach_o_fixtures::write(contents + "/Resources/Kit_Core.bundle/Nested.bundle/x", "x");
    mach_o_fixtures::write(contents + "/Resources/.Hidden.bundle/x", "x");
    link(contents + "/Frameworks/Kit2.framework", contents + "/Frameworks/Linked.framework");
    const PackagedInspection found = inspectPackagedDependencies(app);
    QStringList paths;
    for (const AppPackagedDependency &library : found.dependencies)
        paths.append(library.relativePath);
    EXPECT_EQ(paths, (QStringList{"Contents/Frameworks/Kit2.framework",
                                  "Contents/Frameworks/Kit2.framework/Frameworks/Inner.framework",
                                  "Contents/Frameworks/Kit10.framework",
                                  "Contents/Resources/Kit_Core.bundle"}));
    EXPECT_FALSE(found.wasTruncated);
    ASSERT_EQ(found.dependencies.size(), 4);
    EXPECT_EQ(found.dependencies[0].version, "2.3");
    EXPECT_EQ(found.dependencies[0].sizeInBytes, itemSize(contents + "/Frameworks/Kit2.framework"));
    EXPECT_GT(found.dependencies[0].sizeInBytes, 3);
    EXPECT_EQ(found.dependencies[2].version, "45");
    EXPECT_EQ(found.dependencies[2].bundleIdentifier, "com.kit");
    EXPECT_EQ(found.dependencies[3].displayName, "Kit");
    EXPECT_EQ(found.dependencies[3].targetName, "Core");
    EXPECT_EQ(found.dependencies[3].type, AppPackagedDependency::PackageType::resourceBundle);
    EXPECT_FALSE(found.dependencies[3].version); // never for a resource bundle
    EXPECT_TRUE(inspectPackagedDependencies(dir.filePath("missing.app")).dependencies.isEmpty());
}

TEST(AppBundleInspectorService, OrdersManyNamesAsTheCollatorComparesThem)
{
    // Case, accents, numbers and punctuation: the order a comparison by the collator gives.
    const QStringList names{"kit10", "Kit9", "kit9", "\u00e9clair", "Eclair", "eclair", "zeta", "Zeta2",
                            "zeta10", "a-b", "a_b", "ab", "A b", "\u00c5ngstr\u00f6m", "angstrom", "10", "9"};
    QTemporaryDir dir;
    const QString app = dir.filePath("Order.app");
    for (const QString &name : names)
        mach_o_fixtures::write(app + "/Contents/Frameworks/" + name + ".framework/x", "x");
    QStringList expected;
    for (const QString &name : names)
        expected.append("Contents/Frameworks/" + name + ".framework");
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // The listing's order breaks ties, so the expected order is taken from it too.
    const PackagedInspection found = inspectPackagedDependencies(app);
    QStringList listed;
    for (const AppPackagedDependency &library : found.dependencies)
        listed.append(library.relativePath);
    ASSERT_EQ(listed.size(), names.size());
    for (qsizetype at = 1; at < listed.size(); ++at)
        EXPECT_LE(collator.compare(listed[at - 1], listed[at]), 0) << listed[at - 1].toStdString() << " before "
                                                                   << listed[at].toStdString();
    std::sort(expected.begin(), expected.end());
    QStringList sortedListed = listed;
    std::sort(sortedListed.begin(), sortedListed.end());
    EXPECT_EQ(sortedListed, expected);
}

class SyntheticBundle : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mach_o_fixtures::haveToolchain())
            GTEST_SKIP() << "clang, ld64.lld or llvm-lipo is not installed";
        QString log;
        ASSERT_TRUE(mach_o_fixtures::buildToolchainFixtures(tools.path(), &log)) << log.toStdString();
        app = root.filePath("Sample Tool.app");
        const QString contents = app + "/Contents";
        mach_o_fixtures::write(contents + "/Info.plist",
                               infoPlist(entry("CFBundleName", "Sample") + entry("CFBundleDisplayName", "  ")
                                         + entry("CFBundleIdentifier", "com.example.sample")
                                         + entry("CFBundleShortVersionString", " 2.1 ")
                                         + "<key>CFBundleVersion</key><integer>417</integer>"
                                         + entry("CFBundleExecutable", "Sample")
                                         + entry("MinimumOSVersion", "11.0")
                                         + entry("CFBundlePackageType", "APPL")
                                         + entry("LSApplicationCategoryType", "public.app-category.developer-tools")
                                         + entry("CFBundleDevelopmentRegion", "en")
                                         + entry("DTSDKName", "macosx14.0")
                                         + entry("NSHumanReadableCopyright", "© Example")));
        copy(tools.filePath("main"), contents + "/MacOS/Sample");
        copy(tools.filePath("libA.dylib"), contents + "/Frameworks/libA.dylib");
        copy(tools.filePath("libU.dylib"), contents + "/Frameworks/lib10.dylib");
        copy(tools.filePath("libU.dylib"), contents + "/Frameworks/lib2.dylib");
        copy(tools.filePath("Weak"), contents + "/Frameworks/Weak.framework/Versions/A/Weak");
        link("A", contents + "/Frameworks/Weak.framework/Versions/Current");
        link("Versions/Current/Weak", contents + "/Frameworks/Weak.framework/Weak");
        mach_o_fixtures::write(contents + "/MacOS/helper.sh", "#!/bin/sh\necho hi\n");
        ::chmod((contents + "/MacOS/helper.sh").toUtf8().constData(), 0755);
        for (const char *language : {"en", "Base", "de"})
            QDir().mkpath(contents + "/Resources/" + language + ".lproj");
        mach_o_fixtures::write(contents + "/Resources/data.bin", QByteArray(200000, 'd'));
        // A pipe named like a binary must not block the inspection.
        ASSERT_EQ(::mkfifo((contents + "/MacOS/pipe").toUtf8().constData(), 0700), 0);
    }

    QTemporaryDir tools;
    QTemporaryDir root;
    QString app;
};

TEST_F(SyntheticBundle, InspectsIdentityExecutableAndLocalizations)
{
    const AppBundleInspectionResult result = inspected(app);
    EXPECT_EQ(result.appPath, app);
    EXPECT_EQ(result.displayName, "Sample");
    EXPECT_EQ(result.bundleIdentifier, "com.example.sample");
    EXPECT_EQ(result.shortVersion, " 2.1 ");
    EXPECT_FALSE(result.buildVersion);
    EXPECT_EQ(result.versionSummary(), "Version  2.1 ");
    EXPECT_EQ(result.minimumMacOSVersion, "11.0");
    EXPECT_EQ(result.packageType, "APPL");
    EXPECT_EQ(result.executableName, "Sample");
    EXPECT_EQ(result.executableRelativePath, "Contents/MacOS/Sample");
    EXPECT_EQ(result.architectures, QStringList{"arm64"});
    EXPECT_EQ(result.architectureKind(), "Apple Silicon");
    EXPECT_EQ(result.localizations, (QStringList{"Base", "de", "en"}));
    EXPECT_EQ(result.developmentLocalization, "en");
    EXPECT_EQ(result.sdkName, "macosx14.0");
    EXPECT_EQ(result.copyright, "© Example");

    // Through a link whose own name ends in .app, and through "..".
    link(app, root.filePath("Linked.app"));
    EXPECT_EQ(inspected(root.filePath("Linked.app")).appPath, root.filePath("Linked.app"));
    QDir().mkpath(root.filePath("sub"));
    EXPECT_EQ(inspected(root.filePath("sub/../Sample Tool.app")).appPath, app);
}

TEST_F(SyntheticBundle, MeasuresSizesByCategory)
{
    const AppBundleInspectionResult result = inspected(app);
    qint64 expected = 0;
    for (const char *file : {"Info.plist", "MacOS/Sample", "MacOS/helper.sh", "Frameworks/libA.dylib",
                                "Frameworks/lib10.dylib", "Frameworks/lib2.dylib",
                                "Frameworks/Weak.framework/Versions/A/Weak", "Resources/data.bin"})
        expected += QFileInfo(app + "/Contents/" + QLatin1String(file)).size();
    EXPECT_EQ(result.bundleSizeInBytes, expected);
    QList<AppBundleSizeCategory::Kind> kinds;
    for (const auto &category : result.sizeBreakdown.categories)
        kinds.append(category.kind_);
    using K = AppBundleSizeCategory::Kind;
    EXPECT_EQ(kinds, (QList<K>{K::mainExecutable, K::otherExecutables, K::frameworks, K::resources, K::other}));
    ASSERT_FALSE(result.sizeBreakdown.largestFiles.isEmpty());
    EXPECT_EQ(result.sizeBreakdown.largestFiles.first().relativePath, "Contents/Resources/data.bin");
    EXPECT_EQ(result.sizeBreakdown.largestFiles.size(), 8);
    const QList<int> percentages = bundleSizePercentages(result.sizeBreakdown.categories, result.bundleSizeInBytes);
    EXPECT_EQ(std::accumulate(percentages.begin(), percentages.end(), 0), 100);
}

TEST_F(SyntheticBundle, ListsMachOFilesWithTheirLibraries)
{
    const AppBundleInspectionResult result = inspected(app);
    QStringList paths;
    for (const AppMachOBinary &binary : result.machOBinaries)
        paths.append(binary.relativePath);
    EXPECT_EQ(paths, (QStringList{"Contents/MacOS/Sample", "Contents/Frameworks/lib2.dylib",
                                  "Contents/Frameworks/lib10.dylib", "Contents/Frameworks/libA.dylib",
                                  "Contents/Frameworks/Weak.framework/Versions/A/Weak"}));
    EXPECT_FALSE(result.machOBinariesTruncated);
    const AppMachOBinary &main = result.machOBinaries.first();
    EXPECT_EQ(main.displayName, "Sample");
    EXPECT_EQ(main.runtimeSearchPaths, QStringList{"@executable_path/../Frameworks"});
    EXPECT_EQ(main.dependencies,
              (QList<AppMachODependency>{{"@rpath/libA.dylib", Kind::required, Location::bundled},
                                         {"@rpath/Weak.framework/Weak", Kind::weak, Location::bundled},
                                         {"/usr/lib/libSystem.B.dylib", Kind::required, Location::system}}));
    EXPECT_EQ(result.machOBinaries.at(1).architectures, (QStringList{"arm64", "x86_64"}));
}

TEST_F(SyntheticBundle, RefusesAnExecutableNameThatLeavesTheBundle)
{
    mach_o_fixtures::write(app + "/Contents/Info.plist",
                           infoPlist(entry("CFBundleExecutable", "../../../../usr/bin/env")));
    const AppBundleInspectionResult result = inspected(app);
    EXPECT_EQ(result.executableName, "../../../../usr/bin/env"); // shown as written
    EXPECT_FALSE(result.executableRelativePath);
    EXPECT_TRUE(result.architectures.isEmpty());
    EXPECT_EQ(result.displayName, "Sample Tool");
    ASSERT_FALSE(result.machOBinaries.isEmpty());
    EXPECT_NE(result.machOBinaries.first().relativePath, "Contents/MacOS/Sample"); // not the main one now
}

TEST(AppBundleInspectorService, OneListingAnswersAsTheFoldersDo)
{
    QTemporaryDir dir;
    const QString app = dir.filePath("L.app");
    const QString framework = app + "/Contents/Frameworks/K.framework";
    mach_o_fixtures::write(app + "/Contents/Info.plist", "plist");
    mach_o_fixtures::write(framework + "/Versions/A/K", "12345");
    mach_o_fixtures::write(framework + "/Versions/A/.DS_Store", "12"); // hidden: not counted
    mach_o_fixtures::write(framework + "/.git/objects/o", "1234567"); // inside a hidden folder
    mach_o_fixtures::write(framework + "/Versions/A/Resources/r", "123");
    mach_o_fixtures::write(app + "/Contents/.hidden/x", "1234");
    link("A", framework + "/Versions/Current");
    link("Versions/Current/K", framework + "/K");
    QDir().mkpath(app + "/Contents/Empty");
    // Enough folders side by side that those below them are listed a whole branch at a time.
    for (int index = 0; index < 40; ++index) {
        const QString folder = app + "/Contents/Resources/R" + QString::number(index);
        mach_o_fixtures::write(folder + "/Deeper/f", QByteArray(index, 'r'));
        mach_o_fixtures::write(folder + "/.Hidden/f", "hidden");
        link("Deeper", folder + "/Link");
    }
    const BundleTree tree = BundleTree::read(app);

    // The same entries in the same order as a walk, each with the size itemSize gives.
    QStringList walked;
    walkFolders(app, [&](int, const char *, const struct stat &, const std::string &path) {
        walked.append(QString::fromStdString(path));
        return true;
    });
    QStringList listed;
    for (const BundleTree::Entry &entry : tree.entries()) {
        listed.append(entry.path);
        EXPECT_EQ(tree.itemSize(entry.path), itemSize(entry.path)) << entry.path.toStdString();
    }
    EXPECT_EQ(listed, walked);
    EXPECT_EQ(tree.itemSize(framework), 8);
    EXPECT_EQ(tree.itemSize(app + "/Contents"), 5 + 8 + 40 * 39 / 2);
    EXPECT_EQ(tree.itemSize(app + "/Contents/Resources/R7"), 7);
    EXPECT_FALSE(tree.itemSize(app + "/Contents/Missing"));

    struct Case
    {
        QString path;
        bool absent;
    };
    const QList<Case> cases{
        {app + "/Contents/Missing", true},
        {app + "/Contents/Missing/Deeper/Info.plist", true},
        {framework + "/Resources/Info.plist", true},
        {app + "/Contents/Info.plist", false},
        {framework + "/Versions/Current/Resources", false}, // through a link: not known
        {framework + "/K/x", false},
        {app + "/Contents/Resources/R3/Deeper/Missing", true},
        {app + "/Contents/Resources/R3/Link/f", false},
        {dir.filePath("Elsewhere.app/Info.plist"), false},
    };
    for (const Case &item : cases)
        EXPECT_EQ(tree.isKnownAbsent(item.path), item.absent) << item.path.toStdString();

    EXPECT_EQ(tree.namesIn(app), QStringList{"Contents"});
    EXPECT_EQ(tree.namesIn(framework + "/Versions/A/Resources"), QStringList{"r"});
    EXPECT_EQ(tree.namesIn(app + "/Contents/Empty"), QStringList());
    EXPECT_EQ(tree.namesIn(app + "/Contents/Resources/R3/Deeper"), QStringList{"f"});
    EXPECT_FALSE(tree.namesIn(framework + "/Versions/Current"));
    EXPECT_FALSE(tree.namesIn(app + "/Contents/Missing"));
}

TEST(AppBundleInspectorService, ReadsManyFilesInParallelAndKeepsTheirOrder)
{
    QTemporaryDir tools;
    QTemporaryDir root;
    QString log;
    ASSERT_TRUE(mach_o_fixtures::buildToolchainFixtures(tools.path(), &log)) << log.toStdString();
    const QString app = root.filePath("Many.app");
    const QString contents = app + "/Contents";
    mach_o_fixtures::write(contents + "/Info.plist", infoPlist(entry("CFBundleExecutable", "Many")));
    copy(tools.filePath("main"), contents + "/MacOS/Many");
    // Odd libraries are universal, even ones arm64 only; framework N holds N bytes.
    const int count = 60;
    const qint64 universalSize = QFileInfo(tools.filePath("libU.dylib")).size();
    const qint64 armSize = QFileInfo(tools.filePath("libA.dylib")).size();
    for (int index = 1; index <= count; ++index) {
        const QString number = QString::number(index);
        copy(tools.filePath(index % 2 ? "libU.dylib" : "libA.dylib"), contents + "/Frameworks/lib" + number + ".dylib");
        mach_o_fixtures::write(contents + "/Frameworks/P" + number + ".framework/data", QByteArray(index, 'p'));
    }
    const AppBundleInspectionResult result = inspected(app);

    ASSERT_EQ(result.machOBinaries.size(), count + 1);
    EXPECT_EQ(result.machOBinaries.first().relativePath, "Contents/MacOS/Many");
    EXPECT_EQ(result.machOBinaries.first().dependencies.size(), 3);
    for (int index = 1; index <= count; ++index) {
        const AppMachOBinary &binary = result.machOBinaries.at(index);
        EXPECT_EQ(binary.relativePath, "Contents/Frameworks/lib" + QString::number(index) + ".dylib");
        EXPECT_EQ(binary.architectures,
                  index % 2 ? QStringList({"arm64", "x86_64"}) : QStringList({"arm64"}))
            << binary.relativePath.toStdString();
    }

    ASSERT_EQ(result.packagedDependencies.size(), count);
    for (int index = 1; index <= count; ++index) {
        const AppPackagedDependency &dependency = result.packagedDependencies.at(index - 1);
        EXPECT_EQ(dependency.displayName, "P" + QString::number(index));
        EXPECT_EQ(dependency.sizeInBytes, index) << dependency.displayName.toStdString();
    }

    // Components go by character codes: lib1, lib10, lib11... then P1, P10...
    QStringList expected;
    for (int index = 1; index <= count; ++index) {
        expected.append("Contents/Frameworks/lib" + QString::number(index) + ".dylib");
        expected.append("Contents/Frameworks/P" + QString::number(index) + ".framework");
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(result.embeddedComponents.size(), expected.size());
    for (qsizetype at = 0; at < expected.size(); ++at) {
        const AppEmbeddedComponent &component = result.embeddedComponents.at(at);
        EXPECT_EQ(component.relativePath, expected.at(at));
        const QString name = component.relativePath.section('/', -1);
        const int number = name.mid(name.startsWith("lib") ? 3 : 1).section('.', 0, 0).toInt();
        if (name.endsWith(".dylib")) {
            EXPECT_EQ(component.sizeInBytes, number % 2 ? universalSize : armSize) << name.toStdString();
            EXPECT_EQ(component.architectures.size(), number % 2 ? 2 : 1) << name.toStdString();
        } else {
            EXPECT_EQ(component.sizeInBytes, number) << name.toStdString();
        }
    }
}

TEST(AppBundleInspectorService, InspectionsSharingABusyPoolAllFinish)
{
    // Enough folders and files that the listing and the sections work in parallel.
    QTemporaryDir dir;
    const QString app = dir.filePath("Busy.app");
    mach_o_fixtures::write(app + "/Contents/Info.plist", infoPlist(entry("CFBundleName", "Busy")));
    for (int index = 0; index < 40; ++index) {
        const QString framework = app + "/Contents/Frameworks/F" + QString::number(index) + ".framework";
        mach_o_fixtures::write(framework + "/Versions/A/Resources/data", QByteArray(index + 1, 'd'));
    }
    const Outcome alone = inspect(app);
    ASSERT_TRUE(std::holds_alternative<AppBundleInspectionResult>(alone));

    // The application inspects on the pool, and an inspection left behind by a new one keeps
    // running: inspections that fill the pool must not wait for work queued behind them.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    QList<QFuture<Outcome>> runs;
    for (int run = 0; run < 6; ++run)
        runs.append(QtConcurrent::run([&] { return inspect(app); }));
    const bool finished = pool->waitForDone(30000);
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(finished) << "inspections on a full pool waited for each other";
    for (QFuture<Outcome> &run : runs)
        EXPECT_TRUE(run.result() == alone);
}

} // namespace
