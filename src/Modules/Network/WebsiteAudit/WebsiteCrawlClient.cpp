#include "Modules/Network/WebsiteAudit/WebsiteCrawlClient.h"

#include "Modules/Network/WebsiteAudit/WebsiteURLNormalizer.h"
#include "Platform/URLComponents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <optional>

namespace {

// Where a request goes: the pool key, the socket's peer and what the request line names.
struct Target
{
    QString key;
    bool tls = false;
    QString host; // for the socket: no brackets, ACE form
    quint16 port = 0;
    QByteArray hostHeader;
    QByteArray path; // path and query
};

std::optional<Target> targetOf(const QString &url, QString *scheme = nullptr)
{
    const auto parts = URLComponents::fromString(url);
    if (!parts)
        return std::nullopt;
    const QString lowerScheme = parts->scheme().value_or(QString()).toLower();
    if (scheme)
        *scheme = lowerScheme;
    if (lowerScheme != u"http" && lowerScheme != u"https")
        return std::nullopt;
    const std::optional<QString> &encodedHost = parts->percentEncodedHost();
    const std::optional<QString> host = parts->host();
    if (!encodedHost || !host || host->isEmpty())
        return std::nullopt;
    Target target;
    target.tls = lowerScheme == u"https";
    const quint16 defaultPort = target.tls ? 443 : 80;
    const qint64 port = parts->port().value_or(defaultPort);
    if (port <= 0 || port > 65535)
        return std::nullopt;
    target.port = quint16(port);
    QString socketHost = *host;
    if (socketHost.startsWith(u'[') && socketHost.endsWith(u']'))
        socketHost = socketHost.mid(1, socketHost.size() - 2);
    else
        socketHost = QString::fromLatin1(QUrl::toAce(socketHost));
    if (socketHost.isEmpty())
        return std::nullopt;
    target.host = socketHost.toLower();
    target.hostHeader = encodedHost->toLower().toUtf8();
    if (target.port != defaultPort)
        target.hostHeader += ':' + QByteArray::number(target.port);
    target.path = parts->percentEncodedPath().toUtf8();
    if (target.path.isEmpty())
        target.path = "/";
    if (parts->percentEncodedQuery())
        target.path += '?' + parts->percentEncodedQuery()->toUtf8();
    // Nothing of an address may end a line of the request or split its request line.
    for (const QByteArray *text : {&target.path, &target.hostHeader}) {
        for (const char c : *text) {
            if (uchar(c) <= ' ' || uchar(c) == 0x7f)
                return std::nullopt;
        }
    }
    target.key = lowerScheme + u"://" + target.host + u':' + QString::number(target.port);
    return target;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// The comma-separated tokens of a header value, lower-cased and trimmed.
bool hasToken(QByteArrayView value, QByteArrayView token)
{
    for (const QByteArrayView piece : QByteArray(value.toByteArray()).split(',')) {
        if (piece.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The words of QNetworkReply's errors, so a record reads as it always did.
QString protocolFailureText() { return QCoreApplication::translate("QHttp", "Data corrupted"); }

} // namespace

QByteArray WebsiteCrawlResponse::header(QByteArrayView name) const
{
    QByteArray value;
    bool found = false;
    for (const auto &[key, text] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            value += ", ";
        value += text;
        found = true;
    }
    return value;
}

struct WebsiteCrawlClient::Exchange
{
    WebsiteCrawlRequest request;
    Done done;
    QString url; // the one being asked for now
    Target target;
    int redirects = 0;
    bool retried = false;
    QElapsedTimer started;
};

// One kept-alive connection to one scheme, host and port; carries one exchange at a time.
class WebsiteCrawlClient::Connection final : public QObject
{
public:
    Connection(WebsiteCrawlClient *client, const Target &target, const QByteArray &userAgent)
        : QObject(client), m_client(client), m_key(target.key), m_host(target.host), m_userAgent(userAgent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { timerFired(); });
        if (target.tls) {
            auto *socket = new QSslSocket(this);
            m_socket = socket;
            connect(socket, &QSslSocket::encrypted, this, [this] { ready(); });
        } else {
            m_socket = new QTcpSocket(this);
            connect(m_socket, &QTcpSocket::connected, this, [this] { ready(); });
        }
        connect(m_socket, &QAbstractSocket::readyRead, this, [this] { readSome(); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            broken(error);
        });
        connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
            broken(QAbstractSocket::RemoteHostClosedError);
        });
        // Connecting may fail at once; its failure must not reach the caller inside send().
        QMetaObject::invokeMethod(this, [this, tls = target.tls, host = target.host, port = target.port] {
            if (m_dead)
                return;
            if (tls)
                static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(host, port);
            else
                m_socket->connectToHost(host, port);
        }, Qt::QueuedConnection);
    }

    ~Connection() override { inflateDone(); }

    [[nodiscard]] const QString &key() const { return m_key; }
    [[nodiscard]] bool busy() const { return m_exchange != nullptr; }
    [[nodiscard]] bool usable() const { return !m_dead && m_socket->state() == QAbstractSocket::ConnectedState; }
    [[nodiscard]] qint64 idleSince() const { return m_idleSince.isValid() ? m_idleSince.msecsSinceReference() : 0; }

    void start(std::shared_ptr<Exchange> exchange)
    {
        m_exchange = std::move(exchange);
        m_gotBytes = false;
        m_phase = Phase::head;
        m_response = {};
        m_follow.reset();
        m_refusedTo.reset();
        const Exchange &e = *m_exchange;
        QByteArray request;
        request.reserve(256);
        request += e.request.method + ' ' + e.target.path + " HTTP/1.1\r\nHost: " + e.target.hostHeader
            + "\r\nUser-Agent: " + m_userAgent + "\r\nAccept-Encoding: gzip, deflate\r\n";
        for (const auto &[name, value] : e.request.headers)
            request += name + ": " + value + "\r\n";
        request += "Connection: keep-alive\r\n\r\n";
        m_lastData.start();
        armTimer();
        if (m_ready)
            m_socket->write(request);
        else
            m_pendingWrite = std::move(request);
    }

    void idle()
    {
        m_idleSince.start();
        m_timer.start(idleLimitMs);
    }

    // Closes at once; the client forgets it through connectionGone().
    void close()
    {
        m_dead = true;
        m_timer.stop();
        m_exchange.reset();
        m_socket->disconnect(this);
        m_socket->abort();
    }

private:
    enum class Phase { head, length, chunkSize, chunkData, chunkEnd, trailers, untilClose };

    void ready()
    {
        m_ready = true;
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!m_pendingWrite.isEmpty())
            m_socket->write(std::exchange(m_pendingWrite, {}));
    }

