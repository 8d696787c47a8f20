#include "Modules/Network/WebsiteAudit/WebsiteAuditCSV.h"

#include "Modules/Network/WebsiteAudit/WebsiteURLNormalizer.h"

namespace {

QString number(const std::optional<qint64> &value) { return value ? QString::number(*value) : QString(); }

std::optional<WebsiteAuditCSV::Export> make(WebsiteAuditPanel panel, const QString &input,
                                            const QList<WebsiteCrawledPage> &pages,
                                            const QStringList &headers, const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return WebsiteAuditCSV::Export{WebsiteAuditCSV::fileName(panel, input, pages),
                                   WebsiteAuditCSV::text(headers, rows)};
}

} // namespace

namespace WebsiteAuditCSV {

QString rawValue(WebsiteAuditPanel panel)
{
    return WebsiteAuditPanels::rawValue(panel);
}

QString fileName(WebsiteAuditPanel panel, const QString &input, const QList<WebsiteCrawledPage> &crawledPages)
{
    std::optional<QString> host = WebsiteURLNormalizer::host(input);
    if (!host || host->isEmpty()) {
        host = crawledPages.isEmpty() ? std::nullopt : WebsiteURLNormalizer::host(crawledPages.front().requestedURL);
        if (!host || host->isEmpty())
            host = QStringLiteral("website");
    }
    return QStringLiteral("brindlex-") + host->toLower().replace(u'.', u'-') + u'-' + rawValue(panel).toLower()
        + QStringLiteral(".csv");
}

std::optional<Export> overview(const QString &input, const QList<WebsiteCrawledPage> &pages)
{
    QList<QStringList> rows;
    for (const WebsiteCrawledPage &page : pages)
        rows.append({page.statusText(), page.requestedURL, number(page.statusCode), number(page.linksFound)});
    return make(WebsiteAuditPanel::overview, input, pages,
                {QStringLiteral("Status"), QStringLiteral("URL"), QStringLiteral("HTTP"), QStringLiteral("Links Found")}, rows);
}

std::optional<Export> links(const QString &input, const QList<WebsiteCrawledPage> &pages,
                            const QList<WebsiteLinkResult> &visible)
{
    QList<QStringList> rows;
    for (const WebsiteLinkResult &link : visible)
        rows.append({link.statusText(), link.destinationURL, link.finalURL.value_or(QString()),
                     number(link.statusCode), ::rawValue(link.kind)});
    return make(WebsiteAuditPanel::links, input, pages,
                {QStringLiteral("Status"), QStringLiteral("URL"), QStringLiteral("Final URL"), QStringLiteral("HTTP"),
                 QStringLiteral("Type")}, rows);
}

std::optional<Export> metadata(const QString &input, const QList<WebsiteCrawledPage> &pages,
                               const QList<WebsiteMetadataFinding> &visible)
{
    QList<QStringList> rows;
    for (const WebsiteMetadataFinding &finding : visible)
        rows.append({WebsiteIssues::title(finding.issue), finding.pageURL, finding.value.value_or(QString()),
                     number(finding.count)});
    return make(WebsiteAuditPanel::metadata, input, pages,
                {QStringLiteral("Issue"), QStringLiteral("URL"), QStringLiteral("Value"), QStringLiteral("Count")}, rows);
}

std::optional<Export> indexing(const QString &input, const QList<WebsiteCrawledPage> &pages,
                               const QList<WebsiteIndexingFinding> &visible)
{
    QList<QStringList> rows;
    for (const WebsiteIndexingFinding &finding : visible)
        rows.append({WebsiteIssues::title(finding.issue), finding.pageURL, finding.value.value_or(QString()),
                     number(finding.statusCode)});
    return make(WebsiteAuditPanel::indexing, input, pages,
                {QStringLiteral("Issue"), QStringLiteral("URL"), QStringLiteral("Value"), QStringLiteral("HTTP")}, rows);
}

std::optional<Export> images(const QString &input, const QList<WebsiteCrawledPage> &pages,
                             const QList<WebsiteImageFinding> &visible)
{
    QList<QStringList> rows;
    for (const WebsiteImageFinding &finding : visible)
        rows.append({WebsiteIssues::title(finding.issue), finding.imageURL, finding.sourceURL.value_or(QString()),
                     finding.value.value_or(QString()), number(finding.statusCode)});
    return make(WebsiteAuditPanel::images, input, pages,
                {QStringLiteral("Issue"), QStringLiteral("Image URL"), QStringLiteral("Page URL"), QStringLiteral("Value"),
                 QStringLiteral("HTTP")}, rows);
}

QString text(const QStringList &headers, const QList<QStringList> &rows)
{
    QString out;
    const auto line = [&out](const QStringList &fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out.append(u',');
            out.append(field(fields[i]));
        }
        out.append(QStringLiteral("\r\n"));
    };
    line(headers);
    for (const QStringList &row : rows)
        line(row);
    return out;
}

QString field(const QString &value)
{
    QString text = value;
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            text.prepend(u'\'');
    }
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace WebsiteAuditCSV
