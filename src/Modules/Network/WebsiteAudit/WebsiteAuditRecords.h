#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The website audit's records: what a crawl starts with, what its checks found, the pages it
// crawled, the issue catalogues and the user-facing status texts. Plain values, any thread.
// Addresses are absolute URI texts in the audit's normal form (WebsiteURLNormalizer); an
// address's "absolute string" is that text.

enum class WebsiteCrawlPageLimit { oneHundred, fiveHundred, oneThousand, unlimited };

namespace WebsiteCrawlPageLimits {
inline constexpr WebsiteCrawlPageLimit allCases[] = {
    WebsiteCrawlPageLimit::oneHundred, WebsiteCrawlPageLimit::fiveHundred,
    WebsiteCrawlPageLimit::oneThousand, WebsiteCrawlPageLimit::unlimited};
[[nodiscard]] QString rawValue(WebsiteCrawlPageLimit limit);
[[nodiscard]] std::optional<WebsiteCrawlPageLimit> fromRawValue(const QString &raw);
[[nodiscard]] QString title(WebsiteCrawlPageLimit limit);
[[nodiscard]] qint64 maximumPages(WebsiteCrawlPageLimit limit);
} // namespace WebsiteCrawlPageLimits

struct WebsiteCrawlConfiguration
{
    WebsiteCrawlPageLimit pageLimit = WebsiteCrawlPageLimit::oneHundred;
    bool checkExternalLinks = false;
    bool crawlSubdomains = false;
};

enum class WebsiteLinkKind { internal, external };
[[nodiscard]] QString rawValue(WebsiteLinkKind kind);
[[nodiscard]] std::optional<WebsiteLinkKind> linkKindFromRawValue(const QString &raw);

enum class WebsiteLinkState { working, redirected, blocked, httpError, timedOut, unreachable, failed };
[[nodiscard]] QString caseName(WebsiteLinkState state);
[[nodiscard]] std::optional<WebsiteLinkState> linkStateFromCaseName(const QString &name);

struct WebsiteLinkOccurrence
{
    QString sourceURL;
    QString anchorText;
    QString originalHref;

    [[nodiscard]] QString id() const;
    friend bool operator==(const WebsiteLinkOccurrence &, const WebsiteLinkOccurrence &) = default;
};
size_t qHash(const WebsiteLinkOccurrence &occurrence, size_t seed = 0);

struct WebsiteLinkResult
{
    QString destinationURL;
    std::optional<QString> finalURL;
    WebsiteLinkKind kind = WebsiteLinkKind::internal;
    WebsiteLinkState state = WebsiteLinkState::working;
    std::optional<qint64> statusCode;
    std::optional<QString> errorDescription;
    QList<WebsiteLinkOccurrence> occurrences;

    [[nodiscard]] const QString &id() const { return destinationURL; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString foundOnText() const;
    [[nodiscard]] bool requiresAttention() const { return state != WebsiteLinkState::working; }
    [[nodiscard]] bool isError() const;
    friend bool operator==(const WebsiteLinkResult &, const WebsiteLinkResult &) = default;
};

struct WebsiteImageOccurrence
{
    QString sourceURL;
    QString imageURL;
    std::optional<QString> altText;
    bool hasAltAttribute = false;
    bool checksAltText = false;
    QString originalSource;

    [[nodiscard]] QString id() const;
    friend bool operator==(const WebsiteImageOccurrence &, const WebsiteImageOccurrence &) = default;
};
size_t qHash(const WebsiteImageOccurrence &occurrence, size_t seed = 0);

struct WebsiteImageResult
{
    QString imageURL;
    std::optional<QString> finalURL;
    WebsiteLinkState state = WebsiteLinkState::working;
    std::optional<qint64> statusCode;
    std::optional<QString> errorDescription;
    QList<WebsiteImageOccurrence> occurrences;

    [[nodiscard]] const QString &id() const { return imageURL; }
    [[nodiscard]] bool requiresAttention() const { return state != WebsiteLinkState::working; }
    friend bool operator==(const WebsiteImageResult &, const WebsiteImageResult &) = default;
};

struct WebsiteCanonicalTargetResult
{
    QString url;
    std::optional<QString> finalURL;
    std::optional<qint64> statusCode;
    std::optional<QString> errorDescription;
    friend bool operator==(const WebsiteCanonicalTargetResult &,
                           const WebsiteCanonicalTargetResult &) = default;
};

enum class WebsiteCrawledPageState { crawled, skipped, failed };
[[nodiscard]] QString caseName(WebsiteCrawledPageState state);
[[nodiscard]] std::optional<WebsiteCrawledPageState> pageStateFromCaseName(const QString &name);

struct WebsitePageMetadata
{
    QStringList titles;
    QStringList descriptions;
    QStringList headings;
    qint64 wordCount = 0;

    // The first non-empty entry, none when there is none.
    [[nodiscard]] std::optional<QString> title() const;
    [[nodiscard]] std::optional<QString> description() const;
    [[nodiscard]] std::optional<QString> heading() const;
    friend bool operator==(const WebsitePageMetadata &, const WebsitePageMetadata &) = default;
};

struct WebsitePageIndexing
{
    QStringList canonicalURLs;
    QSet<QString> htmlRobotsDirectives;
    QSet<QString> httpRobotsDirectives;
    QList<WebsiteCanonicalTargetResult> canonicalResults;
    friend bool operator==(const WebsitePageIndexing &, const WebsitePageIndexing &) = default;
};

struct WebsiteCrawledPage
{
    QString requestedURL;
    std::optional<QString> finalURL;
    WebsiteCrawledPageState state = WebsiteCrawledPageState::crawled;
    std::optional<qint64> statusCode;
    std::optional<qint64> linksFound;
    std::optional<QString> errorDescription;
    std::optional<WebsitePageMetadata> metadata;
    std::optional<WebsitePageIndexing> indexing;

