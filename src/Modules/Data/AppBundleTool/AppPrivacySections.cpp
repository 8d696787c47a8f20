#include "Modules/Data/AppBundleTool/AppPrivacySections.h"

#include "Components/ViewKit/FormSectionTable.h"
#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"
#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/AppEmbeddedComponents.h"
#include "Modules/Data/AppBundleTool/AppPrivacyTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace AppPrivacySections {
namespace {

using namespace AppBundleInspectorText;
using namespace InspectorRows;

const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");

QLabel *mediumLabel(const QString &text, QWidget *parent, bool selectable = true)
{
    auto *label = plainLabel(text, parent, selectable);
    label->setFont(scaled(parent->font(), 1.0, QFont::Medium));
    return label;
}

// A table whose rows at even positions are tinted.
QWidget *table(QWidget *header, const QList<QWidget *> &contents)
{
    QList<FormSectionTableRow *> rows;
    for (QWidget *content : contents)
        rows.append(new FormSectionTableRow(rows.size() % 2 == 0, content));
    return new FormSectionTable(header, rows);
}

// A header band or row of fixed-width columns after one that takes the remaining width.
QWidget *columns(const QList<std::pair<QLabel *, int>> &cells, int spacing, Qt::Alignment rowAlignment)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (const auto &[label, width] : cells) {
        label->setParent(row);
        if (width > 0) {
            label->setFixedWidth(width);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            layout->addWidget(label, 0, rowAlignment);
        } else {
            label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            layout->addWidget(label, 1, rowAlignment);
        }
    }
    return row;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = secondaryLabel(text, parent, false);
    label->setFont(scaled(parent->font(), 0.85, QFont::DemiBold));
    label->setContentsMargins(0, 6, 0, 0);
    return label;
}

QWidget *privacyManifestOverviewTable(const AppPrivacyManifest &manifest)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(detailTable({{QStringLiteral("Tracking"), privacyBooleanTitle(manifest.tracking)},
                                   {QStringLiteral("Path"), manifest.relativePath}}));
    if (!manifest.trackingDomains.isEmpty()) {
        QList<QWidget *> rows;
        for (const QString &domain : manifest.trackingDomains)
            rows.append(plainLabel(domain, nullptr, true));
        layout->addWidget(table(mediumLabel(QStringLiteral("Tracking Domains"), column, false), rows));
    }
    return column;
}

QWidget *embeddedComponentDetailsTable(const AppEmbeddedComponent &component)
{
    return detailTable(embeddedComponentDetailRows(component));
}

QWidget *embeddedComponentGroup(const AppEmbeddedComponent &component)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(18, 0, 0, 0);
    layout->addWidget(embeddedComponentDetailsTable(component));
    return disclosureGroup(component.displayName, formattedByteCount(component.sizeInBytes), body);
}

} // namespace

void privacyAndPermissionsSections(const AppPrivacyInspection &privacy, const SectionFactory &section)
{
    const QLocale locale;
    Section *summary = section(QStringLiteral("Privacy & Permissions"));
    summary->addValue(QStringLiteral("Usage Descriptions"), locale.toString(privacy.usageDescriptions.size()));
    summary->addValue(QStringLiteral("Declared Capabilities"), locale.toString(privacy.capabilities.size()));
    summary->addValue(QStringLiteral("Privacy Manifests"), locale.toString(privacy.manifests.size()));
    summary->finish();
    if (privacy.usageDescriptions.isEmpty() && privacy.capabilities.isEmpty() && privacy.manifests.isEmpty())
        summary->add(secondaryLabel(
            QStringLiteral("No privacy declarations or relevant signed capabilities were found."), summary));

    if (!privacy.warnings.isEmpty()) {
        Section *warnings = section(QStringLiteral("Privacy Warnings"));
        for (const AppPrivacyWarning &warning : privacy.warnings)
            warnings->add(warningLine(warning.message, warningSymbol));
    }

    if (!privacy.usageDescriptions.isEmpty()) {
        Section *usage = section(countedSectionTitle(QStringLiteral("Usage Descriptions"),
                                                     privacy.usageDescriptions.size()));
        QList<QWidget *> rows;
        for (const AppPrivacyUsageDescription &description : privacy.usageDescriptions) {
            auto *row = new QWidget;
            auto *layout = new QVBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(4);
            layout->addWidget(mediumLabel(description.title, row));
            layout->addWidget(secondaryLabel(description.value, row));
            rows.append(row);
        }
        usage->add(table(nullptr, rows));
    }

    if (!privacy.capabilities.isEmpty()) {
        Section *capabilities = section(countedSectionTitle(QStringLiteral("Declared Capabilities"),
                                                            privacy.capabilities.size()));
        QList<QWidget *> rows;
        for (const AppPrivacyCapability &capability : privacy.capabilities) {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(16);
            layout->addWidget(plainLabel(capability.title, row, true), 1, Qt::AlignTop);
            auto *value = secondaryLabel(capability.value, row);
            value->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
            layout->addWidget(value, 1, Qt::AlignTop);
            rows.append(row);
        }
        capabilities->add(table(nullptr, rows));
    }
}

