#include "Modules/Data/AppBundleTool/AppPrivacyTool.h"

#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/AppCodeSigning.h"
#include "Modules/Data/AppBundleTool/PropertyList.h"

#include <QCollator>
#include <QDir>

#include <algorithm>

#include <sys/stat.h>

namespace AppBundleInspectorService {
namespace {

const QString manifestName = QStringLiteral("PrivacyInfo.xcprivacy");
const QString temporaryExceptionPrefix = QStringLiteral("com.apple.security.temporary-exception.");

std::optional<bool> booleanValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> stringOf(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A list whose every element is a string; one element of another type spoils the whole list.
QStringList stringList(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList strings;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return {};
        strings.append(element.toString());
    }
    return strings;
}

QList<QVariantMap> dictionaryList(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QList<QVariantMap> dictionaries;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            return {};
        dictionaries.append(element.toMap());
    }
    return dictionaries;
}

} // namespace

const QMap<QString, QString> &usageDescriptionTitles()
{
    static const QMap<QString, QString> titles{
        {QStringLiteral("NSAppleEventsUsageDescription"), QStringLiteral("Apple Events")},
        {QStringLiteral("NSBluetoothAlwaysUsageDescription"), QStringLiteral("Bluetooth")},
        {QStringLiteral("NSBluetoothPeripheralUsageDescription"), QStringLiteral("Bluetooth Peripherals")},
        {QStringLiteral("NSCalendarsFullAccessUsageDescription"), QStringLiteral("Calendar Full Access")},
        {QStringLiteral("NSCalendarsUsageDescription"), QStringLiteral("Calendars")},
        {QStringLiteral("NSCalendarsWriteOnlyAccessUsageDescription"), QStringLiteral("Calendar Write Access")},
        {QStringLiteral("NSCameraUsageDescription"), QStringLiteral("Camera")},
        {QStringLiteral("NSContactsUsageDescription"), QStringLiteral("Contacts")},
        {QStringLiteral("NSDesktopFolderUsageDescription"), QStringLiteral("Desktop Folder")},
        {QStringLiteral("NSDocumentsFolderUsageDescription"), QStringLiteral("Documents Folder")},
        {QStringLiteral("NSDownloadsFolderUsageDescription"), QStringLiteral("Downloads Folder")},
        {QStringLiteral("NSHomeKitUsageDescription"), QStringLiteral("Home Data")},
        {QStringLiteral("NSLocalNetworkUsageDescription"), QStringLiteral("Local Network")},
        {QStringLiteral("NSLocationAlwaysAndWhenInUseUsageDescription"), QStringLiteral("Location")},
        {QStringLiteral("NSLocationUsageDescription"), QStringLiteral("Location")},
        {QStringLiteral("NSLocationWhenInUseUsageDescription"), QStringLiteral("Location While in Use")},
        {QStringLiteral("NSMicrophoneUsageDescription"), QStringLiteral("Microphone")},
        {QStringLiteral("NSMotionUsageDescription"), QStringLiteral("Motion Data")},
        {QStringLiteral("NSNetworkVolumesUsageDescription"), QStringLiteral("Network Volumes")},
        {QStringLiteral("NSPhotoLibraryAddUsageDescription"), QStringLiteral("Add to Photos")},
        {QStringLiteral("NSPhotoLibraryUsageDescription"), QStringLiteral("Photo Library")},
        {QStringLiteral("NSRemindersFullAccessUsageDescription"), QStringLiteral("Reminders Full Access")},
        {QStringLiteral("NSRemindersUsageDescription"), QStringLiteral("Reminders")},
        {QStringLiteral("NSRemovableVolumesUsageDescription"), QStringLiteral("Removable Volumes")},
        {QStringLiteral("NSScreenCaptureUsageDescription"), QStringLiteral("Screen Recording")},
        {QStringLiteral("NSSpeechRecognitionUsageDescription"), QStringLiteral("Speech Recognition")},
        {QStringLiteral("NSSystemAdministrationUsageDescription"), QStringLiteral("System Administration")},
    };
    return titles;
}

