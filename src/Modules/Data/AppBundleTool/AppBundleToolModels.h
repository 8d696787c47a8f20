#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The report of one inspection of an application bundle: plain values, built once on the
// inspection's thread and only read afterwards. Nothing here is stored.

struct AppEntitlement
{
    QString key;
    QString value;
    [[nodiscard]] const QString &id() const { return key; }
    friend bool operator==(const AppEntitlement &, const AppEntitlement &) = default;
};

struct AppCodeSigningInspection
{
    enum class Status { valid, unsigned_, invalid, unavailable };
    [[nodiscard]] static QString rawValue(Status status);
    [[nodiscard]] static std::optional<Status> status(const QString &rawValue);
    // "Valid", "Unsigned", "Invalid", "Unavailable".
    [[nodiscard]] static QString title(Status status);

    Status status_ = Status::unavailable;
    QString statusMessage;
    std::optional<QString> signingIdentifier;
    std::optional<QString> teamIdentifier;
    std::optional<QString> format;
    std::optional<QString> source;
    QStringList authorities;
    QStringList flags;
    bool hardenedRuntime = false;
    std::optional<bool> appSandbox;
    QList<AppEntitlement> entitlements;
    friend bool operator==(const AppCodeSigningInspection &, const AppCodeSigningInspection &) = default;
};

struct AppMachODependency
{
    enum class Kind { required, weak, reexported, upward, lazy };
    enum class Location { bundled, system, external, unresolved };
    // "Required", "Weak", "Re-exported", "Upward", "Lazy".
    [[nodiscard]] static QString rawValue(Kind kind);
    [[nodiscard]] static std::optional<Kind> kind(const QString &rawValue);
    // "Bundled", "System", "External", "Unresolved".
    [[nodiscard]] static QString rawValue(Location location);
    [[nodiscard]] static std::optional<Location> location(const QString &rawValue);

    QString path;
    Kind kind_ = Kind::required;
    Location location_ = Location::unresolved;
    // The kind's label, ":" and the path.
    [[nodiscard]] QString id() const { return rawValue(kind_) + QLatin1Char(':') + path; }
    friend bool operator==(const AppMachODependency &, const AppMachODependency &) = default;
};

struct AppMachOBinary
{
    QString relativePath;
    QString displayName;
    QStringList architectures;
    QStringList runtimeSearchPaths;
    QList<AppMachODependency> dependencies;
    [[nodiscard]] const QString &id() const { return relativePath; }
    friend bool operator==(const AppMachOBinary &, const AppMachOBinary &) = default;
};

struct AppEmbeddedComponent
{
    enum class ComponentType {
        framework, dynamicLibrary, xpcService, appExtension, plugin, bundle, helperApp, loginItem,
        helperExecutable
    };
    [[nodiscard]] static QString rawValue(ComponentType type);
    [[nodiscard]] static std::optional<ComponentType> componentType(const QString &rawValue);

    QString relativePath;
    QString displayName;
    ComponentType type = ComponentType::bundle;
    std::optional<QString> bundleIdentifier;
    QStringList architectures;
    qint64 sizeInBytes = 0;
    AppCodeSigningInspection codeSigning;
    std::optional<bool> signerMatchesParent;
    [[nodiscard]] const QString &id() const { return relativePath; }
    // The architectures joined with ", ", or "Unknown".
    [[nodiscard]] QString architectureSummary() const;
    friend bool operator==(const AppEmbeddedComponent &, const AppEmbeddedComponent &) = default;
};

struct AppPackagedDependency
{
    enum class PackageType { framework, resourceBundle };
    [[nodiscard]] static QString rawValue(PackageType type);
    [[nodiscard]] static std::optional<PackageType> packageType(const QString &rawValue);

    QString relativePath;
    QString displayName;
    std::optional<QString> targetName;
    PackageType type = PackageType::framework;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> version;
    qint64 sizeInBytes = 0;
    [[nodiscard]] const QString &id() const { return relativePath; }
    friend bool operator==(const AppPackagedDependency &, const AppPackagedDependency &) = default;
};

struct AppBundleSizeCategory
{
    enum class Kind { mainExecutable, otherExecutables, extensionsAndServices, frameworks, resources, other };
    // Every kind, in declaration order.
    [[nodiscard]] static QList<Kind> allKinds();
    [[nodiscard]] static QString rawValue(Kind kind);
    [[nodiscard]] static std::optional<Kind> kind(const QString &rawValue);

