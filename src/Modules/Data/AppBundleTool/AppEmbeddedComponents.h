#pragma once

#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"
#include "Modules/Data/AppBundleTool/ToolDetailRow.h"

#include <QList>
#include <QString>

#include <optional>

// The code an application carries besides its main executable: the direct contents of its
// standard component folders (Frameworks, PlugIns, XPCServices, LoginItems, Helpers and the
// like), each with its kind, identity, architectures, size and signature. Only reads;
// stateless; any thread.
namespace AppBundleInspectorService {

class BundleTree;

constexpr int embeddedComponentLimit = 250;

struct EmbeddedCandidate
{
    QString path; // standardised
    AppEmbeddedComponent::ComponentType type = AppEmbeddedComponent::ComponentType::bundle;
    friend bool operator==(const EmbeddedCandidate &, const EmbeddedCandidate &) = default;
};

struct EmbeddedInspection
{
    QList<AppEmbeddedComponent> components;
    bool wasTruncated = false;
};

// The candidates of BUNDLE's component folders, sorted by relative path (character codes).
[[nodiscard]] QList<EmbeddedCandidate> embeddedCandidates(const QString &bundle);
// The same, folders that TREE (the bundle's listing) holds read from it.
[[nodiscard]] QList<EmbeddedCandidate> embeddedCandidates(const BundleTree &tree);
// The first 250 candidates, recorded; PARENTSIGNING is the application's own signature.
// The components are inspected in parallel; the list keeps its sorted order.
[[nodiscard]] EmbeddedInspection inspectEmbeddedComponents(const QString &bundle,
                                                           const AppCodeSigningInspection &parentSigning);
[[nodiscard]] EmbeddedInspection inspectEmbeddedComponents(const BundleTree &tree,
                                                           const AppCodeSigningInspection &parentSigning);
// Whether COMPONENT is signed by the same party: team identifiers when both have one, else the
// first authorities when both have some, else nothing.
[[nodiscard]] std::optional<bool> signerMatch(const AppCodeSigningInspection &parent,
                                              const AppCodeSigningInspection &component);

} // namespace AppBundleInspectorService

namespace AppBundleInspectorText {
// "Matches", "Different" or "Unknown".
[[nodiscard]] QString signerRelationshipTitle(const std::optional<bool> &matches);
// Red when the signers differ, else the secondary colour.
[[nodiscard]] InspectorDetailRow::Tone signerRelationshipColor(const std::optional<bool> &matches);
// The rows of a component's detail table; "Parent Signer" is red when the signers differ.
[[nodiscard]] QList<InspectorDetailRow> embeddedComponentDetailRows(const AppEmbeddedComponent &component);
} // namespace AppBundleInspectorText