const QMap<QString, QString> &capabilityTitles()
{
    static const QMap<QString, QString> titles{
        {QStringLiteral("com.apple.developer.icloud-container-identifiers"), QStringLiteral("iCloud Containers")},
        {QStringLiteral("com.apple.developer.networking.multicast"), QStringLiteral("Multicast Networking")},
        {QStringLiteral("com.apple.developer.networking.networkextension"), QStringLiteral("Network Extensions")},
        {QStringLiteral("com.apple.developer.ubiquity-container-identifiers"),
         QStringLiteral("iCloud Document Containers")},
        {QStringLiteral("com.apple.security.app-sandbox"), QStringLiteral("App Sandbox")},
        {QStringLiteral("com.apple.security.application-groups"), QStringLiteral("Application Groups")},
        {QStringLiteral("com.apple.security.automation.apple-events"), QStringLiteral("Apple Events Automation")},
        {QStringLiteral("com.apple.security.device.audio-input"), QStringLiteral("Audio Input")},
        {QStringLiteral("com.apple.security.device.bluetooth"), QStringLiteral("Bluetooth")},
        {QStringLiteral("com.apple.security.device.camera"), QStringLiteral("Camera")},
        {QStringLiteral("com.apple.security.device.usb"), QStringLiteral("USB Devices")},
        {QStringLiteral("com.apple.security.files.bookmarks.app-scope"), QStringLiteral("App-scoped Security Bookmarks")},
        {QStringLiteral("com.apple.security.files.bookmarks.document-scope"),
         QStringLiteral("Document-scoped Security Bookmarks")},
        {QStringLiteral("com.apple.security.files.downloads.read-only"), QStringLiteral("Downloads Folder (Read Only)")},
        {QStringLiteral("com.apple.security.files.downloads.read-write"),
         QStringLiteral("Downloads Folder (Read and Write)")},
        {QStringLiteral("com.apple.security.files.user-selected.read-only"),
         QStringLiteral("User-selected Files (Read Only)")},
        {QStringLiteral("com.apple.security.files.user-selected.read-write"),
         QStringLiteral("User-selected Files (Read and Write)")},
        {QStringLiteral("com.apple.security.network.client"), QStringLiteral("Outgoing Network Connections")},
        {QStringLiteral("com.apple.security.network.server"), QStringLiteral("Incoming Network Connections")},
        {QStringLiteral("com.apple.security.personal-information.addressbook"), QStringLiteral("Contacts")},
        {QStringLiteral("com.apple.security.personal-information.calendars"), QStringLiteral("Calendars")},
        {QStringLiteral("com.apple.security.personal-information.location"), QStringLiteral("Location")},
        {QStringLiteral("com.apple.security.personal-information.photos-library"), QStringLiteral("Photo Library")},
        {QStringLiteral("keychain-access-groups"), QStringLiteral("Keychain Access Groups")},
    };
    return titles;
}

std::optional<AppPrivacyUsageDescription> usageDescription(const QString &key, const QVariantMap &info,
                                                           const QVariantMap &localizedInfo,
                                                           QList<AppPrivacyWarning> &warnings)
{
    QVariant raw;
    if (localizedInfo.contains(key))
        raw = localizedInfo.value(key);
    else if (info.contains(key))
        raw = info.value(key);
    else
        return std::nullopt;
    const QString text = raw.typeId() == QMetaType::QString ? raw.toString() : displayValue(raw);
    if (text.trimmed().isEmpty())
        warnings.append({QStringLiteral("empty-usage-description-") + key,
                         key + QStringLiteral(" is present but its explanation is empty.")});
    return AppPrivacyUsageDescription{key, usageDescriptionTitles().value(key, key), text};
}

std::optional<AppPrivacyCapability> capability(const AppEntitlement &entitlement, QList<AppPrivacyWarning> &warnings)
{
    const auto known = capabilityTitles().constFind(entitlement.key);
    if (known != capabilityTitles().constEnd())
        return AppPrivacyCapability{entitlement.key, *known, entitlement.value};
    if (!entitlement.key.startsWith(temporaryExceptionPrefix))
        return std::nullopt;
    warnings.append({QStringLiteral("temporary-exception-") + entitlement.key,
                     QStringLiteral("The app uses the temporary sandbox exception ") + entitlement.key
                         + QLatin1Char('.')});
    return AppPrivacyCapability{entitlement.key, QStringLiteral("Temporary Sandbox Exception"), entitlement.value};
}

AppPrivacyInspection inspectPrivacy(const QString &bundle, const QVariantMap &info, const QVariantMap &localizedInfo,
                                    const AppCodeSigningInspection &codeSigning)
{
    return inspectPrivacy(BundleTree::read(bundle), info, localizedInfo, codeSigning);
}

QList<AppPrivacyManifest> inspectPrivacyManifests(const QString &bundle, QList<AppPrivacyWarning> &warnings)
{
    return inspectPrivacyManifests(BundleTree::read(bundle), warnings);
}

AppPrivacyInspection inspectPrivacy(const BundleTree &tree, const QVariantMap &info, const QVariantMap &localizedInfo,
                                    const AppCodeSigningInspection &codeSigning)
{
    AppPrivacyInspection privacy;
    for (auto it = usageDescriptionTitles().constBegin(); it != usageDescriptionTitles().constEnd(); ++it) {
        if (auto row = usageDescription(it.key(), info, localizedInfo, privacy.warnings))
            privacy.usageDescriptions.append(std::move(*row));
    }
    for (const AppEntitlement &entitlement : codeSigning.entitlements) {
        if (auto row = capability(entitlement, privacy.warnings))
            privacy.capabilities.append(std::move(*row));
    }
    privacy.manifests = inspectPrivacyManifests(tree, privacy.warnings);
    return privacy;
}