    Kind kind_ = Kind::other;
    qint64 sizeInBytes = 0;
    [[nodiscard]] Kind id() const { return kind_; }
    friend bool operator==(const AppBundleSizeCategory &, const AppBundleSizeCategory &) = default;
};

struct AppBundleFileSize
{
    QString relativePath;
    qint64 sizeInBytes = 0;
    [[nodiscard]] const QString &id() const { return relativePath; }
    friend bool operator==(const AppBundleFileSize &, const AppBundleFileSize &) = default;
};

struct AppBundleSizeBreakdown
{
    QList<AppBundleSizeCategory> categories;
    QList<AppBundleFileSize> largestFiles;
    friend bool operator==(const AppBundleSizeBreakdown &, const AppBundleSizeBreakdown &) = default;
};

struct AppPrivacyUsageDescription
{
    QString key;
    QString title;
    QString value;
    [[nodiscard]] const QString &id() const { return key; }
    friend bool operator==(const AppPrivacyUsageDescription &, const AppPrivacyUsageDescription &) = default;
};

struct AppPrivacyCapability
{
    QString key;
    QString title;
    QString value;
    [[nodiscard]] const QString &id() const { return key; }
    friend bool operator==(const AppPrivacyCapability &, const AppPrivacyCapability &) = default;
};

struct AppPrivacyAccessedAPI
{
    QString id;
    QString category;
    QStringList reasons;
    friend bool operator==(const AppPrivacyAccessedAPI &, const AppPrivacyAccessedAPI &) = default;
};

struct AppPrivacyCollectedData
{
    QString id;
    QString dataType;
    std::optional<bool> linkedToUser;
    std::optional<bool> usedForTracking;
    QStringList purposes;
    friend bool operator==(const AppPrivacyCollectedData &, const AppPrivacyCollectedData &) = default;
};

struct AppPrivacyManifest
{
    QString relativePath;
    std::optional<bool> tracking;
    QStringList trackingDomains;
    QList<AppPrivacyAccessedAPI> accessedAPIs;
    QList<AppPrivacyCollectedData> collectedDataTypes;
    std::optional<QString> errorMessage;
    [[nodiscard]] const QString &id() const { return relativePath; }
    friend bool operator==(const AppPrivacyManifest &, const AppPrivacyManifest &) = default;
};

struct AppPrivacyWarning
{
    QString id;
    QString message;
    friend bool operator==(const AppPrivacyWarning &, const AppPrivacyWarning &) = default;
};

struct AppPrivacyInspection
{
    QList<AppPrivacyUsageDescription> usageDescriptions;
    QList<AppPrivacyCapability> capabilities;
    QList<AppPrivacyManifest> manifests;
    QList<AppPrivacyWarning> warnings;
    friend bool operator==(const AppPrivacyInspection &, const AppPrivacyInspection &) = default;
};

struct AppBundleInspectionResult
{
    QString appPath; // the validated, standardised bundle path
    QString displayName;
    std::optional<QString> iconFile; // the icon CFBundleIconFile names, when it is there
    qint64 bundleSizeInBytes = 0;
    AppBundleSizeBreakdown sizeBreakdown;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> shortVersion;
    std::optional<QString> buildVersion;
    std::optional<QString> minimumMacOSVersion;
    std::optional<QString> packageType;
    std::optional<QString> category;
    std::optional<QString> executableName;
    std::optional<QString> executableRelativePath;
    QStringList architectures;
    QStringList localizations;
    std::optional<QString> developmentLocalization;
    std::optional<QString> sdkName;
    std::optional<QString> platformVersion;
    std::optional<QString> xcodeBuild;
    std::optional<QString> copyright;
    AppCodeSigningInspection codeSigning;
    AppPrivacyInspection privacy;
    QList<AppMachOBinary> machOBinaries;
    bool machOBinariesTruncated = false;
    QList<AppEmbeddedComponent> embeddedComponents;
    bool embeddedComponentsTruncated = false;
    QList<AppPackagedDependency> packagedDependencies;
    bool packagedDependenciesTruncated = false;

    // "Version 2.1 (417)", "Version 2.1", "Build 417" or nothing.
    [[nodiscard]] std::optional<QString> versionSummary() const;
    // "Universal", "Apple Silicon", "Intel", "Other" or "Unknown".
    [[nodiscard]] QString architectureKind() const;
    friend bool operator==(const AppBundleInspectionResult &, const AppBundleInspectionResult &) = default;
};

enum class AppBundleInspectorError { invalidApplicationBundle, missingInfoDictionary };
[[nodiscard]] QString description(AppBundleInspectorError error);
