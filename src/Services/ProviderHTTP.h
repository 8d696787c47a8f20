#pragma once

#include "Services/HTTPTransport.h"
#include "Services/ProviderError.h"
#include "Services/ServiceResult.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <optional>

class QObject;

// The HTTP step shared by the token-count providers and the model lists: only status 200 is
// success; 401 and 403 mean the key was rejected, 429 rate limiting, any other status a failed
// request carrying the vendor's message. Status lines go to the log; bodies do not.
class ProviderHTTP final
{
public:
    ProviderHTTP() = delete;

    using Completion = std::function<void(ServiceResult<QByteArray, ProviderError>)>;

    // Sends REQUEST (60-second time-out) and hands back the body of a 200 answer. The
    // completion runs on the calling thread, unless CONTEXT is gone first.
    static void data(const http_transport::Request &request, QObject *context,
                     Completion completion);

    // The vendor's message of an error body ({"error": {"message": ...}}), else the body as
    // UTF-8 text, else the empty text.
    [[nodiscard]] static QString errorMessage(const QByteArray &body);

    // The body as a JSON object, or nothing.
    [[nodiscard]] static std::optional<QJsonObject> jsonObject(const QByteArray &body);
    // An integral JSON number that fits 64 bits, or nothing.
    [[nodiscard]] static std::optional<qint64> integerMember(const QJsonObject &object,
                                                             const QString &name);
};
