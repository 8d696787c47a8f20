#include "Modules/Network/SpeedTest/SpeedTestViewModel.h"

#include "Modules/Network/SpeedTest/SpeedTestConnection.h"
#include "Services/HTTPTransport.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

constexpr std::chrono::milliseconds kRequestTimeout {60000};

// A list or latency request: no redirects followed, 60 s of silence or in all at the most.
http_transport::Request request(const QUrl &url, QNetworkAccessManager *manager)
{
    http_transport::Request request;
    request.url = url;
    request.timeout = kRequestTimeout;
    request.deadline = kRequestTimeout;
    request.manager = manager;
    request.redirects = http_transport::Request::Redirects::none;
    return request;
}

bool usable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

struct SpeedTestViewModel::Download
{
    DownloadCoordinator coordinator;
    QElapsedTimer clock;
    double seconds = 0;
    std::vector<QThread *> threads;
    std::atomic<bool> finished {false};
};

struct Upload
{
    QUrl url;
    QByteArray payload;
    QElapsedTimer clock;
    double seconds = 0;
    double lastUpdate = 0;
    qint64 acknowledged = 0;
    SpeedTestViewModel::SpeedHandler done;
    QPointer<SpeedTestConnection> connection;
};

SpeedTestViewModel::SpeedTestViewModel(ModelContainer *store, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

SpeedTestViewModel::~SpeedTestViewModel()
{
    *m_alive = false;
}

template <typename T> void SpeedTestViewModel::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void SpeedTestViewModel::setSelectedServer(const std::optional<SpeedTestServer> &server)
{
    assign(m_selectedServer, server);
}

double SpeedTestViewModel::gaugeSpeed() const
{
    if (m_isTestingDownload)
        return m_downloadSpeed.value_or(0);
    if (m_isTestingUpload)
        return m_uploadSpeed.value_or(0);
    return 0;
}

void SpeedTestViewModel::startTest()
{
    if (m_isRunning)
        return;
    assign(m_latency, std::optional<double>());
    assign(m_downloadSpeed, std::optional<double>());
    assign(m_uploadSpeed, std::optional<double>());
    runSpeedTest();
}

void SpeedTestViewModel::runSpeedTest(std::function<void()> onFinished)
{
    // One run at a time: a second one would mix its readings with the first.
    if (m_isRunning || !m_selectedServer) {
        if (onFinished)
            onFinished();
        return;
    }
    const SpeedTestServer server = *m_selectedServer;
    const QUrl latencyURL = SpeedTestServers::latencyURL(server);
    const QUrl downloadURL = SpeedTestServers::downloadURL(server);
    const QUrl uploadURL = SpeedTestServers::uploadURL(server);
    if (!usable(latencyURL) || !usable(downloadURL) || !usable(uploadURL)) {
        qWarning().noquote() << "Speed test server has no usable address:" << server.server;
        if (onFinished)
            onFinished();
        return;
    }
    m_isRunning = true;
    assign(m_isTestingLatency, true);
    measureLatency(latencyURL, kLatencyAttempts, [=, this](std::optional<double> latency) {
        assign(m_latency, latency);
        assign(m_isTestingLatency, false);
        assign(m_isTestingDownload, true);
        assign(m_progress, 0.0);
        measureDownloadSpeed(downloadURL, m_transferSeconds, kDownloadStreams,
                             [=, this](std::optional<double> download) {
            assign(m_isTestingDownload, false);
            assign(m_downloadSpeed, download);
            assign(m_isTestingUpload, true);
            assign(m_progress, 0.0);
            measureUploadSpeed(uploadURL, m_transferSeconds, [=, this](std::optional<double> upload) {
                assign(m_isTestingUpload, false);
                assign(m_uploadSpeed, upload);
                assign(m_progress, 0.0);
                m_isRunning = false;
                speedTestCompleted();
                Q_EMIT changed();
                if (onFinished)
                    onFinished();
            });
        });
    });
}

void SpeedTestViewModel::speedTestCompleted()
{
    if (!m_selectedServer || !m_latency || !m_downloadSpeed || !m_uploadSpeed)
        return;
    SpeedTestResult record;
    record.created = QDateTime::currentDateTime();
    record.latency = *m_latency;
    record.downloadSpeed = *m_downloadSpeed;
    record.uploadSpeed = *m_uploadSpeed;
    record.serverName = m_selectedServer->name;
    record.country = m_selectedServer->country;
    if (m_store) {
        const auto saved = m_store->insert(record);
        if (!saved.ok())
            qWarning().noquote() << "Failed to save the speed test result:" << saved.error().description();
    }
    m_results.insert(m_results.begin(), record);
    Q_EMIT resultsChanged();
    Q_EMIT resultAdded();
    QTimer::singleShot(500, this, [this] {
        if (m_isRunning)
            return;
        assign(m_latency, std::optional<double>());
        assign(m_downloadSpeed, std::optional<double>());
        assign(m_uploadSpeed, std::optional<double>());
    });
}

void SpeedTestViewModel::loadResults()
{
    if (!m_store)
        return;
    auto fetched = m_store->fetchSpeedTestResults();
    if (!fetched.ok()) {
        qWarning().noquote() << "Failed to load speed test results:" << fetched.error().description();
        return;
    }
    m_results = std::move(fetched).value();
    Q_EMIT resultsChanged();
}

void SpeedTestViewModel::deleteResult(const SpeedTestResult &result)
{
    const auto at = std::find_if(m_results.begin(), m_results.end(),
                                 [&](const SpeedTestResult &r) { return r.id == result.id; });
    if (at == m_results.end())
        return;
    const SpeedTestResult removed = *at;
    m_results.erase(at);
    if (m_store && removed.isStored())
        (void)m_store->remove(removed);
    Q_EMIT resultsChanged();
}

void SpeedTestViewModel::deleteAllResults()
{
    const std::vector<SpeedTestResult> all = std::exchange(m_results, {});
    if (m_store) {
        std::vector<SpeedTestResult> stored;
        std::copy_if(all.begin(), all.end(), std::back_inserter(stored),
                     [](const SpeedTestResult &r) { return r.isStored(); });
        (void)m_store->remove(stored);
    }
    Q_EMIT resultsChanged();
}

void SpeedTestViewModel::appear()
{
    loadResults();
    loadServerList([this] { measureLatenciesForAllServers(); });
}

void SpeedTestViewModel::loadServerList(std::function<void()> onFinished)
{
    assign(m_isLoadingServers, true);
    http_transport::Request listRequest = request(SpeedTestServers::listURL(), m_network);
    listRequest.maxBodyBytes = SpeedTestServers::kMaximumListBytes;
    http_transport::send(listRequest, this, [this, onFinished](http_transport::Result result) {
        QString problem;
        std::optional<QList<SpeedTestServer>> servers;
        if (!result)
            problem = result.error().description();
        else
            servers = SpeedTestServers::decodeList(result.value().body, &problem);
        if (!servers) {
            qWarning().noquote() << "Failed to load server list:" << problem;
            assign(m_isLoadingServers, false);
        } else {
            assign(m_servers, *servers);
            assign(m_isLoadingServers, false);
            assign(m_selectedServer, m_servers.isEmpty() ? std::optional<SpeedTestServer>()
                                                         : std::optional(m_servers.first()));
        }
        if (onFinished)
            onFinished();
    });
}

void SpeedTestViewModel::measureLatenciesForAllServers(std::function<void()> onFinished)
{
    assign(m_isMeasuringLatencies, true);
    struct Sweep
    {
        QList<SpeedTestServer> servers;
        qsizetype next = 0;
        std::optional<SpeedTestServer> best;
        double bestLatency = std::numeric_limits<double>::max();
    };
    auto sweep = std::make_shared<Sweep>();
    sweep->servers = m_servers;
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, sweep, step, onFinished] {
        if (sweep->next >= sweep->servers.size()) {
            assign(m_closestServer, sweep->best);
            assign(m_isMeasuringLatencies, false);
            *step = nullptr; // ends the cycle that keeps this function alive
            if (onFinished)
                onFinished();
            return;
        }
        const SpeedTestServer server = sweep->servers.at(sweep->next++);
        const QUrl url = SpeedTestServers::latencyURL(server);
        if (!usable(url)) {
            QTimer::singleShot(0, this, [step] { if (*step) (*step)(); });
            return;
        }
        measureLatency(url, 1, [sweep, step, server](std::optional<double> latency) {
            if (latency && *latency < sweep->bestLatency) {
                sweep->bestLatency = *latency;
                sweep->best = server;
            }
            (*step)();
        });
    };
    (*step)();
}

