#include "Modules/Network/WebsiteAudit/WebsiteAuditFindings.h"

#include "Modules/Network/WebsiteAudit/WebsiteAuditOrdering.h"

#include <QHash>

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");

QString pageURL(const WebsiteCrawledPage &page) { return page.finalURL.value_or(page.requestedURL); }

std::optional<QString> joinedNonEmpty(const QStringList &entries)
{
    QStringList kept;
    for (const QString &entry : entries) {
        if (!entry.isEmpty())
            kept.append(entry);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QStringLiteral(" | "));
}

QString robotsSource(bool html, bool http)
{
    if (html && http)
        return QStringLiteral("HTML and HTTP header");
    return html ? QStringLiteral("HTML") : QStringLiteral("HTTP header");
}

struct BreakIteratorCloser
{
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};

} // namespace

namespace WebsiteAuditFindings {

qint64 characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator *opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(U_SUCCESS(status) ? opened : nullptr);
    }();
    if (!iterator)
        return text.size();
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator.get(), reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return text.size();
    qint64 count = 0;
    ubrk_first(iterator.get());
    while (ubrk_next(iterator.get()) != UBRK_DONE)
        ++count;
    return count;
}

QList<WebsiteLinkResult> linkFindings(const QList<WebsiteLinkResult> &results)
{
    QList<WebsiteLinkResult> findings;
    for (const WebsiteLinkResult &result : results) {
        if (result.requiresAttention())
            findings.append(result);
    }
    return findings;
}

qint64 linkFindingCount(const QList<WebsiteLinkResult> &results)
{
    return std::count_if(results.cbegin(), results.cend(),
                         [](const WebsiteLinkResult &result) { return result.requiresAttention(); });
}

QList<WebsiteMetadataFinding> metadataFindings(const QList<WebsiteCrawledPage> &pages)
{
    using Issue = WebsiteMetadataIssue;
    QList<WebsiteMetadataFinding> findings;
    for (const WebsiteCrawledPage &page : pages) {
        if (!page.metadata)
            continue;
        const WebsitePageMetadata &m = *page.metadata;
        const QString url = pageURL(page);
        const auto add = [&](Issue issue, std::optional<QString> value, std::optional<qint64> count) {
            findings.append({url, issue, std::move(value), count});
        };
        if (m.descriptions.size() >= 2)
            add(Issue::multipleDescriptions, joinedNonEmpty(m.descriptions), m.descriptions.size());
        if (m.titles.size() >= 2)
            add(Issue::multipleTitles, joinedNonEmpty(m.titles), m.titles.size());
        if (const auto title = m.title(); !title) {
            add(Issue::missingTitle, std::nullopt, std::nullopt);
        } else if (const qint64 length = characterCount(*title); length < minimumTitleLength) {
            add(Issue::shortTitle, title, length);
        } else if (length > maximumTitleLength) {
            add(Issue::longTitle, title, length);
        }
        if (const auto description = m.description(); !description) {
            add(Issue::missingDescription, std::nullopt, std::nullopt);
        } else if (const qint64 length = characterCount(*description); length < minimumDescriptionLength) {
            add(Issue::shortDescription, description, length);
        } else if (length > maximumDescriptionLength) {
            add(Issue::longDescription, description, length);
        }
        if (!m.heading())
            add(Issue::missingHeading, std::nullopt, std::nullopt);
        if (m.wordCount < minimumWordCount)
            add(Issue::lowWordCount, std::nullopt, m.wordCount);
    }
    return findings;
}

