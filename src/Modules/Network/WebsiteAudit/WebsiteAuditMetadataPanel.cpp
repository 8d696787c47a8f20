#include "Modules/Network/WebsiteAudit/WebsiteAuditMetadataPanel.h"

#include "Modules/Network/WebsiteAudit/WebsiteAuditFindings.h"

namespace WebsiteAuditMetadataPanel {

namespace T = WebsiteAuditPanelText;
using Issue = WebsiteMetadataIssue;

std::optional<WebsiteMetadataFinding>
selectedMetadataFinding(const QList<WebsiteMetadataFinding> &visible,
                        const std::optional<QString> &selection)
{
    return T::selected(visible, selection);
}

QString metadataIssueSummary(const QList<WebsiteCrawledPage> &pages,
                             const QList<WebsiteMetadataFinding> &findings)
{
    const qint64 checked
        = std::count_if(pages.cbegin(), pages.cend(),
                        [](const WebsiteCrawledPage &page) { return page.metadata.has_value(); });
    return T::checkedSummary(checked, QStringLiteral("page"), findings.size());
}

QString metadataFilterTitle(const QSet<Issue> &filters)
{
    return T::filterTitle(filters.size(), WebsiteIssues::allMetadataIssues().size());
}

QString emptyMetadataMessage(const QList<WebsiteMetadataFinding> &findings,
                             const QList<WebsiteCrawledPage> &pages)
{
    if (!findings.isEmpty())
        return QStringLiteral("No metadata issues match the selected filters");
    if (!pages.isEmpty())
        return QStringLiteral("No metadata issues were found");
    return QStringLiteral("Enter a page URL to check its metadata");
}

QString metadataIssueDescription(const WebsiteMetadataFinding &finding)
{
    namespace F = WebsiteAuditFindings;
    const QString n = QString::number(finding.count.value_or(0));
    const auto length = [&](const char *what, const char *bound, qint64 limit) {
        return QStringLiteral("The %1 has %2 characters; the recommended %3 is %4.")
            .arg(QLatin1String(what), n, QLatin1String(bound), QString::number(limit));
    };
    switch (finding.issue) {
    case Issue::multipleDescriptions:
        return QStringLiteral("The page has %1 meta description tags.").arg(n);
    case Issue::multipleTitles:
        return QStringLiteral("The page has %1 title tags.").arg(n);
    case Issue::missingTitle:
        return QStringLiteral("The page does not have a title.");
    case Issue::longDescription:
        return length("description", "maximum", F::maximumDescriptionLength);
    case Issue::shortDescription:
        return length("description", "minimum", F::minimumDescriptionLength);
    case Issue::shortTitle:
        return length("title", "minimum", F::minimumTitleLength);
    case Issue::missingHeading:
        return QStringLiteral("The page does not have a non-empty H1 heading.");
    case Issue::lowWordCount:
        return QStringLiteral("The page has %1 words; the recommended minimum is %2.")
            .arg(n, QString::number(F::minimumWordCount));
    case Issue::missingDescription:
        return QStringLiteral("The page does not have a meta description.");
    case Issue::longTitle:
        break;
    }
    return length("title", "maximum", F::maximumTitleLength);
}

QList<T::DetailFact> metadataDetailFacts(const WebsiteMetadataFinding &finding,
                                         const QList<WebsiteCrawledPage> &pages)
{
    const WebsiteCrawledPage *page = T::findingPage(pages, finding.pageURL);
    if (!page || !page->metadata)
        return {};
    const WebsitePageMetadata &metadata = *page->metadata;
    const QString missing = QStringLiteral("Missing");
    return {{QStringLiteral("Title"), metadata.title().value_or(missing)},
            {QStringLiteral("Description"), metadata.description().value_or(missing)},
            {QStringLiteral("H1"), metadata.heading().value_or(missing)},
            {QStringLiteral("Word Count"), QString::number(metadata.wordCount)}};
}

} // namespace WebsiteAuditMetadataPanel