void SpeedTestViewModel::measureLatency(const QUrl &url, int count, LatencyHandler done)
{
    qInfo("Testing latency...");
    latencyAttempt(url, 0, count, std::make_shared<QList<double>>(), std::move(done));
}

void SpeedTestViewModel::latencyAttempt(const QUrl &url, int index, int count,
                                        std::shared_ptr<QList<double>> samples, LatencyHandler done)
{
    if (index >= count) {
        done(SpeedTestMath::latency(*samples));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    http_transport::send(request(url, m_network), this,
                         [this, clock, url, index, count, samples, done](http_transport::Result result) {
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        if (result && result.value().status == 200)
            samples->append(elapsed);
        latencyAttempt(url, index + 1, count, samples, done);
    });
}

void SpeedTestViewModel::measureDownloadSpeed(const QUrl &url, double seconds, int streams,
                                              SpeedHandler done)
{
    qInfo("Testing download with streaming updates and concurrency...");
    auto download = std::make_shared<Download>();
    download->seconds = seconds;
    download->clock.start();
    // Each stream reads on a thread of its own; the coordinator sums their bytes and live
    // values come back to this thread, where they are dropped once the phase has ended.
    QPointer<SpeedTestViewModel> self(this);
    for (int stream = 0; stream < streams; ++stream) {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("speed-test-stream"));
        download->threads.push_back(thread);
        auto *connection = new SpeedTestConnection;
        connection->moveToThread(thread);
        connect(thread, &QThread::finished, connection, &QObject::deleteLater);
        thread->start();
        QMetaObject::invokeMethod(connection, [connection, url, download, self] {
            // Only the body of a 200 answer is counted (the connection drops any other body).
            connection->get(
                url,
                [download, self](qint64 bytes) {
                    if (download->finished)
                        return;
                    const double now = double(download->clock.nsecsElapsed()) / 1e9;
                    const auto speed = download->coordinator.addBytes(bytes, now);
                    if (!speed)
                        return;
                    QMetaObject::invokeMethod(self, [download, self, speed, now] {
                        if (!self || download->finished)
                            return;
                        self->assign(self->m_downloadSpeed, speed);
                        self->assign(self->m_progress,
                                     DownloadCoordinator::getProgress(now, download->seconds));
                    });
                },
                [](int, const QString &) {}); // a stream that ends early stays idle
        });
    }
    // The bar keeps moving when a fast transfer has ended early or a slow one sends nothing.
    auto *ticker = new QTimer(this);
    ticker->setInterval(100);
    connect(ticker, &QTimer::timeout, this, [this, download] {
        const double now = double(download->clock.nsecsElapsed()) / 1e9;
        assign(m_progress, std::max(m_progress, DownloadCoordinator::getProgress(now, download->seconds)));
    });
    ticker->start();
    QTimer::singleShot(int(seconds * 1000), this, [this, download, done, ticker] {
        ticker->stop();
        ticker->deleteLater();
        download->finished = true;
        for (QThread *thread : download->threads) {
            thread->quit(); // the stream's connection goes with its thread
            thread->wait();
            delete thread;
        }
        download->threads.clear();
        assign(m_progress, 1.0);
        done(download->coordinator.getSpeed());
    });
}

