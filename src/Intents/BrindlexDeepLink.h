#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Builds the links of the application's own scheme that the automation actions open:
// "brindlex://HOST?name=value&...", with no path, user, port or fragment.
namespace BrindlexDeepLink {

using QueryItem = std::pair<QString, std::optional<QString>>;

// Names and values are percent-encoded as UTF-8, every byte outside the unreserved characters
// of RFC 3986 escaped, so a reader that splits the query at "&" and "=" and decodes each part
// gets every value back exactly (spaces, "&", "=", "+", line breaks and non-ASCII included). An
// item without a value has no "=". Nothing when HOST cannot be a link's host (empty, or with
// characters outside letters, digits, "-" and ".").
[[nodiscard]] std::optional<QString> url(const QString &host, const QList<QueryItem> &queryItems);

} // namespace BrindlexDeepLink