    void armTimer()
    {
        const Exchange &e = *m_exchange;
        const qint64 total = e.request.totalTimeoutMs - e.started.elapsed();
        const qint64 silence = e.request.transferTimeoutMs - m_lastData.elapsed();
        m_timer.start(int(std::max<qint64>(0, std::min(total, silence))));
    }

    void timerFired()
    {
        if (!m_exchange) {
            if (!m_dead)
                gone();
            return;
        }
        const Exchange &e = *m_exchange;
        if (e.started.elapsed() < e.request.totalTimeoutMs
            && m_lastData.elapsed() < e.request.transferTimeoutMs) {
            armTimer();
            return;
        }
        fail(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    }

    void readSome()
    {
        if (m_dead)
            return;
        if (!m_exchange) {
            // Nothing was asked: a server that talks now cannot be trusted with the next request.
            gone();
            return;
        }
        if (!append())
            return;
        parse();
    }

    // Takes what the socket has; false when nothing came.
    bool append()
    {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return false;
        if (m_pos > 0 && m_pos == m_buffer.size()) {
            m_buffer.clear();
            m_pos = 0;
        } else if (m_pos >= 64 * 1024) {
            // A stream whose reads keep ending inside a line must not keep what was parsed.
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + available);
        const qint64 got = m_socket->read(m_buffer.data() + old, available);
        m_buffer.resize(old + std::max<qint64>(0, got));
        if (got <= 0)
            return false;
        m_gotBytes = true;
        m_lastData.start();
        return true;
    }

    void broken(QAbstractSocket::SocketError error)
    {
        if (m_dead)
            return;
        m_closing = true;
        if (m_exchange) {
            // What came before the close still counts: it may complete the answer.
            while (m_exchange && append())
                parse();
            if (m_dead)
                return;
        }
        if (!m_exchange) {
            gone();
            return;
        }
        if (m_phase == Phase::untilClose) {
            complete(false);
            return;
        }
        if (m_served > 0 && !m_gotBytes && !m_exchange->retried) {
            // The server closed a kept-alive connection as the request went out: once more on
            // a new one.
            std::shared_ptr<Exchange> exchange = std::move(m_exchange);
            exchange->retried = true;
            gone();
            m_client->dispatch(exchange, true);
            return;
        }
        switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            fail(QNetworkReply::ConnectionRefusedError, QCoreApplication::translate("QHttp", "Connection refused"));
            break;
        case QAbstractSocket::RemoteHostClosedError:
            fail(QNetworkReply::RemoteHostClosedError, QCoreApplication::translate("QHttp", "Connection closed"));
            break;
        case QAbstractSocket::HostNotFoundError:
            fail(QNetworkReply::HostNotFoundError, QCoreApplication::translate("QHttp", "Host %1 not found").arg(m_host));
            break;
        case QAbstractSocket::SocketTimeoutError:
            fail(QNetworkReply::TimeoutError, QCoreApplication::translate("QAbstractSocket", "Socket operation timed out"));
            break;
        case QAbstractSocket::SslHandshakeFailedError:
            fail(QNetworkReply::SslHandshakeFailedError,
                 QCoreApplication::translate("QHttp", "SSL handshake failed") + u": " + m_socket->errorString());
            break;
        default:
            fail(QNetworkReply::UnknownNetworkError, m_socket->errorString());
            break;
        }
    }

