// The Indexing panel: canonical targets and robots directives that keep pages out of search.
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditIndexingPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanels.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"

namespace {

namespace I = WebsiteAuditIndexingPanel;
namespace T = WebsiteAuditPanelText;
using Issue = WebsiteIndexingIssue;

QColor indexingIssueColor(Issue issue)
{
    return WebsiteAuditOverviewPanel::issueSeverityColor(WebsiteIssues::severity(issue));
}

WebsiteAuditDetails indexingDetails(const WebsiteIndexingFinding &finding,
                                    const QList<WebsiteCrawledPage> &pages)
{
    WebsiteAuditDetails details;
    details.address = finding.pageURL;
    details.openHelp = QStringLiteral("Open page.");
    details.copyHelp = QStringLiteral("Copy page URL.");
    details.closeHelp = QStringLiteral("Close indexing details.");
    details.issue = WebsiteAuditBadgeRow {T::severityLabel(WebsiteIssues::severity(finding.issue)),
                                          I::indexingIssueDescription(finding),
                                          indexingIssueColor(finding.issue)};
    for (const T::DetailFact &fact : I::indexingDetailFacts(finding, pages))
        details.facts.append({fact.label, fact.value});
    return details;
}

} // namespace

QWidget *makeWebsiteAuditIndexingPanel(WebsiteAuditView &screen, QWidget *parent)
{
    WebsiteAuditViewModel *vm = screen.viewModel();
    WebsiteAuditModel *model = screen.model();
    WebsiteAuditFindingsPanelDefinition d;
    d.panel = WebsiteAuditPanel::indexing;
    d.heading = QStringLiteral("Indexing Issues");
    d.emptySymbol = QStringLiteral("magnifyingglass");
    d.columns = {
        {QStringLiteral("Issue"), 190, 240, 310, Qt::ElideRight, {}, {}},
        {QStringLiteral("URL"), 0, 0, 0, Qt::ElideMiddle, QStringLiteral("Open page."),
         QStringLiteral("Copy page URL.")},
        {QStringLiteral("Value"), 150, 280, 440, Qt::ElideMiddle, {}, {}},
        {QStringLiteral("HTTP"), 55, 65, 75, Qt::ElideRight, {}, {}},
    };
    d.summary = [model] {
        return I::indexingIssueSummary(model->crawledPages(), model->indexingFindings());
    };
    d.filterTitle = [vm] { return I::indexingFilterTitle(vm->selectedIndexingFilters()); };
    d.hasFindings = [model] { return !model->indexingFindings().isEmpty(); };
    d.allFiltersOn = [vm] {
        return vm->selectedIndexingFilters().size() == WebsiteIssues::allIndexingIssues().size();
    };
    d.filterItems = [vm] {
        QList<std::pair<QString, bool>> items;
        for (Issue issue : WebsiteIssues::allIndexingIssues())
            items.append(
                {T::filterItemTitle(WebsiteIssues::title(issue), vm->indexingIssueCount(issue)),
                 vm->selectedIndexingFilters().contains(issue)});
        return items;
    };
    d.setFilter = [vm](int kind, bool on) {
        QSet<Issue> filters = vm->selectedIndexingFilters();
        const Issue issue = WebsiteIssues::allIndexingIssues().at(kind);
        if (on)
            filters.insert(issue);
        else
            filters.remove(issue);
        vm->setSelectedIndexingFilters(filters);
    };
    d.showAll
        = [vm] { vm->setSelectedIndexingFilters(WebsiteAuditViewModel::allIndexingFilters()); };
    d.rows = [vm] {
        QList<WebsiteAuditTableRow> rows;
        for (const WebsiteIndexingFinding &finding : vm->visibleIndexingFindings())
            rows.append(
                {finding.id(),
                 {{WebsiteIssues::title(finding.issue), {}, indexingIssueColor(finding.issue)},
                  {finding.pageURL, {}, std::nullopt},
                  {T::valueText(finding.value), T::valueTooltip(finding.value), std::nullopt},
                  {T::numberText(finding.statusCode), {}, std::nullopt}}});
        return rows;
    };
    d.emptyMessage = [model] {
        return I::emptyIndexingMessage(model->indexingFindings(), model->crawledPages());
    };
    d.selection = [vm] { return vm->indexingSelection(); };
    d.setSelection = [vm](const std::optional<QString> &id) { vm->setIndexingSelection(id); };
    d.details = [vm, model]() -> std::optional<WebsiteAuditDetails> {
        const auto selected
            = I::selectedIndexingFinding(vm->visibleIndexingFindings(), vm->indexingSelection());
        if (!selected)
            return std::nullopt;
        return indexingDetails(*selected, model->crawledPages());
    };
    return new WebsiteAuditFindingsPanel(screen, std::move(d), parent);
}
