#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QObject>
#include <QString>

#include <memory>

class WebsiteCrawlClient;

// Limits of one crawl; tests shorten them.
struct WebsiteCrawlTimings
{
    int transferTimeoutMs = 15000; // no data for this long ends a request
    int totalTimeoutMs = 30000; // a whole request, redirects and body included
    // Reports closer together than this are folded into the next one (the view shows at most
    // one a second); the first and the last report of a crawl always go out.
    int reportIntervalMs = 200;
    qint64 maximumPageBytes = 10 * 1024 * 1024; // a larger page is a failed record
};

// What the audit model drives: one crawl at a time, each tagged with the caller's generation so
// that the reports of a stopped run can be told from those of the next.
class WebsitePageChecking : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts a crawl; a running one is cancelled first. START is in the audit's normal form.
    virtual void crawlWebsite(const QString &start, const WebsiteCrawlConfiguration &configuration,
                              quint64 generation) = 0;
    // Ends the crawl of GENERATION at once; its requests are aborted and it reports nothing more.
    virtual void cancel(quint64 generation) = 0;

Q_SIGNALS:
    void progressed(quint64 generation, const WebsiteCrawlProgress &progress);
    void finished(quint64 generation, const WebsiteCrawlResult &result);
    void failed(quint64 generation, const QString &message);
};

// The crawler: walks a site breadth-first from its start page, one page at a time, checks every
// link and image address once (six at a time) and each page's canonical targets, over its own
// kept-alive HTTP client without cookies or cache. Lives on the thread it is created on (or moved to).
class WebsitePageLinkChecker final : public WebsitePageChecking
{
    Q_OBJECT
public:
    explicit WebsitePageLinkChecker(WebsiteCrawlTimings timings = {}, QObject *parent = nullptr);
    ~WebsitePageLinkChecker() override;

    void crawlWebsite(const QString &start, const WebsiteCrawlConfiguration &configuration,
                      quint64 generation) override;
    void cancel(quint64 generation) override;

    static constexpr int batchSize = 6;
    static constexpr const char *userAgent = "Brindlex Website Audit/1.0";

    [[nodiscard]] static bool isBlockedStatus(qint64 status);
    [[nodiscard]] static QString blockedDescription(qint64 status);

private:
    class Crawl;
    WebsiteCrawlTimings m_timings;
    WebsiteCrawlClient *m_client = nullptr;
    std::unique_ptr<Crawl> m_crawl;
};
