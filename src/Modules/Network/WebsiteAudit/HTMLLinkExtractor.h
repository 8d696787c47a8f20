#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct ExtractedWebsiteLink
{
    QString url;
    QString anchorText;
    QString originalHref;
    friend bool operator==(const ExtractedWebsiteLink &, const ExtractedWebsiteLink &) = default;
};

struct ExtractedWebsiteImage
{
    QString url;
    std::optional<QString> altText;
    bool hasAltAttribute = false;
    bool checksAltText = false;
    QString originalSource;
    friend bool operator==(const ExtractedWebsiteImage &, const ExtractedWebsiteImage &) = default;
};

struct ExtractedWebsitePageContent
{
    QList<ExtractedWebsiteLink> links;
    QList<ExtractedWebsiteImage> images;
    WebsitePageMetadata metadata;
    WebsitePageIndexing indexing;
};

// What the audit reads from one page's HTML: links, images, metadata and robots/canonical
// signals. Parsed with gumbo (an HTML5 tree builder that accepts any input); the few selectors
// needed are matched by our own small matcher. Stateless, any thread.
namespace HTMLLinkExtractor {

// HTML is UTF-8; BASEURL is the page's final address in the audit's normal form. None only
// when the parser gives no document.
[[nodiscard]] std::optional<ExtractedWebsitePageContent> content(const QByteArray &html,
                                                                 const QString &baseURL);
// Robots directive lists (meta contents or one X-Robots-Tag value) as one set of tokens.
[[nodiscard]] QSet<QString> robotsDirectives(const QStringList &texts);

} // namespace HTMLLinkExtractor
