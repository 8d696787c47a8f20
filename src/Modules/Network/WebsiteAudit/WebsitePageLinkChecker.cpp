#include "Modules/Network/WebsiteAudit/WebsitePageLinkChecker.h"

#include "Modules/Network/WebsiteAudit/HTMLLinkExtractor.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOrdering.h"
#include "Modules/Network/WebsiteAudit/WebsiteCrawlClient.h"
#include "Modules/Network/WebsiteAudit/WebsiteURLNormalizer.h"

#include <QElapsedTimer>
#include <QHash>

#include <functional>
#include <map>
#include <vector>

namespace {

// What one request ended with.
struct Outcome
{
    bool isHTTP = false;
    qint64 status = 0;
    std::optional<QString> finalURL; // normalised
    QByteArray contentType;
    QByteArray robotsHeader;
    QByteArray body;
    // Transport failure.
    WebsiteLinkState failureState = WebsiteLinkState::failed;
    QString errorText;
    bool tooLarge = false;
};

WebsiteLinkState failureStateFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    // Requests end early only by the time limits (a stopped crawl drops its outcomes).
    case QNetworkReply::OperationCanceledError:
        return WebsiteLinkState::timedOut;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return WebsiteLinkState::unreachable;
    default:
        return WebsiteLinkState::failed;
    }
}

QByteArray keyOf(const QString &text) { return WebsiteAuditOrdering::sortKey(text); }

} // namespace

// One crawl: its working state and the requests in flight. Destroying it aborts them all.
class WebsitePageLinkChecker::Crawl final : public QObject
{
public:
    Crawl(WebsitePageLinkChecker *owner, WebsiteCrawlClient *client, const WebsiteCrawlTimings &timings,
          QString start, WebsiteCrawlConfiguration configuration, quint64 generation)
        : m_owner(owner), m_client(client), m_timings(timings), m_start(std::move(start)),
          m_configuration(configuration), m_generation(generation),
          m_maximumPages(WebsiteCrawlPageLimits::maximumPages(configuration.pageLimit))
    {
    }

    ~Crawl() override
    {
        m_stopped = true;
        m_client->abortAll();
    }

    [[nodiscard]] quint64 generation() const { return m_generation; }

    void begin()
    {
        m_sinceReport.start();
        fetch(m_start, false, [this](Outcome outcome) { startPageArrived(std::move(outcome)); });
    }

private:
    using Done = std::function<void(Outcome)>;