    [[nodiscard]] const QString &id() const { return requestedURL; }
    [[nodiscard]] QString statusText() const;
    friend bool operator==(const WebsiteCrawledPage &, const WebsiteCrawledPage &) = default;
};

struct WebsiteCrawlProgress
{
    qint64 pagesCrawled = 0;
    qint64 pagesDiscovered = 0;
    std::optional<QString> currentPageURL;
    QList<WebsiteCrawledPage> crawledPages;
    QList<WebsiteLinkResult> results;
    QList<WebsiteImageResult> imageResults;
};

struct WebsiteCrawlResult
{
    qint64 pagesCrawled = 0;
    bool reachedPageLimit = false;
    QList<WebsiteCrawledPage> crawledPages;
    QList<WebsiteLinkResult> results;
    QList<WebsiteImageResult> imageResults;
};

// Issue catalogues.
enum class WebsiteIssueSeverity { error, warning };

enum class WebsiteMetadataIssue {
    multipleDescriptions, multipleTitles, missingTitle, longDescription, shortDescription,
    shortTitle, missingHeading, lowWordCount, missingDescription, longTitle
};
enum class WebsiteIndexingIssue {
    canonicalTo4XX, canonicalTo5XX, canonicalToRedirect, nofollowInHTMLAndHTTP, nofollowPage,
    noindexInHTMLAndHTTP, noindexPage, nonCanonicalPageAsCanonical
};
enum class WebsiteImageIssue { broken, redirected, missingAlt, emptyAlt };

namespace WebsiteIssues {
[[nodiscard]] QList<WebsiteMetadataIssue> allMetadataIssues();
[[nodiscard]] QList<WebsiteIndexingIssue> allIndexingIssues();
[[nodiscard]] QList<WebsiteImageIssue> allImageIssues();

[[nodiscard]] QString rawValue(WebsiteMetadataIssue issue);
[[nodiscard]] QString rawValue(WebsiteIndexingIssue issue);
[[nodiscard]] QString rawValue(WebsiteImageIssue issue);
[[nodiscard]] std::optional<WebsiteMetadataIssue> metadataIssue(const QString &raw);
[[nodiscard]] std::optional<WebsiteIndexingIssue> indexingIssue(const QString &raw);
[[nodiscard]] std::optional<WebsiteImageIssue> imageIssue(const QString &raw);

[[nodiscard]] QString title(WebsiteMetadataIssue issue);
[[nodiscard]] QString title(WebsiteIndexingIssue issue);
[[nodiscard]] QString title(WebsiteImageIssue issue);
[[nodiscard]] QString overviewTitle(WebsiteMetadataIssue issue);
[[nodiscard]] QString overviewTitle(WebsiteIndexingIssue issue);
[[nodiscard]] WebsiteIssueSeverity severity(WebsiteMetadataIssue issue);
[[nodiscard]] WebsiteIssueSeverity severity(WebsiteIndexingIssue issue);
[[nodiscard]] WebsiteIssueSeverity severity(WebsiteImageIssue issue);
} // namespace WebsiteIssues

struct WebsiteMetadataFinding
{
    QString pageURL;
    WebsiteMetadataIssue issue = WebsiteMetadataIssue::missingTitle;
    std::optional<QString> value;
    std::optional<qint64> count;

    [[nodiscard]] QString id() const;
    friend bool operator==(const WebsiteMetadataFinding &, const WebsiteMetadataFinding &) = default;
};

struct WebsiteIndexingFinding
{
    QString pageURL;
    WebsiteIndexingIssue issue = WebsiteIndexingIssue::noindexPage;
    std::optional<QString> value;
    std::optional<qint64> statusCode;

    [[nodiscard]] QString id() const;
    friend bool operator==(const WebsiteIndexingFinding &, const WebsiteIndexingFinding &) = default;
};

struct WebsiteImageFinding
{
    QString imageURL;
    std::optional<QString> sourceURL;
    std::optional<QString> occurrenceID;
    WebsiteImageIssue issue = WebsiteImageIssue::broken;
    std::optional<QString> value;
    std::optional<qint64> statusCode;

    [[nodiscard]] QString id() const;
    friend bool operator==(const WebsiteImageFinding &, const WebsiteImageFinding &) = default;
};

// The audit's error; message() is the user-facing text.
struct WebsiteAuditError
{
    enum class Kind { pageRequestFailed, invalidURL, unsupportedScheme, invalidResponse, pageIsNotHTML };
    Kind kind = Kind::invalidURL;
    qint64 statusCode = 0; // pageRequestFailed only

    [[nodiscard]] static WebsiteAuditError pageRequestFailed(qint64 code) { return {Kind::pageRequestFailed, code}; }
    [[nodiscard]] static WebsiteAuditError invalidURL() { return {Kind::invalidURL, 0}; }
    [[nodiscard]] static WebsiteAuditError unsupportedScheme() { return {Kind::unsupportedScheme, 0}; }
    [[nodiscard]] static WebsiteAuditError invalidResponse() { return {Kind::invalidResponse, 0}; }
    [[nodiscard]] static WebsiteAuditError pageIsNotHTML() { return {Kind::pageIsNotHTML, 0}; }
    [[nodiscard]] QString message() const;
    friend bool operator==(const WebsiteAuditError &, const WebsiteAuditError &) = default;
};

namespace WebsiteHTTPStatusDescription {
// One sentence per HTTP status code; never fails.
[[nodiscard]] QString message(qint64 statusCode);
} // namespace WebsiteHTTPStatusDescription
