#pragma once

#include <QPointF>
#include <QSizeF>

#include <array>

// The Robinson projection the resolver and IP maps are drawn in: the published table of parallel
// lengths and distances at 5-degree steps, interpolated linearly, with the central meridian at
// 11 degrees east so that no populated land is cut by the map's edge.
namespace RobinsonProjection {

// Lengths of the parallels relative to the equator, one per 5 degrees from 0 to 90.
inline constexpr std::array<double, 19> xCoefficients {
    1.0000, 0.9986, 0.9954, 0.9900, 0.9822, 0.9730, 0.9600, 0.9427, 0.9216, 0.8962,
    0.8679, 0.8350, 0.7986, 0.7597, 0.7186, 0.6732, 0.6213, 0.5722, 0.5322,
};
// Distances of the parallels from the equator relative to the pole's.
inline constexpr std::array<double, 19> yCoefficients {
    0.0000, 0.0620, 0.1240, 0.1860, 0.2480, 0.3100, 0.3720, 0.4340, 0.4958, 0.5571,
    0.6176, 0.6769, 0.7346, 0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1.0000,
};

inline constexpr double centralMeridian = 11.0;
// Half the projected height in degree units (0.5072 x 180).
inline constexpr double halfHeight = 91.296;
inline constexpr double fullWidth = 360.0;
inline constexpr double fullHeight = 182.592;
inline constexpr double aspectRatio = fullWidth / fullHeight;

// x from -180 to 180; y from -91.296 (north pole) to 91.296 (south pole), so y grows downwards.
struct ProjectedPoint
{
    double x = 0;
    double y = 0;
};

// VALUE brought into -180...180 by adding or subtracting 360 once.
[[nodiscard]] double wrappedLongitude(double value);
[[nodiscard]] constexpr double interpolate(double a, double b, double t) { return a + (b - a) * t; }
[[nodiscard]] ProjectedPoint project(double latitude, double longitude);
// The horizontal factor and vertical position of a latitude (clamped to -90...90), shared by
// project() and by outline code that works on longitudes already moved to the central meridian.
[[nodiscard]] ProjectedPoint projectShifted(double latitude, double shiftedLongitude);

} // namespace RobinsonProjection

// Where the projected world sits inside a view: the largest rectangle of the map's proportion
// that fits, centred.
struct RobinsonMapLayout
{
    explicit RobinsonMapLayout(QSizeF containerSize);

    QSizeF mapSize;
    QPointF mapOrigin;

    // View coordinates (origin top-left, y down) of a place: the centre of its marker.
    [[nodiscard]] QPointF position(double latitude, double longitude) const;
    [[nodiscard]] QPointF position(RobinsonProjection::ProjectedPoint point) const;
};
