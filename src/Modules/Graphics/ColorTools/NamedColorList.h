#pragma once

#include "Extensions/ColorExtensions.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// An ordered list of named colours with the nearest-entry search every colour tool names
// colours by: Euclidean distance in RGB, the earliest entry winning a tie. An entry whose hex
// text is not six characters after one optional "#" is infinitely far; a two-digit group that
// is not hexadecimal counts as 0.
class NamedColorList
{
public:
    struct Entry
    {
        QString hex;
        QString name;
    };

    NamedColorList() = default;
    explicit NamedColorList(std::vector<Entry> entries);

    // A JSON array of objects with the string members "hex" and "name"; nothing when the text
    // is not such an array or any entry lacks either member.
    [[nodiscard]] static std::optional<NamedColorList> fromJson(const QByteArray &json);
    // The application's list (the resource "named_colors.json"), read once; empty when the
    // resource cannot be read.
    [[nodiscard]] static const NamedColorList &shared();

    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }
    // Position of the nearest entry; nothing for an empty list.
    [[nodiscard]] std::optional<size_t> nearestIndex(const ColorExtensions::RGB &color) const;
    [[nodiscard]] std::optional<QString> nearestName(const ColorExtensions::RGB &color) const;
    // The distance of COLOR to one hex text by the rule above.
    [[nodiscard]] static double distance(const ColorExtensions::RGB &color, QStringView hex);

private:
    struct Point
    {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool readable = false;
    };

    std::vector<Entry> m_entries;
    std::vector<Point> m_points;
};
