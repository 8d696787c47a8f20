#pragma once

#include "Modules/Data/AppBundleTool/AppBundleToolRows.h"

struct AppBundleInspectionResult;
struct AppPrivacyInspection;
struct AppPrivacyManifest;

// The report's privacy, manifest and embedded-code sections, each added through SECTION (which
// creates and places a titled section).
namespace AppPrivacySections {

// "Privacy & Permissions" always; "Privacy Warnings", "Usage Descriptions" and "Declared
// Capabilities" when they have rows.
void privacyAndPermissionsSections(const AppPrivacyInspection &privacy, const InspectorRows::SectionFactory &section);
// "Privacy Manifests", only when there are manifests: one collapsed group per file.
void privacyManifestsSection(const AppPrivacyInspection &privacy, const InspectorRows::SectionFactory &section);
// The detail tables of one readable manifest.
[[nodiscard]] QWidget *privacyManifestTables(const AppPrivacyManifest &manifest);
// "Embedded Code", always: one collapsed group per component.
void embeddedComponentsSection(const AppBundleInspectionResult &result, const InspectorRows::SectionFactory &section);

} // namespace AppPrivacySections
