#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QList>

// The audit's findings, derived from the crawl's records by fixed rules. Pure functions; the
// run model memoises them per revision of its lists.
namespace WebsiteAuditFindings {

// The bounds the metadata rules hold a page to; the panels quote them in their sentences.
inline constexpr qint64 minimumTitleLength = 50;
inline constexpr qint64 maximumTitleLength = 70;
inline constexpr qint64 minimumDescriptionLength = 110;
inline constexpr qint64 maximumDescriptionLength = 160;
inline constexpr qint64 minimumWordCount = 50;

[[nodiscard]] QList<WebsiteLinkResult> linkFindings(const QList<WebsiteLinkResult> &results);
[[nodiscard]] qint64 linkFindingCount(const QList<WebsiteLinkResult> &results);
[[nodiscard]] QList<WebsiteMetadataFinding> metadataFindings(const QList<WebsiteCrawledPage> &pages);
[[nodiscard]] QList<WebsiteIndexingFinding> indexingFindings(const QList<WebsiteCrawledPage> &pages);
[[nodiscard]] QList<WebsiteImageFinding> imageFindings(const QList<WebsiteImageResult> &images);

// User-perceived characters (extended grapheme clusters), through ICU.
[[nodiscard]] qint64 characterCount(const QString &text);

} // namespace WebsiteAuditFindings
