#include "Modules/Data/AppBundleTool/AppEmbeddedComponents.h"

#include "Modules/Data/AppBundleTool/AppBundle.h"
#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/AppCodeSigning.h"
#include "Modules/Data/AppBundleTool/MachOReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace AppBundleInspectorService {
namespace {

using Type = AppEmbeddedComponent::ComponentType;

struct ComponentFolder
{
    const char *path;
    Type appType;
    bool takesPlainExecutables;
};

constexpr std::array<ComponentFolder, 8> componentFolders{{
    {"Contents/Frameworks", Type::helperApp, false},
    {"Contents/SharedFrameworks", Type::helperApp, false},
    {"Contents/PlugIns", Type::helperApp, false},
    {"Contents/Plug-ins", Type::helperApp, false},
    {"Contents/XPCServices", Type::helperApp, false},
    {"Contents/Library/LoginItems", Type::loginItem, false},
    {"Contents/Helpers", Type::helperApp, true},
    {"Contents/Library/LaunchServices", Type::helperApp, true},
}};

std::optional<Type> candidateType(const QString &path, const ComponentFolder &folder)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    static const std::array<std::pair<const char *, Type>, 6> byExtension{{
        {"framework", Type::framework},
        {"dylib", Type::dynamicLibrary},
        {"xpc", Type::xpcService},
        {"appex", Type::appExtension},
        {"plugin", Type::plugin},
        {"bundle", Type::bundle},
    }};
    for (const auto &[known, type] : byExtension) {
        if (extension == QLatin1String(known))
            return type;
    }
    if (extension == QLatin1String("app"))
        return folder.appType;
    if (folder.takesPlainExecutables && ::access(QFile::encodeName(path).constData(), X_OK) == 0)
        return Type::helperExecutable;
    return std::nullopt;
}

QString sortKey(const EmbeddedCandidate &candidate, const QString &bundle)
{
    return relativePath(candidate.path, bundle).value_or(candidate.path).normalized(QString::NormalizationForm_C);
}

} // namespace

namespace {

// The candidates of BUNDLE's component folders; LISTED gives a folder's names when it is known.
QList<EmbeddedCandidate> embeddedCandidates(const QString &bundle,
                                            const std::function<std::optional<QStringList>(const QString &)> &listed)
{
    QList<EmbeddedCandidate> candidates;
    QSet<QString> seen;
    for (const ComponentFolder &folder : componentFolders) {
        const QDir directory(bundle + QLatin1Char('/') + QLatin1String(folder.path));
        // Direct contents only; hidden entries are left out. System keeps pipes and dangling
        // links, which a file manager lists too.
        QStringList names;
        if (auto known = listed(QDir::cleanPath(directory.path()))) {
            names = std::move(*known);
            names.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });
        } else {
            names = directory.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        }
        for (const QString &name : names) {
            const QString path = QDir::cleanPath(directory.filePath(name));
            const auto type = candidateType(path, folder);
            if (!type || seen.contains(path))
                continue;
            seen.insert(path);
            candidates.append({path, *type});
        }
    }
    // Each key made once, not at every comparison.
    std::vector<std::pair<QString, EmbeddedCandidate>> keyed;
    keyed.reserve(size_t(candidates.size()));
    for (EmbeddedCandidate &candidate : candidates)
        keyed.emplace_back(sortKey(candidate, bundle), std::move(candidate));
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    candidates.clear();
    for (auto &item : keyed)
        candidates.append(std::move(item.second));
    return candidates;
}

// Whether the listing shows that AppBundle::open(PATH) gives nothing read here: a regular file,
// or a folder without an Info.plist and without an executable of the folder's own name.
bool opensToNothing(const BundleTree *tree, const QString &path)
{
    const BundleTree::Entry *entry = tree ? tree->find(path) : nullptr;
    if (!entry)
        return false;
    if (entry->isRegular())
        return true;
    const QString name = QFileInfo(path).completeBaseName();
    return entry->isFolder() && !name.isEmpty() && tree->isKnownWithoutInfoDictionary(path)
           && tree->isKnownAbsent(path + QLatin1Char('/') + name);
}

