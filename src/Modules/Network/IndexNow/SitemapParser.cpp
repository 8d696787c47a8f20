#include "Modules/Network/IndexNow/SitemapParser.h"

#include "Modules/Network/IndexNow/IndexNowDiagnostics.h"
#include "Services/HTTPTransport.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The same document whatever fragment it is written with.
QUrl documentKey(const QUrl &address)
{
    return address.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
}

} // namespace

SitemapParser::SitemapParser(QObject *parent) : SitemapParser(Limits {}, parent) { }

SitemapParser::SitemapParser(Limits limits, QObject *parent) : QObject(parent), m_limits(limits)
{
    m_startTimer.setSingleShot(true);
    m_batchTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this,
            [this] { fetchDocument(m_startAddress, {}, m_generation); });
    connect(&m_batchTimer, &QTimer::timeout, this, [this] {
        if (m_pendingURLs.isEmpty())
            return;
        m_urls.append(std::move(m_pendingURLs));
        m_pendingURLs.clear();
        Q_EMIT urlsChanged();
    });
}

SitemapParser::~SitemapParser()
{
    stopTasks();
}

void SitemapParser::setUrls(QList<SitemapURL> urls)
{
    m_urls = std::move(urls);
    Q_EMIT urlsChanged();
}

void SitemapParser::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void SitemapParser::setDiscoveredURLsCount(qsizetype count)
{
    if (m_discoveredURLsCount == count)
        return;
    m_discoveredURLsCount = count;
    Q_EMIT discoveredURLsCountChanged(count);
}

void SitemapParser::setDiscoveredIndexesCount(qsizetype count)
{
    if (m_discoveredIndexesCount == count)
        return;
    m_discoveredIndexesCount = count;
    Q_EMIT discoveredIndexesCountChanged(count);
}

void SitemapParser::setFetching(bool fetching)
{
    if (m_isFetching == fetching)
        return;
    m_isFetching = fetching;
    Q_EMIT isFetchingChanged(fetching);
}

void SitemapParser::fetch(const QUrl &address)
{
    ++m_generation;
    stopTasks();
    m_isCancelled = false;
    m_documentsRequested = 0;
    m_rowsRead = 0;
    m_limitReported = false;
    m_batchTimer.stop();
    m_pendingURLs.clear();
    if (!m_urls.isEmpty())
        setUrls({});
    setFetching(true);
    setErrorMessage(std::nullopt);
    setDiscoveredURLsCount(0);
    setDiscoveredIndexesCount(0);
    m_startAddress = address;
    m_startTimer.start(m_limits.startDelayMs);
}

void SitemapParser::cancel()
{
    m_isCancelled = true;
    m_startTimer.stop();
    stopTasks();
    setFetching(false);
}

void SitemapParser::abandon()
{
    cancel();
    ++m_generation;
    m_batchTimer.stop();
    m_pendingURLs.clear();
}

void SitemapParser::stopTasks()
{
    const auto tasks = std::exchange(m_tasks, {});
    for (const QPointer<QObject> &task : tasks)
        delete task.data();
}

void SitemapParser::fetchDocument(const QUrl &address, QList<QUrl> ancestors, quint64 generation)
{
    if (m_isCancelled || generation != m_generation)
        return;
    ++m_documentsRequested;
    auto *task = new QObject(this);
    m_tasks.append(task);

    http_transport::Request request;
    request.url = address;
    request.timeout = std::chrono::seconds(60);
    ancestors.append(documentKey(address));
    http_transport::send(
        request, task,
        [this, task, ancestors = std::move(ancestors), generation](http_transport::Result result) {
            if (generation != m_generation || m_isCancelled) {
                taskFinished(task);
                return;
            }
            if (!result) {
                const QString description = result.error().description();
                setErrorMessage(QStringLiteral("Failed to fetch sitemap: ") + description);
                printIndexNowDiagnostic(QStringLiteral("Error fetching sitemap: ") + description);
                taskFinished(task);
                return;
            }
            // Documents are independent: each is parsed on a worker, so twenty large children
            // are read side by side and the window stays responsive. The watcher goes with the
            // task, so a cancelled refresh never hears of the result.
            auto *watcher = new QFutureWatcher<SitemapDocument>(task);
            connect(watcher, &QFutureWatcher<SitemapDocument>::finished, this,
                    [this, task, watcher, ancestors] {
                        readDocument(watcher->result(), ancestors);
                        taskFinished(task);
                    });
            const qsizetype rowsLeft = m_limits.maxRows - m_rowsRead;
            watcher->setFuture(QtConcurrent::run([body = std::move(result).value().body, rowsLeft] {
                return parseSitemapDocument(body, rowsLeft);
            }));
        });
}

void SitemapParser::readDocument(SitemapDocument document, const QList<QUrl> &ancestors)
{
    // Documents parsed side by side were each allowed what was left when they started.
    const qsizetype rowsLeft = m_limits.maxRows - m_rowsRead;
    if (document.urls.size() > rowsLeft) {
        document.urls.resize(rowsLeft);
        document.truncated = true;
    }
    // Children start before this document's own rows are counted, so the fetch never looks
    // finished while a child is owed.
    for (const QString &child : std::as_const(document.childSitemaps))
        followChild(child, ancestors);
    if (document.parseError) {
        setErrorMessage(QStringLiteral("Failed to parse sitemap: ") + *document.parseError);
        return;
    }
    if (document.truncated && !m_limitReported) {
        m_limitReported = true;
        setErrorMessage(QStringLiteral("Stopped reading sitemap: it lists more than %1 addresses")
                            .arg(m_limits.maxRows));
    }
    m_rowsRead += document.urls.size();
    setDiscoveredURLsCount(m_discoveredURLsCount + document.urls.size());
    m_pendingURLs.append(std::move(document.urls));
    scheduleBatchUpdate();
}

void SitemapParser::followChild(const QString &location, const QList<QUrl> &ancestors)
{
    setDiscoveredIndexesCount(m_discoveredIndexesCount + 1);
    const QUrl child(location, QUrl::StrictMode);
    const QString scheme = child.scheme();
    // Only web addresses: a sitemap must not make the tool read local files or other schemes.
    if (!child.isValid() || child.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    // A child that is one of its own ancestors would be read forever.
    if (ancestors.contains(documentKey(child)))
        return;
    if (ancestors.size() >= m_limits.maxDepth || m_documentsRequested >= m_limits.maxDocuments) {
        if (!m_limitReported) {
            m_limitReported = true;
            setErrorMessage(ancestors.size() >= m_limits.maxDepth
                                ? QStringLiteral("Stopped following sitemaps: indexes nest more "
                                                 "than %1 levels deep")
                                      .arg(m_limits.maxDepth)
                                : QStringLiteral("Stopped following sitemaps: more than %1 "
                                                 "documents")
                                      .arg(m_limits.maxDocuments));
        }
        return;
    }
    fetchDocument(child, ancestors, m_generation);
}

void SitemapParser::taskFinished(QObject *task)
{
    task->deleteLater();
    m_tasks.removeOne(task);
    if (m_tasks.isEmpty() && !m_startTimer.isActive())
        setFetching(false);
}

void SitemapParser::scheduleBatchUpdate()
{
    m_batchTimer.start(m_limits.batchDelayMs);
}