QList<AppPrivacyManifest> inspectPrivacyManifests(const BundleTree &tree, QList<AppPrivacyWarning> &warnings)
{
    const QString &bundle = tree.root();
    QStringList files;
    // Hidden items and package contents are visited; links are neither taken nor entered.
    for (const BundleTree::Entry &entry : tree.entries()) {
        if (entry.isRegular() && entry.path.endsWith(manifestName)
            && entry.path.at(entry.path.size() - manifestName.size() - 1) == QLatin1Char('/'))
            files.append(QDir::cleanPath(entry.path));
    }
    QCollator finderOrder;
    finderOrder.setCaseSensitivity(Qt::CaseInsensitive);
    finderOrder.setNumericMode(true);
    std::stable_sort(files.begin(), files.end(),
                     [&](const QString &a, const QString &b) { return finderOrder.compare(a, b) < 0; });
    QList<AppPrivacyManifest> manifests;
    for (const QString &file : files)
        manifests.append(privacyManifest(file, bundle, warnings));
    return manifests;
}

AppPrivacyManifest privacyManifest(const QString &file, const QString &bundle, QList<AppPrivacyWarning> &warnings)
{
    AppPrivacyManifest manifest;
    manifest.relativePath = relativePath(file, bundle).value_or(file.section(QLatin1Char('/'), -1));
    std::optional<QVariantMap> root;
    if (const auto bytes = PropertyList::readRegularFile(file)) {
        if (const auto value = PropertyList::value(*bytes); value && value->typeId() == QMetaType::QVariantMap)
            root = value->toMap();
    }
    if (!root) {
        const QString message = QStringLiteral("The privacy manifest at ") + manifest.relativePath
                                + QStringLiteral(" could not be read as a property list.");
        warnings.append({QStringLiteral("invalid-manifest-") + manifest.relativePath, message});
        manifest.errorMessage = message;
        return manifest;
    }
    manifest.tracking = booleanValue(*root, QStringLiteral("NSPrivacyTracking"));
    manifest.trackingDomains = stringList(*root, QStringLiteral("NSPrivacyTrackingDomains"));
    std::sort(manifest.trackingDomains.begin(), manifest.trackingDomains.end());
    const QList<QVariantMap> apis = dictionaryList(*root, QStringLiteral("NSPrivacyAccessedAPITypes"));
    for (qsizetype index = 0; index < apis.size(); ++index) {
        AppPrivacyAccessedAPI api;
        api.id = manifest.relativePath + QStringLiteral("-api-") + QString::number(index);
        api.category = stringOf(apis[index], QStringLiteral("NSPrivacyAccessedAPIType"))
                           .value_or(QStringLiteral("Unknown API Category"));
        api.reasons = stringList(apis[index], QStringLiteral("NSPrivacyAccessedAPITypeReasons"));
        manifest.accessedAPIs.append(api);
    }
    const QList<QVariantMap> collected = dictionaryList(*root, QStringLiteral("NSPrivacyCollectedDataTypes"));
    for (qsizetype index = 0; index < collected.size(); ++index) {
        AppPrivacyCollectedData data;
        data.id = manifest.relativePath + QStringLiteral("-data-") + QString::number(index);
        data.dataType = stringOf(collected[index], QStringLiteral("NSPrivacyCollectedDataType"))
                            .value_or(QStringLiteral("Unknown Data Type"));
        data.linkedToUser = booleanValue(collected[index], QStringLiteral("NSPrivacyCollectedDataTypeLinked"));
        data.usedForTracking = booleanValue(collected[index], QStringLiteral("NSPrivacyCollectedDataTypeTracking"));
        data.purposes = stringList(collected[index], QStringLiteral("NSPrivacyCollectedDataTypePurposes"));
        manifest.collectedDataTypes.append(data);
    }
    for (const AppPrivacyAccessedAPI &api : std::as_const(manifest.accessedAPIs)) {
        if (api.reasons.isEmpty())
            warnings.append({QStringLiteral("missing-reasons-") + api.id,
                             manifest.relativePath + QStringLiteral(" declares ") + api.category
                                 + QStringLiteral(" without any approved reason codes.")});
    }
    if (!manifest.trackingDomains.isEmpty() && manifest.tracking != true)
        warnings.append({QStringLiteral("tracking-domains-") + manifest.relativePath,
                         manifest.relativePath
                             + QStringLiteral(" declares tracking domains but does not enable NSPrivacyTracking.")});
    return manifest;
}

} // namespace AppBundleInspectorService

namespace AppBundleInspectorText {

QString privacyManifestOwnerName(const QString &relativePath)
{
    static const QStringList owners{QStringLiteral("bundle"), QStringLiteral("framework"), QStringLiteral("appex"),
                                    QStringLiteral("app"), QStringLiteral("xpc")};
    const QStringList pieces = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto piece = pieces.crbegin(); piece != pieces.crend(); ++piece) {
        const qsizetype dot = piece->lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && owners.contains(piece->mid(dot + 1).toLower()))
            return piece->left(dot);
    }
    return QStringLiteral("Application");
}

QString privacyBooleanTitle(const std::optional<bool> &value)
{
    if (!value)
        return QStringLiteral("Not Declared");
    return *value ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace AppBundleInspectorText
