#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 with a free port, for tests of network clients. It runs
// on a thread of its own, so both asynchronous clients (driven by the test's event loop) and
// blocking clients can talk to it. Every request is recorded.
//
//   LoopbackHttpServer server;                       // or LoopbackHttpServer({.tls = true})
//   server.setResponse("/feed", Response::json(200, "{}"));    // canned, per path
//   server.setHandler([](const Request &r) { ... return response; }); // everything else
//   fetch(server.url("/feed?x=1")); server.requests().first().queryItem("x");
//
// What a Response can script, besides status, headers and body:
// - delayMs: wait before the head; dropConnection (Response::dropped()): hang up unanswered.
// - byteIntervalMs: send the head at once, then the body one byte every N ms (a stall);
//   with slowHead the head too goes a byte at a time.
// - chunkSize / chunkIntervalMs: a chunked body (Transfer-Encoding: chunked) in pieces of
//   chunkSize bytes, chunkIntervalMs apart (a slow body); chunkIntervalMs alone slows a plain body
//   sent in 16 KiB pieces.
// - streamedSize: a body of that many bytes (streamedBody() gives them), produced while sending,
//   for large downloads that should not sit in memory.
// - gzip: the body goes compressed, with Content-Encoding: gzip.
// - closeAfterBodyBytes: hang up after that many body bytes (a truncated answer).
// - untilClose: no Content-Length; the body ends with the connection, closed after it.
// - Response::redirect(301/302/307/308, "/elsewhere" or a whole URL).
// - Response::rawAnswer(bytes): those bytes as they stand in place of head and body, then the close,
//   for answers no well-behaved server writes (other framings, malformed heads, other protocols).
// A HEAD request gets the head alone. Options::keepAlive keeps connections open for further
// requests (connectionCount() tells how many were opened); otherwise each connection carries
// one request. Options::tls serves https with a certificate for 127.0.0.1 and localhost issued
// by a test authority made at run time (testAuthority(); clientTlsConfiguration() trusts it).
class LoopbackHttpServer final
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: path and query
        QByteArray path; // before the "?"
        QByteArray query; // after the "?", still encoded
        Headers headers;
        QByteArray body;

        // The first header of that name, compared without regard to case; empty when absent.
        [[nodiscard]] QByteArray header(const QByteArray &name) const;
        [[nodiscard]] bool hasHeader(const QByteArray &name) const;
        // The first value of a query item, percent-decoded; empty when absent.
        [[nodiscard]] QString queryItem(const QString &name) const;
    };

    struct Response
    {
        int status = 200;
        Headers headers;
        QByteArray body;
        int delayMs = 0; // wait before answering
        bool dropConnection = false; // close without any answer
        int byteIntervalMs = 0; // body one byte at a time, this far apart
        bool slowHead = false; // with byteIntervalMs: the head a byte at a time too
        int chunkSize = 0; // > 0: chunked transfer in pieces of this size
        int chunkIntervalMs = 0; // wait between pieces
        qint64 streamedSize = -1; // >= 0: the body is streamedBody(0, streamedSize)
        bool gzip = false; // send the body gzip-compressed
        qint64 closeAfterBodyBytes = -1; // >= 0: hang up after this many body bytes
        bool untilClose = false; // not chunked: no Content-Length, the close ends the body
        QByteArray raw; // non-empty: written in place of head and body, then the close

        [[nodiscard]] static Response json(int status, const QByteArray &body);
        [[nodiscard]] static Response text(int status, const QByteArray &body);
        [[nodiscard]] static Response dropped();
        [[nodiscard]] static Response redirect(int status, const QByteArray &location);
        [[nodiscard]] static Response rawAnswer(const QByteArray &bytes);
    };

    struct Options
    {
        bool tls = false;
        bool keepAlive = false;
    };

    using Handler = std::function<Response(const Request &)>;

    LoopbackHttpServer();
    explicit LoopbackHttpServer(Options options);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:<port>" ("https://..." with TLS), without a trailing slash.
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] QString url(const QString &pathAndQuery) const
    {
        return baseUrl() + pathAndQuery;
    }

    // The answer for PATH (any method, any query); replaces an earlier one.
    void setResponse(const QByteArray &path, Response response);
    // Answers every request that has no canned response (default: 404 with an empty body).
    void setHandler(Handler handler);

    [[nodiscard]] QList<Request> requests() const;
    [[nodiscard]] int requestCount() const;
    [[nodiscard]] int connectionCount() const;
    void clearRequests();

    // SIZE bytes of the streamed body from OFFSET on: a repeating, position-dependent pattern.
    [[nodiscard]] static QByteArray streamedBody(qint64 offset, qint64 size);
    // The authority that issued every TLS server's certificate (made once per process).
    [[nodiscard]] static QSslCertificate testAuthority();
    // A client configuration that trusts testAuthority() alone.
    [[nodiscard]] static QSslConfiguration clientTlsConfiguration();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace testing_support
