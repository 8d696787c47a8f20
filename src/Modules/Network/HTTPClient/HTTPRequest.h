#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The request methods of a request file, in the order request lines are tried.
enum class HTTPMethod { GET, POST, PUT, DELETE, PATCH, HEAD, OPTIONS };

namespace http_method {
[[nodiscard]] QString rawValue(HTTPMethod method);
// Exact, case-sensitive.
[[nodiscard]] std::optional<HTTPMethod> fromRawValue(QStringView text);
[[nodiscard]] const QList<HTTPMethod> &allCases();
} // namespace http_method

// One request of a request file, placeholders already replaced.
struct HTTPRequest
{
    HTTPMethod method = HTTPMethod::GET;
    QString url;
    QMap<QString, QString> headers; // names as written; a later line of a name replaces the value
    std::optional<QString> body;
    int lineNumber = 0; // 1-based, of the request line
    std::optional<QString> name;

    friend bool operator==(const HTTPRequest &, const HTTPRequest &) = default;
};
