#include "support/LoopbackHttpServer.h"

#include <QHash>
#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <mutex>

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
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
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
bool parseRequest(const QByteArray &buffer, LoopbackHttpServer::Request *request, bool *complete,
                  qsizetype *consumed)
{
    *complete = false;
    *consumed = 0;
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
    *consumed = bodyStart + contentLength;
    return true;
}

QByteArray gzipped(const QByteArray &data)
{
    z_stream stream {};
    // 15 window bits, plus 16 for the gzip wrapper.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("LoopbackHttpServer: deflateInit2 failed");
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        qFatal("LoopbackHttpServer: deflate failed");
    return out;
}

bool chunked(const LoopbackHttpServer::Response &response)
{
    return response.chunkSize > 0;
}

QByteArray serialiseHead(const LoopbackHttpServer::Response &response, qint64 bodySize,
                         bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
    }
    if (response.gzip)
        out += "Content-Encoding: gzip\r\n";
    if (chunked(response))
        out += "Transfer-Encoding: chunked\r\n";
    else if (!hasLength && !response.untilClose)
        out += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out;
}

struct TestCertificates
{
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
};

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertificatePointer = std::unique_ptr<X509, decltype(&X509_free)>;

KeyPointer newKey()
{
    KeyPointer key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key)
        qFatal("LoopbackHttpServer: cannot make a test key");
    return key;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        qFatal("LoopbackHttpServer: bad certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

CertificatePointer newCertificate(EVP_PKEY *key, const char *commonName, long serial,
                                  X509 *issuer, EVP_PKEY *issuerKey)
{
    CertificatePointer certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 30L * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Brindlex tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509 *signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (!issuer) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(certificate.get(), signer, NID_subject_alt_name,
                     "DNS:localhost,IP:127.0.0.1,IP:::1");
        addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid");
    }
    if (X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        qFatal("LoopbackHttpServer: cannot sign a test certificate");
    return certificate;
}

QByteArray pem(X509 *certificate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, size);
    BIO_free(bio);
    return out;
}

QByteArray pem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, size);
    BIO_free(bio);
    return out;
}

// One authority and one server certificate per process: key generation is the slow part.
const TestCertificates &testCertificates()
{
    static TestCertificates certificates;
    static std::once_flag once;
    std::call_once(once, [] {
        const KeyPointer authorityKey = newKey();
        const CertificatePointer authority = newCertificate(
            authorityKey.get(), "Brindlex test authority", 1, nullptr, nullptr);
        const KeyPointer serverKey = newKey();
        const CertificatePointer server = newCertificate(serverKey.get(), "127.0.0.1", 2,
                                                         authority.get(), authorityKey.get());
        certificates.authority = QSslCertificate(pem(authority.get()), QSsl::Pem);
        certificates.server = QSslCertificate(pem(server.get()), QSsl::Pem);
        certificates.serverKey = QSslKey(pem(serverKey.get()), QSsl::Ec, QSsl::Pem);
    });
    return certificates;
}

