#pragma once

#include "Modules/Network/IndexNow/SitemapDocument.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>

// Reads a site's sitemap and every child of its indexes, concurrently, into rows for the
// IndexNow tool. Rows reach urls() in one append 0.5 s after the last document was read, while
// the counts move with every document.
//
// Each refresh carries a generation: a new fetch or abandon() stops the earlier requests and
// drops whatever they would still deliver, so rows read for one site never land in the list of
// the next.
class SitemapParser final : public QObject
{
    Q_OBJECT

public:
    // What one refresh follows at most, so an index that lists itself through other indexes, or
    // a hostile site, ends.
    struct Limits
    {
        int maxDepth = 5; // the first document is depth 1
        int maxDocuments = 2000;
        qsizetype maxRows = 2500000;
        int startDelayMs = 1000;
        int batchDelayMs = 500;
    };

    explicit SitemapParser(QObject *parent = nullptr);
    explicit SitemapParser(Limits limits, QObject *parent = nullptr);
    ~SitemapParser() override;

    [[nodiscard]] const QList<SitemapURL> &urls() const { return m_urls; }
    [[nodiscard]] bool isFetching() const { return m_isFetching; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] qsizetype discoveredURLsCount() const { return m_discoveredURLsCount; }
    [[nodiscard]] qsizetype discoveredIndexesCount() const { return m_discoveredIndexesCount; }
    // Grows with every fetch() and abandon(): what a client compares to know that the rows it
    // holds still belong to the refresh it started.
    [[nodiscard]] quint64 generation() const { return m_generation; }

    // The view's own edits (clearing, rewriting a row's status).
    void setUrls(QList<SitemapURL> urls);
    void setErrorMessage(std::optional<QString> message);
    void setDiscoveredURLsCount(qsizetype count);
    void setDiscoveredIndexesCount(qsizetype count);

    // Starts a refresh of the sitemap at ADDRESS: resets the list and counts at once and sends
    // the first request after the start delay.
    void fetch(const QUrl &address);
    // Stops the requests; rows already read still reach the list when the batch timer fires.
    void cancel();
    // Stops the requests and forgets what they read, for a change of site.
    void abandon();

Q_SIGNALS:
    void urlsChanged();
    void isFetchingChanged(bool fetching);
    void errorMessageChanged();
    void discoveredURLsCountChanged(qsizetype count);
    void discoveredIndexesCountChanged(qsizetype count);

private:
    void fetchDocument(const QUrl &address, QList<QUrl> ancestors, quint64 generation);
    void readDocument(SitemapDocument document, const QList<QUrl> &ancestors);
    void followChild(const QString &location, const QList<QUrl> &ancestors);
    void taskFinished(QObject *task);
    void stopTasks();
    void scheduleBatchUpdate();
    void setFetching(bool fetching);

    Limits m_limits;
    QList<SitemapURL> m_urls;
    bool m_isFetching = false;
    std::optional<QString> m_errorMessage;
    qsizetype m_discoveredURLsCount = 0;
    qsizetype m_discoveredIndexesCount = 0;

    quint64 m_generation = 0;
    bool m_isCancelled = false;
    QList<QPointer<QObject>> m_tasks; // deleting one aborts its request
    int m_documentsRequested = 0;
    qsizetype m_rowsRead = 0;
    bool m_limitReported = false;
    QList<SitemapURL> m_pendingURLs;
    QTimer m_startTimer;
    QUrl m_startAddress;
    QTimer m_batchTimer;
};
