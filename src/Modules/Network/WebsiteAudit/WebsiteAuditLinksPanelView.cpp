// The Links panel: the checked links that need attention, by category, with their source pages.
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditLinksPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanels.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"

#include <iterator>

namespace {

namespace L = WebsiteAuditLinksPanel;

WebsiteAuditTableRow linkRow(const WebsiteLinkResult &result)
{
    const QString foundOn = result.foundOnText();
    return {
        result.id(),
        {{result.statusText(), {}, WebsiteAuditOverviewPanel::linkStatusColor(result)},
         {result.destinationURL, {}, std::nullopt},
         {foundOn, foundOn, std::nullopt},
         {L::linkTypeText(result), {}, std::nullopt}}};
}

WebsiteAuditDetails resultDetails(const WebsiteLinkResult &result)
{
    WebsiteAuditDetails details;
    details.address = result.destinationURL;
    details.closeHelp = QStringLiteral("Close link details.");
    for (const L::BadgeFact &fact : L::resultBadgeFacts(result))
        details.headerBadges.append(
            {fact.label, fact.value, WebsiteAuditOverviewPanel::issueSeverityColor(fact.severity)});
    details.tableColumns = {
        {QStringLiteral("Found On"), 0, 0, 0, Qt::ElideMiddle, QStringLiteral("Open source page."),
         QStringLiteral("Copy source page URL.")},
        {QStringLiteral("Anchor"), 100, 170, 260, Qt::ElideRight, {}, {}},
    };
    for (const WebsiteLinkOccurrence &occurrence : result.occurrences)
        details.tableRows.append(
            {occurrence.id(),
             {{occurrence.sourceURL, {}, std::nullopt},
              {L::anchorText(occurrence), occurrence.anchorText, std::nullopt}}});
    details.emptyTableMessage = L::noSourcePagesMessage();
    return details;
}

} // namespace

QWidget *makeWebsiteAuditLinksPanel(WebsiteAuditView &screen, QWidget *parent)
{
    WebsiteAuditViewModel *vm = screen.viewModel();
    WebsiteAuditModel *model = screen.model();
    WebsiteAuditFindingsPanelDefinition d;
    d.panel = WebsiteAuditPanel::links;
    d.heading = QStringLiteral("Link Issues");
    d.emptySymbol = QStringLiteral("link");
    d.detailsMinimumHeight = 220;
    d.detailsIdealHeight = 300;
    d.detailsMaximumHeight = 420;
    d.columns = {
        {QStringLiteral("Status"), 90, 110, 130, Qt::ElideRight, {}, {}},
        {QStringLiteral("URL"), 0, 0, 0, Qt::ElideMiddle, QStringLiteral("Open link."),
         QStringLiteral("Copy link URL.")},
        {QStringLiteral("Found On"), 120, 190, 280, Qt::ElideMiddle, {}, {}},
        {QStringLiteral("Type"), 75, 90, 110, Qt::ElideRight, {}, {}},
    };
    d.summary = [model] { return L::linkIssueSummary(model->results()); };
    d.filterTitle = [vm] { return L::linkFilterTitle(vm->selectedLinkFilters()); };
    d.hasFindings = [model] { return model->linkFindingCount() > 0; };
    d.allFiltersOn = [vm] {
        return vm->selectedLinkFilters().size()
            == qsizetype(std::size(WebsiteLinkFilters::allCases));
    };
    d.filterItems = [vm] {
        QList<std::pair<QString, bool>> items;
        for (WebsiteLinkFilter filter : WebsiteLinkFilters::allCases)
            items.append({WebsiteAuditPanelText::filterItemTitle(WebsiteLinkFilters::title(filter),
                                                                 vm->linkIssueCount(filter)),
                          vm->selectedLinkFilters().contains(filter)});
        return items;
    };
    d.setFilter = [vm](int kind, bool on) {
        QSet<WebsiteLinkFilter> filters = vm->selectedLinkFilters();
        const WebsiteLinkFilter filter = WebsiteLinkFilters::allCases[kind];
        if (on)
            filters.insert(filter);
        else
            filters.remove(filter);
        vm->setSelectedLinkFilters(filters);
    };
    d.showAll = [vm] { vm->setSelectedLinkFilters(WebsiteAuditViewModel::allLinkFilters()); };
    d.rows = [vm] {
        QList<WebsiteAuditTableRow> rows;
        for (const WebsiteLinkResult &result : vm->visibleLinkFindings())
            rows.append(linkRow(result));
        return rows;
    };
    d.emptyMessage = [model] {
        return L::emptyLinksMessage(model->linkFindingCount(), model->crawledPages());
    };
    d.selection = [vm] { return vm->linkSelection(); };
    d.setSelection = [vm](const std::optional<QString> &id) { vm->setLinkSelection(id); };
    d.details = [vm]() -> std::optional<WebsiteAuditDetails> {
        const auto selected = L::selectedResult(vm->visibleLinkFindings(), vm->linkSelection());
        if (!selected)
            return std::nullopt;
        return resultDetails(*selected);
    };
    return new WebsiteAuditFindingsPanel(screen, std::move(d), parent);
}
