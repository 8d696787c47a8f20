#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The 51 named colours of the application's resources, each reached by family and shade
// (amber100) or by its catalog name ("amber_100"). The regex views and the time inspector's
// hour timeline use them.
namespace NamedColors {

// The colour of a catalog name such as "neutral_900"; nothing for a name not in the catalog.
[[nodiscard]] std::optional<QColor> color(const QString &catalogName);
// Every catalog name, in family order.
[[nodiscard]] QStringList catalogNames();

[[nodiscard]] QColor amber100();
[[nodiscard]] QColor amber200();
[[nodiscard]] QColor amber600();
[[nodiscard]] QColor amber700();
[[nodiscard]] QColor amber800();
[[nodiscard]] QColor blue50();
[[nodiscard]] QColor blue100();
[[nodiscard]] QColor blue200();
[[nodiscard]] QColor blue500();
[[nodiscard]] QColor blue800();
[[nodiscard]] QColor cyan200();
[[nodiscard]] QColor cyan800();
[[nodiscard]] QColor emerald200();
[[nodiscard]] QColor emerald800();
[[nodiscard]] QColor fuchsia200();
[[nodiscard]] QColor fuchsia800();
[[nodiscard]] QColor green100();
[[nodiscard]] QColor green200();
[[nodiscard]] QColor green600();
[[nodiscard]] QColor green800();
[[nodiscard]] QColor indigo200();
[[nodiscard]] QColor indigo800();
[[nodiscard]] QColor lime200();
[[nodiscard]] QColor lime800();
[[nodiscard]] QColor neutral300();
[[nodiscard]] QColor neutral900();
[[nodiscard]] QColor orange200();
[[nodiscard]] QColor orange800();
[[nodiscard]] QColor pink50();
[[nodiscard]] QColor pink200();
[[nodiscard]] QColor pink500();
[[nodiscard]] QColor pink600();
[[nodiscard]] QColor pink800();
[[nodiscard]] QColor purple200();
[[nodiscard]] QColor purple800();
[[nodiscard]] QColor red200();
[[nodiscard]] QColor red800();
[[nodiscard]] QColor rose200();
[[nodiscard]] QColor rose800();
[[nodiscard]] QColor sky200();
[[nodiscard]] QColor sky800();
[[nodiscard]] QColor teal200();
[[nodiscard]] QColor teal800();
[[nodiscard]] QColor violet200();
[[nodiscard]] QColor violet500();
[[nodiscard]] QColor violet600();
[[nodiscard]] QColor violet800();
[[nodiscard]] QColor yellow100();
[[nodiscard]] QColor yellow200();
[[nodiscard]] QColor yellow500();
[[nodiscard]] QColor yellow800();

} // namespace NamedColors