QWidget *privacyManifestTables(const AppPrivacyManifest &manifest)
{
    auto *tables = new QWidget;
    auto *layout = new QVBoxLayout(tables);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(privacyManifestOverviewTable(manifest));

    if (!manifest.accessedAPIs.isEmpty()) {
        layout->addWidget(caption(QStringLiteral("Accessed API Categories"), tables));
        QWidget *header = columns({{mediumLabel(QStringLiteral("Category"), tables, false), 0},
                                   {mediumLabel(QStringLiteral("Reasons"), tables, false), 190}},
                                  12, Qt::AlignVCenter);
        QList<QWidget *> rows;
        for (const AppPrivacyAccessedAPI &api : manifest.accessedAPIs) {
            QLabel *reasons = api.reasons.isEmpty() ? plainLabel(QStringLiteral("No reasons declared"), nullptr, true)
                                                    : secondaryLabel(api.reasons.join(QStringLiteral(", ")));
            if (api.reasons.isEmpty())
                follow(reasons, &warningColor);
            rows.append(columns({{mediumLabel(api.category, tables), 0}, {reasons, 190}}, 12, Qt::AlignTop));
        }
        layout->addWidget(table(header, rows));
    }

    if (!manifest.collectedDataTypes.isEmpty()) {
        layout->addWidget(caption(QStringLiteral("Collected Data Types"), tables));
        QWidget *header = columns({{mediumLabel(QStringLiteral("Data Type"), tables, false), 0},
                                   {mediumLabel(QStringLiteral("Linked to User"), tables, false), 76},
                                   {mediumLabel(QStringLiteral("Tracking"), tables, false), 68},
                                   {mediumLabel(QStringLiteral("Purposes"), tables, false), 170}},
                                  10, Qt::AlignVCenter);
        QList<QWidget *> rows;
        for (const AppPrivacyCollectedData &data : manifest.collectedDataTypes) {
            QLabel *purposes = data.purposes.isEmpty() ? plainLabel(QStringLiteral("None declared"), nullptr, true)
                                                       : secondaryLabel(data.purposes.join(QStringLiteral(", ")));
            if (data.purposes.isEmpty())
                follow(purposes, &warningColor);
            rows.append(columns({{mediumLabel(data.dataType, tables), 0},
                                 {plainLabel(privacyBooleanTitle(data.linkedToUser), nullptr, true), 76},
                                 {plainLabel(privacyBooleanTitle(data.usedForTracking), nullptr, true), 68},
                                 {purposes, 170}},
                                10, Qt::AlignVCenter));
        }
        layout->addWidget(table(header, rows));
    }
    return tables;
}

void privacyManifestsSection(const AppPrivacyInspection &privacy, const SectionFactory &section)
{
    if (privacy.manifests.isEmpty())
        return;
    Section *manifests = section(countedSectionTitle(QStringLiteral("Privacy Manifests"), privacy.manifests.size()));
    for (const AppPrivacyManifest &manifest : privacy.manifests) {
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(18, 0, 0, 0);
        if (manifest.errorMessage)
            layout->addWidget(warningLine(*manifest.errorMessage, warningSymbol));
        else
            layout->addWidget(privacyManifestTables(manifest));
        manifests->add(disclosureGroup(privacyManifestOwnerName(manifest.relativePath), QString(), body));
    }
}

void embeddedComponentsSection(const AppBundleInspectionResult &result, const SectionFactory &section)
{
    Section *embedded = section(countedSectionTitle(QStringLiteral("Embedded Code"), result.embeddedComponents.size()));
    if (result.embeddedComponents.isEmpty())
        embedded->add(secondaryLabel(
            QStringLiteral("No embedded code components were found in the standard bundle locations."), embedded));
    for (const AppEmbeddedComponent &component : result.embeddedComponents)
        embedded->add(embeddedComponentGroup(component));
    if (result.embeddedComponentsTruncated)
        embedded->add(warningLine(QStringLiteral("Only the first 250 components are shown."),
                                  QStringLiteral("exclamationmark.triangle")));
}

} // namespace AppPrivacySections
