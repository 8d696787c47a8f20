#pragma once

#include "Modules/Network/SpeedTest/SpeedTestMeasurement.h"
#include "Modules/Network/SpeedTest/SpeedTestServer.h"
#include "Storage/ModelContainer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The speed test: the server list and the closest server, one run at a time through latency
// (10 attempts), download (2 streams) and upload (a repeated 2 MB POST), each transfer phase
// for a fixed time with live values, and the history of complete runs in the object store.
// Main thread only; the network waits never block it.
class SpeedTestViewModel final : public QObject
{
    Q_OBJECT

public:
    using LatencyHandler = std::function<void(std::optional<double>)>;
    using SpeedHandler = std::function<void(std::optional<double>)>;

    static constexpr int kLatencyAttempts = 10;
    static constexpr int kDownloadStreams = 2;
    static constexpr double kTransferSeconds = 10;
    static constexpr qint64 kUploadPayloadBytes = 2'000'000;

    // STORE may be null: the test then runs and nothing is kept.
    explicit SpeedTestViewModel(ModelContainer *store, QObject *parent = nullptr);
    ~SpeedTestViewModel() override;

    [[nodiscard]] std::optional<double> latency() const { return m_latency; }
    [[nodiscard]] std::optional<double> downloadSpeed() const { return m_downloadSpeed; }
    [[nodiscard]] std::optional<double> uploadSpeed() const { return m_uploadSpeed; }
    [[nodiscard]] bool isTestingLatency() const { return m_isTestingLatency; }
    [[nodiscard]] bool isTestingDownload() const { return m_isTestingDownload; }
    [[nodiscard]] bool isTestingUpload() const { return m_isTestingUpload; }
    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] const QList<SpeedTestServer> &servers() const { return m_servers; }
    [[nodiscard]] bool isLoadingServers() const { return m_isLoadingServers; }
    [[nodiscard]] const std::optional<SpeedTestServer> &selectedServer() const { return m_selectedServer; }
    void setSelectedServer(const std::optional<SpeedTestServer> &server);
    [[nodiscard]] bool isMeasuringLatencies() const { return m_isMeasuringLatencies; }
    [[nodiscard]] const std::optional<SpeedTestServer> &closestServer() const { return m_closestServer; }
    [[nodiscard]] const std::vector<SpeedTestResult> &results() const { return m_results; }
    // The speed the gauge shows: the live download or upload speed in its phase, else 0.
    [[nodiscard]] double gaugeSpeed() const;

    // Start Test: clears the three readings, then runs (a press during a run does nothing).
    void startTest();
    // One run on the selected server; ONFINISHED (if any) after its last phase.
    void runSpeedTest(std::function<void()> onFinished = {});

    void loadResults();
    void deleteResult(const SpeedTestResult &result);
    void deleteAllResults();

    void loadServerList(std::function<void()> onFinished = {});
    void measureLatenciesForAllServers(std::function<void()> onFinished = {});
    // The list, then the sweep: what the view does each time it comes on screen.
    void appear();

    // The three measurements on their own (the run uses them; benchmarks time them).
    void measureLatency(const QUrl &url, int count, LatencyHandler done);
    void measureDownloadSpeed(const QUrl &url, double seconds, int streams, SpeedHandler done);
    void measureUploadSpeed(const QUrl &url, double seconds, SpeedHandler done);

    // The length of each transfer phase (10 s; tests shorten it).
    void setTransferSeconds(double seconds) { m_transferSeconds = seconds; }

Q_SIGNALS:
    void changed();
    void resultsChanged();
    // A record of a finished run was put at the front of results().
    void resultAdded();

private:
    struct Download;
    template <typename T> void assign(T &field, const T &value);
    void speedTestCompleted();
    void latencyAttempt(const QUrl &url, int index, int count, std::shared_ptr<QList<double>> samples,
                        LatencyHandler done);
    void uploadOnce(const std::shared_ptr<struct Upload> &upload);

    QPointer<ModelContainer> m_store;
    QNetworkAccessManager *m_network;
    std::optional<double> m_latency;
    std::optional<double> m_downloadSpeed;
    std::optional<double> m_uploadSpeed;
    bool m_isTestingLatency = false;
    bool m_isTestingDownload = false;
    bool m_isTestingUpload = false;
    bool m_isRunning = false;
    double m_progress = 0;
    QList<SpeedTestServer> m_servers;
    bool m_isLoadingServers = false;
    std::optional<SpeedTestServer> m_selectedServer;
    bool m_isMeasuringLatencies = false;
    std::optional<SpeedTestServer> m_closestServer;
    std::vector<SpeedTestResult> m_results;
    double m_transferSeconds = kTransferSeconds;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
