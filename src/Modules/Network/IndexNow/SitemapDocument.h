#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <optional>

// A random version-4 identifier for a row. Rows need ids unique within the process, not secret
// ones, so they come from a generator seeded once from the system instead of one system call
// per id (QUuid::createUuid() costs more than the parse of the row itself).
[[nodiscard]] QUuid newSitemapRowID();

// One page entry of a sitemap. Every row gets its own id, so a page read twice is two rows.
struct SitemapURL
{
    QUuid id = newSitemapRowID();
    QString url;
    QString status = QStringLiteral("Pending");
    std::optional<QDateTime> lastModified;
};

// What one downloaded sitemap document holds.
struct SitemapDocument
{
    QList<SitemapURL> urls; // "url" entries, in document order
    // Trimmed "loc" texts of the "sitemap" entries of an index, in document order, duplicates
    // kept; the caller decides which are addresses worth fetching.
    QStringList childSitemaps;
    // Set when the body is not well-formed XML. Rows are then dropped, but children met before
    // the fault are kept: they are fetched all the same.
    std::optional<QString> parseError;
    // Set when the document held more than the row limit given to the parser; the rows stop there.
    bool truncated = false;
};

// Reads a sitemap document (a URL set or a sitemap index). Element names are compared as
// written, prefix included; CDATA text is ignored. At most MAXROWS rows are kept.
[[nodiscard]] SitemapDocument parseSitemapDocument(const QByteArray &body,
                                                   qsizetype maxRows = qsizetype(1) << 30);

// The internet date-time form with fractional seconds and nothing looser:
// "2024-05-01T10:00:00.000+02:00" or "2024-05-01T08:00:00.123Z". A date alone, a time without
// fractional seconds or a zone without minutes gives nothing. The result is in UTC.
[[nodiscard]] std::optional<QDateTime> parseSitemapDate(QStringView text);
