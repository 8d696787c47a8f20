#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The Tailwind CSS colour reference: 26 families of 11 shades, 50 to 950, built once per
// process.
namespace TailwindColorTable {

struct Entry
{
    quint64 id = 0; // unique among the table's entries
    QString name;   // "slate-50"
    QString hex;    // "#f8fafc", the text a click copies
};

struct Family
{
    QString name; // "Slate"
    QList<Entry> entries;
};

[[nodiscard]] const QStringList &shadeLabels();
// The families in display order, Red first and Olive last.
[[nodiscard]] const QList<Family> &families();

// A colour from hex text: 3, 6 or 8 digits (alpha first) once letters and digits are kept at
// both ends; any other length gives the nearly invisible colour (1, 1, 0, alpha 1 over 255).
[[nodiscard]] QColor colorFromHex(const QString &text);
// White at 10 % opacity on a dark swatch, black at 10 % otherwise.
[[nodiscard]] QColor swatchBorderColor(const QString &hex);

} // namespace TailwindColorTable