    // Ends the exchange with ERROR and closes the connection; the answer's head, if one came,
    // stays in the response.
    void fail(QNetworkReply::NetworkError error, const QString &text, bool tooLarge = false)
    {
        std::shared_ptr<Exchange> exchange = std::move(m_exchange);
        WebsiteCrawlResponse response = std::move(m_response);
        response.error = tooLarge ? QNetworkReply::NoError : error;
        response.errorText = text;
        response.bodyTooLarge = tooLarge;
        response.body.clear(); // part of a body is no answer
        if (response.url.isEmpty())
            response.url = exchange->url;
        gone();
        m_client->finish(exchange, std::move(response));
    }

    void gone()
    {
        close();
        m_client->connectionGone(this);
    }

    void parse()
    {
        while (m_exchange && m_pos < m_buffer.size()) {
            switch (m_phase) {
            case Phase::head:
                if (!parseHead())
                    return;
                break;
            case Phase::length:
                if (!takeBody())
                    return;
                if (m_remaining == 0) {
                    complete(true);
                    return;
                }
                break;
            case Phase::chunkSize: {
                const qsizetype end = lineEnd(1024);
                if (end < 0)
                    return;
                QByteArrayView line = QByteArrayView(m_buffer).sliced(m_pos, end - m_pos);
                if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
                    line = line.first(semicolon);
                bool ok = false;
                const qint64 size = line.trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    fail(QNetworkReply::ProtocolFailure, protocolFailureText());
                    return;
                }
                m_pos = end + 1;
                m_remaining = size;
                m_phase = size == 0 ? Phase::trailers : Phase::chunkData;
                break;
            }
            case Phase::chunkData:
                if (!takeBody())
                    return;
                if (m_remaining == 0)
                    m_phase = Phase::chunkEnd;
                break;
            case Phase::chunkEnd: {
                const qsizetype end = lineEnd(2);
                if (end < 0)
                    return;
                m_pos = end + 1;
                m_phase = Phase::chunkSize;
                break;
            }
            case Phase::trailers: {
                const qsizetype end = lineEnd(64 * 1024);
                if (end < 0)
                    return;
                const bool last = QByteArrayView(m_buffer).sliced(m_pos, end - m_pos).trimmed().isEmpty();
                m_pos = end + 1;
                if (last) {
                    complete(true);
                    return;
                }
                break;
            }
            case Phase::untilClose: {
                const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_pos);
                if (!body(rest))
                    return;
                m_pos = m_buffer.size();
                break;
            }
            }
        }
    }

    // Hands what the buffer holds of the body's current run (m_remaining bytes) to body();
    // false when that ended the exchange.
    bool takeBody()
    {
        const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_buffer.size() - m_pos));
        if (!body(QByteArrayView(m_buffer).sliced(m_pos, take)))
            return false;
        m_pos += take;
        m_remaining -= take;
        return true;
    }

    // Where the framing line at m_pos ends; -1 while it is still coming, and then the exchange
    // fails once more than LIMIT bytes wait without a line end.
    qsizetype lineEnd(qsizetype limit)
    {
        const qsizetype end = m_buffer.indexOf('\n', m_pos);
        if (end < 0 && m_buffer.size() - m_pos > limit)
            fail(QNetworkReply::ProtocolFailure, protocolFailureText());
        return end;
    }

    // The head of the answer, once all of it is in; false to wait for more (or on failure).
    bool parseHead()
    {
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_pos);
        qsizetype end = rest.indexOf("\r\n\r\n");
        qsizetype length = 4;
        if (const qsizetype bare = rest.indexOf("\n\n"); bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            length = 2;
        }
        if (end < 0) {
            if (rest.size() > 64 * 1024)
                fail(QNetworkReply::ProtocolFailure, protocolFailureText());
            return false;
        }
        const QByteArrayView head = rest.first(end);
        m_pos += end + length;

        qsizetype lineStart = 0;
        const auto nextLine = [&]() -> std::optional<QByteArrayView> {
            if (lineStart > head.size())
                return std::nullopt;
            qsizetype lineEnd = head.indexOf('\n', lineStart);
            if (lineEnd < 0)
                lineEnd = head.size();
            QByteArrayView line = head.sliced(lineStart, lineEnd - lineStart);
            if (line.endsWith('\r'))
                line.chop(1);
            lineStart = lineEnd + 1;
            return line;
        };
        const QByteArrayView statusLine = nextLine().value_or(QByteArrayView());
        if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") || statusLine[8] != ' '
            || (statusLine.size() > 12 && statusLine[12] != ' ')) {
            fail(QNetworkReply::ProtocolFailure, protocolFailureText());
            return false;
        }
        bool ok = false;
        const int status = statusLine.sliced(9, 3).toInt(&ok);
        if (!ok || statusLine[9] < '0' || statusLine[9] > '9') {
            fail(QNetworkReply::ProtocolFailure, protocolFailureText());
            return false;
        }
        const bool http10 = statusLine[7] == '0';
        QList<QPair<QByteArray, QByteArray>> headers;
        while (const auto line = nextLine()) {
            if (line->isEmpty())
                continue;
            if ((line->front() == ' ' || line->front() == '\t') && !headers.isEmpty()) {
                headers.last().second += ' ' + line->trimmed().toByteArray();
                continue;
            }
            const qsizetype colon = line->indexOf(':');
            if (colon <= 0) {
                fail(QNetworkReply::ProtocolFailure, protocolFailureText());
                return false;
            }
            headers.append({line->first(colon).trimmed().toByteArray(), line->sliced(colon + 1).trimmed().toByteArray()});
        }
        if (status >= 100 && status < 200 && status != 101)
            return true; // an interim answer: the real one follows

        m_response.status = status;
        m_response.headers = std::move(headers);
        m_response.url = m_exchange->url;
        const QByteArray connection = m_response.header("Connection");
        m_keepAlive = !hasToken(connection, "close") && (!http10 || hasToken(connection, "keep-alive"));

        const Exchange &e = *m_exchange;
        bool hasBody = e.request.method != "HEAD" && status >= 200 && status != 204 && status != 304;
        if (status == 101) {
            hasBody = false;
            m_keepAlive = false;
        }
        const QByteArray transferEncoding = m_response.header("Transfer-Encoding");
        const QByteArray contentLength = m_response.header("Content-Length");
        if (!hasBody) {
            m_phase = Phase::head;
        } else if (!transferEncoding.isEmpty()) {
            if (transferEncoding.trimmed().toLower().endsWith("chunked")) {
                m_phase = Phase::chunkSize;
                if (!contentLength.isEmpty())
                    m_keepAlive = false; // both framings named: trust neither for the next answer
            } else {
                m_phase = Phase::untilClose;
                m_keepAlive = false;
            }
        } else if (!contentLength.isEmpty()) {
            std::optional<qint64> length;
            for (const QByteArray &piece : contentLength.split(',')) {
                bool valid = false;
                const qint64 value = piece.trimmed().toLongLong(&valid);
                if (!valid || value < 0 || (length && *length != value)) {
                    fail(QNetworkReply::ProtocolFailure, protocolFailureText());
                    return false;
                }
                length = value;
            }
            m_remaining = *length;
            m_phase = m_remaining > 0 ? Phase::length : Phase::head;
            if (m_remaining == 0)
                hasBody = false;
        } else {
            m_phase = Phase::untilClose;
            m_keepAlive = false;
        }

        m_client->redirectTarget(*m_exchange, m_response, &m_follow, &m_refusedTo);
        m_keepBody = hasBody && !m_follow && !e.request.discardBody;
        inflateDone();
        if (m_keepBody) {
            const QByteArray encoding = m_response.header("Content-Encoding").trimmed().toLower();
            if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
                m_deflate = encoding == "deflate";
                m_triedRaw = false;
                m_inflatedAny = false;
                inflateStart(m_deflate ? MAX_WBITS : MAX_WBITS + 32); // gzip, or zlib mislabelled
            }
        }
        if (!hasBody) {
            complete(true);
            return false;
        }
        return true;
    }

    void inflateStart(int windowBits)
    {
        m_zstream = {};
        m_inflateEnded = false;
        m_inflating = inflateInit2(&m_zstream, windowBits) == Z_OK;
    }

    void inflateDone()
    {
        if (m_inflating)
            inflateEnd(&m_zstream);
        m_inflating = false;
    }

    // One piece of the body; false when it ended the exchange.
    bool body(QByteArrayView piece)
    {
        if (!m_keepBody || piece.isEmpty())
            return true;
        QByteArray &out = m_response.body;
        if (!m_inflating) {
            out.append(piece);
        } else if (!m_inflateEnded) {
            m_zstream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
            m_zstream.avail_in = uInt(piece.size());
            while (m_zstream.avail_in > 0) {
                char chunk[16 * 1024];
                m_zstream.next_out = reinterpret_cast<Bytef *>(chunk);
                m_zstream.avail_out = sizeof chunk;
                const int result = inflate(&m_zstream, Z_NO_FLUSH);
                const qsizetype produced = qsizetype(sizeof chunk - m_zstream.avail_out);
                if (result == Z_DATA_ERROR && m_deflate && !m_triedRaw && !m_inflatedAny) {
                    // "deflate" sent raw, without its zlib wrapper, as some servers do.
                    inflateDone();
                    m_triedRaw = true;
                    inflateStart(-MAX_WBITS);
                    m_zstream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
                    m_zstream.avail_in = uInt(piece.size());
                    continue;
                }
                if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && produced > 0)) {
                    fail(QNetworkReply::ProtocolFailure, protocolFailureText());
                    return false;
                }
                m_inflatedAny = m_inflatedAny || produced > 0 || m_zstream.total_in > 0;
                out.append(chunk, produced);
                if (tooLarge())
                    return false;
                if (result == Z_STREAM_END) {
                    m_inflateEnded = true;
                    break;
                }
            }
            return true;
        }
        return !tooLarge();
    }

    bool tooLarge()
    {
        const qint64 cap = m_exchange->request.maximumBodyBytes;
        if (cap < 0 || m_response.body.size() <= cap)
            return false;
        fail(QNetworkReply::NoError, QString(), true);
        return true;
    }

    // The answer is complete. AT_END: its end is known without the connection closing.
    void complete(bool atEnd)
    {
        m_timer.stop();
        std::shared_ptr<Exchange> exchange = std::move(m_exchange);
        WebsiteCrawlResponse response = std::move(m_response);
        const std::optional<QString> follow = std::move(m_follow);
        if (m_refusedTo)
            response.url = *m_refusedTo;
        inflateDone();
        m_inflateEnded = false;
        ++m_served;
        m_phase = Phase::head;
        const bool reuse = atEnd && m_keepAlive && !m_dead && !m_closing && m_pos == m_buffer.size()
            && m_socket->state() == QAbstractSocket::ConnectedState;
        m_buffer.clear();
        m_pos = 0;
        if (reuse)
            m_client->connectionIdle(this);
        else
            gone();
        if (follow)
            m_client->follow(exchange, *follow);
        else
            m_client->finish(exchange, std::move(response));
    }

    WebsiteCrawlClient *m_client;
    QString m_key;
    QString m_host;
    QByteArray m_userAgent;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timer;
    QElapsedTimer m_lastData;
    QElapsedTimer m_idleSince;
    bool m_ready = false;
    bool m_dead = false;
    bool m_closing = false; // the socket reported its end; what it still holds is being read
    int m_served = 0;
    QByteArray m_pendingWrite;
    std::shared_ptr<Exchange> m_exchange;

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    Phase m_phase = Phase::head;
    qint64 m_remaining = 0;
    bool m_gotBytes = false;
    bool m_keepAlive = false;
    bool m_keepBody = false;
    WebsiteCrawlResponse m_response;
    std::optional<QString> m_follow;
    std::optional<QString> m_refusedTo;

    z_stream m_zstream{};
    bool m_inflating = false;
    bool m_inflateEnded = false;
    bool m_deflate = false;
    bool m_triedRaw = false;
    bool m_inflatedAny = false;
};

