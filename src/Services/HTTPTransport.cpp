#include "Services/HTTPTransport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <memory>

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

void send(const Request &request, QObject *context, std::function<void(Result)> completion)
{
    auto done = std::make_shared<std::function<void(Result)>>(std::move(completion));
    if (!request.url.isValid() || request.url.host().isEmpty()
        || (request.url.scheme() != QLatin1String("http")
            && request.url.scheme() != QLatin1String("https"))) {
        // Asynchronous like every other outcome.
        const NetworkFailure invalid
            = failure(QNetworkReply::ProtocolUnknownError,
                      QStringLiteral("The address is not a valid web address."));
        QPointer<QObject> guard(context);
        const bool hadContext = context != nullptr;
        QMetaObject::invokeMethod(
            &managerForCurrentThread(),
            [guard, hadContext, done, invalid] {
                if (!hadContext || guard)
                    (*done)(invalid);
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::AlwaysNetwork);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkAccessManager &manager = managerForCurrentThread();
    QNetworkReply *reply = request.body.isEmpty() && request.method == "GET"
        ? manager.get(networkRequest)
        : manager.sendCustomRequest(networkRequest, request.method, request.body);
    // Why the transport itself ended the reply, if it did.
    enum class Ended { no, tooLarge, pastDeadline };
    auto ended = std::make_shared<Ended>(Ended::no);
    const qint64 maxBodyBytes = request.maxBodyBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBodyBytes, ended](qint64 received, qint64) {
                         if (received > maxBodyBytes && *ended == Ended::no) {
                             *ended = Ended::tooLarge;
                             reply->abort();
                         }
                     });
    if (request.deadline.count() > 0) {
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, ended] {
            if (*ended == Ended::no) {
                *ended = Ended::pastDeadline;
                reply->abort();
            }
        });
        deadline->start(request.deadline);
    }
    const auto secondsText = [](std::chrono::milliseconds limit) {
        return QString::number(std::max<qint64>(1, (limit.count() + 500) / 1000));
    };
    QObject::connect(
        reply, &QNetworkReply::finished, context ? context : reply,
        [reply, done, ended, maxBodyBytes, deadline = secondsText(request.deadline),
         silence = secondsText(request.timeout)] {
            reply->deleteLater();
            switch (*ended) {
            case Ended::tooLarge:
                (*done)(failure(
                    QNetworkReply::OperationCanceledError,
                    QStringLiteral("The response is larger than %1 MB.").arg(maxBodyBytes >> 20)));
                return;
            case Ended::pastDeadline:
                (*done)(failure(QNetworkReply::TimeoutError,
                                QStringLiteral("The request timed out: no complete answer within %1 s.")
                                    .arg(deadline)));
                return;
            case Ended::no:
                break;
            }
            // Nothing else of ours cancels a reply that still reports: the silence limit did.
            if (reply->error() == QNetworkReply::OperationCanceledError) {
                (*done)(failure(QNetworkReply::TimeoutError,
                                QStringLiteral("The request timed out: the server sent nothing for %1 s.")
                                    .arg(silence)));
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid()) {
                (*done)(failure(reply->error(), reply->errorString()));
                return;
            }
            (*done)(Response {status.toInt(), reply->readAll(), reply->url()});
        });
    // A reply abandoned with its context is not left running.
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, [reply] {
            reply->abort();
            reply->deleteLater();
        });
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
