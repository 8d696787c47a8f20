#pragma once

#include <QList>
#include <QString>

// One row of an inspector detail table: a label, its value and the value's colour.
struct InspectorDetailRow
{
    enum class Tone { secondary, red };
    QString label;
    QString value;
    Tone tone = Tone::secondary;
    friend bool operator==(const InspectorDetailRow &, const InspectorDetailRow &) = default;
};
