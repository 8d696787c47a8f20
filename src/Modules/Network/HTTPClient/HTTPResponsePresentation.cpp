#include "Modules/Network/HTTPClient/HTTPResponsePresentation.h"

#include <QStringList>

QString HTTPResponsePresentation::statusText(const HTTPResponse &response)
{
    if (response.statusCode >= 1)
        return QString::number(response.statusCode) + u' ' + response.statusMessage;
    return response.statusMessage;
}

QString HTTPResponsePresentation::buildConsoleText(const HTTPRequest &request,
                                                   const std::optional<HTTPResponse> &response,
                                                   const std::optional<QString> &prettyBody)
{
    QStringList lines;
    lines.append(request.name ? QStringLiteral("### Request (%1)").arg(*request.name)
                              : QStringLiteral("### Request"));
    lines.append(QString());
    lines.append(http_method::rawValue(request.method) + u' ' + request.url);
    for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header)
        lines.append(header.key() + QStringLiteral(": ") + header.value());
    if (request.body && !request.body->isEmpty()) {
        lines.append(QString());
        lines.append(*request.body);
    }
    if (response) {
        lines.append(QString());
        lines.append(QString(40, QChar(0x2500)));
        lines.append(QString());
        lines.append(QStringLiteral("### Response"));
        lines.append(QString());
        lines.append(response->statusCode >= 1 ? QStringLiteral("HTTP/1.1 ") + statusText(*response)
                                               : response->statusMessage);
        for (auto header = response->headers.cbegin(); header != response->headers.cend(); ++header)
            lines.append(header.key() + QStringLiteral(": ") + header.value());
        if (prettyBody && !prettyBody->isEmpty()) {
            lines.append(QString());
            lines.append(*prettyBody);
        }
    }
    return lines.join(u'\n');
}

HTTPResponsePresentation HTTPResponsePresentation::make(const std::optional<HTTPRequest> &request,
                                                        const std::optional<HTTPResponse> &response)
{
    HTTPResponsePresentation presentation;
    std::optional<QString> pretty;
    if (response) {
        pretty = response->prettyPrintedBody();
        presentation.bodyText = pretty.value_or(QString());
        for (auto header = response->headers.cbegin(); header != response->headers.cend(); ++header)
            presentation.headerItems.append({header.key(), header.value()});
    }
    if (request)
        presentation.consoleText = buildConsoleText(*request, response, pretty);
    return presentation;
}