void SpeedTestViewModel::measureUploadSpeed(const QUrl &url, double seconds, SpeedHandler done)
{
    qInfo("Testing upload by duration...");
    auto upload = std::make_shared<Upload>();
    upload->url = url;
    upload->seconds = seconds;
    upload->done = std::move(done);
    upload->payload.resize(kUploadPayloadBytes);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(upload->payload.data()),
                                          kUploadPayloadBytes / 4);
    upload->clock.start();
    uploadOnce(upload);
}

void SpeedTestViewModel::uploadOnce(const std::shared_ptr<Upload> &upload)
{
    auto finish = [this, upload] {
        if (upload->connection)
            upload->connection->deleteLater();
        const double elapsed = double(upload->clock.nsecsElapsed()) / 1e9;
        // Nothing acknowledged is no measurement, not a speed of zero.
        if (elapsed <= 0 || upload->acknowledged == 0) {
            upload->done(std::nullopt);
            return;
        }
        assign(m_progress, 1.0);
        upload->done(SpeedTestMath::megabitsPerSecond(upload->acknowledged, elapsed));
    };
    if (double(upload->clock.nsecsElapsed()) / 1e9 >= upload->seconds)
        return finish();
    if (!upload->connection)
        upload->connection = new SpeedTestConnection(this);
    upload->connection->post(upload->url, upload->payload, [this, upload, finish](int status, const QString &) {
        if (status != 200)
            return finish();
        upload->acknowledged += upload->payload.size();
        const double elapsed = double(upload->clock.nsecsElapsed()) / 1e9;
        if (elapsed - upload->lastUpdate > SpeedTestMath::kLiveUpdateInterval) {
            upload->lastUpdate = elapsed;
            assign(m_uploadSpeed, std::optional(SpeedTestMath::megabitsPerSecond(upload->acknowledged, elapsed)));
            assign(m_progress, std::min(1.0, elapsed / upload->seconds));
        }
        uploadOnce(upload);
    });
}
