#include "Modules/Network/CertificateTool/RemoteCertificateTool.h"

#include "Modules/Network/CertificateTool/CertificateToolService.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using Clock = std::chrono::steady_clock;

// The capture that may report, and where its report goes.
struct RemoteCertificateInspector::State
{
    std::mutex mutex;
    quint64 currentID = 0;
    Completion completion;
    // Wakes the running capture's waits when it is cancelled or replaced.
    std::shared_ptr<std::atomic<int>> wakeFd;

    // Reports OUTCOME for capture ID when it is still the current one; at most once.
    void finish(quint64 id, CertificateCaptureResult outcome)
    {
        Completion taken;
        {
            std::lock_guard lock(mutex);
            if (id != currentID || !completion)
                return;
            taken = std::move(completion);
            completion = nullptr;
        }
        taken(std::move(outcome));
    }

    // Under the lock: the running capture stops without a report.
    void stopCurrentLocked()
    {
        ++currentID;
        completion = nullptr;
        if (wakeFd) {
            const int fd = wakeFd->load();
            if (fd >= 0) {
                const quint64 one = 1;
                [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
            }
            wakeFd.reset();
        }
    }
};

namespace {

// What the verification step found, handed from OpenSSL's callback to the capture.
struct HandshakeRecord
{
    QString host;
    quint16 port = 0;
    bool ran = false;
    std::optional<CertificateCaptureResult> outcome;
};

int recordChain(X509_STORE_CTX *context, void *)
{
    auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto *record = ssl ? static_cast<HandshakeRecord *>(SSL_get_app_data(ssl)) : nullptr;
    if (record && !record->ran) {
        record->ran = true;
        record->outcome = CertificateInspectorService::result(X509_STORE_CTX_get0_cert(context),
                                                              X509_STORE_CTX_get0_untrusted(context), record->host,
                                                              record->port);
    }
    // Refused in every case: the chain is all we came for.
    return 0;
}

SSL_CTX *sharedContext()
{
    static SSL_CTX *context = [] {
        SSL_CTX *made = SSL_CTX_new(TLS_client_method());
        // Old servers are inspected too; nothing is ever sent over the connection.
        SSL_CTX_set_security_level(made, 0);
        SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_cert_verify_callback(made, recordChain, nullptr);
        return made;
    }();
    return context;
}

enum class Wait { ready, timedOut, cancelled };

struct Capture
{
    quint64 id = 0;
    int wakeFd = -1;
    std::atomic<bool> cancelled {false};
    Clock::time_point deadline;

    // True once the wake descriptor has been written to.
    bool isCancelled()
    {
        if (!cancelled.load()) {
            pollfd wake {wakeFd, POLLIN, 0};
            if (::poll(&wake, 1, 0) > 0)
                cancelled.store(true);
        }
        return cancelled.load();
    }

