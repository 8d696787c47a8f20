#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditSnapshot.h"
#include "Modules/Network/WebsiteAudit/WebsitePageLinkChecker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <optional>

// The crawler on a worker thread of its own, with its own network manager there.
class WebsiteCrawlerThread final
{
public:
    explicit WebsiteCrawlerThread(WebsiteCrawlTimings timings = {});
    ~WebsiteCrawlerThread();
    WebsiteCrawlerThread(const WebsiteCrawlerThread &) = delete;
    WebsiteCrawlerThread &operator=(const WebsiteCrawlerThread &) = delete;

    [[nodiscard]] WebsitePageChecking *checker() const { return m_checker; }

private:
    QThread m_thread;
    WebsitePageLinkChecker *m_checker;
};

// One window's website audit: the typed address, the running crawl and its results, the status
// line and the findings. Main thread. Every run carries a generation, so the late reports and
// endings of a stopped run never touch the next one.
class WebsiteAuditModel final : public QObject
{
    Q_OBJECT
public:
    // CHECKER is not owned; it may live on another thread. Progress is shown at most once per
    // PROGRESSINTERVALMS.
    explicit WebsiteAuditModel(WebsitePageChecking *checker, int progressIntervalMs = 1000,
                               QObject *parent = nullptr);
    ~WebsiteAuditModel() override;

    [[nodiscard]] const QString &input() const { return m_input; }
    void setInput(const QString &input);
    [[nodiscard]] const QList<WebsiteLinkResult> &results() const { return m_results; }
    [[nodiscard]] const QList<WebsiteImageResult> &imageResults() const { return m_imageResults; }
    [[nodiscard]] const QList<WebsiteCrawledPage> &crawledPages() const { return m_crawledPages; }
    [[nodiscard]] bool isChecking() const { return m_isChecking; }
    [[nodiscard]] const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] qint64 pagesCrawled() const { return m_pagesCrawled; }
    [[nodiscard]] const std::optional<QString> &currentPageURL() const { return m_currentPageURL; }

    void start(const WebsiteCrawlConfiguration &configuration);
    void cancel();
    void dismissError();

    [[nodiscard]] WebsiteAuditSnapshot snapshot() const;
    void restore(const WebsiteAuditSnapshot &snapshot);
    // For a snapshot read in the background: take a ticket before the read, restore with it
    // after. A crawl started in between wins: the late restore is dropped.
    [[nodiscard]] quint64 restoreTicket() const { return m_generation; }
    void restore(const WebsiteAuditSnapshot &snapshot, quint64 ticket);

    // Findings, derived from the lists and kept until the lists change.
    [[nodiscard]] QList<WebsiteLinkResult> linkFindings() const;
    [[nodiscard]] const QList<WebsiteMetadataFinding> &metadataFindings() const;
    [[nodiscard]] const QList<WebsiteIndexingFinding> &indexingFindings() const;
    [[nodiscard]] const QList<WebsiteImageFinding> &imageFindings() const;
    [[nodiscard]] qint64 linkFindingCount() const;
    [[nodiscard]] qint64 metadataFindingCount() const { return metadataFindings().size(); }
    [[nodiscard]] qint64 indexingFindingCount() const { return indexingFindings().size(); }
    [[nodiscard]] qint64 imageFindingCount() const { return imageFindings().size(); }

    [[nodiscard]] static QString summary(qint64 pagesCrawled, bool reachedPageLimit, WebsiteCrawlPageLimit limit);
    [[nodiscard]] static QString cancelledSummary(qint64 pagesCrawled);
    [[nodiscard]] static QString progressSummary(qint64 pagesCrawled, qint64 pagesDiscovered);

Q_SIGNALS:
    void inputChanged();
    void resultsChanged();
    void imageResultsChanged();
    void crawledPagesChanged();
    void isCheckingChanged();
    void statusMessageChanged();
    void errorMessageChanged();
    void pagesCrawledChanged();
    void currentPageURLChanged();

private:
    void enqueue(quint64 generation, const WebsiteCrawlProgress &progress);
    void applyPendingProgress();
    void crawlFinished(quint64 generation, const WebsiteCrawlResult &result);
    void crawlFailed(quint64 generation, const QString &message);
    void stopRun();
    void setLists(QList<WebsiteLinkResult> results, QList<WebsiteImageResult> images,
                  QList<WebsiteCrawledPage> pages);
    template<typename T>
    void assign(T &field, T value, void (WebsiteAuditModel::*changed)());

    QPointer<WebsitePageChecking> m_checker;
    QString m_input;
    QList<WebsiteLinkResult> m_results;
    QList<WebsiteImageResult> m_imageResults;
    QList<WebsiteCrawledPage> m_crawledPages;
    bool m_isChecking = false;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_errorMessage;
    qint64 m_pagesCrawled = 0;
    std::optional<QString> m_currentPageURL;

    quint64 m_generation = 0;
    bool m_running = false; // a crawl of m_generation is out on the checker
    WebsiteCrawlConfiguration m_configuration;
    std::optional<WebsiteCrawlProgress> m_pendingProgress;
    QTimer m_progressTimer;

    struct Memo;
    mutable std::unique_ptr<Memo> m_memo;
    quint64 m_revision = 0;
};
