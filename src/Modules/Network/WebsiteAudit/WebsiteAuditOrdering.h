#pragma once

#include <QByteArray>
#include <QString>

// The order a file browser gives names (case-insensitive, runs of digits by value, in the
// user's locale), through ICU collation. Lists are sorted on precomputed sort keys so a sort
// of n entries collates each text once. Any thread: each thread keeps its own collator.
namespace WebsiteAuditOrdering {

[[nodiscard]] QByteArray sortKey(const QString &text);
// <0, 0 or >0.
[[nodiscard]] int compare(const QString &a, const QString &b);

} // namespace WebsiteAuditOrdering
