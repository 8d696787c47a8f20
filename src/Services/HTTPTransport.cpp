#include "Services/HTTPTransport.h"

#include "Platform/TCPLowDelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace http_transport {

namespace {

// QNetworkAccessManager works on its own thread only, so each thread that sends gets one. The
// main thread's belongs to the application object and goes with it; a worker thread's goes
// when that thread ends.
struct ManagerHolder
{
    QPointer<QNetworkAccessManager> manager;
    bool ownedByApplication = false;
    ~ManagerHolder()
    {
        if (!ownedByApplication)
            delete manager.data();
    }
};

QNetworkAccessManager &managerForCurrentThread()
{
    static QThreadStorage<ManagerHolder *> holders;
    if (!holders.hasLocalData())
        holders.setLocalData(new ManagerHolder);
    ManagerHolder *holder = holders.localData();
    if (!holder->manager) {
        QCoreApplication *application = QCoreApplication::instance();
        const bool onApplicationThread
            = application && application->thread() == QThread::currentThread();
        holder->manager = new QNetworkAccessManager(onApplicationThread ? application : nullptr);
        holder->ownedByApplication = onApplicationThread;
        holder->manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *holder->manager;
}

NetworkFailure failure(QNetworkReply::NetworkError code, QString text)
{
    return {code, std::move(text)};
}

} // namespace

namespace {

// Why the transport itself ended the exchange, if it did.
enum class Ended { no, tooLarge, pastDeadline };

// One exchange, across the hops of the redirects the transport follows itself.
struct Exchange
{
    Request request;
    QUrl firstUrl;
    QPointer<QObject> context;
    bool hadContext = false;
    std::function<void(Result)> done;
    QElapsedTimer clock;
    int hops = 0;
    Ended ended = Ended::no;
    bool abandoned = false; // its context went first: no completion any more
    // The body so far: taken as it arrives, into room reserved from Content-Length, so a large
    // body is not gathered a second time from the reply's buffer at the end.
    QByteArray body;
};

QString secondsText(std::chrono::milliseconds limit)
{
    return QString::number(std::max<qint64>(1, (limit.count() + 500) / 1000));
}

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The next hop of a redirect the transport follows itself, or nothing when REPLY is the answer.
std::optional<QUrl> redirectTarget(const Exchange &exchange, QNetworkReply *reply, int status)
{
    if (exchange.request.redirects != Request::Redirects::any)
        return std::nullopt;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return std::nullopt;
    const QByteArray location = reply->rawHeader("Location");
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
    if (!isWebAddress(target))
        return std::nullopt;
    return target;
}

// What REPLY holds so far, read straight onto the end of BODY: readAll() would first gather it
// in a buffer of its own, on fresh pages each time for a large body. While Qt inflates a
// compressed body, bytesAvailable() may count only part of it, so reading goes on, into the room
// the body has, until nothing comes.
void appendAvailable(QNetworkReply &reply, QByteArray &body)
{
    for (;;) {
        const qsizetype start = body.size();
        const qint64 room = std::max<qint64>(reply.bytesAvailable(), body.capacity() - start);
        if (room <= 0)
            return;
        body.resize(start + room);
        const qint64 read = reply.read(body.data() + start, room);
        body.resize(start + std::max<qint64>(0, read));
        if (read <= 0)
            return;
    }
}

void sendHop(const std::shared_ptr<Exchange> &exchange);

void finishHop(const std::shared_ptr<Exchange> &exchange, QNetworkReply *reply)
{
    reply->deleteLater();
    Exchange &x = *exchange;
    if (x.abandoned)
        return;
    switch (x.ended) {
    case Ended::tooLarge:
        x.done(failure(QNetworkReply::OperationCanceledError,
                       QStringLiteral("The response is larger than %1 MB.")
                           .arg(x.request.maxBodyBytes >> 20)));
        return;
    case Ended::pastDeadline:
        x.done(failure(QNetworkReply::TimeoutError,
                       QStringLiteral("The request timed out: no complete answer within %1 s.")
                           .arg(secondsText(x.request.deadline))));
        return;
    case Ended::no:
        break;
    }
    // Nothing else of ours cancels a reply that still reports: the silence limit did.
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        x.done(failure(QNetworkReply::TimeoutError,
                       QStringLiteral("The request timed out: the server sent nothing for %1 s.")
                           .arg(secondsText(x.request.timeout))));
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        x.done(failure(reply->error(), reply->errorString()));
        return;
    }
    if (const std::optional<QUrl> target = redirectTarget(x, reply, status.toInt())) {
        if (x.hops >= x.request.maxRedirects) {
            x.done(failure(QNetworkReply::TooManyRedirectsError,
                           QStringLiteral("The server redirected more than %1 times.")
                               .arg(x.request.maxRedirects)));
            return;
        }
        ++x.hops;
        const int code = status.toInt();
        if (code == 303 ? x.request.method != "HEAD"
                        : (code == 301 || code == 302) && x.request.method == "POST") {
            x.request.method = "GET";
            x.request.body.clear();
        }
        // Credentials written for one server are not handed to the next one.
        if (target->host().compare(x.firstUrl.host(), Qt::CaseInsensitive) != 0
            || target->port(target->scheme() == QLatin1String("https") ? 443 : 80)
                != x.firstUrl.port(x.firstUrl.scheme() == QLatin1String("https") ? 443 : 80)) {
            x.request.headers.removeIf([](const QPair<QByteArray, QByteArray> &field) {
                return field.first.compare("Authorization", Qt::CaseInsensitive) == 0
                    || field.first.compare("Cookie", Qt::CaseInsensitive) == 0;
            });
        }
        x.request.url = *target;
        sendHop(exchange);
        return;
    }
    appendAvailable(*reply, x.body);
    x.done(Response {status.toInt(), std::move(x.body), reply->url(), reply->rawHeaderPairs()});
}

void sendHop(const std::shared_ptr<Exchange> &exchange)
{
    Exchange &x = *exchange;
    if (x.hadContext && !x.context)
        return;
    const Request &request = x.request;
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.redirects == Request::Redirects::noLessSafe
                                    ? QNetworkRequest::NoLessSafeRedirectPolicy
                                    : QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkAccessManager &manager = request.manager ? *request.manager : managerForCurrentThread();
    QNetworkReply *reply = request.body.isEmpty() && request.method == "GET"
        ? manager.get(networkRequest)
        : manager.sendCustomRequest(networkRequest, request.method, request.body);
    x.body.clear();
    if (!request.body.isEmpty()) {
        // Once the body has begun to go out, its connection exists: from then on the body's
        // last piece, and the bodies of later requests on it, leave without Nagle's wait.
        const quint16 port
            = quint16(request.url.port(request.url.scheme() == QLatin1String("https") ? 443 : 80));
        QObject::connect(
            reply, &QNetworkReply::uploadProgress, reply,
            [port] { TCPLowDelay::enableForConnectionsTo(port); }, Qt::SingleShotConnection);
    }
    const qint64 maxBodyBytes = request.maxBodyBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, exchange, maxBodyBytes] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > 0 && length <= maxBodyBytes && exchange->body.isEmpty())
            exchange->body.reserve(length);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, exchange] {
        if (exchange->ended == Ended::no)
            appendAvailable(*reply, exchange->body);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBodyBytes, exchange](qint64 received, qint64) {
                         if (received > maxBodyBytes && exchange->ended == Ended::no) {
                             exchange->ended = Ended::tooLarge;
                             reply->abort();
                         }
                     });
    if (request.deadline.count() > 0) {
        // The limit spans every hop of the exchange.
        const qint64 left = std::max<qint64>(0, request.deadline.count() - x.clock.elapsed());
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, exchange] {
            if (exchange->ended == Ended::no) {
                exchange->ended = Ended::pastDeadline;
                reply->abort();
            }
        });
        deadline->start(std::chrono::milliseconds(left));
    }
    QObject::connect(reply, &QNetworkReply::finished, x.context ? x.context.data() : reply,
                     [reply, exchange] { finishHop(exchange, reply); });
    // A reply abandoned with its context is not left running.
    if (x.context)
        QObject::connect(x.context, &QObject::destroyed, reply, [reply, exchange] {
            // Aborting finishes the reply at once, while the context's connections still hold.
            exchange->abandoned = true;
            reply->abort();
            reply->deleteLater();
        });
}

} // namespace

