#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The CSV files the audit panels export: the rows a panel shows, one file per panel.
namespace WebsiteAuditCSV {

struct Export
{
    QString fileName;
    QString contents;
};

[[nodiscard]] QString rawValue(WebsiteAuditPanel panel); // "Overview", "Links", ...

// "brindlex-<host with dots as hyphens>-<panel>.csv", the host taken from the typed address,
// else from the first crawled page, else "website".
[[nodiscard]] QString fileName(WebsiteAuditPanel panel, const QString &input,
                               const QList<WebsiteCrawledPage> &crawledPages);

// None when there is no row to export.
[[nodiscard]] std::optional<Export> overview(const QString &input, const QList<WebsiteCrawledPage> &pages);
[[nodiscard]] std::optional<Export> links(const QString &input, const QList<WebsiteCrawledPage> &pages,
                                          const QList<WebsiteLinkResult> &visible);
[[nodiscard]] std::optional<Export> metadata(const QString &input, const QList<WebsiteCrawledPage> &pages,
                                             const QList<WebsiteMetadataFinding> &visible);
[[nodiscard]] std::optional<Export> indexing(const QString &input, const QList<WebsiteCrawledPage> &pages,
                                             const QList<WebsiteIndexingFinding> &visible);
[[nodiscard]] std::optional<Export> images(const QString &input, const QList<WebsiteCrawledPage> &pages,
                                           const QList<WebsiteImageFinding> &visible);

// Lines joined and ended with CR LF; fields joined with ",".
[[nodiscard]] QString text(const QStringList &headers, const QList<QStringList> &rows);
// Quoted when it holds a comma, double quote, LF or CR. A value a spreadsheet would run as a
// formula (leading "=", "+", "-", "@", tab or CR) is made plain text with a leading "'".
[[nodiscard]] QString field(const QString &value);

} // namespace WebsiteAuditCSV
