#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"

#include <QSet>

#include <array>
#include <utility>

namespace {

// Raw values of an enumeration, in case order.
template<typename Enum, size_t N>
QString rawOf(const std::array<const char *, N> &values, Enum value)
{
    const auto index = size_t(value);
    return index < N ? QString::fromUtf8(values[index]) : QString();
}

template<typename Enum, size_t N>
std::optional<Enum> caseOf(const std::array<const char *, N> &values, const QString &raw)
{
    for (size_t index = 0; index < N; ++index) {
        if (raw == QLatin1String(values[index]))
            return Enum(index);
    }
    return std::nullopt;
}

constexpr std::array<const char *, 4> statusValues{"valid", "unsigned", "invalid", "unavailable"};
constexpr std::array<const char *, 5> kindValues{"Required", "Weak", "Re-exported", "Upward", "Lazy"};
constexpr std::array<const char *, 4> locationValues{"Bundled", "System", "External", "Unresolved"};
constexpr std::array<const char *, 9> componentValues{
    "Framework", "Dynamic Library", "XPC Service", "App Extension", "Plug-in", "Bundle",
    "Helper Application", "Login Item", "Helper Executable"};
constexpr std::array<const char *, 2> packageValues{"Framework", "Resource Bundle"};
constexpr std::array<const char *, 6> sizeValues{"Main Executable", "Other Executables",
                                                 "Extensions & Services", "Frameworks",
                                                 "Resources", "Other"};

} // namespace

QString AppCodeSigningInspection::rawValue(Status status) { return rawOf(statusValues, status); }
std::optional<AppCodeSigningInspection::Status> AppCodeSigningInspection::status(const QString &raw)
{
    return caseOf<Status>(statusValues, raw);
}
QString AppCodeSigningInspection::title(Status status)
{
    switch (status) {
    case Status::valid: return QStringLiteral("Valid");
    case Status::unsigned_: return QStringLiteral("Unsigned");
    case Status::invalid: return QStringLiteral("Invalid");
    case Status::unavailable: return QStringLiteral("Unavailable");
    }
    return {};
}

QString AppMachODependency::rawValue(Kind kind) { return rawOf(kindValues, kind); }
std::optional<AppMachODependency::Kind> AppMachODependency::kind(const QString &raw)
{
    return caseOf<Kind>(kindValues, raw);
}
QString AppMachODependency::rawValue(Location location) { return rawOf(locationValues, location); }
std::optional<AppMachODependency::Location> AppMachODependency::location(const QString &raw)
{
    return caseOf<Location>(locationValues, raw);
}

QString AppEmbeddedComponent::rawValue(ComponentType type) { return rawOf(componentValues, type); }
std::optional<AppEmbeddedComponent::ComponentType> AppEmbeddedComponent::componentType(const QString &raw)
{
    return caseOf<ComponentType>(componentValues, raw);
}

QString AppEmbeddedComponent::architectureSummary() const
{
    return architectures.isEmpty() ? QStringLiteral("Unknown") : architectures.join(QStringLiteral(", "));
}

QString AppPackagedDependency::rawValue(PackageType type) { return rawOf(packageValues, type); }
std::optional<AppPackagedDependency::PackageType> AppPackagedDependency::packageType(const QString &raw)
{
    return caseOf<PackageType>(packageValues, raw);
}

QList<AppBundleSizeCategory::Kind> AppBundleSizeCategory::allKinds()
{
    return {Kind::mainExecutable, Kind::otherExecutables, Kind::extensionsAndServices,
            Kind::frameworks, Kind::resources, Kind::other};
}
QString AppBundleSizeCategory::rawValue(Kind kind) { return rawOf(sizeValues, kind); }
std::optional<AppBundleSizeCategory::Kind> AppBundleSizeCategory::kind(const QString &raw)
{
    return caseOf<Kind>(sizeValues, raw);
}

std::optional<QString> AppBundleInspectionResult::versionSummary() const
{
    if (shortVersion && buildVersion)
        return QStringLiteral("Version ") + *shortVersion + QStringLiteral(" (") + *buildVersion
               + QLatin1Char(')');
    if (shortVersion)
        return QStringLiteral("Version ") + *shortVersion;
    if (buildVersion)
        return QStringLiteral("Build ") + *buildVersion;
    return std::nullopt;
}

QString AppBundleInspectionResult::architectureKind() const
{
    const QSet<QString> names(architectures.begin(), architectures.end());
    const QString arm = QStringLiteral("arm64");
    const QString intel = QStringLiteral("x86_64");
    if (names.contains(arm) && names.contains(intel))
        return QStringLiteral("Universal");
    if (names == QSet<QString>{arm})
        return QStringLiteral("Apple Silicon");
    if (names == QSet<QString>{intel} || names == QSet<QString>{QStringLiteral("i386")})
        return QStringLiteral("Intel");
    return architectures.isEmpty() ? QStringLiteral("Unknown") : QStringLiteral("Other");
}

QString description(AppBundleInspectorError error)
{
    switch (error) {
    case AppBundleInspectorError::invalidApplicationBundle:
        return QStringLiteral("The selected item is not a valid macOS application bundle.");
    case AppBundleInspectorError::missingInfoDictionary:
        return QStringLiteral("The application bundle does not contain a readable Info.plist.");
    }
    return QString();
}
