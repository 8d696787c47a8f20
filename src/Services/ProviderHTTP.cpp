#include "Services/ProviderHTTP.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcProviders, "brindlex.providers", QtInfoMsg)

QString ProviderError::description() const
{
    switch (kind) {
    case Kind::RequestFailed:
        if (!message.isEmpty())
            return QStringLiteral("HTTP %1: %2").arg(status).arg(message);
        return QStringLiteral("Request failed (HTTP %1).").arg(status);
    case Kind::MissingKey:
        return QStringLiteral("No API key set.");
    case Kind::NoModelSelected:
        return QStringLiteral("No model selected.");
    case Kind::Unauthorized:
        return QStringLiteral("The API key was rejected.");
    case Kind::RateLimited:
        return QStringLiteral("Rate limited. Try again shortly.");
    case Kind::InvalidResponse:
        return QStringLiteral("Unexpected response from the provider.");
    case Kind::InvalidModel:
        return QStringLiteral("The model identifier cannot be used in a request.");
    case Kind::InvalidKey:
        return QStringLiteral("The API key holds characters that cannot be sent.");
    case Kind::Transport:
        return message;
    }
    return message;
}

std::optional<QJsonObject> ProviderHTTP::jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<qint64> ProviderHTTP::integerMember(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

QString ProviderHTTP::errorMessage(const QByteArray &body)
{
    if (const std::optional<QJsonObject> object = jsonObject(body)) {
        const QJsonValue error = object->value(QStringLiteral("error"));
        if (error.isObject()) {
            const QJsonValue message = error.toObject().value(QStringLiteral("message"));
            if (message.isString())
                return message.toString();
        }
    }
    return http_transport::isValidUtf8(body) ? QString::fromUtf8(body) : QString();
}

void ProviderHTTP::data(const http_transport::Request &request, QObject *context,
                        Completion completion)
{
    http_transport::Request sent = request;
    sent.timeout = std::chrono::seconds(60);
    http_transport::send(
        sent, context, [completion = std::move(completion)](http_transport::Result result) {
            if (!result) {
                completion(ProviderError {ProviderError::Kind::Transport, 0,
                                          result.error().description()});
                return;
            }
            const http_transport::Response &response = result.value();
            if (response.status == 200) {
                completion(response.body);
                return;
            }
            // The status only: a vendor's answer may echo what was sent.
            qCInfo(lcProviders).noquote()
                << QStringLiteral("Provider HTTP %1").arg(response.status);
            switch (response.status) {
            case 401:
            case 403:
                completion(ProviderError::of(ProviderError::Kind::Unauthorized));
                return;
            case 429:
                completion(ProviderError::of(ProviderError::Kind::RateLimited));
                return;
            default:
                completion(ProviderError {ProviderError::Kind::RequestFailed, response.status,
                                          errorMessage(response.body)});
            }
        });
}
