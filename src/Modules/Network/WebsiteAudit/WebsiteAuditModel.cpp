#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"

#include "Modules/Network/WebsiteAudit/WebsiteAuditFindings.h"
#include "Modules/Network/WebsiteAudit/WebsiteURLNormalizer.h"

#include <QMetaObject>

WebsiteCrawlerThread::WebsiteCrawlerThread(WebsiteCrawlTimings timings)
    : m_checker(new WebsitePageLinkChecker(timings))
{
    m_thread.setObjectName(QStringLiteral("website-audit-crawler"));
    m_checker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_checker, &QObject::deleteLater);
    m_thread.start();
}

WebsiteCrawlerThread::~WebsiteCrawlerThread()
{
    m_thread.quit();
    m_thread.wait();
}

struct WebsiteAuditModel::Memo
{
    quint64 metadataRevision = ~quint64(0), indexingRevision = ~quint64(0), imageRevision = ~quint64(0);
    QList<WebsiteMetadataFinding> metadata;
    QList<WebsiteIndexingFinding> indexing;
    QList<WebsiteImageFinding> images;
};

WebsiteAuditModel::WebsiteAuditModel(WebsitePageChecking *checker, int progressIntervalMs, QObject *parent)
    : QObject(parent), m_checker(checker), m_memo(std::make_unique<Memo>())
{
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(progressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &WebsiteAuditModel::applyPendingProgress);
    if (checker) {
        connect(checker, &WebsitePageChecking::progressed, this, &WebsiteAuditModel::enqueue);
        connect(checker, &WebsitePageChecking::finished, this, &WebsiteAuditModel::crawlFinished);
        connect(checker, &WebsitePageChecking::failed, this, &WebsiteAuditModel::crawlFailed);
    }
}

// A crawl still out when the window goes is stopped with it.
WebsiteAuditModel::~WebsiteAuditModel()
{
    stopRun();
}