WebsiteCrawlClient::WebsiteCrawlClient(QByteArray userAgent, int connectionsPerHost, QObject *parent)
    : QObject(parent), m_userAgent(std::move(userAgent)), m_connectionsPerHost(std::max(1, connectionsPerHost))
{
}

WebsiteCrawlClient::~WebsiteCrawlClient()
{
    abortAll();
}

void WebsiteCrawlClient::send(WebsiteCrawlRequest request, Done done)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->started.start();
    exchange->url = request.url;
    exchange->request = std::move(request);
    exchange->done = std::move(done);
    QString scheme;
    if (const auto target = targetOf(exchange->url, &scheme)) {
        exchange->target = *target;
        dispatch(exchange, false);
    } else {
        // Not an address this client can ask for, worded as the network manager words it.
        if (scheme == u"http" || scheme == u"https")
            scheme.clear();
        failLater(exchange, QNetworkReply::ProtocolUnknownError,
                  QCoreApplication::translate("QNetworkReply", "Protocol \"%1\" is unknown").arg(scheme));
    }
}

void WebsiteCrawlClient::abortAll()
{
    ++m_generation;
    const QHash<QString, Pool> pools = std::exchange(m_pools, {});
    for (const Pool &pool : pools) {
        for (Connection *connection : pool.connections) {
            connection->close();
            connection->deleteLater();
        }
    }
}

