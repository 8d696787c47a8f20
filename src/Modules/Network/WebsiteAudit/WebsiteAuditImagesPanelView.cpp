// The Images panel: broken and redirected images, and images without usable alt text.
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditImagesPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanels.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"

namespace {

namespace G = WebsiteAuditImagesPanel;
namespace T = WebsiteAuditPanelText;
using Issue = WebsiteImageIssue;

QColor imageIssueColor(Issue issue)
{
    return WebsiteAuditOverviewPanel::issueSeverityColor(WebsiteIssues::severity(issue));
}

WebsiteAuditDetails imageDetails(const WebsiteImageFinding &finding,
                                 const QList<WebsiteImageResult> &results)
{
    const WebsiteImageResult *result = G::imageResult(finding, results);
    WebsiteAuditDetails details;
    details.address = finding.imageURL;
    details.openHelp = QStringLiteral("Open image.");
    details.copyHelp = QStringLiteral("Copy image URL.");
    details.closeHelp = QStringLiteral("Close image details.");
    details.issue = WebsiteAuditBadgeRow {T::severityLabel(WebsiteIssues::severity(finding.issue)),
                                          G::imageIssueDescription(finding, result),
                                          imageIssueColor(finding.issue)};
    for (const T::DetailFact &fact : G::imageDetailFacts(finding, result))
        details.facts.append({fact.label, fact.value});
    return details;
}

} // namespace

QWidget *makeWebsiteAuditImagesPanel(WebsiteAuditView &screen, QWidget *parent)
{
    WebsiteAuditViewModel *vm = screen.viewModel();
    WebsiteAuditModel *model = screen.model();
    WebsiteAuditFindingsPanelDefinition d;
    d.panel = WebsiteAuditPanel::images;
    d.heading = QStringLiteral("Image Issues");
    d.emptySymbol = QStringLiteral("photo");
    d.columns = {
        {QStringLiteral("Issue"), 120, 155, 190, Qt::ElideRight, {}, {}},
        {QStringLiteral("Image URL"), 0, 0, 0, Qt::ElideMiddle, QStringLiteral("Open image."),
         QStringLiteral("Copy image URL.")},
        {QStringLiteral("Found On"), 150, 260, 420, Qt::ElideMiddle,
         QStringLiteral("Open source page."), QStringLiteral("Copy source page URL.")},
        {QStringLiteral("Value"), 100, 180, 300, Qt::ElideMiddle, {}, {}},
        {QStringLiteral("HTTP"), 55, 65, 75, Qt::ElideRight, {}, {}},
    };
    d.summary
        = [model] { return G::imageIssueSummary(model->imageResults(), model->imageFindings()); };
    d.filterTitle = [vm] { return G::imageFilterTitle(vm->selectedImageFilters()); };
    d.hasFindings = [model] { return !model->imageFindings().isEmpty(); };
    d.allFiltersOn = [vm] {
        return vm->selectedImageFilters().size() == WebsiteIssues::allImageIssues().size();
    };
    d.filterItems = [vm] {
        QList<std::pair<QString, bool>> items;
        for (Issue issue : WebsiteIssues::allImageIssues())
            items.append(
                {T::filterItemTitle(WebsiteIssues::title(issue), vm->imageIssueCount(issue)),
                 vm->selectedImageFilters().contains(issue)});
        return items;
    };
    d.setFilter = [vm](int kind, bool on) {
        QSet<Issue> filters = vm->selectedImageFilters();
        const Issue issue = WebsiteIssues::allImageIssues().at(kind);
        if (on)
            filters.insert(issue);
        else
            filters.remove(issue);
        vm->setSelectedImageFilters(filters);
    };
    d.showAll = [vm] { vm->setSelectedImageFilters(WebsiteAuditViewModel::allImageFilters()); };
    d.rows = [vm] {
        QList<WebsiteAuditTableRow> rows;
        for (const WebsiteImageFinding &finding : vm->visibleImageFindings())
            rows.append(
                {finding.id(),
                 {{WebsiteIssues::title(finding.issue), {}, imageIssueColor(finding.issue)},
                  {finding.imageURL, {}, std::nullopt},
                  {finding.sourceURL.value_or(QString()), {}, std::nullopt},
                  {T::valueText(finding.value), T::valueTooltip(finding.value), std::nullopt},
                  {T::numberText(finding.statusCode), {}, std::nullopt}}});
        return rows;
    };
    d.emptyMessage
        = [model] { return G::emptyImageMessage(model->imageFindings(), model->crawledPages()); };
    d.selection = [vm] { return vm->imageSelection(); };
    d.setSelection = [vm](const std::optional<QString> &id) { vm->setImageSelection(id); };
    d.details = [vm, model]() -> std::optional<WebsiteAuditDetails> {
        const auto selected
            = G::selectedImageFinding(vm->visibleImageFindings(), vm->imageSelection());
        if (!selected)
            return std::nullopt;
        return imageDetails(*selected, model->imageResults());
    };
    return new WebsiteAuditFindingsPanel(screen, std::move(d), parent);
}
