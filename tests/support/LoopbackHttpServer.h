#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 with a free port, for tests of network clients. It runs
// on a thread of its own, so both asynchronous clients (driven by the test's event loop) and
// blocking clients can talk to it. Responses are canned per path or made by a handler; every
// request is recorded. Each connection carries one request and is closed after the answer.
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
        int trickleMs = 0; // when set: the head at once, then the body one byte per interval

        [[nodiscard]] static Response json(int status, const QByteArray &body);
        [[nodiscard]] static Response text(int status, const QByteArray &body);
        [[nodiscard]] static Response dropped();
    };

    using Handler = std::function<Response(const Request &)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:<port>", without a trailing slash.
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
    void clearRequests();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace testing_support