    Wait waitFor(int fd, short events)
    {
        for (;;) {
            if (isCancelled())
                return Wait::cancelled;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return Wait::timedOut;
            pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
            const int n = ::poll(fds, 2, int(std::min<qint64>(left.count() + 1, 60'000)));
            if (n < 0 && errno != EINTR)
                return Wait::ready;
            if (fds[1].revents) {
                cancelled.store(true);
                return Wait::cancelled;
            }
            if (n > 0 && fds[0].revents)
                return Wait::ready;
        }
    }
};

struct Resolution
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    addrinfo *addresses = nullptr;
    ~Resolution()
    {
        if (addresses)
            freeaddrinfo(addresses);
    }
};

// Resolves on a thread of its own, so a slow resolver counts inside the time limit and a
// cancelled capture does not wait for it.
std::optional<std::shared_ptr<Resolution>> resolve(Capture &capture, const QByteArray &host, quint16 port,
                                                   Wait &wait)
{
    auto resolution = std::make_shared<Resolution>();
    std::thread([resolution, host, port] {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
        addrinfo *found = nullptr;
        const int status = getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found);
        std::lock_guard lock(resolution->mutex);
        resolution->status = status;
        resolution->addresses = found;
        resolution->finished = true;
        resolution->done.notify_all();
    }).detach();
    std::unique_lock lock(resolution->mutex);
    for (;;) {
        if (resolution->finished) {
            wait = Wait::ready;
            return resolution;
        }
        if (capture.isCancelled()) {
            wait = Wait::cancelled;
            return std::nullopt;
        }
        if (Clock::now() >= capture.deadline) {
            wait = Wait::timedOut;
            return std::nullopt;
        }
        resolution->done.wait_until(lock, std::min(capture.deadline, Clock::now() + std::chrono::milliseconds(20)));
    }
}

QString handshakeFailure()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    const char *reason = code ? ERR_reason_error_string(code) : nullptr;
    if (!reason)
        return QStringLiteral("The TLS handshake failed.");
    return QStringLiteral("The TLS handshake failed (") + QString::fromUtf8(reason) + QStringLiteral(").");
}

using Outcome = std::optional<CertificateCaptureResult>; // nothing: cancelled

CertificateCaptureResult failure(CertificateInspectorError::Kind kind, const QString &message = {})
{
    return CertificateInspectorError {kind, message};
}

Outcome handshake(Capture &capture, int fd, const QString &host, quint16 port)
{
    HandshakeRecord record {host, port, false, std::nullopt};
    SSL *ssl = SSL_new(sharedContext());
    if (!ssl)
        return failure(CertificateInspectorError::Kind::connectionFailed, QStringLiteral("TLS is not available."));
    SSL_set_fd(ssl, fd);
    SSL_set_app_data(ssl, &record);
    if (!CertificateInspectorService::isAddressLiteral(host))
        SSL_set_tlsext_host_name(ssl, host.toUtf8().constData());
    SSL_set_connect_state(ssl);
    Outcome outcome;
    for (;;) {
        ERR_clear_error();
        const int status = SSL_do_handshake(ssl);
        if (record.ran) {
            outcome = std::move(record.outcome);
            break;
        }
        if (status == 1) {
            outcome = failure(CertificateInspectorError::Kind::noCertificate);
            break;
        }
        const int error = SSL_get_error(ssl, status);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            const Wait wait = capture.waitFor(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT);
            if (wait == Wait::cancelled)
                break;
            if (wait == Wait::timedOut) {
                outcome = failure(CertificateInspectorError::Kind::timedOut);
                break;
            }
            continue;
        }
        if (error == SSL_ERROR_SYSCALL && errno != 0 && ERR_peek_error() == 0)
            outcome = failure(CertificateInspectorError::Kind::connectionFailed,
                              QString::fromLocal8Bit(std::strerror(errno)) + u'.');
        else if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
            outcome = failure(CertificateInspectorError::Kind::connectionFailed,
                              QStringLiteral("The server closed the connection during the TLS handshake."));
        else
            outcome = failure(CertificateInspectorError::Kind::connectionFailed, handshakeFailure());
        break;
    }
    SSL_set_app_data(ssl, nullptr);
    SSL_free(ssl);
    return outcome;
}

Outcome connectAndCapture(Capture &capture, const QString &host, quint16 port)
{
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    Wait wait = Wait::ready;
    const auto resolution = resolve(capture, bare.toUtf8(), port, wait);
    if (wait == Wait::cancelled)
        return std::nullopt;
    if (wait == Wait::timedOut)
        return failure(CertificateInspectorError::Kind::timedOut);
    if ((*resolution)->status != 0 || !(*resolution)->addresses)
        return failure(CertificateInspectorError::Kind::connectionFailed,
                       QString::fromLocal8Bit(gai_strerror((*resolution)->status)) + u'.');
    QString lastError = QStringLiteral("No address to connect to.");
    for (const addrinfo *address = (*resolution)->addresses; address; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address->ai_protocol);
        if (fd < 0) {
            lastError = QString::fromLocal8Bit(std::strerror(errno)) + u'.';
            continue;
        }
        int status = ::connect(fd, address->ai_addr, address->ai_addrlen);
        if (status != 0 && errno == EINPROGRESS) {
            const Wait connected = capture.waitFor(fd, POLLOUT);
            if (connected != Wait::ready) {
                ::close(fd);
                if (connected == Wait::cancelled)
                    return std::nullopt;
                return failure(CertificateInspectorError::Kind::timedOut);
            }
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            status = error == 0 ? 0 : -1;
            errno = error;
        }
        if (status != 0) {
            lastError = QString::fromLocal8Bit(std::strerror(errno)) + u'.';
            ::close(fd);
            continue;
        }
        Outcome outcome = handshake(capture, fd, host, port);
        ::close(fd);
        return outcome;
    }
    return failure(CertificateInspectorError::Kind::connectionFailed, lastError);
}

} // namespace

RemoteCertificateInspector::RemoteCertificateInspector(std::chrono::milliseconds timeout)
    : m_state(std::make_shared<State>()), m_timeout(timeout)
{
}

RemoteCertificateInspector::~RemoteCertificateInspector()
{
    std::lock_guard lock(m_state->mutex);
    m_state->stopCurrentLocked();
}

void RemoteCertificateInspector::inspect(const QString &host, quint16 port, Completion completion)
{
    auto capture = std::make_shared<Capture>();
    capture->deadline = Clock::now() + m_timeout;
    capture->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto wake = std::make_shared<std::atomic<int>>(capture->wakeFd);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopCurrentLocked();
        capture->id = m_state->currentID;
        m_state->completion = std::move(completion);
        m_state->wakeFd = wake;
    }
    if (port == 0) {
        {
            std::lock_guard lock(m_state->mutex);
            wake->store(-1);
        }
        ::close(capture->wakeFd);
        m_state->finish(capture->id, failure(CertificateInspectorError::Kind::invalidPort));
        return;
    }
    std::thread([state = m_state, capture, wake, host, port] {
        // A peer that goes away mid-handshake must not end the process with SIGPIPE.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        Outcome outcome = connectAndCapture(*capture, host, port);
        {
            std::lock_guard lock(state->mutex);
            if (state->currentID != capture->id)
                outcome.reset();
            wake->store(-1);
        }
        ::close(capture->wakeFd);
        const timespec zero {0, 0};
        while (sigtimedwait(&pipe, nullptr, &zero) > 0) { }
        if (outcome)
            state->finish(capture->id, std::move(*outcome));
    }).detach();
}

void RemoteCertificateInspector::cancel()
{
    std::lock_guard lock(m_state->mutex);
    m_state->stopCurrentLocked();
}
