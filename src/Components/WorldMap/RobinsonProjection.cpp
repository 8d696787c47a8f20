#include "Components/WorldMap/RobinsonProjection.h"

#include <algorithm>
#include <cmath>

namespace RobinsonProjection {

double wrappedLongitude(double value)
{
    if (value < -180.0)
        return value + 360.0;
    if (value > 180.0)
        return value - 360.0;
    return value;
}

ProjectedPoint projectShifted(double latitude, double shiftedLongitude)
{
    const double lat = latitude <= -90.0 ? -90.0 : (latitude > 90.0 ? 90.0 : latitude);
    const double f = std::abs(lat) / 5.0;
    const int i = int(f);
    const int a = std::min(i, 18);
    const int b = std::min(i, 17) + 1;
    const double t = f - a;
    const double px = interpolate(xCoefficients[a], xCoefficients[b], t);
    const double py = interpolate(yCoefficients[a], yCoefficients[b], t);
    return { shiftedLongitude * px, lat < 0 ? py * halfHeight : py * -halfHeight };
}

ProjectedPoint project(double latitude, double longitude)
{
    const double lon = longitude <= -180.0 ? -180.0 : (longitude > 180.0 ? 180.0 : longitude);
    return projectShifted(latitude, wrappedLongitude(lon - centralMeridian));
}

} // namespace RobinsonProjection

RobinsonMapLayout::RobinsonMapLayout(QSizeF containerSize)
{
    using namespace RobinsonProjection;
    const double w = containerSize.width();
    const double h = containerSize.height();
    const double s = std::min(h / fullHeight, w / fullWidth);
    mapSize = QSizeF(fullWidth * s, fullHeight * s);
    mapOrigin = QPointF((w - fullWidth * s) * 0.5, (h - fullHeight * s) * 0.5);
}

QPointF RobinsonMapLayout::position(RobinsonProjection::ProjectedPoint p) const
{
    using namespace RobinsonProjection;
    return { (p.x + 180.0) / fullWidth * mapSize.width() + mapOrigin.x(),
             (p.y + halfHeight) / fullHeight * mapSize.height() + mapOrigin.y() };
}

QPointF RobinsonMapLayout::position(double latitude, double longitude) const
{
    return position(RobinsonProjection::project(latitude, longitude));
}
