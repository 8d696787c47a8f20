#include "support/LoopbackHttpServer.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace testing_support {

namespace {

constexpr qsizetype kMaxRequestBytes = qsizetype(64) << 20;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Parses the head and body of one request once all of it has arrived.
bool parseRequest(const QByteArray &buffer, LoopbackHttpServer::Request *request, bool *complete)
{
    *complete = false;
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return buffer.size() < kMaxRequestBytes;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return false;
    request->method = requestLine[0];
    request->target = requestLine[1];
    const qsizetype question = request->target.indexOf('?');
    request->path = question < 0 ? request->target : request->target.left(question);
    request->query = question < 0 ? QByteArray() : request->target.mid(question + 1);
    request->headers.clear();
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request->headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    if (contentLength < 0 || contentLength > kMaxRequestBytes)
        return false;
    const qsizetype bodyStart = headEnd + 4;
    if (buffer.size() < bodyStart + contentLength)
        return true;
    request->body = buffer.mid(bodyStart, contentLength);
    *complete = true;
    return true;
}

QByteArray serialise(const LoopbackHttpServer::Response &response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
    }
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    return out;
}

} // namespace

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool LoopbackHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString LoopbackHttpServer::Request::queryItem(const QString &name) const
{
    for (const QByteArray &item : query.split('&')) {
        const qsizetype equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(key) == name) {
            QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
            value.replace('+', ' ');
            return QUrl::fromPercentEncoding(value);
        }
    }
    return {};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(int status, const QByteArray &body)
{
    return {status, {{"Content-Type", "application/json"}}, body, 0, false};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text(int status, const QByteArray &body)
{
    return {status, {{"Content-Type", "text/plain; charset=utf-8"}}, body, 0, false};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::dropped()
{
    Response response;
    response.dropConnection = true;
    return response;
}

// Lives on the server thread, except for the members guarded by the mutex.
class LoopbackHttpServer::Worker final : public QObject
{
public:
    Worker()
    {
        m_thread.setObjectName(QStringLiteral("loopback-http"));
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            this, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }

    ~Worker() override
    {
        QMetaObject::invokeMethod(
            this, [this] { stop(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }

    void setResponse(const QByteArray &path, Response response)
    {
        QMutexLocker lock(&m_mutex);
        m_responses.insert(path, std::move(response));
    }
    void setHandler(Handler handler)
    {
        QMutexLocker lock(&m_mutex);
        m_handler = std::move(handler);
    }
    QList<Request> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
    }

private:
    void listen()
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            qFatal("LoopbackHttpServer: cannot listen on 127.0.0.1");
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                accept(socket);
        });
    }

    // Sockets and the listener go on their own thread.
    void stop()
    {
        qDeleteAll(findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly));
        delete m_server;
        m_server = nullptr;
    }

    void accept(QTcpSocket *socket)
    {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            if (socket->property("answered").toBool())
                return;
            buffer->append(socket->readAll());
            Request request;
            bool complete = false;
            if (!parseRequest(*buffer, &request, &complete)) {
                socket->write(serialise(Response::text(400, "bad request")));
                socket->disconnectFromHost();
                return;
            }
            if (!complete)
                return;
            socket->setProperty("answered", true);
            answer(socket, request);
        });
    }

    void answer(QTcpSocket *socket, const Request &request)
    {
        Response response;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
            if (auto found = m_responses.constFind(request.path); found != m_responses.cend())
                response = *found;
            else if (m_handler)
                response = m_handler(request);
            else
                response = Response::text(404, {});
        }
        QPointer<QTcpSocket> guard(socket);
        auto send = [guard, response] {
            if (!guard)
                return;
            if (response.dropConnection) {
                guard->abort();
                guard->deleteLater();
                return;
            }
            const QByteArray whole = serialise(response);
            if (response.trickleMs <= 0) {
                guard->write(whole);
                guard->disconnectFromHost();
                return;
            }
            const qsizetype headEnd = whole.indexOf("\r\n\r\n") + 4;
            guard->write(whole.first(headEnd));
            auto *trickle = new QTimer(guard);
            auto next = std::make_shared<qsizetype>(headEnd);
            QObject::connect(trickle, &QTimer::timeout, guard, [socket = guard.data(), trickle, whole, next] {
                if (*next >= whole.size()) {
                    trickle->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(whole.sliced((*next)++, 1));
            });
            trickle->start(response.trickleMs);
        };
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, socket, send);
        else
            send();
    }

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    QHash<QByteArray, Response> m_responses;
    Handler m_handler;
    QList<Request> m_requests;
};

LoopbackHttpServer::LoopbackHttpServer() : m_worker(std::make_unique<Worker>()) { }

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const
{
    return m_worker->port();
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::setResponse(const QByteArray &path, Response response)
{
    m_worker->setResponse(path, std::move(response));
}

void LoopbackHttpServer::setHandler(Handler handler)
{
    m_worker->setHandler(std::move(handler));
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    return m_worker->requests();
}

int LoopbackHttpServer::requestCount() const
{
    return int(m_worker->requests().size());
}

void LoopbackHttpServer::clearRequests()
{
    m_worker->clearRequests();
}

} // namespace testing_support