int WebsiteCrawlClient::openConnectionCount() const
{
    int count = 0;
    for (const Pool &pool : m_pools)
        count += int(pool.connections.size());
    return count;
}

void WebsiteCrawlClient::dispatch(const std::shared_ptr<Exchange> &exchange, bool freshConnection)
{
    if (exchange->started.elapsed() >= exchange->request.totalTimeoutMs) {
        failLater(exchange, QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
        return;
    }
    Pool &pool = m_pools[exchange->target.key];
    if (!freshConnection) {
        for (Connection *connection : std::as_const(pool.connections)) {
            if (!connection->busy() && connection->usable()) {
                connection->start(exchange);
                return;
            }
        }
    }
    if (pool.connections.size() < m_connectionsPerHost) {
        makeRoom();
        auto *connection = new Connection(this, exchange->target, m_userAgent);
        m_pools[exchange->target.key].connections.append(connection);
        connection->start(exchange);
        return;
    }
    pool.waiting.push_back(exchange);
}

void WebsiteCrawlClient::makeRoom()
{
    if (openConnectionCount() < maximumOpenConnections)
        return;
    Connection *oldest = nullptr;
    for (const Pool &pool : std::as_const(m_pools)) {
        for (Connection *connection : pool.connections) {
            if (!connection->busy() && (!oldest || connection->idleSince() < oldest->idleSince()))
                oldest = connection;
        }
    }
    if (oldest) {
        oldest->close();
        connectionGone(oldest);
    }
}

void WebsiteCrawlClient::connectionIdle(Connection *connection)
{
    const auto found = m_pools.find(connection->key());
    while (found != m_pools.end() && !found->waiting.empty()) {
        std::shared_ptr<Exchange> next = std::move(found->waiting.front());
        found->waiting.pop_front();
        // A request that waited out its whole time limit in the queue ends as it would have.
        if (next->started.elapsed() >= next->request.totalTimeoutMs) {
            failLater(next, QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
            continue;
        }
        connection->start(std::move(next));
        return;
    }
    connection->idle();
}

void WebsiteCrawlClient::connectionGone(Connection *connection)
{
    connection->deleteLater();
    const auto found = m_pools.find(connection->key());
    if (found == m_pools.end())
        return;
    found->connections.removeOne(connection);
    if (!found->waiting.empty() && found->connections.size() < m_connectionsPerHost) {
        std::shared_ptr<Exchange> next = std::move(found->waiting.front());
        found->waiting.pop_front();
        dispatch(next, true);
        return;
    }
    if (found->connections.isEmpty() && found->waiting.empty())
        m_pools.erase(found);
}

void WebsiteCrawlClient::redirectTarget(const Exchange &exchange, const WebsiteCrawlResponse &response,
                                        std::optional<QString> *follow, std::optional<QString> *refusedTo) const
{
    follow->reset();
    refusedTo->reset();
    if (!isRedirectStatus(response.status) || exchange.redirects >= maximumRedirects)
        return;
    const QByteArray location = response.header("Location");
    if (location.isEmpty())
        return;
    const std::optional<QString> next = WebsiteURLNormalizer::resolvedLink(QString::fromUtf8(location), exchange.url);
    if (!next || !targetOf(*next))
        return;
    if (exchange.target.tls && next->startsWith(u"http:")) {
        // Never from https to http: the redirect itself is the answer, naming where it pointed.
        *refusedTo = next;
        return;
    }
    *follow = next;
}

void WebsiteCrawlClient::follow(const std::shared_ptr<Exchange> &exchange, const QString &url)
{
    exchange->url = url;
    exchange->target = *targetOf(url);
    ++exchange->redirects;
    exchange->retried = false;
    dispatch(exchange, false);
}

void WebsiteCrawlClient::finish(const std::shared_ptr<Exchange> &exchange, WebsiteCrawlResponse response)
{
    Done done = std::move(exchange->done);
    if (done)
        done(std::move(response));
}

void WebsiteCrawlClient::failLater(const std::shared_ptr<Exchange> &exchange, QNetworkReply::NetworkError error,
                                   const QString &text)
{
    QTimer::singleShot(0, this, [this, exchange, error, text, generation = m_generation] {
        if (generation != m_generation)
            return;
        WebsiteCrawlResponse response;
        response.error = error;
        response.errorText = text;
        response.url = exchange->url;
        finish(exchange, std::move(response));
    });
}
