#pragma once

#include "Services/ServiceResult.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QObject;

// The one HTTP step the shared services' clients are built on: a request sent through a
// network manager of the calling thread, with time limits and a cap on the body it accepts.
// The completion runs once, on the calling thread (which needs an event loop), unless CONTEXT
// is destroyed first.
namespace http_transport {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request
{
    QUrl url;
    QByteArray method = "GET";
    Headers headers; // set in order; a later field of the same name replaces an earlier one
    QByteArray body;
    // The longest the server may stay silent (no byte sent or received).
    std::chrono::milliseconds timeout {60000};
    // The longest the whole exchange may take, however steadily the server trickles: a server
    // that sends a byte now and then never meets the silence limit. Zero: no total limit.
    std::chrono::milliseconds deadline {120000};
    qint64 maxBodyBytes = qint64(64) << 20;
    // A component's own manager (its own cookie and cache settings), living on the calling
    // thread; none: the thread's shared one.
    QNetworkAccessManager *manager = nullptr;
    // noLessSafe: Qt follows redirects but never from https to http. any: the transport follows
    // every redirect to an http(s) address itself, at most maxRedirects hops, and drops the
    // Authorization and Cookie fields once the host (or port) differs from the first request's.
    // none: a redirect is the answer.
    enum class Redirects { noLessSafe, any, none };
    Redirects redirects = Redirects::noLessSafe;
    int maxRedirects = 16;
};

// An HTTP answer of any status.
struct Response
{
    int status = 0;
    QByteArray body;
    QUrl url; // after redirects
    Headers headers; // as received, in order
};

// No HTTP answer: no connection, time-out (code TimeoutError, for either limit), TLS failure, an
// invalid address, a body too large.
struct NetworkFailure
{
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString text;

    [[nodiscard]] QString description() const { return text; }
};

using Result = ServiceResult<Response, NetworkFailure>;

void send(const Request &request, QObject *context, std::function<void(Result)> completion);

// Percent-encodes TEXT's UTF-8 bytes except the unreserved characters of RFC 3986
// (letters, digits, "-", ".", "_", "~"), for one path segment or one query name or value.
[[nodiscard]] QByteArray encodeComponent(const QString &text);
// "name=value&..." with both sides encoded.
[[nodiscard]] QByteArray encodeQuery(const QList<QPair<QString, QString>> &items);
// The address of an already encoded text, or an invalid QUrl.
[[nodiscard]] QUrl urlFromEncoded(const QByteArray &encoded);

// True when BYTES are well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(const QByteArray &bytes);

} // namespace http_transport
