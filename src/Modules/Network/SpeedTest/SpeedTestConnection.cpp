#include "Modules/Network/SpeedTest/SpeedTestConnection.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace {

constexpr qint64 kMaximumHead = 64 * 1024;

QByteArray requestHead(const QByteArray &method, const QUrl &url, qint64 contentLength)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + host
                      + "\r\nUser-Agent: Brindlex Speed Test\r\nAccept-Encoding: identity\r\n"
                        "Cache-Control: no-cache\r\n";
    if (contentLength >= 0)
        head += "Content-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(contentLength) + "\r\n";
    return head + "\r\n";
}

} // namespace

SpeedTestConnection::SpeedTestConnection(QObject *parent) : QObject(parent)
{
    m_scratch.resize(256 * 1024);
    m_timeout.setParent(this); // moves to the connection's thread with it
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { finish(0, QStringLiteral("The server did not answer within 60 seconds.")); });
}

SpeedTestConnection::~SpeedTestConnection()
{
    m_done = {};
    closeSocket();
}

void SpeedTestConnection::get(const QUrl &url, BodyHandler onBody, Completion done)
{
    send(url, requestHead("GET", url, -1), {}, std::move(onBody), std::move(done));
}

void SpeedTestConnection::post(const QUrl &url, const QByteArray &payload, Completion done)
{
    send(url, requestHead("POST", url, payload.size()), payload, {}, std::move(done));
}

void SpeedTestConnection::send(const QUrl &url, const QByteArray &head, const QByteArray &payload,
                               BodyHandler onBody, Completion done)
{
    m_onBody = std::move(onBody);
    m_done = std::move(done);
    m_head.clear();
    m_headDone = false;
    m_status = 0;
    m_chunked = false;
    m_closeAfter = false;
    m_remaining = -1;
    m_chunkState = 0;
    m_chunkLine.clear();
    const bool tls = url.scheme() == QLatin1String("https");
    const int port = url.port(tls ? 443 : 80);
    const bool reuse = m_socket && m_socket->state() == QAbstractSocket::ConnectedState
                       && m_host == url.host() && m_port == port && m_tls == tls;
    m_url = url;
    m_request = head + payload;
    m_pendingWrite = m_request;
    m_reused = reuse;
    m_timeout.start();
    if (reuse) {
        m_socket->write(std::exchange(m_pendingWrite, QByteArray()));
        return;
    }
    closeSocket();
    m_host = url.host();
    m_port = port;
    m_tls = tls;
    QTcpSocket *socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!tls)
        socket->setReadBufferSize(1); // readAvailable() takes the rest from the descriptor
    connect(socket, &QTcpSocket::readyRead, this, &SpeedTestConnection::readAvailable);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (socket != m_socket)
            return;
        // A body that runs to the end of the connection ends with it.
        if (error == QAbstractSocket::RemoteHostClosedError && m_headDone && m_remaining < 0
            && !m_chunked) {
            readAvailable();
            return finish(m_status, {});
        }
        if (!m_done) {
            closeSocket();
            return;
        }
        // A kept-alive connection the server had closed just before: once more on a new one.
        if (m_reused && !m_headDone && m_head.isEmpty()) {
            closeSocket();
            m_reused = false;
            BodyHandler onBody = std::move(m_onBody);
            Completion done = std::move(m_done);
            const QByteArray request = m_request;
            const qsizetype split = request.indexOf("\r\n\r\n") + 4;
            return send(m_url, request.left(split), request.mid(split), std::move(onBody), std::move(done));
        }
        finish(0, socket->errorString());
    });
    auto start = [this, socket] {
        if (socket == m_socket)
            socket->write(std::exchange(m_pendingWrite, QByteArray()));
    };
    if (tls) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        connect(ssl, &QSslSocket::encrypted, this, start);
        ssl->connectToHostEncrypted(m_host, quint16(port));
    } else {
        connect(socket, &QTcpSocket::connected, this, start);
        socket->connectToHost(m_host, quint16(port));
    }
}

bool SpeedTestConnection::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    m_status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !ok) {
        finish(0, QStringLiteral("The server did not answer in HTTP."));
        return false;
    }
    m_closeAfter = statusLine.value(0) == "HTTP/1.0";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed().toLower();
        if (name == "content-length")
            m_remaining = value.toLongLong();
        else if (name == "transfer-encoding" && value.contains("chunked"))
            m_chunked = true;
        else if (name == "connection")
            m_closeAfter = value.contains("close") || (m_closeAfter && !value.contains("keep-alive"));
    }
    if (m_chunked)
        m_remaining = -1;
    if (m_status == 204 || m_status == 304 || (m_status >= 100 && m_status < 200))
        m_remaining = 0;
    m_headDone = true;
    return true;
}