template<typename T>
void WebsiteAuditModel::assign(T &field, T value, void (WebsiteAuditModel::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    if (changed == &WebsiteAuditModel::resultsChanged || changed == &WebsiteAuditModel::imageResultsChanged
        || changed == &WebsiteAuditModel::crawledPagesChanged)
        ++m_revision;
    Q_EMIT(this->*changed)();
}

void WebsiteAuditModel::setInput(const QString &input) { assign(m_input, input, &WebsiteAuditModel::inputChanged); }

void WebsiteAuditModel::setLists(QList<WebsiteLinkResult> results, QList<WebsiteImageResult> images,
                                 QList<WebsiteCrawledPage> pages)
{
    assign(m_crawledPages, std::move(pages), &WebsiteAuditModel::crawledPagesChanged);
    assign(m_results, std::move(results), &WebsiteAuditModel::resultsChanged);
    assign(m_imageResults, std::move(images), &WebsiteAuditModel::imageResultsChanged);
}

void WebsiteAuditModel::stopRun()
{
    if (m_running && m_checker) {
        const quint64 generation = m_generation;
        QPointer<WebsitePageChecking> checker = m_checker;
        // Queued even on one thread: the checker may be inside the report being handled.
        QMetaObject::invokeMethod(checker, [checker, generation] {
            if (checker)
                checker->cancel(generation);
        }, Qt::QueuedConnection);
    }
    m_running = false;
    m_progressTimer.stop();
}

void WebsiteAuditModel::start(const WebsiteCrawlConfiguration &configuration)
{
    stopRun();
    ++m_generation; // whatever the old run still sends is now stale
    assign(m_errorMessage, std::optional<QString>(), &WebsiteAuditModel::errorMessageChanged);
    const auto start = WebsiteURLNormalizer::startingURL(m_input);
    if (const auto *error = std::get_if<WebsiteAuditError>(&start)) {
        m_pendingProgress.reset();
        setLists({}, {}, {});
        assign(m_statusMessage, std::optional<QString>(), &WebsiteAuditModel::statusMessageChanged);
        assign(m_errorMessage, std::optional(error->message()), &WebsiteAuditModel::errorMessageChanged);
        assign(m_isChecking, false, &WebsiteAuditModel::isCheckingChanged);
        assign(m_pagesCrawled, qint64(0), &WebsiteAuditModel::pagesCrawledChanged);
        assign(m_currentPageURL, std::optional<QString>(), &WebsiteAuditModel::currentPageURLChanged);
        return;
    }
    const QString url = std::get<QString>(start);
    setInput(url);
    m_pendingProgress.reset();
    setLists({}, {}, {});
    assign(m_statusMessage, std::optional(QStringLiteral("Loading page\u2026")), &WebsiteAuditModel::statusMessageChanged);
    assign(m_isChecking, true, &WebsiteAuditModel::isCheckingChanged);
    assign(m_pagesCrawled, qint64(0), &WebsiteAuditModel::pagesCrawledChanged);
    assign(m_currentPageURL, std::optional(url), &WebsiteAuditModel::currentPageURLChanged);
    m_configuration = configuration;
    if (!m_checker)
        return;
    m_running = true;
    const quint64 generation = m_generation;
    QPointer<WebsitePageChecking> checker = m_checker;
    QMetaObject::invokeMethod(checker, [checker, url, configuration, generation] {
        if (checker)
            checker->crawlWebsite(url, configuration, generation);
    }, Qt::QueuedConnection);
}

void WebsiteAuditModel::enqueue(quint64 generation, const WebsiteCrawlProgress &progress)
{
    if (generation != m_generation || !m_isChecking)
        return;
    m_pendingProgress = progress;
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
}

void WebsiteAuditModel::applyPendingProgress()
{
    if (!m_isChecking || !m_pendingProgress)
        return;
    WebsiteCrawlProgress progress = std::move(*m_pendingProgress);
    m_pendingProgress.reset();
    assign(m_pagesCrawled, progress.pagesCrawled, &WebsiteAuditModel::pagesCrawledChanged);
    assign(m_currentPageURL, progress.currentPageURL, &WebsiteAuditModel::currentPageURLChanged);
    setLists(std::move(progress.results), std::move(progress.imageResults), std::move(progress.crawledPages));
    assign(m_statusMessage, std::optional(progressSummary(progress.pagesCrawled, progress.pagesDiscovered)),
           &WebsiteAuditModel::statusMessageChanged);
}

void WebsiteAuditModel::crawlFinished(quint64 generation, const WebsiteCrawlResult &result)
{
    if (generation != m_generation || !m_running)
        return;
    m_running = false;
    m_progressTimer.stop();
    m_pendingProgress.reset();
    setLists(result.results, result.imageResults, result.crawledPages);
    assign(m_pagesCrawled, result.pagesCrawled, &WebsiteAuditModel::pagesCrawledChanged);
    assign(m_currentPageURL, std::optional<QString>(), &WebsiteAuditModel::currentPageURLChanged);
    assign(m_isChecking, false, &WebsiteAuditModel::isCheckingChanged);
    assign(m_statusMessage,
           std::optional(summary(result.pagesCrawled, result.reachedPageLimit, m_configuration.pageLimit)),
           &WebsiteAuditModel::statusMessageChanged);
}

void WebsiteAuditModel::crawlFailed(quint64 generation, const QString &message)
{
    if (generation != m_generation || !m_running)
        return;
    m_running = false;
    m_progressTimer.stop();
    m_pendingProgress.reset();
    assign(m_currentPageURL, std::optional<QString>(), &WebsiteAuditModel::currentPageURLChanged);
    assign(m_isChecking, false, &WebsiteAuditModel::isCheckingChanged);
    assign(m_statusMessage, std::optional<QString>(), &WebsiteAuditModel::statusMessageChanged);
    assign(m_errorMessage, std::optional(message), &WebsiteAuditModel::errorMessageChanged);
}

void WebsiteAuditModel::cancel()
{
    if (!m_isChecking)
        return;
    stopRun();
    applyPendingProgress();
    assign(m_isChecking, false, &WebsiteAuditModel::isCheckingChanged);
    assign(m_currentPageURL, std::optional<QString>(), &WebsiteAuditModel::currentPageURLChanged);
    assign(m_statusMessage, std::optional(cancelledSummary(m_pagesCrawled)), &WebsiteAuditModel::statusMessageChanged);
}

void WebsiteAuditModel::dismissError()
{
    assign(m_errorMessage, std::optional<QString>(), &WebsiteAuditModel::errorMessageChanged);
}

WebsiteAuditSnapshot WebsiteAuditModel::snapshot() const
{
    return {m_results, m_imageResults, m_crawledPages, m_statusMessage, m_pagesCrawled};
}

void WebsiteAuditModel::restore(const WebsiteAuditSnapshot &snapshot)
{
    stopRun();
    ++m_generation;
    m_pendingProgress.reset();
    setLists(snapshot.results, snapshot.imageResults, snapshot.crawledPages);
    assign(m_statusMessage, snapshot.statusMessage, &WebsiteAuditModel::statusMessageChanged);
    assign(m_errorMessage, std::optional<QString>(), &WebsiteAuditModel::errorMessageChanged);
    assign(m_pagesCrawled, snapshot.pagesCrawled, &WebsiteAuditModel::pagesCrawledChanged);
    assign(m_currentPageURL, std::optional<QString>(), &WebsiteAuditModel::currentPageURLChanged);
    assign(m_isChecking, false, &WebsiteAuditModel::isCheckingChanged);
}

void WebsiteAuditModel::restore(const WebsiteAuditSnapshot &snapshot, quint64 ticket)
{
    if (ticket != m_generation)
        return;
    restore(snapshot);
}

QList<WebsiteLinkResult> WebsiteAuditModel::linkFindings() const
{
    return WebsiteAuditFindings::linkFindings(m_results);
}

qint64 WebsiteAuditModel::linkFindingCount() const
{
    return WebsiteAuditFindings::linkFindingCount(m_results);
}

const QList<WebsiteMetadataFinding> &WebsiteAuditModel::metadataFindings() const
{
    if (m_memo->metadataRevision != m_revision) {
        m_memo->metadata = WebsiteAuditFindings::metadataFindings(m_crawledPages);
        m_memo->metadataRevision = m_revision;
    }
    return m_memo->metadata;
}

const QList<WebsiteIndexingFinding> &WebsiteAuditModel::indexingFindings() const
{
    if (m_memo->indexingRevision != m_revision) {
        m_memo->indexing = WebsiteAuditFindings::indexingFindings(m_crawledPages);
        m_memo->indexingRevision = m_revision;
    }
    return m_memo->indexing;
}

const QList<WebsiteImageFinding> &WebsiteAuditModel::imageFindings() const
{
    if (m_memo->imageRevision != m_revision) {
        m_memo->images = WebsiteAuditFindings::imageFindings(m_imageResults);
        m_memo->imageRevision = m_revision;
    }
    return m_memo->images;
}

QString WebsiteAuditModel::summary(qint64 pagesCrawled, bool reachedPageLimit, WebsiteCrawlPageLimit limit)
{
    QString text = QStringLiteral("Crawl completed. %1 page%2 crawled.")
                       .arg(pagesCrawled)
                       .arg(pagesCrawled == 1 ? QString() : QStringLiteral("s"));
    if (reachedPageLimit)
        text += QStringLiteral(" The ") + WebsiteCrawlPageLimits::title(limit) + QStringLiteral("-page limit was reached.");
    return text;
}

QString WebsiteAuditModel::cancelledSummary(qint64 pagesCrawled)
{
    return QStringLiteral("Crawl stopped after %1 page%2.")
        .arg(pagesCrawled)
        .arg(pagesCrawled == 1 ? QString() : QStringLiteral("s"));
}

QString WebsiteAuditModel::progressSummary(qint64 pagesCrawled, qint64 pagesDiscovered)
{
    return QStringLiteral("Crawled %1 of %2 discovered pages.").arg(pagesCrawled).arg(pagesDiscovered);
}