AppEmbeddedComponent inspectEmbeddedComponent(const EmbeddedCandidate &candidate, const QString &bundle,
                                              const AppCodeSigningInspection &parentSigning, const BundleTree *tree)
{
    AppEmbeddedComponent component;
    const bool holdsNothing = opensToNothing(tree, candidate.path);
    const std::optional<AppBundle> item = holdsNothing ? std::nullopt : AppBundle::open(candidate.path);
    const QVariantMap info = item && item->infoDictionary() ? *item->infoDictionary() : QVariantMap();
    const QString executable = item ? item->executablePath().value_or(candidate.path) : candidate.path;
    const QString name = candidate.path.section(QLatin1Char('/'), -1);
    component.relativePath = relativePath(candidate.path, bundle).value_or(name);
    component.displayName = stringValue(info, {QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName")})
                                .value_or(QFileInfo(name).completeBaseName());
    component.type = candidate.type;
    component.bundleIdentifier = item ? item->bundleIdentifier() : std::nullopt;
    // A folder is never read as a Mach-O file (only regular files are opened).
    const BundleTree::Entry *listed = tree ? tree->find(executable) : nullptr;
    if (!listed || !listed->isFolder())
        component.architectures = MachOReader::architectureNamesAt(executable);
    const std::optional<qint64> listedSize = tree ? tree->itemSize(candidate.path) : std::nullopt;
    component.sizeInBytes = listedSize ? *listedSize : itemSize(candidate.path);
    // A folder the listing shows without Info.plist or executable has no code to read.
    const bool folderWithoutCode = holdsNothing && tree->find(candidate.path)->isFolder();
    component.codeSigning = folderWithoutCode ? inspectCodeSigningWithoutExecutable(candidate.path)
                                              : inspectCodeSigning(candidate.path);
    component.signerMatchesParent = signerMatch(parentSigning, component.codeSigning);
    return component;
}

EmbeddedInspection inspectEmbeddedComponents(const QList<EmbeddedCandidate> &candidates, const QString &bundle,
                                             const AppCodeSigningInspection &parentSigning, const BundleTree *tree)
{
    EmbeddedInspection inspection;
    inspection.wasTruncated = candidates.size() > embeddedComponentLimit;
    inspection.components.resize(std::min<qsizetype>(candidates.size(), embeddedComponentLimit));
    AppEmbeddedComponent *components = inspection.components.data();
    forEachInParallel(inspection.components.size(), [&](qsizetype index) {
        components[index] = inspectEmbeddedComponent(candidates[index], bundle, parentSigning, tree);
    });
    return inspection;
}

} // namespace

QList<EmbeddedCandidate> embeddedCandidates(const QString &bundle)
{
    return embeddedCandidates(bundle, [](const QString &) { return std::optional<QStringList>(); });
}

QList<EmbeddedCandidate> embeddedCandidates(const BundleTree &tree)
{
    return embeddedCandidates(tree.root(), [&](const QString &folder) { return tree.namesIn(folder); });
}

EmbeddedInspection inspectEmbeddedComponents(const QString &bundle, const AppCodeSigningInspection &parentSigning)
{
    return inspectEmbeddedComponents(embeddedCandidates(bundle), bundle, parentSigning, nullptr);
}

EmbeddedInspection inspectEmbeddedComponents(const BundleTree &tree, const AppCodeSigningInspection &parentSigning)
{
    return inspectEmbeddedComponents(embeddedCandidates(tree), tree.root(), parentSigning, &tree);
}

std::optional<bool> signerMatch(const AppCodeSigningInspection &parent, const AppCodeSigningInspection &component)
{
    if (parent.teamIdentifier && component.teamIdentifier)
        return *parent.teamIdentifier == *component.teamIdentifier;
    if (!parent.authorities.isEmpty() && !component.authorities.isEmpty())
        return parent.authorities.first() == component.authorities.first();
    return std::nullopt;
}

} // namespace AppBundleInspectorService

namespace AppBundleInspectorText {

QString signerRelationshipTitle(const std::optional<bool> &matches)
{
    if (!matches)
        return QStringLiteral("Unknown");
    return *matches ? QStringLiteral("Matches") : QStringLiteral("Different");
}

InspectorDetailRow::Tone signerRelationshipColor(const std::optional<bool> &matches)
{
    return matches == false ? InspectorDetailRow::Tone::red : InspectorDetailRow::Tone::secondary;
}

QList<InspectorDetailRow> embeddedComponentDetailRows(const AppEmbeddedComponent &component)
{
    QList<InspectorDetailRow> rows{
        {QStringLiteral("Type"), AppEmbeddedComponent::rawValue(component.type)},
        {QStringLiteral("Path"), component.relativePath},
    };
    if (component.bundleIdentifier)
        rows.append({QStringLiteral("Bundle Identifier"), *component.bundleIdentifier});
    rows.append({QStringLiteral("Architectures"), component.architectureSummary()});
    rows.append({QStringLiteral("Size"), formattedByteCount(component.sizeInBytes)});
    rows.append({QStringLiteral("Signature"), AppCodeSigningInspection::title(component.codeSigning.status_)
                                                  + QStringLiteral(" \u2014 ") + component.codeSigning.statusMessage});
    if (component.codeSigning.teamIdentifier)
        rows.append({QStringLiteral("Team ID"), *component.codeSigning.teamIdentifier});
    rows.append({QStringLiteral("Parent Signer"), signerRelationshipTitle(component.signerMatchesParent),
                 signerRelationshipColor(component.signerMatchesParent)});
    return rows;
}

} // namespace AppBundleInspectorText
