#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Texts the four finding panels share. Plain functions over the model's lists,
// worked out afresh at every use; main thread or any other.
namespace WebsiteAuditPanelText {

// What a table or a details pane writes for an absent value.
[[nodiscard]] QString absent(); // "—"
[[nodiscard]] QString valueText(const std::optional<QString> &value); // the value, or "—"
[[nodiscard]] QString valueTooltip(const std::optional<QString> &value); // the value, or "No value"
[[nodiscard]] QString numberText(const std::optional<qint64> &number); // decimal, or "—"

// "12 links checked · 3 issues"; NOUN is singular ("link", "page", "image").
[[nodiscard]] QString checkedSummary(qint64 checked, const QString &noun, qint64 issues);
// "Filter" with every kind on, else "Filter (3 of 4)".
[[nodiscard]] QString filterTitle(qsizetype selected, qsizetype total);
// A filter item's label: the kind's title and its count, "Missing H1 (3)".
[[nodiscard]] QString filterItemTitle(const QString &title, qint64 count);
// The badge of a details pane's "Issue" row: "Error" or "Warning".
[[nodiscard]] QString severityLabel(WebsiteIssueSeverity severity);

// The first crawled page that ends at PAGEURL (its final address, else its requested one).
[[nodiscard]] const WebsiteCrawledPage *findingPage(const QList<WebsiteCrawledPage> &pages,
                                                    const QString &pageURL);

// The first of VISIBLE whose id is SELECTION; none without a selection or a match.
template<typename Row>
[[nodiscard]] std::optional<Row> selected(const QList<Row> &visible,
                                          const std::optional<QString> &selection)
{
    if (!selection)
        return std::nullopt;
    for (const Row &row : visible) {
        if (row.id() == *selection)
            return row;
    }
    return std::nullopt;
}

// One label and value fact of a details pane.
struct DetailFact
{
    QString label;
    QString value;
    friend bool operator==(const DetailFact &, const DetailFact &) = default;
};

} // namespace WebsiteAuditPanelText
