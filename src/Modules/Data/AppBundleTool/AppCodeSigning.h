#pragma once

#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The code signature of one bundle (the app or a component inside it) as the inspector reports
// it, and the texts its "Code Signing" and "Entitlements" sections show. Never fails: every
// problem becomes a status with its message, an absent value or an empty list. Stateless; any
// thread (the inspection runs it in the background, once for the app and once per component).
namespace AppBundleInspectorService {

[[nodiscard]] AppCodeSigningInspection inspectCodeSigning(const QString &bundlePath);
// What inspectCodeSigning gives for a bundle folder that its listing shows holds no Info.plist
// and no main executable, without looking at the folder again.
[[nodiscard]] AppCodeSigningInspection inspectCodeSigningWithoutExecutable(const QString &bundlePath);
// The sentence for a result code of the signing calls.
[[nodiscard]] QString securityMessage(qint32 status);
// Subject summaries of the signing certificates, signer first (from a trust when the
// information lists no certificates).
[[nodiscard]] QStringList certificateNames(const QVariantMap &signingInformation);
// Names of the set flags, in the fixed table's order ("Ad Hoc", "Hardened Runtime").
[[nodiscard]] QStringList codeSigningFlagNames(quint32 flags);
[[nodiscard]] bool hasFlag(quint32 flags, quint32 flag);
// One row per entitlement, keys in character-code order.
[[nodiscard]] QList<AppEntitlement> entitlementRows(const QVariantMap &entitlements);
// A property-list value as one display text: "null", "true", 42, 1.5, "a, b", sorted JSON for a
// dictionary, a generic description for anything else.
[[nodiscard]] QString displayValue(const QVariant &value);

} // namespace AppBundleInspectorService

namespace AppBundleInspectorText {

struct InspectorValue
{
    QString label;
    QString value;
    friend bool operator==(const InspectorValue &, const InspectorValue &) = default;
};

// "Enabled", "Disabled" or "Unknown".
[[nodiscard]] QString appSandboxTitle(const std::optional<bool> &appSandbox);
// The rows of the "Code Signing" section, the status first.
[[nodiscard]] QList<InspectorValue> codeSigningSection(const AppCodeSigningInspection &signing);

} // namespace AppBundleInspectorText