QList<WebsiteIndexingFinding> indexingFindings(const QList<WebsiteCrawledPage> &pages)
{
    using Issue = WebsiteIndexingIssue;
    QHash<QString, const WebsiteCrawledPage *> byURL;
    byURL.reserve(pages.size() * 2);
    for (const WebsiteCrawledPage &page : pages) {
        byURL.insert(page.requestedURL, &page);
        if (page.finalURL)
            byURL.insert(*page.finalURL, &page);
    }

    QList<WebsiteIndexingFinding> findings;
    for (const WebsiteCrawledPage &page : pages) {
        if (!page.indexing)
            continue;
        const WebsitePageIndexing &indexing = *page.indexing;
        const QString url = pageURL(page);
        QSet<Issue> added;
        const auto add = [&](Issue issue, QString value, std::optional<qint64> status) {
            if (added.contains(issue))
                return;
            added.insert(issue);
            findings.append({url, issue, std::move(value), status});
        };
        for (const WebsiteCanonicalTargetResult &target : indexing.canonicalResults) {
            const std::optional<qint64> status = target.statusCode;
            if (status && *status >= 400 && *status <= 499)
                add(Issue::canonicalTo4XX, target.url, status);
            else if (status && *status >= 500 && *status <= 599)
                add(Issue::canonicalTo5XX, target.url, status);
            else if (target.finalURL && *target.finalURL != target.url)
                add(Issue::canonicalToRedirect, target.url + kArrow + *target.finalURL, status);
        }
        const auto robots = [&](const QString &directive, Issue both, Issue either) {
            const bool html = indexing.htmlRobotsDirectives.contains(directive);
            const bool http = indexing.httpRobotsDirectives.contains(directive);
            if (html && http)
                add(both, robotsSource(true, true), std::nullopt);
            if (html || http)
                add(either, robotsSource(html, http), std::nullopt);
        };
        robots(QStringLiteral("noindex"), Issue::noindexInHTMLAndHTTP, Issue::noindexPage);
        robots(QStringLiteral("nofollow"), Issue::nofollowInHTMLAndHTTP, Issue::nofollowPage);
        for (const QString &canonical : indexing.canonicalURLs) {
            const WebsiteCrawledPage *target = byURL.value(canonical);
            if (!target || !target->indexing || target->indexing->canonicalURLs.isEmpty())
                continue;
            const QString &next = target->indexing->canonicalURLs.front();
            if (next == canonical)
                continue;
            add(Issue::nonCanonicalPageAsCanonical, canonical + kArrow + next, std::nullopt);
            break;
        }
    }
    return findings;
}

QList<WebsiteImageFinding> imageFindings(const QList<WebsiteImageResult> &images)
{
    using Issue = WebsiteImageIssue;
    QList<WebsiteImageFinding> collected;
    for (const WebsiteImageResult &image : images) {
        const std::optional<QString> firstSource =
            image.occurrences.isEmpty() ? std::nullopt : std::optional(image.occurrences.front().sourceURL);
        switch (image.state) {
        case WebsiteLinkState::working:
            break;
        case WebsiteLinkState::redirected:
            collected.append({image.imageURL, firstSource, std::nullopt, Issue::redirected,
                              image.finalURL, image.statusCode});
            break;
        default:
            collected.append({image.imageURL, firstSource, std::nullopt, Issue::broken,
                              image.errorDescription, image.statusCode});
            break;
        }
        for (const WebsiteImageOccurrence &occurrence : image.occurrences) {
            if (!occurrence.checksAltText)
                continue;
            if (!occurrence.hasAltAttribute)
                collected.append({image.imageURL, occurrence.sourceURL, occurrence.id(), Issue::missingAlt,
                                  QStringLiteral("Missing attribute"), image.statusCode});
            else if (occurrence.altText && occurrence.altText->isEmpty())
                collected.append({image.imageURL, occurrence.sourceURL, occurrence.id(), Issue::emptyAlt,
                                  QStringLiteral("Empty"), image.statusCode});
        }
    }

    // Sort keys once per issue and per image address.
    QHash<Issue, QByteArray> titleKeys;
    for (const Issue issue : WebsiteIssues::allImageIssues())
        titleKeys.insert(issue, WebsiteAuditOrdering::sortKey(WebsiteIssues::title(issue)));
    QHash<QString, QByteArray> urlKeys;
    for (const WebsiteImageResult &image : images) {
        if (!urlKeys.contains(image.imageURL))
            urlKeys.insert(image.imageURL, WebsiteAuditOrdering::sortKey(image.imageURL));
    }
    std::vector<qsizetype> order(collected.size());
    for (qsizetype i = 0; i < collected.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        const WebsiteImageFinding &a = collected[left];
        const WebsiteImageFinding &b = collected[right];
        const auto severityA = WebsiteIssues::severity(a.issue);
        const auto severityB = WebsiteIssues::severity(b.issue);
        if (severityA != severityB)
            return severityA == WebsiteIssueSeverity::error;
        if (a.issue != b.issue)
            return titleKeys.value(a.issue) < titleKeys.value(b.issue);
        return urlKeys.value(a.imageURL) < urlKeys.value(b.imageURL);
    });
    QList<WebsiteImageFinding> sorted;
    sorted.reserve(collected.size());
    for (const qsizetype index : order)
        sorted.append(std::move(collected[index]));
    return sorted;
}

} // namespace WebsiteAuditFindings
