#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

// The one normal form of every address the website audit requests, stores or compares, so that
// two spellings of one page meet as one entry. Addresses are absolute URI texts (RFC 3986,
// percent-encoded); characters a URI may not hold are percent-encoded as UTF-8 on the way in,
// as browsers do. Pure functions, any thread.
namespace WebsiteURLNormalizer {

// The start address from what the user typed: "https://" is assumed when no "://" is written.
[[nodiscard]] std::variant<QString, WebsiteAuditError> startingURL(QStringView typed);
// A link as written in a page, resolved against the page's address; none for empty links,
// unparsable ones and any scheme but http and https.
[[nodiscard]] std::optional<QString> resolvedLink(QStringView reference, QStringView baseURL);
// Scheme and host in lower case, no fragment, no default port, "/" for an empty path.
[[nodiscard]] std::optional<QString> normalize(QStringView url);

// Lower-cased host of an absolute address, none when it has no authority.
[[nodiscard]] std::optional<QString> host(QStringView url);
// True when CANDIDATE is the audited site's host, or below it with subdomains on.
[[nodiscard]] bool isInternalHost(const std::optional<QString> &candidate,
                                  const std::optional<QString> &sourceHost, bool crawlSubdomains);

} // namespace WebsiteURLNormalizer