void SpeedTestConnection::readAvailable()
{
    // Bytes between exchanges: the server sent more than its answer, and the next answer on
    // this connection could not be told from them.
    if (!m_done) {
        if (m_socket && m_socket->bytesAvailable() > 0)
            closeSocket();
        return;
    }
    // What the socket holds: everything over TLS, at most a byte on plain TCP, whose buffer is
    // kept that small so the body goes from the kernel straight into the scratch buffer below.
    while (m_socket && m_done) {
        const qint64 got = m_socket->read(m_scratch.data(), readSize());
        if (got <= 0)
            break;
        if (!consume(m_scratch.constData(), got))
            return;
    }
    if (m_tls)
        return;
    while (m_socket && m_done) {
        const qintptr descriptor = m_socket->socketDescriptor();
        if (descriptor == -1)
            return;
        const qint64 want = readSize();
        const ssize_t got = ::recv(int(descriptor), m_scratch.data(), size_t(want), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more for now, the peer's close or a failure: the socket's own notifier sees
        // the last two too and reports them as for any other connection.
        if (got <= 0)
            return;
        if (!consume(m_scratch.constData(), got) || got < want)
            return;
    }
}

qint64 SpeedTestConnection::readSize() const
{
    // A plain body of known length is read no further than its end.
    if (m_headDone && !m_chunked && m_remaining > 0)
        return std::min<qint64>(m_scratch.size(), m_remaining);
    return m_scratch.size();
}

bool SpeedTestConnection::consume(const char *data, qint64 size)
{
    if (!m_headDone) {
        // The head may come in pieces; its end may straddle two of them.
        const qsizetype before = m_head.size();
        const qint64 look = std::min<qint64>(size, kMaximumHead + 4);
        m_head.append(data, qsizetype(look));
        const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
        if (end < 0) {
            if (m_head.size() > kMaximumHead) {
                finish(0, QStringLiteral("The server's answer has no end to its header."));
                return false;
            }
            return true;
        }
        const qint64 used = end + 4 - before;
        m_head.truncate(end);
        if (!parseHead(std::exchange(m_head, QByteArray())))
            return false;
        data += used;
        size -= used;
        if (m_remaining == 0) {
            finish(m_status, {});
            return false;
        }
    }
    const bool counted = m_onBody && m_status == 200;
    if (!m_chunked) {
        const qint64 take = m_remaining < 0 ? size : std::min(size, m_remaining);
        if (counted && take > 0 && !count(take))
            return false;
        if (m_remaining > 0) {
            m_remaining -= take;
            if (m_remaining == 0) {
                finish(m_status, {});
                return false;
            }
        }
        return true;
    }
    // Chunked: framing and data, counting only the data.
    qint64 at = 0;
    while (at < size) {
        if (m_chunkState == 0 || m_chunkState == 3) {
            const auto *nl =
                static_cast<const char *>(std::memchr(data + at, '\n', size_t(size - at)));
            if (!nl) {
                m_chunkLine.append(data + at, qsizetype(size - at));
                if (m_chunkLine.size() > kMaximumHead) {
                    finish(0, QStringLiteral("The server's chunked answer is malformed."));
                    return false;
                }
                return true;
            }
            m_chunkLine.append(data + at, qsizetype(nl - (data + at)));
            at = nl - data + 1;
            const QByteArray line = std::exchange(m_chunkLine, QByteArray()).trimmed();
            if (m_chunkState == 3) {
                if (!line.isEmpty())
                    continue;
                finish(m_status, {});
                return false;
            }
            bool ok = false;
            m_chunkLeft = line.split(';').value(0).toLongLong(&ok, 16);
            if (!ok || m_chunkLeft < 0) {
                finish(0, QStringLiteral("The server's chunked answer is malformed."));
                return false;
            }
            m_chunkState = m_chunkLeft == 0 ? 3 : 1;
        } else {
            const qint64 take = std::min(m_chunkLeft, size - at);
            if (m_chunkState == 1 && counted && !count(take))
                return false;
            m_chunkLeft -= take;
            at += take;
            if (m_chunkLeft > 0)
                continue;
            if (m_chunkState == 1) {
                m_chunkState = 2; // the data's CRLF
                m_chunkLeft = 2;
            } else {
                m_chunkState = 0;
            }
        }
    }
    return true;
}

bool SpeedTestConnection::count(qint64 bytes)
{
    // The handler may abort(): it is dropped only once it has returned.
    m_counting = true;
    m_onBody(bytes);
    m_counting = false;
    if (m_done)
        return true;
    m_onBody = {};
    return false;
}

void SpeedTestConnection::finish(int status, const QString &error)
{
    m_timeout.stop();
    Completion done = std::exchange(m_done, {});
    if (!m_counting)
        m_onBody = {};
    const bool complete = status != 0 && m_headDone
                          && (m_chunked ? m_chunkState == 3 : m_remaining == 0);
    if (!complete || m_closeAfter)
        closeSocket();
    if (done)
        done(status, error);
}

void SpeedTestConnection::abort()
{
    m_timeout.stop();
    m_done = {};
    if (!m_counting)
        m_onBody = {};
    closeSocket();
}

void SpeedTestConnection::closeSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
