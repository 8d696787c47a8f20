#include "Modules/Network/WebsiteAudit/WebsiteAuditPanelText.h"

namespace WebsiteAuditPanelText {

QString absent()
{
    return QStringLiteral("\u2014");
}

QString valueText(const std::optional<QString> &value)
{
    return value.value_or(absent());
}

QString valueTooltip(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("No value"));
}

QString numberText(const std::optional<qint64> &number)
{
    return number ? QString::number(*number) : absent();
}

QString checkedSummary(qint64 checked, const QString &noun, qint64 issues)
{
    return QString::number(checked) + u' ' + noun + (checked == 1 ? u"" : u"s")
        + u" checked \u00b7 " + QString::number(issues) + (issues == 1 ? u" issue" : u" issues");
}

QString filterTitle(qsizetype selected, qsizetype total)
{
    if (selected == total)
        return QStringLiteral("Filter");
    return QStringLiteral("Filter (%1 of %2)").arg(selected).arg(total);
}

QString filterItemTitle(const QString &title, qint64 count)
{
    return title + QStringLiteral(" (%1)").arg(count);
}

QString severityLabel(WebsiteIssueSeverity severity)
{
    return severity == WebsiteIssueSeverity::error ? QStringLiteral("Error")
                                                   : QStringLiteral("Warning");
}

const WebsiteCrawledPage *findingPage(const QList<WebsiteCrawledPage> &pages,
                                      const QString &pageURL)
{
    for (const WebsiteCrawledPage &page : pages) {
        if (page.finalURL.value_or(page.requestedURL) == pageURL)
            return &page;
    }
    return nullptr;
}

} // namespace WebsiteAuditPanelText
