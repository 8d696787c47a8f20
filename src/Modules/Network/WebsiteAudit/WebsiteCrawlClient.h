#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// One request of the crawl client.
struct WebsiteCrawlRequest
{
    QString url; // absolute http or https address in the audit's normal form
    QByteArray method = "GET"; // GET or HEAD
    QList<QPair<QByteArray, QByteArray>> headers; // besides Host, User-Agent and Accept-Encoding
    bool discardBody = false; // read and drop the body: the status is all that is wanted
    qint64 maximumBodyBytes = -1; // a longer decoded body ends the request; -1: no cap
    int transferTimeoutMs = 15000; // no data for this long ends the request
    int totalTimeoutMs = 30000; // the whole request, redirects included
};

// What a request ended with. A failure after the head keeps the status and headers of the
// answer that broke off, never a part of its body.
struct WebsiteCrawlResponse
{
    // The codes QNetworkReply uses for the same failures, so callers map one set of codes.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    bool bodyTooLarge = false;
    int status = 0; // of the final answer; 0 when none came
    QString url; // of the final answer, after redirects
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // decoded

    [[nodiscard]] bool succeeded() const { return error == QNetworkReply::NoError && !bodyTooLarge && status > 0; }
    // The value of header NAME (any letter case); repeated headers joined with ", ".
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

// A small HTTP/1.1 client for the crawl, on the thread it lives on: connections are kept alive
// per scheme, host and port (at most connectionsPerHost each) and reused, answers are parsed
// straight from what the socket has, gzip and deflate bodies are decoded, redirects are
// followed (never from https to http, at most maximumRedirects). No cookies, no cache. TLS
// uses the default configuration with its peer verification. Callbacks never run inside
// send().
class WebsiteCrawlClient final : public QObject
{
public:
    using Done = std::function<void(WebsiteCrawlResponse)>;

    WebsiteCrawlClient(QByteArray userAgent, int connectionsPerHost, QObject *parent = nullptr);
    ~WebsiteCrawlClient() override;
    WebsiteCrawlClient(const WebsiteCrawlClient &) = delete;
    WebsiteCrawlClient &operator=(const WebsiteCrawlClient &) = delete;

    // DONE runs once, later, with the outcome; unless abortAll() comes first.
    void send(WebsiteCrawlRequest request, Done done);
    // Ends every request in flight and waiting at once, without their callbacks, and closes
    // every connection.
    void abortAll();

    [[nodiscard]] int openConnectionCount() const;

    static constexpr int maximumRedirects = 50;
    // An idle connection is closed after this long, and the oldest idle one when this many are
    // open, so a crawl of many hosts does not hoard sockets.
    static constexpr int idleLimitMs = 30000;
    static constexpr int maximumOpenConnections = 64;

private:
    class Connection;
    struct Exchange;
    struct Pool
    {
        QList<Connection *> connections;
        std::deque<std::shared_ptr<Exchange>> waiting;
    };

    void dispatch(const std::shared_ptr<Exchange> &exchange, bool freshConnection);
    void finish(const std::shared_ptr<Exchange> &exchange, WebsiteCrawlResponse response);
    void failLater(const std::shared_ptr<Exchange> &exchange, QNetworkReply::NetworkError error,
                   const QString &text);
    void connectionIdle(Connection *connection);
    void connectionGone(Connection *connection);
    void makeRoom();
    // Where a redirect answer leads: FOLLOW when it is to be followed, REFUSED_TO when it
    // points from https to http.
    void redirectTarget(const Exchange &exchange, const WebsiteCrawlResponse &response,
                        std::optional<QString> *follow, std::optional<QString> *refusedTo) const;
    void follow(const std::shared_ptr<Exchange> &exchange, const QString &url);

    QByteArray m_userAgent;
    int m_connectionsPerHost;
    QHash<QString, Pool> m_pools;
    quint64 m_generation = 0; // advanced by abortAll(), so late queued callbacks fall away
};
