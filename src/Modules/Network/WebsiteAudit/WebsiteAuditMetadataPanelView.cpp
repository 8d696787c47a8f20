// The Metadata panel: titles, descriptions, headings and word counts that miss the rules.
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditMetadataPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanels.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"

namespace {

namespace M = WebsiteAuditMetadataPanel;
namespace T = WebsiteAuditPanelText;
using Issue = WebsiteMetadataIssue;

QColor metadataIssueColor(Issue issue)
{
    return WebsiteAuditOverviewPanel::issueSeverityColor(WebsiteIssues::severity(issue));
}

WebsiteAuditDetails metadataDetails(const WebsiteMetadataFinding &finding,
                                    const QList<WebsiteCrawledPage> &pages)
{
    WebsiteAuditDetails details;
    details.address = finding.pageURL;
    details.openHelp = QStringLiteral("Open page.");
    details.copyHelp = QStringLiteral("Copy page URL.");
    details.closeHelp = QStringLiteral("Close metadata details.");
    details.issue = WebsiteAuditBadgeRow {T::severityLabel(WebsiteIssues::severity(finding.issue)),
                                          M::metadataIssueDescription(finding),
                                          metadataIssueColor(finding.issue)};
    for (const T::DetailFact &fact : M::metadataDetailFacts(finding, pages))
        details.facts.append({fact.label, fact.value});
    return details;
}

} // namespace

QWidget *makeWebsiteAuditMetadataPanel(WebsiteAuditView &screen, QWidget *parent)
{
    WebsiteAuditViewModel *vm = screen.viewModel();
    WebsiteAuditModel *model = screen.model();
    WebsiteAuditFindingsPanelDefinition d;
    d.panel = WebsiteAuditPanel::metadata;
    d.heading = QStringLiteral("Metadata Issues");
    d.emptySymbol = QStringLiteral("doc.text.magnifyingglass");
    d.columns = {
        {QStringLiteral("Issue"), 140, 175, 210, Qt::ElideRight, {}, {}},
        {QStringLiteral("URL"), 0, 0, 0, Qt::ElideMiddle, QStringLiteral("Open page."),
         QStringLiteral("Copy page URL.")},
        {QStringLiteral("Value"), 150, 260, 420, Qt::ElideRight, {}, {}},
        {QStringLiteral("Count"), 70, 80, 90, Qt::ElideRight, {}, {}},
    };
    d.summary = [model] {
        return M::metadataIssueSummary(model->crawledPages(), model->metadataFindings());
    };
    d.filterTitle = [vm] { return M::metadataFilterTitle(vm->selectedMetadataFilters()); };
    d.hasFindings = [model] { return !model->metadataFindings().isEmpty(); };
    d.allFiltersOn = [vm] {
        return vm->selectedMetadataFilters().size() == WebsiteIssues::allMetadataIssues().size();
    };
    d.filterItems = [vm] {
        QList<std::pair<QString, bool>> items;
        for (Issue issue : WebsiteIssues::allMetadataIssues())
            items.append(
                {T::filterItemTitle(WebsiteIssues::title(issue), vm->metadataIssueCount(issue)),
                 vm->selectedMetadataFilters().contains(issue)});
        return items;
    };
    d.setFilter = [vm](int kind, bool on) {
        QSet<Issue> filters = vm->selectedMetadataFilters();
        const Issue issue = WebsiteIssues::allMetadataIssues().at(kind);
        if (on)
            filters.insert(issue);
        else
            filters.remove(issue);
        vm->setSelectedMetadataFilters(filters);
    };
    d.showAll
        = [vm] { vm->setSelectedMetadataFilters(WebsiteAuditViewModel::allMetadataFilters()); };
    d.rows = [vm] {
        QList<WebsiteAuditTableRow> rows;
        for (const WebsiteMetadataFinding &finding : vm->visibleMetadataFindings())
            rows.append(
                {finding.id(),
                 {{WebsiteIssues::title(finding.issue), {}, metadataIssueColor(finding.issue)},
                  {finding.pageURL, {}, std::nullopt},
                  {T::valueText(finding.value), T::valueTooltip(finding.value), std::nullopt},
                  {T::numberText(finding.count), {}, std::nullopt}}});
        return rows;
    };
    d.emptyMessage = [model] {
        return M::emptyMetadataMessage(model->metadataFindings(), model->crawledPages());
    };
    d.selection = [vm] { return vm->metadataSelection(); };
    d.setSelection = [vm](const std::optional<QString> &id) { vm->setMetadataSelection(id); };
    d.details = [vm, model]() -> std::optional<WebsiteAuditDetails> {
        const auto selected
            = M::selectedMetadataFinding(vm->visibleMetadataFindings(), vm->metadataSelection());
        if (!selected)
            return std::nullopt;
        return metadataDetails(*selected, model->crawledPages());
    };
    return new WebsiteAuditFindingsPanel(screen, std::move(d), parent);
}
