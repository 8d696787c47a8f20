#include "Platform/SingleInstance.h"

#include "Platform/StorageLocations.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = {'B', 'R', 'X', '1'};
constexpr char kAcknowledgement[] = {'A', 'C', 'K', '1'};
constexpr qsizetype kHeaderBytes = 8;
// A client that connects and then sends nothing is dropped after this long.
constexpr int kConnectionTimeoutMs = 5000;
// Connections served at once; more are refused until some finish.
constexpr int kMaxOpenConnections = 16;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder only this user can enter: a real folder (not a link), owned by us, no group or other
// bits. Creates it when missing and tightens one of ours that is too open.
bool ensurePrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

// $XDG_RUNTIME_DIR is usable when it is an absolute path to our own folder that others cannot
// write into (so nobody can swap our subfolder).
bool isUsableRuntimeDirectory(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

bool peerIsThisUser(int fd)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

// Bounds the next blocking call on FD by what is left of DEADLINE; false when nothing is left.
bool applyDeadline(int fd, const QDeadlineTimer &deadline)
{
    const qint64 remaining = deadline.remainingTime();
    if (remaining == 0)
        return false;
    // A zero timeval means "wait forever", so at least one millisecond.
    const qint64 ms = remaining < 0 ? 60 * 60 * 1000 : std::max<qint64>(remaining, 1);
    struct timeval timeout {};
    timeout.tv_sec = static_cast<time_t>(ms / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0
           && ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0;
}

enum class ConnectResult { Connected, NoInstance, Failed };

ConnectResult connectTo(const QString &socketPath, const QDeadlineTimer &deadline, int *fdOut,
                        QString *error)
{
    const QByteArray native = QFile::encodeName(socketPath);
    struct sockaddr_un address {};
    if (native.isEmpty() || native.size() >= qsizetype(sizeof address.sun_path)) {
        *error = QStringLiteral("The instance socket path is empty or too long.");
        return ConnectResult::Failed;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errnoText(errno);
        return ConnectResult::Failed;
    }
    auto closeAndFail = [&](ConnectResult result, const QString &reason) {
        ::close(fd);
        *error = reason;
        return result;
    };
    if (!applyDeadline(fd, deadline))
        return closeAndFail(ConnectResult::Failed, QStringLiteral("Timed out."));
    int status;
    do {
        status = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (status != 0 && errno == EINTR && deadline.remainingTime() != 0);
    if (status != 0) {
        const int code = errno;
        // No file, or a file nobody listens on (left by a killed process).
        if (code == ENOENT || code == ECONNREFUSED)
            return closeAndFail(ConnectResult::NoInstance, errnoText(code));
        if (code == EAGAIN || code == ETIMEDOUT || code == EINTR)
            return closeAndFail(ConnectResult::Failed,
                                QStringLiteral("The running instance does not accept connections."));
        return closeAndFail(ConnectResult::Failed, errnoText(code));
    }
    // The folder is private already; checking the listener too keeps paths and links from going
    // to another user's process even if that ever fails.
    if (!peerIsThisUser(fd))
        return closeAndFail(ConnectResult::Failed,
                            QStringLiteral("The instance socket belongs to another user."));
    *fdOut = fd;
    return ConnectResult::Connected;
}

void appendUint32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 4);
}

quint32 readUint32(const char *bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(socketPath.isEmpty() ? defaultSocketPath() : socketPath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeDirectory()
{
    const QString bundle = StorageLocations::bundleIdentifier();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isUsableRuntimeDirectory(runtime)) {
        const QString folder = QDir::cleanPath(runtime) + u'/' + bundle;
        if (ensurePrivateDirectory(folder))
            return folder;
    }
    const QString folder =
        QStringLiteral("/tmp/") + bundle + u'-' + QString::number(::geteuid());
    return ensurePrivateDirectory(folder) ? folder : QString();
}

QString SingleInstance::defaultSocketPath()
{
    const QString folder = runtimeDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/instance");
}

QStringList SingleInstance::commandLineArguments(int argc, const char *const *argv)
{
    // Qt's options that take the next argument as their value (either "-name" or "--name").
    static const QStringList valued = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("name"),
        QStringLiteral("session"), QStringLiteral("style"), QStringLiteral("stylesheet"),
    };
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (!argument.startsWith(u'-')) {
            arguments.append(argument);
            continue;
        }
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (valued.contains(name))
            ++i;
    }
    return arguments;
}

