#include "Modules/Network/WebsiteAudit/WebsiteAuditIndexingPanel.h"

#include <QStringList>

#include <algorithm>

namespace WebsiteAuditIndexingPanel {

namespace T = WebsiteAuditPanelText;
using Issue = WebsiteIndexingIssue;

namespace {

QString directivesText(const QSet<QString> &directives)
{
    if (directives.isEmpty())
        return QStringLiteral("None");
    QStringList sorted(directives.cbegin(), directives.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(QStringLiteral(", "));
}

QString statusPart(const std::optional<qint64> &statusCode)
{
    return statusCode ? QStringLiteral(" (%1).").arg(*statusCode) : QStringLiteral(".");
}

} // namespace

std::optional<WebsiteIndexingFinding>
selectedIndexingFinding(const QList<WebsiteIndexingFinding> &visible,
                        const std::optional<QString> &selection)
{
    return T::selected(visible, selection);
}

QString indexingIssueSummary(const QList<WebsiteCrawledPage> &pages,
                             const QList<WebsiteIndexingFinding> &findings)
{
    const qint64 checked
        = std::count_if(pages.cbegin(), pages.cend(),
                        [](const WebsiteCrawledPage &page) { return page.indexing.has_value(); });
    return T::checkedSummary(checked, QStringLiteral("page"), findings.size());
}

QString indexingFilterTitle(const QSet<Issue> &filters)
{
    return T::filterTitle(filters.size(), WebsiteIssues::allIndexingIssues().size());
}

QString emptyIndexingMessage(const QList<WebsiteIndexingFinding> &findings,
                             const QList<WebsiteCrawledPage> &pages)
{
    if (!findings.isEmpty())
        return QStringLiteral("No indexing issues match the selected filters");
    if (!pages.isEmpty())
        return QStringLiteral("No indexing issues were found");
    return QStringLiteral("Enter a page URL to check its indexing");
}

QString indexingIssueDescription(const WebsiteIndexingFinding &finding)
{
    switch (finding.issue) {
    case Issue::canonicalTo4XX:
        return QStringLiteral("The canonical URL returned an HTTP 4XX client error")
            + statusPart(finding.statusCode);
    case Issue::canonicalTo5XX:
        return QStringLiteral("The canonical URL returned an HTTP 5XX server error")
            + statusPart(finding.statusCode);
    case Issue::canonicalToRedirect:
        return QStringLiteral(
            "The canonical URL redirects to another URL. Point directly to the final URL.");
    case Issue::nofollowInHTMLAndHTTP:
        return QStringLiteral(
            "The page declares nofollow in both its HTML and X-Robots-Tag HTTP header.");
    case Issue::nofollowPage:
        return QStringLiteral("The page tells search engines not to follow links on it.");
    case Issue::noindexInHTMLAndHTTP:
        return QStringLiteral(
            "The page declares noindex in both its HTML and X-Robots-Tag HTTP header.");
    case Issue::noindexPage:
        return QStringLiteral("The page tells search engines not to include it in search results.");
    case Issue::nonCanonicalPageAsCanonical:
        break;
    }
    return QStringLiteral("The selected canonical page points to a different canonical URL. "
                          "Point directly to the final canonical page.");
}

QList<T::DetailFact> indexingDetailFacts(const WebsiteIndexingFinding &finding,
                                         const QList<WebsiteCrawledPage> &pages)
{
    const WebsiteCrawledPage *page = T::findingPage(pages, finding.pageURL);
    if (!page || !page->indexing)
        return {};
    const WebsitePageIndexing &indexing = *page->indexing;
    const QString canonical = indexing.canonicalURLs.isEmpty()
        ? QStringLiteral("None")
        : indexing.canonicalURLs.join(QStringLiteral(" | "));
    return {{QStringLiteral("Canonical"), canonical},
            {QStringLiteral("HTML Robots"), directivesText(indexing.htmlRobotsDirectives)},
            {QStringLiteral("HTTP Robots"), directivesText(indexing.httpRobotsDirectives)}};
}

} // namespace WebsiteAuditIndexingPanel
