#include "Modules/Network/HTTPClient/HTTPResponse.h"

#include "Extensions/StringExtensions.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>

QString HTTPResponse::formattedResponseTime() const
{
    if (responseTime < 1.0)
        return QString::asprintf("%.0f ms", responseTime * 1000.0);
    return QString::asprintf("%.2f s", responseTime);
}

QString HTTPResponse::formattedResponseSize() const
{
    if (responseSize < 1024)
        return QString::number(responseSize) + QStringLiteral(" B");
    if (responseSize < 1024 * 1024)
        return QString::asprintf("%.1f KB", double(responseSize) / 1024.0);
    return QString::asprintf("%.1f MB", double(responseSize) / (1024.0 * 1024.0));
}

HTTPResponse::StatusColor HTTPResponse::statusColor() const
{
    if (statusCode >= 200 && statusCode <= 299)
        return StatusColor::green;
    if (statusCode >= 300 && statusCode <= 399)
        return StatusColor::blue;
    if (statusCode >= 400 && statusCode <= 499)
        return StatusColor::orange;
    if ((statusCode >= 500 && statusCode <= 599) || statusCode == 0)
        return StatusColor::red;
    return StatusColor::gray;
}

std::optional<QString> HTTPResponse::bodyString() const
{
    if (!body)
        return std::nullopt;
    return StringExtensions::decodeUtf8(*body);
}

std::optional<QString> HTTPResponse::prettyPrintedBody() const
{
    if (!body)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(*body, &error);
    if (error.error == QJsonParseError::NoError && !document.isNull())
        return QString::fromUtf8(document.toJson(QJsonDocument::Indented).chopped(1)); // its last line feed
    return bodyString();
}

QString HTTPResponse::statusPhrase(int code)
{
    static const QHash<int, QString> phrases {
        {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"},
        {103, "Early Hints"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
        {203, "Non-Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"},
        {206, "Partial Content"}, {207, "Multi-Status"}, {208, "Already Reported"},
        {226, "IM Used"}, {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"},
        {303, "See Other"}, {304, "Not Modified"}, {305, "Use Proxy"},
        {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
        {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"},
        {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"},
        {413, "Payload Too Large"}, {414, "URI Too Long"}, {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"}, {417, "Expectation Failed"}, {418, "I'm a teapot"},
        {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
        {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"},
        {428, "Precondition Required"}, {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"}, {508, "Loop Detected"}, {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    if (const auto found = phrases.constFind(code); found != phrases.constEnd())
        return *found;
    if (code >= 100 && code <= 199)
        return QStringLiteral("Informational");
    if (code >= 200 && code <= 299)
        return QStringLiteral("Success");
    if (code >= 300 && code <= 399)
        return QStringLiteral("Redirection");
    if (code >= 400 && code <= 499)
        return QStringLiteral("Client Error");
    if (code >= 500 && code <= 599)
        return QStringLiteral("Server Error");
    return QStringLiteral("Unknown");
}

HTTPResponse HTTPResponse::failure(const QString &errorText)
{
    HTTPResponse response;
    response.statusCode = 0;
    response.statusMessage = QStringLiteral("Request Failed");
    const QByteArray body = QStringLiteral("{\n  \"error\": \"%1\"\n}").arg(errorText).toUtf8();
    response.body = body;
    response.responseSize = body.size();
    return response;
}