// Accepts connections as TLS sockets when asked to.
class Listener final : public QTcpServer
{
public:
    Listener(bool tls, QObject *parent) : QTcpServer(parent), m_tls(tls) { }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        const TestCertificates &certificates = testCertificates();
        socket->setLocalCertificateChain({certificates.server, certificates.authority});
        socket->setPrivateKey(certificates.serverKey);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    bool m_tls;
};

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

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect(int status,
                                                                  const QByteArray &location)
{
    Response response;
    response.status = status;
    response.headers = {{"Location", location}};
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::rawAnswer(const QByteArray &bytes)
{
    Response response;
    response.raw = bytes;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::dropped()
{
    Response response;
    response.dropConnection = true;
    return response;
}

// Sends one response on a socket: the head, then the body in the pieces and at the pace the
// response asks for. Lives on the server thread, as a child of the socket.
class Transmission final : public QObject
{
public:
    Transmission(QTcpSocket *socket, LoopbackHttpServer::Response response, bool headOnly,
                 bool keepAlive, std::function<void()> done)
        : QObject(socket),
          m_socket(socket),
          m_response(std::move(response)),
          m_keepAlive(keepAlive),
          m_headOnly(headOnly),
          m_done(std::move(done))
    {
        if (m_response.streamedSize >= 0)
            m_size = m_response.streamedSize;
        else {
            if (m_response.gzip)
                m_response.body = gzipped(m_response.body);
            m_size = m_response.body.size();
        }
        if (m_response.untilClose && !chunked(m_response))
            m_keepAlive = false; // only the close tells where the body ends
        const QByteArray head = serialiseHead(m_response, m_size, m_keepAlive);
        if (m_response.slowHead && m_response.byteIntervalMs > 0)
            m_head = head;
        else
            m_socket->write(head);
        if (headOnly)
            m_size = 0;
        if (m_response.byteIntervalMs > 0)
            m_piece = 1;
        else if (chunked(m_response))
            m_piece = m_response.chunkSize;
        else if (m_response.streamedSize >= 0 || m_response.chunkIntervalMs > 0)
            m_piece = 16 * 1024;
        else
            m_piece = qMax<qint64>(m_size, 1);
        const auto drained = [this] {
            if (m_waitingForDrain && m_socket->bytesToWrite() < kHighWater) {
                m_waitingForDrain = false;
                sendNext();
            }
        };
        QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, drained);
        if (auto *tls = qobject_cast<QSslSocket *>(m_socket))
            QObject::connect(tls, &QSslSocket::encryptedBytesWritten, this, drained);
        sendNext();
    }

private:
    static constexpr qint64 kHighWater = 1 << 20;

    int interval() const
    {
        return m_response.byteIntervalMs > 0 ? m_response.byteIntervalMs
                                             : m_response.chunkIntervalMs;
    }

    void sendNext()
    {
        if (!m_head.isEmpty()) {
            m_socket->write(m_head.left(1));
            m_head.remove(0, 1);
            QTimer::singleShot(interval(), this, [this] { sendNext(); });
            return;
        }
        const qint64 limit = m_response.closeAfterBodyBytes >= 0
            ? qMin(m_response.closeAfterBodyBytes, m_size)
            : m_size;
        if (m_sent >= limit) {
            finish(limit < m_size);
            return;
        }
        const qint64 length = qMin(m_piece, limit - m_sent);
        const QByteArray piece = m_response.streamedSize >= 0
            ? LoopbackHttpServer::streamedBody(m_sent, length)
            : m_response.body.mid(m_sent, length);
        if (chunked(m_response))
            m_socket->write(QByteArray::number(length, 16) + "\r\n" + piece + "\r\n");
        else
            m_socket->write(piece);
        m_sent += length;
        if (m_sent < limit && interval() > 0)
            QTimer::singleShot(interval(), this, [this] { sendNext(); });
        else if (m_socket->bytesToWrite() >= kHighWater)
            m_waitingForDrain = true;
        else
            QMetaObject::invokeMethod(this, [this] { sendNext(); }, Qt::QueuedConnection);
    }

    void finish(bool cut)
    {
        if (cut) {
            m_socket->flush();
            m_socket->disconnectFromHost();
        } else {
            if (chunked(m_response) && !m_headOnly)
                m_socket->write("0\r\n\r\n");
            if (!m_keepAlive)
                m_socket->disconnectFromHost();
        }
        const auto done = std::move(m_done);
        deleteLater();
        if (!cut && m_keepAlive && done)
            done();
    }

    QTcpSocket *m_socket;
    LoopbackHttpServer::Response m_response;
    bool m_keepAlive;
    bool m_headOnly;
    std::function<void()> m_done;
    QByteArray m_head; // what is still to go of a head sent a byte at a time
    qint64 m_size = 0;
    qint64 m_sent = 0;
    qint64 m_piece = 1;
    bool m_waitingForDrain = false;
};

// Lives on the server thread, except for the members guarded by the mutex.
class LoopbackHttpServer::Worker final : public QObject
{
public:
    explicit Worker(Options options) : m_options(options)
    {
        if (m_options.tls)
            testCertificates(); // made here, so the first connection does not wait for it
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
    bool tls() const { return m_options.tls; }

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
    int connectionCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_connections;
    }
    void clearRequests()
    {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
    }

private:
    struct Connection
    {
        QByteArray buffer;
        bool busy = false; // a response is on its way
        bool closing = false;
    };

    void listen()
    {
        m_server = new Listener(m_options.tls, this);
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
        {
            QMutexLocker lock(&m_mutex);
            ++m_connections;
        }
        auto connection = std::make_shared<Connection>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
            connection->buffer.append(socket->readAll());
            serveNext(socket, connection);
        });
    }

    // Answers the next whole request in the connection's buffer, one at a time.
    void serveNext(QTcpSocket *socket, const std::shared_ptr<Connection> &connection)
    {
        if (connection->busy || connection->closing || connection->buffer.isEmpty())
            return;
        Request request;
        bool complete = false;
        qsizetype consumed = 0;
        if (!parseRequest(connection->buffer, &request, &complete, &consumed)) {
            connection->closing = true;
            socket->write(serialiseHead(Response::text(400, {}), 11, false) + "bad request");
            socket->disconnectFromHost();
            return;
        }
        if (!complete)
            return;
        connection->buffer.remove(0, consumed);
        connection->busy = true;
        const bool keepAlive = m_options.keepAlive
            && request.header("connection").compare("close", Qt::CaseInsensitive) != 0;
        if (!keepAlive)
            connection->closing = true;
        answer(socket, request, keepAlive, [this, socket, connection] {
            connection->busy = false;
            serveNext(socket, connection);
        });
    }

    void answer(QTcpSocket *socket, const Request &request, bool keepAlive,
                std::function<void()> done)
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
        const bool headOnly = request.method == "HEAD";
        auto send = [guard, response, headOnly, keepAlive, done] {
            if (!guard)
                return;
            if (response.dropConnection) {
                guard->abort();
                guard->deleteLater();
                return;
            }
            if (!response.raw.isEmpty()) {
                guard->write(response.raw);
                guard->disconnectFromHost();
                return;
            }
            new Transmission(guard, response, headOnly, keepAlive, done);
        };
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, socket, send);
        else
            send();
    }

    Options m_options;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    QHash<QByteArray, Response> m_responses;
    Handler m_handler;
    QList<Request> m_requests;
    int m_connections = 0;
};

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(Options {}) { }

LoopbackHttpServer::LoopbackHttpServer(Options options)
    : m_worker(std::make_unique<Worker>(options))
{
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const
{
    return m_worker->port();
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_worker->tls() ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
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

int LoopbackHttpServer::connectionCount() const
{
    return m_worker->connectionCount();
}

void LoopbackHttpServer::clearRequests()
{
    m_worker->clearRequests();
}

QByteArray LoopbackHttpServer::streamedBody(qint64 offset, qint64 size)
{
    // Each 16-byte line says where it starts, so a lost or repeated piece shows.
    QByteArray out;
    out.reserve(qsizetype(size));
    const qint64 end = offset + size;
    for (qint64 line = offset / 16 * 16; line < end; line += 16) {
        const QByteArray text = QByteArray::number(line, 16).rightJustified(15, '0') + '\n';
        const qint64 from = qMax(line, offset) - line;
        const qint64 to = qMin(line + 16, end) - line;
        out += text.mid(qsizetype(from), qsizetype(to - from));
    }
    return out;
}

QSslCertificate LoopbackHttpServer::testAuthority()
{
    return testCertificates().authority;
}

QSslConfiguration LoopbackHttpServer::clientTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({testAuthority()});
    return configuration;
}

} // namespace testing_support