QStringList SingleInstance::prepareArguments(const QStringList &arguments,
                                             const QString &workingDirectory)
{
    // RFC 3986 scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    auto schemeOf = [](const QString &argument) -> QString {
        const qsizetype colon = argument.indexOf(u':');
        if (colon < 1 || !argument.at(0).isLetter() || argument.at(0).unicode() > 0x7f)
            return {};
        for (qsizetype i = 1; i < colon; ++i) {
            const QChar c = argument.at(i);
            if (c.unicode() > 0x7f || !(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
                return {};
        }
        return argument.left(colon).toLower();
    };

    const QDir base(workingDirectory);
    QStringList prepared;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        const QString scheme = schemeOf(argument);
        QString path = argument;
        if (scheme == u"brindlex") {
            prepared.append(argument);
            continue;
        }
        if (scheme == u"file") {
            const QString local = QUrl(argument).toLocalFile();
            if (!local.isEmpty())
                path = local;
        } else if (!scheme.isEmpty() && argument.mid(scheme.size() + 1).startsWith(u"//")) {
            // A URL of another scheme: the receiver decides what to make of it.
            prepared.append(argument);
            continue;
        }
        // Anything else names a file, possibly with a colon in its name.
        prepared.append(QDir::cleanPath(base.absoluteFilePath(path)));
    }
    return prepared;
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments, int timeoutMs)
{
    if (m_socketPath.isEmpty()) {
        m_errorString = QStringLiteral("No private folder for the instance socket.");
        return Role::Standalone;
    }
    // Two processes starting together must not both find no instance and both listen: the
    // lock is held from here until this process listens.
    auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    const bool locked = lock->tryLock(timeoutMs);

    QString error;
    switch (send(m_socketPath, arguments, timeoutMs, &error)) {
    case Delivery::Delivered:
        return Role::HandedOff;
    case Delivery::NoInstance:
        if (!locked) {
            m_errorString = QStringLiteral("Another starting instance holds the start-up lock.");
            return Role::Standalone;
        }
        m_startLock = std::move(lock);
        return Role::Primary;
    case Delivery::Failed:
        break;
    }
    // An instance that answers but never acknowledges keeps its socket; waiting longer would
    // leave the user with nothing, so this process runs on its own.
    m_errorString = error;
    return Role::Standalone;
}

bool SingleInstance::listen()
{
    // Whatever happens here, the next starting process may look again.
    const std::unique_ptr<QLockFile> startLock = std::move(m_startLock);
    if (isListening())
        return true;
    if (m_socketPath.isEmpty()) {
        m_errorString = QStringLiteral("No private folder for the instance socket.");
        return false;
    }
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    // Probe first: with socket options set, QLocalServer binds elsewhere and renames over the
    // path, so it would silently take the socket of a live instance. A live instance answers;
    // a socket left by a killed process refuses the connection and is replaced.
    int fd = -1;
    QString error;
    switch (connectTo(m_socketPath, QDeadlineTimer(kDefaultTimeoutMs), &fd, &error)) {
    case ConnectResult::Connected:
        ::close(fd);
        m_errorString = QStringLiteral("Another instance is listening.");
        return false;
    case ConnectResult::Failed:
        m_errorString = error;
        return false;
    case ConnectResult::NoInstance:
        break;
    }
    QLocalServer::removeServer(m_socketPath);
    if (m_server->listen(m_socketPath))
        return true;
    m_errorString = m_server->errorString();
    return false;
}

