#pragma once

#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// What an application asks of the user's privacy: the usage descriptions of its Info.plist, the
// sandbox capabilities among its signed entitlements, and the privacy manifests
// ("PrivacyInfo.xcprivacy") of the app and the code inside it, with the warnings they give.
// Only reads; stateless; any thread.
namespace AppBundleInspectorService {

class BundleTree;

// Usage-description keys and their titles; visited in key order.
[[nodiscard]] const QMap<QString, QString> &usageDescriptionTitles();
// Entitlement keys that are shown as capabilities, and their titles.
[[nodiscard]] const QMap<QString, QString> &capabilityTitles();

// One usage description: the localised value over the plain one; nothing when neither holds KEY.
// An explanation that is only white space adds a warning, and the row is still returned.
[[nodiscard]] std::optional<AppPrivacyUsageDescription> usageDescription(const QString &key, const QVariantMap &info,
                                                                         const QVariantMap &localizedInfo,
                                                                         QList<AppPrivacyWarning> &warnings);
// One entitlement as a capability; a temporary sandbox exception adds a warning.
[[nodiscard]] std::optional<AppPrivacyCapability> capability(const AppEntitlement &entitlement,
                                                             QList<AppPrivacyWarning> &warnings);

// Usage descriptions, capabilities and manifests of BUNDLE, warnings in the order they arise.
[[nodiscard]] AppPrivacyInspection inspectPrivacy(const QString &bundle, const QVariantMap &info,
                                                  const QVariantMap &localizedInfo,
                                                  const AppCodeSigningInspection &codeSigning);
// The same, the manifests found in TREE, the bundle's listing.
[[nodiscard]] AppPrivacyInspection inspectPrivacy(const BundleTree &tree, const QVariantMap &info,
                                                  const QVariantMap &localizedInfo,
                                                  const AppCodeSigningInspection &codeSigning);

// Every regular file named "PrivacyInfo.xcprivacy" below BUNDLE (hidden folders and package
// contents included, links never followed), in Finder order of their paths.
[[nodiscard]] QList<AppPrivacyManifest> inspectPrivacyManifests(const QString &bundle,
                                                                QList<AppPrivacyWarning> &warnings);
[[nodiscard]] QList<AppPrivacyManifest> inspectPrivacyManifests(const BundleTree &tree,
                                                                QList<AppPrivacyWarning> &warnings);
// One manifest file; one that cannot be read as a dictionary property list carries its error.
[[nodiscard]] AppPrivacyManifest privacyManifest(const QString &file, const QString &bundle,
                                                 QList<AppPrivacyWarning> &warnings);

} // namespace AppBundleInspectorService

namespace AppBundleInspectorText {
// The code a manifest belongs to: the innermost ".bundle", ".framework", ".appex", ".app" or
// ".xpc" piece of its path without the extension, else "Application".
[[nodiscard]] QString privacyManifestOwnerName(const QString &relativePath);
// "Yes", "No" or "Not Declared".
[[nodiscard]] QString privacyBooleanTitle(const std::optional<bool> &value);
} // namespace AppBundleInspectorText
