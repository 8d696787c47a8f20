#pragma once

#include <QColor>
#include <QJsonValue>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <variant>
#include <vector>

enum class RulerColor { red, orange, yellow, green, mint, teal, cyan, blue, indigo, purple, pink, gray, black, white };

namespace RulerColors {

inline constexpr std::array<RulerColor, 14> allCases{
    RulerColor::red,    RulerColor::orange, RulerColor::yellow, RulerColor::green, RulerColor::mint,
    RulerColor::teal,   RulerColor::cyan,   RulerColor::blue,   RulerColor::indigo, RulerColor::purple,
    RulerColor::pink,   RulerColor::gray,   RulerColor::black,  RulerColor::white};

[[nodiscard]] QString rawValue(RulerColor color);
// Exact, case-sensitive match of the fourteen names.
[[nodiscard]] std::optional<RulerColor> fromRawValue(QStringView raw);
// The drawing colour; the system colours take the dark appearance's values when DARK is set.
[[nodiscard]] QColor color(RulerColor color, bool dark = false);
// The ruler's own red (not the system red).
[[nodiscard]] QColor accent();

} // namespace RulerColors

struct DistanceMeasurement
{
    enum class Endpoint { start, end };

    QUuid id = QUuid::createUuid();
    QPointF start;
    QPointF end;
    RulerColor color = RulerColor::red;

    // The segment's length in image units.
    [[nodiscard]] double distance() const;
    // Coordinates compare exactly (QPointF's own comparison is fuzzy).
    bool operator==(const DistanceMeasurement &other) const;
};

struct AngleMeasurement
{
    enum class Point { first, vertex, second };

    QUuid id = QUuid::createUuid();
    QPointF first;
    QPointF vertex;
    QPointF second;
    RulerColor color = RulerColor::red;

    // The unsigned angle between the arms at the vertex, 0 to 180; 0 when an arm has no length.
    [[nodiscard]] double degrees() const;
    bool operator==(const AngleMeasurement &other) const;
};

// One measurement of the ruler's list: a distance or an angle. Points are in image coordinates
// (origin at the image's top-left corner, y downward).
struct RulerAnnotation
{
    std::variant<DistanceMeasurement, AngleMeasurement> value;

    [[nodiscard]] QUuid id() const;
    [[nodiscard]] const DistanceMeasurement *distance() const { return std::get_if<DistanceMeasurement>(&value); }
    [[nodiscard]] const AngleMeasurement *angle() const { return std::get_if<AngleMeasurement>(&value); }
    [[nodiscard]] DistanceMeasurement *distance() { return std::get_if<DistanceMeasurement>(&value); }
    [[nodiscard]] AngleMeasurement *angle() { return std::get_if<AngleMeasurement>(&value); }
    [[nodiscard]] RulerColor color() const;
    bool operator==(const RulerAnnotation &other) const = default;
};

// Exact comparison of two points.
[[nodiscard]] inline bool rulerSamePoint(QPointF a, QPointF b)
{
    return a.x() == b.x() && a.y() == b.y();
}

using RulerAnnotations = std::vector<RulerAnnotation>;

// Why a stored value could not be read.
struct RulerDecodeError
{
    QString description;
};

// The stored JSON form: {"distance":{"_0":{"id":…,"start":[x,y],"end":[x,y],"color":"red"}}},
// members in that order, upper-case identifiers. Any thread.
namespace RulerJSON {

// Compact text; nothing when a coordinate is not finite (JSON cannot hold it).
[[nodiscard]] bool appendAnnotation(const RulerAnnotation &annotation, QString &out);
[[nodiscard]] bool appendPoint(QPointF point, QString &out);
[[nodiscard]] QString uuidText(const QUuid &id);

// Reads one annotation; member order does not matter, unknown members are ignored.
[[nodiscard]] std::variant<RulerAnnotation, RulerDecodeError> readAnnotation(const QJsonValue &value);
[[nodiscard]] std::optional<QPointF> readPoint(const QJsonValue &value);

extern const QString invalidKeyCount;
extern const QString missingValue;
extern const QString wrongFormat;

} // namespace RulerJSON