void SingleInstance::close()
{
    delete m_server;
    m_server = nullptr;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Delivery SingleInstance::send(const QString &socketPath,
                                              const QStringList &arguments, int timeoutMs,
                                              QString *error)
{
    QString scratch;
    QString &reason = error ? *error : scratch;
    const std::optional<QByteArray> frame = encodeMessage(arguments);
    if (!frame) {
        reason = QStringLiteral("Too many or too long arguments to hand over.");
        return Delivery::Failed;
    }
    const QDeadlineTimer deadline(timeoutMs);
    int rawFd = -1;
    switch (connectTo(socketPath, deadline, &rawFd, &reason)) {
    case ConnectResult::NoInstance:
        return Delivery::NoInstance;
    case ConnectResult::Failed:
        return Delivery::Failed;
    case ConnectResult::Connected:
        break;
    }
    const FileDescriptor fd(rawFd);
    const QString timedOut = QStringLiteral("The running instance did not answer in time.");

    qsizetype written = 0;
    while (written < frame->size()) {
        if (!applyDeadline(fd.get(), deadline)) {
            reason = timedOut;
            return Delivery::Failed;
        }
        const ssize_t n = ::send(fd.get(), frame->constData() + written,
                                 size_t(frame->size() - written), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            reason = (errno == EAGAIN || errno == EWOULDBLOCK) ? timedOut : errnoText(errno);
            return Delivery::Failed;
        }
        written += n;
    }

    char answer[sizeof kAcknowledgement];
    qsizetype received = 0;
    while (received < qsizetype(sizeof answer)) {
        if (!applyDeadline(fd.get(), deadline)) {
            reason = timedOut;
            return Delivery::Failed;
        }
        const ssize_t n = ::recv(fd.get(), answer + received, sizeof answer - size_t(received), 0);
        if (n == 0) {
            reason = QStringLiteral("The running instance closed the connection without an answer.");
            return Delivery::Failed;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            reason = (errno == EAGAIN || errno == EWOULDBLOCK) ? timedOut : errnoText(errno);
            return Delivery::Failed;
        }
        received += n;
    }
    if (std::memcmp(answer, kAcknowledgement, sizeof answer) != 0) {
        reason = QStringLiteral("The running instance gave an unexpected answer.");
        return Delivery::Failed;
    }
    return Delivery::Delivered;
}

std::optional<QByteArray> SingleInstance::encodeMessage(const QStringList &arguments)
{
    if (arguments.size() > kMaxArguments)
        return std::nullopt;
    QByteArray payload;
    appendUint32(payload, quint32(arguments.size()));
    for (const QString &argument : arguments) {
        const QByteArray utf8 = argument.toUtf8();
        if (payload.size() + 4 + utf8.size() > kMaxPayloadBytes)
            return std::nullopt;
        appendUint32(payload, quint32(utf8.size()));
        payload.append(utf8);
    }
    QByteArray frame(kMagic, sizeof kMagic);
    appendUint32(frame, quint32(payload.size()));
    frame.append(payload);
    return frame;
}

QByteArray SingleInstance::acknowledgement()
{
    return QByteArray(kAcknowledgement, sizeof kAcknowledgement);
}

SingleInstance::MessageReader::State SingleInstance::MessageReader::feed(QByteArrayView bytes)
{
    if (m_state == State::Invalid)
        return m_state;
    if (m_state == State::Complete)
        return bytes.isEmpty() ? m_state : fail(QStringLiteral("Bytes after the message."));

    // Check the magic as soon as its bytes arrive, so a stranger is turned away early.
    const qsizetype magicSeen = std::min<qsizetype>(m_buffer.size(), sizeof kMagic);
    const qsizetype magicTaken = std::min<qsizetype>(bytes.size(), qsizetype(sizeof kMagic) - magicSeen);
    if (magicTaken > 0 && std::memcmp(bytes.data(), kMagic + magicSeen, size_t(magicTaken)) != 0)
        return fail(QStringLiteral("Not a Brindlex message."));

    if (m_buffer.size() >= kHeaderBytes) {
        const qsizetype expected = kHeaderBytes + readUint32(m_buffer.constData() + 4);
        if (m_buffer.size() + bytes.size() > expected)
            return fail(QStringLiteral("Bytes after the message."));
    }
    m_buffer.append(bytes.data(), bytes.size());
    if (m_buffer.size() < kHeaderBytes)
        return m_state;
    const quint32 length = readUint32(m_buffer.constData() + 4);
    if (length > quint32(kMaxPayloadBytes))
        return fail(QStringLiteral("The message is too large."));
    const qsizetype expected = kHeaderBytes + qsizetype(length);
    if (m_buffer.size() > expected)
        return fail(QStringLiteral("Bytes after the message."));
    if (m_buffer.size() < expected)
        return m_state;
    return parsePayload();
}

SingleInstance::MessageReader::State SingleInstance::MessageReader::fail(const QString &error)
{
    m_state = State::Invalid;
    m_error = error;
    m_buffer.clear();
    m_arguments.clear();
    return m_state;
}

SingleInstance::MessageReader::State SingleInstance::MessageReader::parsePayload()
{
    const char *payload = m_buffer.constData() + kHeaderBytes;
    const qsizetype size = m_buffer.size() - kHeaderBytes;
    if (size < 4)
        return fail(QStringLiteral("The message has no argument count."));
    const quint32 count = readUint32(payload);
    if (count > quint32(kMaxArguments))
        return fail(QStringLiteral("The message has too many arguments."));
    qsizetype offset = 4;
    QStringList arguments;
    arguments.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        if (size - offset < 4)
            return fail(QStringLiteral("The message ends inside an argument."));
        const quint32 length = readUint32(payload + offset);
        offset += 4;
        if (qsizetype(length) > size - offset)
            return fail(QStringLiteral("The message ends inside an argument."));
        // Keep a leading byte-order mark: it is part of the argument.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString argument = decoder(QByteArrayView(payload + offset, qsizetype(length)));
        if (decoder.hasError())
            return fail(QStringLiteral("An argument is not UTF-8."));
        arguments.append(std::move(argument));
        offset += length;
    }
    if (offset != size)
        return fail(QStringLiteral("Bytes after the last argument."));
    m_arguments = std::move(arguments);
    m_buffer.clear();
    m_state = State::Complete;
    return m_state;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_openConnections >= kMaxOpenConnections || !peerIsThisUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket *socket)
{
    ++m_openConnections;
    connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    timeout->start(kConnectionTimeoutMs);

    auto reader = std::make_shared<MessageReader>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader, timeout] {
        if (reader->state() != MessageReader::State::NeedMore) {
            socket->readAll();
            return;
        }
        switch (reader->feed(socket->readAll())) {
        case MessageReader::State::NeedMore:
            return;
        case MessageReader::State::Invalid:
            qWarning("Refused a message on the instance socket: %s", qPrintable(reader->error()));
            socket->abort();
            socket->deleteLater();
            return;
        case MessageReader::State::Complete:
            break;
        }
        timeout->stop();
        socket->write(acknowledgement());
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT messageReceived(reader->arguments());
    });
}
