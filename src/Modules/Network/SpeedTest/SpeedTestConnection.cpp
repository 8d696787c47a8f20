#include "Modules/Network/SpeedTest/SpeedTestConnection.h"

#include <QSslSocket>
#include <QTcpSocket>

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

bool SpeedTestConnection::parseHead()
{
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_head.size() > kMaximumHead)
            finish(0, QStringLiteral("The server's answer has no end to its header."));
        return false;
    }
    const QByteArray head = m_head.left(end);
    QByteArray rest = m_head.mid(end + 4);
    m_head.clear();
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
    m_head = rest; // the first body bytes, handled by the caller
    return true;
}

void SpeedTestConnection::readAvailable()
{
    while (m_socket && m_done) {
        if (!m_headDone) {
            const QByteArray bytes = m_socket->read(16 * 1024);
            if (bytes.isEmpty())
                return;
            m_head += bytes;
            if (!parseHead())
                continue;
            // Body bytes that came with the header.
            const QByteArray first = std::exchange(m_head, QByteArray());
            if (m_chunked) {
                m_head = first; // framing and data, read below
                continue;
            }
            const qint64 take = m_remaining < 0 ? first.size()
                                                : std::min<qint64>(first.size(), m_remaining);
            if (m_onBody && m_status == 200 && take > 0)
                m_onBody(take);
            if (m_remaining >= 0)
                m_remaining -= take;
            if (m_remaining == 0)
                return finish(m_status, {});
            continue;
        }
        if (!m_chunked) {
            const qint64 want = m_remaining < 0 ? m_scratch.size()
                                                : std::min<qint64>(m_scratch.size(), m_remaining);
            const qint64 got = m_socket->read(m_scratch.data(), want);
            if (got <= 0)
                return;
            if (m_onBody && m_status == 200)
                m_onBody(got);
            if (m_remaining >= 0) {
                m_remaining -= got;
                if (m_remaining == 0)
                    return finish(m_status, {});
            }
            continue;
        }
        // Chunked: framing and data, counting only the data.
        QByteArray bytes = m_head.isEmpty() ? m_socket->read(m_scratch.size()) : std::exchange(m_head, QByteArray());
        if (bytes.isEmpty())
            return;
        qsizetype at = 0;
        while (at < bytes.size()) {
            if (m_chunkState == 0 || m_chunkState == 3) {
                const qsizetype nl = bytes.indexOf('\n', at);
                if (nl < 0) {
                    m_chunkLine += bytes.mid(at);
                    if (m_chunkLine.size() > kMaximumHead)
                        return finish(0, QStringLiteral("The server's chunked answer is malformed."));
                    break;
                }
                m_chunkLine += bytes.mid(at, nl - at);
                at = nl + 1;
                const QByteArray line = std::exchange(m_chunkLine, QByteArray()).trimmed();
                if (m_chunkState == 3) {
                    if (line.isEmpty())
                        return finish(m_status, {});
                    continue;
                }
                bool ok = false;
                m_chunkLeft = line.split(';').value(0).toLongLong(&ok, 16);
                if (!ok || m_chunkLeft < 0)
                    return finish(0, QStringLiteral("The server's chunked answer is malformed."));
                m_chunkState = m_chunkLeft == 0 ? 3 : 1;
            } else if (m_chunkState == 1) {
                const qint64 take = std::min<qint64>(m_chunkLeft, bytes.size() - at);
                if (m_onBody && m_status == 200)
                    m_onBody(take);
                m_chunkLeft -= take;
                at += take;
                if (m_chunkLeft == 0) {
                    m_chunkState = 2;
                    m_chunkLeft = 2;
                }
            } else {
                const qint64 take = std::min<qint64>(m_chunkLeft, bytes.size() - at);
                m_chunkLeft -= take;
                at += take;
                if (m_chunkLeft == 0)
                    m_chunkState = 0;
            }
        }
    }
}

void SpeedTestConnection::finish(int status, const QString &error)
{
    m_timeout.stop();
    Completion done = std::exchange(m_done, {});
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
