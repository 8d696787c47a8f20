#pragma once

#include "Services/HTTPTransport.h"
#include "Services/ServiceResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// A problem-details body (RFC 9457) of a failed answer. Every member is optional; a member of
// another JSON type makes the whole body unreadable.
struct Problem
{
    std::optional<QString> type;
    std::optional<QString> title;
    std::optional<qint64> status;
    std::optional<QString> detail;
    std::optional<QString> instance;

    [[nodiscard]] static std::optional<Problem> decode(const QByteArray &body);
};

// Why a call to the vendor's web service failed. description() is the user's text.
struct APIError
{
    enum class Kind {
        ServerError, // a status outside 200-299: the problem's detail or title, or the body
        InvalidResponse, // the answer was not an HTTP answer
        Transport, // no answer: the network's own description
        Decoding, // a 2xx answer whose body is not what was expected
    };
    Kind kind = Kind::ServerError;
    QString text;

    [[nodiscard]] QString description() const;
};

// The vendor web service's small JSON client: JSON bodies out, any 2xx answer accepted, every
// other answer turned into an APIError from its problem-details body or its status and text.
class APIClient final
{
public:
    APIClient() = delete;

    using RawCompletion = std::function<void(ServiceResult<QByteArray, APIError>)>;

    // Sends PAYLOAD as compact JSON with "Content-Type: application/json" (replacing such a
    // field among HEADERS, whatever its case), waits at most 60 seconds, and hands back the
    // body of a 2xx answer. Runs on the calling thread's event loop.
    static void performRaw(const QString &url, const QByteArray &method, const QJsonObject &payload,
                           const http_transport::Headers &headers, QObject *context,
                           RawCompletion completion);

    // As performRaw, with the success body decoded by RESPONSE::decode (nothing: not readable).
    template<typename Response>
    static void perform(const QString &url, const QByteArray &method, const QJsonObject &payload,
                        const http_transport::Headers &headers, QObject *context,
                        std::function<void(ServiceResult<Response, APIError>)> completion)
    {
        performRaw(url, method, payload, headers, context,
                   [completion = std::move(completion)](ServiceResult<QByteArray, APIError> raw) {
                       if (!raw) {
                           completion(raw.error());
                           return;
                       }
                       if (std::optional<Response> decoded = Response::decode(raw.value()))
                           completion(std::move(*decoded));
                       else
                           completion(decodingError());
                   });
    }

    // The error of a success body that cannot be decoded.
    [[nodiscard]] static APIError decodingError();
};
