#include "Services/APIClient.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcWebService, "brindlex.webservice", QtInfoMsg)

namespace {

// A member that is absent or null is none; one of another type spoils the body.
bool readString(const QJsonObject &object, const char *name, std::optional<QString> *out)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

bool readInteger(const QJsonObject &object, const char *name, std::optional<qint64> *out)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return false;
    *out = qint64(number);
    return true;
}

} // namespace

std::optional<Problem> Problem::decode(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Problem problem;
    if (!readString(object, "type", &problem.type) || !readString(object, "title", &problem.title)
        || !readInteger(object, "status", &problem.status)
        || !readString(object, "detail", &problem.detail)
        || !readString(object, "instance", &problem.instance))
        return std::nullopt;
    return problem;
}

QString APIError::description() const
{
    if (kind == Kind::InvalidResponse)
        return QStringLiteral("The server response was invalid.");
    return text;
}

APIError APIClient::decodingError()
{
    return {APIError::Kind::Decoding,
            QStringLiteral("The data couldn't be read because it isn't in the correct format.")};
}

void APIClient::performRaw(const QString &url, const QByteArray &method, const QJsonObject &payload,
                           const http_transport::Headers &headers, QObject *context,
                           RawCompletion completion)
{
    http_transport::Request request;
    request.url = QUrl(url, QUrl::StrictMode);
    request.method = method;
    request.timeout = std::chrono::seconds(60);
    request.maxBodyBytes = qint64(16) << 20;
    for (const auto &header : headers) {
        if (header.first.compare("content-type", Qt::CaseInsensitive) != 0)
            request.headers.append(header);
    }
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);

    http_transport::send(
        request, context, [completion = std::move(completion)](http_transport::Result result) {
            if (!result) {
                completion(APIError {APIError::Kind::Transport, result.error().description()});
                return;
            }
            const http_transport::Response &response = result.value();
            // The status and size only: answers are not copied into the log.
            qCInfo(lcWebService).noquote()
                << QStringLiteral("Web service answered HTTP %1 (%2 bytes)")
                       .arg(response.status)
                       .arg(response.body.size());
            if (response.status >= 200 && response.status <= 299) {
                completion(response.body);
                return;
            }
            if (const std::optional<Problem> problem = Problem::decode(response.body)) {
                completion(APIError {APIError::Kind::ServerError,
                                     problem->detail.value_or(problem->title.value_or(
                                         QStringLiteral("Unknown error")))});
                return;
            }
            const QString body = http_transport::isValidUtf8(response.body)
                ? QString::fromUtf8(response.body)
                : QStringLiteral("<no response body>");
            completion(APIError {APIError::Kind::ServerError,
                                 QStringLiteral("HTTP %1: %2").arg(response.status).arg(body)});
        });
}
