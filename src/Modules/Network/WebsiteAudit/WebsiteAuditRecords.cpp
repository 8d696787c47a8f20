#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QHash>

#include <array>
#include <limits>
#include <utility>

namespace {

const QChar kNul(u'\0');

template<typename Enum, size_t N>
std::optional<Enum> fromNames(const std::array<const char16_t *, N> &names, const QString &raw)
{
    for (size_t i = 0; i < N; ++i) {
        if (raw == QStringView(names[i]))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

template<typename Enum, size_t N>
QString nameOf(const std::array<const char16_t *, N> &names, Enum value)
{
    return QString::fromUtf16(names[static_cast<size_t>(value)]);
}

template<typename Enum, size_t N>
QList<Enum> allOf()
{
    QList<Enum> all;
    for (size_t i = 0; i < N; ++i)
        all.append(static_cast<Enum>(i));
    return all;
}

constexpr std::array<const char16_t *, 4> kPageLimitNames = {u"oneHundred", u"fiveHundred",
                                                             u"oneThousand", u"unlimited"};
constexpr std::array<const char16_t *, 2> kKindNames = {u"Internal", u"External"};
constexpr std::array<const char16_t *, 7> kStateNames = {
    u"working", u"redirected", u"blocked", u"httpError", u"timedOut", u"unreachable", u"failed"};
constexpr std::array<const char16_t *, 3> kPageStateNames = {u"crawled", u"skipped", u"failed"};

constexpr std::array<const char16_t *, 10> kMetadataNames = {
    u"multipleDescriptions", u"multipleTitles", u"missingTitle", u"longDescription",
    u"shortDescription", u"shortTitle", u"missingHeading", u"lowWordCount",
    u"missingDescription", u"longTitle"};
constexpr std::array<const char16_t *, 10> kMetadataTitles = {
    u"Multiple Meta Descriptions", u"Multiple Title Tags", u"Missing Title",
    u"Description Too Long", u"Description Too Short", u"Title Too Short", u"Missing H1",
    u"Low Word Count", u"Missing Description", u"Title Too Long"};
constexpr std::array<const char16_t *, 8> kIndexingNames = {
    u"canonicalTo4XX", u"canonicalTo5XX", u"canonicalToRedirect", u"nofollowInHTMLAndHTTP",
    u"nofollowPage", u"noindexInHTMLAndHTTP", u"noindexPage", u"nonCanonicalPageAsCanonical"};
constexpr std::array<const char16_t *, 8> kIndexingTitles = {
    u"Canonical Points to 4XX", u"Canonical Points to 5XX", u"Canonical Points to Redirect",
    u"Nofollow in HTML and HTTP Header", u"Nofollow Page", u"Noindex in HTML and HTTP Header",
    u"Noindex Page", u"Non-canonical Page Specified as Canonical"};
constexpr std::array<const char16_t *, 8> kIndexingOverviewTitles = {
    u"Canonical to 4XX", u"Canonical to 5XX", u"Canonical Redirect", u"Nofollow: HTML/HTTP",
    u"Nofollow Page", u"Noindex: HTML/HTTP", u"Noindex Page", u"Canonical Chain"};
constexpr std::array<const char16_t *, 4> kImageNames = {u"broken", u"redirected", u"missingAlt",
                                                         u"emptyAlt"};
constexpr std::array<const char16_t *, 4> kImageTitles = {u"Broken Images", u"Redirected Images",
                                                          u"Missing Alt", u"Empty Alt"};

std::optional<QString> firstNonEmpty(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

QString findingID(const QString &url, const QString &rawIssue)
{
    QString id = url;
    id.append(kNul);
    id.append(rawIssue);
    return id;
}

} // namespace

QString WebsiteCrawlPageLimits::rawValue(WebsiteCrawlPageLimit limit)
{
    return nameOf(kPageLimitNames, limit);
}

std::optional<WebsiteCrawlPageLimit> WebsiteCrawlPageLimits::fromRawValue(const QString &raw)
{
    return fromNames<WebsiteCrawlPageLimit>(kPageLimitNames, raw);
}

QString WebsiteCrawlPageLimits::title(WebsiteCrawlPageLimit limit)
{
    switch (limit) {
    case WebsiteCrawlPageLimit::oneHundred: return QStringLiteral("100");
    case WebsiteCrawlPageLimit::fiveHundred: return QStringLiteral("500");
    case WebsiteCrawlPageLimit::oneThousand: return QStringLiteral("1,000");
    case WebsiteCrawlPageLimit::unlimited: break;
    }
    return QStringLiteral("Unlimited");
}

qint64 WebsiteCrawlPageLimits::maximumPages(WebsiteCrawlPageLimit limit)
{
    switch (limit) {
    case WebsiteCrawlPageLimit::oneHundred: return 100;
    case WebsiteCrawlPageLimit::fiveHundred: return 500;
    case WebsiteCrawlPageLimit::oneThousand: return 1000;
    case WebsiteCrawlPageLimit::unlimited: break;
    }
    return std::numeric_limits<qint64>::max();
}

QString rawValue(WebsiteLinkKind kind) { return nameOf(kKindNames, kind); }
std::optional<WebsiteLinkKind> linkKindFromRawValue(const QString &raw)
{
    return fromNames<WebsiteLinkKind>(kKindNames, raw);
}
QString caseName(WebsiteLinkState state) { return nameOf(kStateNames, state); }
std::optional<WebsiteLinkState> linkStateFromCaseName(const QString &name)
{
    return fromNames<WebsiteLinkState>(kStateNames, name);
}
QString caseName(WebsiteCrawledPageState state) { return nameOf(kPageStateNames, state); }
std::optional<WebsiteCrawledPageState> pageStateFromCaseName(const QString &name)
{
    return fromNames<WebsiteCrawledPageState>(kPageStateNames, name);
}

QString WebsiteLinkOccurrence::id() const
{
    QString id;
    id.reserve(sourceURL.size() + originalHref.size() + anchorText.size() + 2);
    id.append(sourceURL).append(kNul).append(originalHref).append(kNul).append(anchorText);
    return id;
}

size_t qHash(const WebsiteLinkOccurrence &o, size_t seed)
{
    return qHashMulti(seed, o.sourceURL, o.anchorText, o.originalHref);
}

QString WebsiteLinkResult::statusText() const
{
    if (state == WebsiteLinkState::blocked)
        return statusCode == 429 ? QStringLiteral("Rate Limited") : QStringLiteral("Blocked");
    if (state == WebsiteLinkState::redirected)
        return QStringLiteral("Redirected");
    if (statusCode)
        return QString::number(*statusCode);
    switch (state) {
    case WebsiteLinkState::working: return QStringLiteral("Working");
    case WebsiteLinkState::httpError: return QStringLiteral("HTTP Error");
    case WebsiteLinkState::timedOut: return QStringLiteral("Timed Out");
    case WebsiteLinkState::unreachable: return QStringLiteral("Unreachable");
    default: break;
    }
    return QStringLiteral("Failed");
}

QString WebsiteLinkResult::foundOnText() const
{
    QSet<QString> pages;
    for (const WebsiteLinkOccurrence &occurrence : occurrences)
        pages.insert(occurrence.sourceURL);
    if (pages.isEmpty())
        return QStringLiteral("\u2014");
    if (pages.size() == 1)
        return *pages.cbegin();
    return QString::number(pages.size()) + QStringLiteral(" pages");
}

bool WebsiteLinkResult::isError() const
{
    return state == WebsiteLinkState::httpError || state == WebsiteLinkState::timedOut
        || state == WebsiteLinkState::unreachable || state == WebsiteLinkState::failed;
}

QString WebsiteImageOccurrence::id() const
{
    QString id = sourceURL;
    id.append(kNul).append(imageURL).append(kNul).append(originalSource).append(kNul);
    id.append(checksAltText ? u"true" : u"false").append(kNul);
    id.append(hasAltAttribute ? altText.value_or(QString()) : QStringLiteral("<missing>"));
    return id;
}

size_t qHash(const WebsiteImageOccurrence &o, size_t seed)
{
    return qHashMulti(seed, o.sourceURL, o.imageURL, o.altText.value_or(QString()),
                      o.altText.has_value(), o.hasAltAttribute, o.checksAltText, o.originalSource);
}

std::optional<QString> WebsitePageMetadata::title() const { return firstNonEmpty(titles); }
std::optional<QString> WebsitePageMetadata::description() const { return firstNonEmpty(descriptions); }
std::optional<QString> WebsitePageMetadata::heading() const { return firstNonEmpty(headings); }

QString WebsiteCrawledPage::statusText() const
{
    switch (state) {
    case WebsiteCrawledPageState::crawled: return QStringLiteral("Crawled");
    case WebsiteCrawledPageState::skipped: return QStringLiteral("Skipped");
    case WebsiteCrawledPageState::failed: break;
    }
    return QStringLiteral("Failed");
}

QList<WebsiteMetadataIssue> WebsiteIssues::allMetadataIssues()
{
    return allOf<WebsiteMetadataIssue, kMetadataNames.size()>();
}
QList<WebsiteIndexingIssue> WebsiteIssues::allIndexingIssues()
{
    return allOf<WebsiteIndexingIssue, kIndexingNames.size()>();
}
QList<WebsiteImageIssue> WebsiteIssues::allImageIssues()
{
    return allOf<WebsiteImageIssue, kImageNames.size()>();
}
QString WebsiteIssues::rawValue(WebsiteMetadataIssue issue) { return nameOf(kMetadataNames, issue); }
QString WebsiteIssues::rawValue(WebsiteIndexingIssue issue) { return nameOf(kIndexingNames, issue); }
QString WebsiteIssues::rawValue(WebsiteImageIssue issue) { return nameOf(kImageNames, issue); }
std::optional<WebsiteMetadataIssue> WebsiteIssues::metadataIssue(const QString &raw)
{
    return fromNames<WebsiteMetadataIssue>(kMetadataNames, raw);
}
std::optional<WebsiteIndexingIssue> WebsiteIssues::indexingIssue(const QString &raw)
{
    return fromNames<WebsiteIndexingIssue>(kIndexingNames, raw);
}
std::optional<WebsiteImageIssue> WebsiteIssues::imageIssue(const QString &raw)
{
    return fromNames<WebsiteImageIssue>(kImageNames, raw);
}
QString WebsiteIssues::title(WebsiteMetadataIssue issue) { return nameOf(kMetadataTitles, issue); }
QString WebsiteIssues::title(WebsiteIndexingIssue issue) { return nameOf(kIndexingTitles, issue); }
QString WebsiteIssues::title(WebsiteImageIssue issue) { return nameOf(kImageTitles, issue); }
QString WebsiteIssues::overviewTitle(WebsiteMetadataIssue issue)
{
    return issue == WebsiteMetadataIssue::multipleDescriptions ? QStringLiteral("Multiple Descriptions")
                                                                : title(issue);
}
QString WebsiteIssues::overviewTitle(WebsiteIndexingIssue issue)
{
    return nameOf(kIndexingOverviewTitles, issue);
}
WebsiteIssueSeverity WebsiteIssues::severity(WebsiteMetadataIssue issue)
{
    return issue == WebsiteMetadataIssue::multipleDescriptions
                || issue == WebsiteMetadataIssue::multipleTitles
                || issue == WebsiteMetadataIssue::missingTitle
            ? WebsiteIssueSeverity::error
            : WebsiteIssueSeverity::warning;
}
WebsiteIssueSeverity WebsiteIssues::severity(WebsiteIndexingIssue issue)
{
    return issue == WebsiteIndexingIssue::canonicalTo4XX || issue == WebsiteIndexingIssue::canonicalTo5XX
                || issue == WebsiteIndexingIssue::canonicalToRedirect
            ? WebsiteIssueSeverity::error
            : WebsiteIssueSeverity::warning;
}
WebsiteIssueSeverity WebsiteIssues::severity(WebsiteImageIssue issue)
{
    return issue == WebsiteImageIssue::broken ? WebsiteIssueSeverity::error
                                              : WebsiteIssueSeverity::warning;
}

QString WebsiteMetadataFinding::id() const { return findingID(pageURL, WebsiteIssues::rawValue(issue)); }
QString WebsiteIndexingFinding::id() const { return findingID(pageURL, WebsiteIssues::rawValue(issue)); }
QString WebsiteImageFinding::id() const
{
    QString id = imageURL;
    id.append(kNul).append(occurrenceID.value_or(QStringLiteral("resource")));
    return findingID(id, WebsiteIssues::rawValue(issue));
}

QString WebsiteAuditError::message() const
{
    switch (kind) {
    case Kind::pageRequestFailed:
        return QStringLiteral("The page returned HTTP status %1.").arg(statusCode);
    case Kind::invalidURL: return QStringLiteral("Enter a valid website URL.");
    case Kind::unsupportedScheme: return QStringLiteral("Website Audit supports HTTP and HTTPS URLs.");
    case Kind::invalidResponse: return QStringLiteral("The website returned an invalid response.");
    case Kind::pageIsNotHTML: break;
    }
    return QStringLiteral("The URL did not return an HTML page.");
}

QString WebsiteHTTPStatusDescription::message(qint64 code)
{
    static const QHash<qint64, QString> sentences = {
        {400, QStringLiteral("The server could not understand the request.")},
        {401, QStringLiteral("This page requires authentication.")},
        {402, QStringLiteral("Payment is required to access this page.")},
        {403, QStringLiteral("The server refused access to this page.")},
        {404, QStringLiteral("The requested page was not found.")},
        {405, QStringLiteral("The server does not allow this request method.")},
        {406, QStringLiteral("The server could not provide an acceptable response.")},
        {407, QStringLiteral("Proxy authentication is required.")},
        {408, QStringLiteral("The server timed out while waiting for the request.")},
        {409, QStringLiteral("The request conflicts with the current state of the page.")},
        {410, QStringLiteral("The page has been permanently removed.")},
        {411, QStringLiteral("The server requires the request length.")},
        {412, QStringLiteral("A condition required by the server was not met.")},
        {413, QStringLiteral("The request was too large for the server to process.")},
        {414, QStringLiteral("The requested URL was too long for the server to process.")},
        {415, QStringLiteral("The server does not support the request format.")},
        {416, QStringLiteral("The requested content range is not available.")},
        {417, QStringLiteral("The server could not meet the request expectations.")},
        {418, QStringLiteral("The server rejected the request with HTTP status 418.")},
        {421, QStringLiteral("The request was sent to a server that could not answer it.")},
        {422, QStringLiteral("The server understood the request but could not process it.")},
        {423, QStringLiteral("The requested page is locked.")},
        {424, QStringLiteral("The request failed because a related request failed.")},
        {425, QStringLiteral("The server rejected the request because it was sent too early.")},
        {426, QStringLiteral("The server requires a different protocol.")},
        {428, QStringLiteral("The server requires the request to include a condition.")},
        {429, QStringLiteral("The server is receiving too many requests. Try again later.")},
        {431, QStringLiteral("The request headers were too large for the server to process.")},
        {451, QStringLiteral("The page is unavailable for legal reasons.")},
        {500, QStringLiteral("The server encountered an internal error.")},
        {501, QStringLiteral("The server does not support this request.")},
        {502, QStringLiteral("A gateway received an invalid response from another server.")},
        {503, QStringLiteral("The service is temporarily unavailable.")},
        {504, QStringLiteral("A gateway timed out while waiting for another server.")},
        {505, QStringLiteral("The server does not support the requested HTTP version.")},
        {506, QStringLiteral("The server encountered a content negotiation configuration error.")},
        {507, QStringLiteral("The server does not have enough storage to complete the request.")},
        {508, QStringLiteral("The server detected an infinite loop while processing the request.")},
        {510, QStringLiteral("The server requires additional request extensions.")},
        {511, QStringLiteral("Network authentication is required.")},
    };
    if (const auto it = sentences.constFind(code); it != sentences.cend())
        return *it;
    const QString number = QString::number(code);
    if (code >= 400 && code <= 499)
        return QStringLiteral("The server rejected the request with HTTP status ") + number + u'.';
    if (code >= 500 && code <= 599)
        return QStringLiteral("The server could not complete the request and returned HTTP status ")
            + number + u'.';
    if (code >= 100 && code <= 199)
        return QStringLiteral("The server returned an unexpected informational HTTP status (") + number
            + QStringLiteral(").");
    return QStringLiteral("The server returned a nonstandard HTTP status code (") + number
        + QStringLiteral(").");
}