void send(const Request &request, QObject *context, std::function<void(Result)> completion)
{
    auto done = std::make_shared<std::function<void(Result)>>(std::move(completion));
    if (!isWebAddress(request.url)) {
        // Asynchronous like every other outcome.
        const NetworkFailure invalid
            = failure(QNetworkReply::ProtocolUnknownError,
                      QStringLiteral("The address is not a valid web address."));
        QPointer<QObject> guard(context);
        const bool hadContext = context != nullptr;
        QMetaObject::invokeMethod(
            request.manager ? static_cast<QObject *>(request.manager)
                            : &managerForCurrentThread(),
            [guard, hadContext, done, invalid] {
                if (!hadContext || guard)
                    (*done)(invalid);
            },
            Qt::QueuedConnection);
        return;
    }
    auto exchange = std::make_shared<Exchange>();
    exchange->request = request;
    exchange->firstUrl = request.url;
    exchange->context = context;
    exchange->hadContext = context != nullptr;
    exchange->done = [done](Result result) { (*done)(std::move(result)); };
    exchange->clock.start();
    sendHop(exchange);
}

QByteArray encodeComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~') {
            out.append(char(c));
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

QByteArray encodeQuery(const QList<QPair<QString, QString>> &items)
{
    QByteArray out;
    for (const auto &[name, value] : items) {
        if (!out.isEmpty())
            out.append('&');
        out.append(encodeComponent(name));
        out.append('=');
        out.append(encodeComponent(value));
    }
    return out;
}

QUrl urlFromEncoded(const QByteArray &encoded)
{
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // converting is what runs the decoder
    return !decoder.hasError();
}

} // namespace http_transport
