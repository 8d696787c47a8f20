#pragma once

#include "Modules/Network/HTTPClient/HTTPRequest.h"
#include "Modules/Network/HTTPClient/HTTPResponse.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What the response pane shows of a run, made once per response off the main thread (a large
// body is re-indented and decoded there).
struct HTTPResponsePresentation
{
    QString consoleText;
    // Empty when there is no body to show.
    QString bodyText;
    // Sorted by name, upper-case initials first.
    QList<QPair<QString, QString>> headerItems;

    [[nodiscard]] static HTTPResponsePresentation make(const std::optional<HTTPRequest> &request,
                                                       const std::optional<HTTPResponse> &response);

    // The transcript of a request and, when there is one, its response.
    [[nodiscard]] static QString buildConsoleText(const HTTPRequest &request,
                                                  const std::optional<HTTPResponse> &response,
                                                  const std::optional<QString> &prettyBody);
    // "204 No Content", or the phrase alone for the failure record.
    [[nodiscard]] static QString statusText(const HTTPResponse &response);
};