    // One request; DONE runs once with its outcome. Check requests drop bodies as they stream.
    void fetch(const QString &url, bool isCheck, Done done, const QByteArray &method = "GET",
               bool ranged = false)
    {
        WebsiteCrawlRequest request;
        request.url = url;
        request.method = method;
        if (ranged)
            request.headers.append({QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=0-0")});
        request.discardBody = isCheck;
        request.maximumBodyBytes = isCheck ? -1 : m_timings.maximumPageBytes;
        request.transferTimeoutMs = m_timings.transferTimeoutMs;
        request.totalTimeoutMs = m_timings.totalTimeoutMs;
        m_client->send(std::move(request), [this, done = std::move(done)](WebsiteCrawlResponse response) {
            if (m_stopped)
                return;
            Outcome outcome;
            if (response.bodyTooLarge) {
                outcome.tooLarge = true;
                const qint64 cap = m_timings.maximumPageBytes;
                outcome.errorText = cap >= 1024 * 1024
                    ? QStringLiteral("The page is larger than %1 MB.").arg(cap / (1024 * 1024))
                    : QStringLiteral("The page is larger than %1 KB.").arg(cap / 1024);
            } else if (response.succeeded()) {
                outcome.isHTTP = true;
                outcome.status = response.status;
                outcome.finalURL = WebsiteURLNormalizer::normalize(response.url);
                outcome.contentType = response.header("Content-Type");
                outcome.robotsHeader = response.header("X-Robots-Tag");
                outcome.body = std::move(response.body);
            } else {
                outcome.failureState = failureStateFor(response.error);
                outcome.errorText = outcome.failureState == WebsiteLinkState::timedOut
                    ? QStringLiteral("The request timed out.")
                    : response.errorText;
            }
            done(std::move(outcome));
        });
    }

    // HEAD first; a ranged GET when HEAD gives no answer from 200 to 399.
    void responseForChecking(const QString &url, Done done)
    {
        fetch(url, true, [this, url, done = std::move(done)](Outcome head) mutable {
            if (head.isHTTP && head.status >= 200 && head.status <= 399) {
                done(std::move(head));
                return;
            }
            fetch(url, true, [head = std::move(head), done = std::move(done)](Outcome get) mutable {
                if (get.isHTTP || !head.isHTTP)
                    done(std::move(get));
                else
                    done(std::move(head));
            }, "GET", true);
        }, "HEAD");
    }

    struct Classified
    {
        std::optional<QString> finalURL;
        WebsiteLinkState state = WebsiteLinkState::failed;
        std::optional<qint64> statusCode;
        std::optional<QString> errorDescription;
    };

    static Classified classify(const Outcome &outcome, const QString &tested)
    {
        Classified c;
        if (!outcome.isHTTP) {
            c.state = outcome.failureState;
            c.errorDescription = outcome.errorText;
            return c;
        }
        c.statusCode = outcome.status;
        c.finalURL = outcome.finalURL;
        if (outcome.status >= 200 && outcome.status <= 399) {
            c.state = outcome.finalURL && *outcome.finalURL != tested ? WebsiteLinkState::redirected
                                                                      : WebsiteLinkState::working;
        } else if (isBlockedStatus(outcome.status)) {
            c.state = WebsiteLinkState::blocked;
            c.errorDescription = blockedDescription(outcome.status);
        } else {
            c.state = WebsiteLinkState::httpError;
            c.errorDescription = WebsiteHTTPStatusDescription::message(outcome.status);
        }
        return c;
    }

    // --- Pages ---

    struct FetchedPage
    {
        QString url;
        qint64 statusCode = 0;
        QByteArray html;
        QSet<QString> httpRobotsDirectives;
    };

    struct PageAnswer
    {
        std::optional<FetchedPage> page;
        std::optional<WebsiteCrawledPage> record;
        std::optional<WebsiteAuditError> startError; // start page only
        QString startFailure;
    };

    PageAnswer pageAnswer(const QString &requested, const Outcome &outcome) const
    {
        PageAnswer answer;
        const auto failedRecord = [&](const QString &description) {
            WebsiteCrawledPage record;
            record.requestedURL = requested;
            record.state = WebsiteCrawledPageState::failed;
            record.errorDescription = description;
            return record;
        };
        if (outcome.tooLarge) {
            answer.record = failedRecord(outcome.errorText);
            answer.startFailure = outcome.errorText;
            return answer;
        }
        if (!outcome.isHTTP) {
            answer.record = failedRecord(outcome.errorText);
            answer.startFailure = outcome.errorText;
            return answer;
        }
        if (!outcome.finalURL) {
            answer.record = failedRecord(QStringLiteral("Invalid HTTP response."));
            answer.startError = WebsiteAuditError::invalidResponse();
            return answer;
        }
        const auto answered = [&](WebsiteCrawledPageState state, const QString &description) {
            WebsiteCrawledPage record;
            record.requestedURL = requested;
            if (*outcome.finalURL != requested)
                record.finalURL = outcome.finalURL;
            record.state = state;
            record.statusCode = outcome.status;
            record.errorDescription = description;
            return record;
        };
        if (outcome.status < 200 || outcome.status > 399) {
            answer.startError = WebsiteAuditError::pageRequestFailed(outcome.status);
            answer.record = answered(WebsiteCrawledPageState::failed, answer.startError->message());
            return answer;
        }
        if (!outcome.contentType.isEmpty()) {
            const QByteArray type = outcome.contentType.toLower();
            if (!type.contains("text/html") && !type.contains("application/xhtml+xml")) {
                answer.startError = WebsiteAuditError::pageIsNotHTML();
                answer.record = answered(WebsiteCrawledPageState::skipped, answer.startError->message());
                return answer;
            }
        }
        FetchedPage page{*outcome.finalURL, outcome.status, outcome.body, {}};
        if (!outcome.robotsHeader.isEmpty())
            page.httpRobotsDirectives = HTMLLinkExtractor::robotsDirectives({QString::fromUtf8(outcome.robotsHeader)});
        answer.page = std::move(page);
        return answer;
    }

    void startPageArrived(Outcome outcome)
    {
        PageAnswer answer = pageAnswer(m_start, outcome);
        if (!answer.page) {
            fail(answer.startError ? answer.startError->message() : answer.startFailure);
            return;
        }
        const QString first = answer.page->url;
        m_sourceHost = WebsiteURLNormalizer::host(first);
        m_queue.append(first);
        m_discovered.insert(first);
        m_pendingStart = std::move(answer.page);
        nextEntry();
    }

    void nextEntry()
    {
        if (m_index >= m_queue.size() || m_index >= m_maximumPages) {
            finish();
            return;
        }
        m_current = m_queue[m_index];
        report(false);
        if (m_index == 0 && m_pendingStart) {
            FetchedPage page = std::move(*m_pendingStart);
            m_pendingStart.reset();
            processPage(std::move(page));
            return;
        }
        fetch(m_current, false, [this](Outcome outcome) {
            PageAnswer answer = pageAnswer(m_current, outcome);
            if (answer.page) {
                processPage(std::move(*answer.page));
            } else {
                m_pages.append(std::move(*answer.record));
                report(false);
                advance();
            }
        });
    }

    void advance()
    {
        ++m_index;
        nextEntry();
    }

    void processPage(FetchedPage page)
    {
        ++m_pagesCrawled;
        m_discovered.insert(page.url);
        auto extracted = HTMLLinkExtractor::content(page.html, page.url);
        if (!extracted) {
            fail(QStringLiteral("The page could not be parsed."));
            return;
        }
        page.html.clear();
        m_content = std::move(*extracted);
        m_page = std::move(page);

        // All canonical targets of the page at once.
        const QStringList targets = m_content.indexing.canonicalURLs;
        m_canonicalResults.clear();
        m_waiting = targets.size();
        if (m_waiting == 0) {
            canonicalsChecked();
            return;
        }
        for (const QString &target : targets) {
            if (target == m_page.url) {
                m_canonicalResults.append({target, std::nullopt, m_page.statusCode, std::nullopt});
                if (--m_waiting == 0)
                    canonicalsChecked();
                continue;
            }
            responseForChecking(target, [this, target](Outcome outcome) {
                WebsiteCanonicalTargetResult result{target, std::nullopt, std::nullopt, std::nullopt};
                if (outcome.isHTTP) {
                    if (outcome.finalURL && *outcome.finalURL != target)
                        result.finalURL = outcome.finalURL;
                    result.statusCode = outcome.status;
                } else {
                    result.errorDescription = outcome.errorText;
                }
                m_canonicalResults.append(std::move(result));
                if (--m_waiting == 0)
                    canonicalsChecked();
            });
        }
    }

    void canonicalsChecked()
    {
        std::stable_sort(m_canonicalResults.begin(), m_canonicalResults.end(),
                         [](const WebsiteCanonicalTargetResult &a, const WebsiteCanonicalTargetResult &b) {
                             return WebsiteAuditOrdering::compare(a.url, b.url) < 0;
                         });
        WebsiteCrawledPage record;
        record.requestedURL = m_current;
        if (m_page.url != m_current)
            record.finalURL = m_page.url;
        record.state = WebsiteCrawledPageState::crawled;
        record.statusCode = m_page.statusCode;
        record.linksFound = m_content.links.size();
        record.metadata = m_content.metadata;
        WebsitePageIndexing indexing = m_content.indexing;
        indexing.httpRobotsDirectives = m_page.httpRobotsDirectives;
        indexing.canonicalResults = m_canonicalResults;
        record.indexing = std::move(indexing);
        m_pages.append(std::move(record));

        for (const WebsiteCanonicalTargetResult &target : std::as_const(m_canonicalResults)) {
            if (target.statusCode && *target.statusCode >= 200 && *target.statusCode <= 399)
                discover(target.finalURL.value_or(target.url));
        }

        const QByteArray sourceKey = keyOf(m_page.url);
        QList<ExtractedWebsiteLink> selectedLinks;
        for (const ExtractedWebsiteLink &link : std::as_const(m_content.links)) {
            addOccurrence(m_linkOccurrences[link.url], {m_page.url, link.anchorText, link.originalHref},
                          sourceKey, link.anchorText);
            if (m_checkedLinks.contains(link.url))
                continue;
            m_checkedLinks.insert(link.url);
            if (m_configuration.checkExternalLinks || internal(link.url))
                selectedLinks.append(link);
        }
        QList<ExtractedWebsiteImage> selectedImages;
        for (const ExtractedWebsiteImage &image : std::as_const(m_content.images)) {
            addOccurrence(m_imageOccurrences[image.url],
                          {m_page.url, image.url, image.altText, image.hasAltAttribute, image.checksAltText,
                           image.originalSource},
                          sourceKey, image.originalSource);
            if (m_checkedImages.contains(image.url))
                continue;
            m_checkedImages.insert(image.url);
            selectedImages.append(image);
        }
        report(false);
        m_selectedLinks = std::move(selectedLinks);
        m_selectedImages = std::move(selectedImages);
        m_groupStart = 0;
        checkLinkGroup();
    }

    void checkLinkGroup()
    {
        if (m_groupStart >= m_selectedLinks.size()) {
            m_groupStart = 0;
            checkImageGroup();
            return;
        }
        const qsizetype end = std::min<qsizetype>(m_groupStart + batchSize, m_selectedLinks.size());
        m_waiting = end - m_groupStart;
        for (qsizetype i = m_groupStart; i < end; ++i) {
            const QString url = m_selectedLinks[i].url;
            const WebsiteLinkKind kind = internal(url) ? WebsiteLinkKind::internal : WebsiteLinkKind::external;
            responseForChecking(url, [this, url, kind](Outcome outcome) {
                const Classified c = classify(outcome, url);
                WebsiteLinkResult result{url, c.finalURL, kind, c.state, c.statusCode, c.errorDescription, {}};
                storeLink(std::move(result));
                if (kind == WebsiteLinkKind::internal
                    && (c.state == WebsiteLinkState::working || c.state == WebsiteLinkState::redirected))
                    discover(c.finalURL.value_or(url));
                if (--m_waiting == 0) {
                    m_groupStart += batchSize;
                    report(false);
                    checkLinkGroup();
                }
            });
        }
    }

    void checkImageGroup()
    {
        if (m_groupStart >= m_selectedImages.size()) {
            advance();
            return;
        }
        const qsizetype end = std::min<qsizetype>(m_groupStart + batchSize, m_selectedImages.size());
        m_waiting = end - m_groupStart;
        for (qsizetype i = m_groupStart; i < end; ++i) {
            const QString url = m_selectedImages[i].url;
            responseForChecking(url, [this, url](Outcome outcome) {
                const Classified c = classify(outcome, url);
                storeImage({url, c.finalURL, c.state, c.statusCode, c.errorDescription, {}});
                if (--m_waiting == 0) {
                    m_groupStart += batchSize;
                    report(false);
                    checkImageGroup();
                }
            });
        }
    }

    [[nodiscard]] bool internal(const QString &url) const
    {
        return WebsiteURLNormalizer::isInternalHost(WebsiteURLNormalizer::host(url), m_sourceHost,
                                                    m_configuration.crawlSubdomains);
    }

    void discover(const QString &candidate)
    {
        if (!internal(candidate) || m_discovered.contains(candidate))
            return;
        if (m_queue.size() >= m_maximumPages) {
            m_reachedPageLimit = true;
            return;
        }
        m_discovered.insert(candidate);
        m_queue.append(candidate);
    }

    // Occurrences of one address, kept in their display order as they arrive: by source page,
    // then by anchor text (or written source), first come first within equal keys. The list
    // that reports carry is kept until the next new occurrence, so a report copies only the
    // lists that changed since the last one.
    template<typename Occurrence>
    struct Occurrences
    {
        QSet<Occurrence> seen;
        std::map<std::tuple<QByteArray, QByteArray, qint64>, Occurrence> ordered;
        mutable std::optional<QList<Occurrence>> listed;
    };

    template<typename Occurrence>
    void addOccurrence(Occurrences<Occurrence> &into, Occurrence occurrence, const QByteArray &sourceKey,
                       const QString &secondary)
    {
        if (into.seen.contains(occurrence))
            return;
        into.seen.insert(occurrence);
        into.ordered.emplace(std::tuple(sourceKey, keyOf(secondary), m_sequence++), std::move(occurrence));
        into.listed.reset();
    }

    template<typename Occurrence>
    static QList<Occurrence> listed(const Occurrences<Occurrence> &occurrences)
    {
        if (!occurrences.listed) {
            QList<Occurrence> list;
            list.reserve(qsizetype(occurrences.ordered.size()));
            for (const auto &entry : occurrences.ordered)
                list.append(entry.second);
            occurrences.listed = std::move(list);
        }
        return *occurrences.listed;
    }

    // Results in their reported order: errors (or, for images, anything not working) first,
    // then by address; addresses that the order counts as equal (they differ only in letter
    // case) keep the order they came in. Occurrences are filled in when a list is reported.
    using OrderKey = std::tuple<bool, QByteArray, qint64>;

    void storeLink(WebsiteLinkResult result)
    {
        const QString url = result.destinationURL;
        if (m_linkResults.contains(url))
            return;
        m_linkResults.insert(url);
        m_linkOrder.emplace(OrderKey(!result.isError(), keyOf(url), m_sequence++), std::move(result));
    }

    void storeImage(WebsiteImageResult result)
    {
        const QString url = result.imageURL;
        if (m_imageResults.contains(url))
            return;
        m_imageResults.insert(url);
        m_imageOrder.emplace(OrderKey(!result.requiresAttention(), keyOf(url), m_sequence++), std::move(result));
    }

    QList<WebsiteLinkResult> sortedLinks() const
    {
        QList<WebsiteLinkResult> list;
        list.reserve(qsizetype(m_linkOrder.size()));
        for (const auto &[key, stored] : m_linkOrder) {
            WebsiteLinkResult &result = list.emplace_back(stored);
            if (const auto found = m_linkOccurrences.constFind(stored.destinationURL); found != m_linkOccurrences.cend())
                result.occurrences = listed(*found);
        }
        return list;
    }

    QList<WebsiteImageResult> sortedImages() const
    {
        QList<WebsiteImageResult> list;
        list.reserve(qsizetype(m_imageOrder.size()));
        for (const auto &[key, stored] : m_imageOrder) {
            WebsiteImageResult &result = list.emplace_back(stored);
            if (const auto found = m_imageOccurrences.constFind(stored.imageURL); found != m_imageOccurrences.cend())
                result.occurrences = listed(*found);
        }
        return list;
    }

    void report(bool force)
    {
        if (!force && m_reported && m_sinceReport.elapsed() < m_timings.reportIntervalMs)
            return;
        m_reported = true;
        m_sinceReport.restart();
        WebsiteCrawlProgress progress{m_pagesCrawled, m_queue.size(), m_current, m_pages, sortedLinks(),
                                      sortedImages()};
        Q_EMIT m_owner->progressed(m_generation, progress);
    }

    void finish()
    {
        WebsiteCrawlResult result{m_pagesCrawled, m_reachedPageLimit, m_pages, sortedLinks(), sortedImages()};
        const quint64 generation = m_generation;
        WebsitePageLinkChecker *owner = m_owner;
        m_stopped = true;
        Q_EMIT owner->finished(generation, result);
    }

    void fail(const QString &message)
    {
        m_stopped = true;
        Q_EMIT m_owner->failed(m_generation, message);
    }

    WebsitePageLinkChecker *m_owner;
    WebsiteCrawlClient *m_client;
    WebsiteCrawlTimings m_timings;
    QString m_start;
    WebsiteCrawlConfiguration m_configuration;
    quint64 m_generation;
    qint64 m_maximumPages;
    bool m_stopped = false;

    std::optional<QString> m_sourceHost;
    QStringList m_queue;
    QSet<QString> m_discovered;
    QSet<QString> m_checkedLinks;
    QSet<QString> m_checkedImages;
    QSet<QString> m_linkResults; // addresses with a result
    QSet<QString> m_imageResults;
    std::map<OrderKey, WebsiteLinkResult> m_linkOrder;
    std::map<OrderKey, WebsiteImageResult> m_imageOrder;
    QHash<QString, Occurrences<WebsiteLinkOccurrence>> m_linkOccurrences;
    QHash<QString, Occurrences<WebsiteImageOccurrence>> m_imageOccurrences;
    qint64 m_sequence = 0;
    QList<WebsiteCrawledPage> m_pages;
    qint64 m_pagesCrawled = 0;
    bool m_reachedPageLimit = false;
    std::optional<FetchedPage> m_pendingStart;

    qsizetype m_index = 0;
    QString m_current;
    FetchedPage m_page;
    ExtractedWebsitePageContent m_content;
    QList<WebsiteCanonicalTargetResult> m_canonicalResults;
    QList<ExtractedWebsiteLink> m_selectedLinks;
    QList<ExtractedWebsiteImage> m_selectedImages;
    qsizetype m_groupStart = 0;
    qsizetype m_waiting = 0;
    QElapsedTimer m_sinceReport;
    bool m_reported = false;
};

WebsitePageLinkChecker::WebsitePageLinkChecker(WebsiteCrawlTimings timings, QObject *parent)
    : WebsitePageChecking(parent), m_timings(timings)
{
}

WebsitePageLinkChecker::~WebsitePageLinkChecker() = default;

void WebsitePageLinkChecker::crawlWebsite(const QString &start, const WebsiteCrawlConfiguration &configuration,
                                          quint64 generation)
{
    if (!m_client) {
        // Created on first use, so it belongs to the thread the checker runs on.
        m_client = new WebsiteCrawlClient(QByteArray(userAgent), batchSize, this);
    }
    m_crawl.reset();
    m_crawl = std::make_unique<Crawl>(this, m_client, m_timings, start, configuration, generation);
    m_crawl->begin();
}

void WebsitePageLinkChecker::cancel(quint64 generation)
{
    if (m_crawl && m_crawl->generation() == generation)
        m_crawl.reset();
}

bool WebsitePageLinkChecker::isBlockedStatus(qint64 status)
{
    return status == 401 || status == 403 || status == 429 || status < 100 || status > 599;
}

QString WebsitePageLinkChecker::blockedDescription(qint64 status)
{
    switch (status) {
    case 401: return QStringLiteral("The page requires authentication. Verify the link while signed in.");
    case 403: return QStringLiteral("The server refused the automated request. The link may still work in a browser.");
    case 429: return QStringLiteral("The server rate-limited the automated request. Try again later or verify the link in a browser.");
    default: break;
    }
    return QStringLiteral("The server rejected the automated request with nonstandard HTTP status %1. Verify the link in a browser.")
        .arg(status);
}
