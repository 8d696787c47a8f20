#include "Components/WorldMap/WorldOutline.h"

#include "Components/WorldMap/RobinsonProjection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Ring = QList<QPointF>;

// Sutherland-Hodgman against one vertical line: keeps the side where (x - edge) * side >= 0.
Ring clipAgainst(const Ring &ring, double edge, double side)
{
    Ring out;
    const int n = int(ring.size());
    if (n == 0)
        return out;
    auto inside = [&](const QPointF &p) { return (p.x() - edge) * side >= 0; };
    auto cross = [&](const QPointF &a, const QPointF &b) {
        const double t = (edge - a.x()) / (b.x() - a.x());
        return QPointF(edge, a.y() + (b.y() - a.y()) * t);
    };
    for (int i = 0; i < n; ++i) {
        const QPointF &cur = ring[i];
        const QPointF &prev = ring[(i + n - 1) % n];
        if (inside(cur)) {
            if (!inside(prev))
                out.append(cross(prev, cur));
            out.append(cur);
        } else if (inside(prev)) {
            out.append(cross(prev, cur));
        }
    }
    return out;
}

// Adds the points of a ring to PATH as a closed polygon, walking the map's edge in small steps
// where two neighbours both lie on it, since the edge is curved once projected.
void addProjectedRing(QPainterPath &path, const Ring &ring)
{
    bool first = true;
    auto add = [&](double lat, double lon) {
        const auto p = RobinsonProjection::projectShifted(lat, lon);
        if (first)
            path.moveTo(p.x, p.y);
        else
            path.lineTo(p.x, p.y);
        first = false;
    };
    const int n = int(ring.size());
    for (int i = 0; i < n; ++i) {
        const QPointF &a = ring[i];
        add(a.y(), a.x());
        const QPointF &b = ring[(i + 1) % n];
        if (std::abs(a.x()) == 180.0 && a.x() == b.x()) {
            const int steps = int(std::abs(b.y() - a.y()) / 2.0);
            for (int s = 1; s < steps; ++s)
                add(a.y() + (b.y() - a.y()) * s / steps, a.x());
        }
    }
    path.closeSubpath();
}

} // namespace

std::optional<QList<QList<QPointF>>> WorldOutline::decodeTopology(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject topology = doc.object();
    if (topology.value(QLatin1String("type")).toString() != QLatin1String("Topology"))
        return std::nullopt;
    double sx = 1, sy = 1, tx = 0, ty = 0;
    bool quantized = false;
    const QJsonObject transform = topology.value(QLatin1String("transform")).toObject();
    if (!transform.isEmpty()) {
        const QJsonArray scale = transform.value(QLatin1String("scale")).toArray();
        const QJsonArray translate = transform.value(QLatin1String("translate")).toArray();
        if (scale.size() != 2 || translate.size() != 2)
            return std::nullopt;
        sx = scale[0].toDouble();
        sy = scale[1].toDouble();
        tx = translate[0].toDouble();
        ty = translate[1].toDouble();
        quantized = true;
    }
    QList<Ring> arcs;
    for (const QJsonValue &arcValue : topology.value(QLatin1String("arcs")).toArray()) {
        Ring arc;
        double x = 0, y = 0;
        for (const QJsonValue &pointValue : arcValue.toArray()) {
            const QJsonArray point = pointValue.toArray();
            if (point.size() < 2)
                return std::nullopt;
            if (quantized) {
                x += point[0].toDouble();
                y += point[1].toDouble();
                arc.append(QPointF(x * sx + tx, y * sy + ty));
            } else {
                arc.append(QPointF(point[0].toDouble(), point[1].toDouble()));
            }
        }
        arcs.append(arc);
    }
    const QJsonObject objects = topology.value(QLatin1String("objects")).toObject();
    if (objects.isEmpty())
        return std::nullopt;

    QList<Ring> rings;
    // A ring is a list of arc indexes; ~i walks arc i backwards. Shared end points are dropped.
    auto ringOf = [&](const QJsonArray &indexes) -> std::optional<Ring> {
        Ring ring;
        for (const QJsonValue &v : indexes) {
            const int index = v.toInt();
            const int arcIndex = index >= 0 ? index : ~index;
            if (arcIndex < 0 || arcIndex >= arcs.size())
                return std::nullopt;
            Ring arc = arcs[arcIndex];
            if (index < 0)
                std::reverse(arc.begin(), arc.end());
            if (!ring.isEmpty() && !arc.isEmpty())
                arc.removeFirst();
            ring.append(arc);
        }
        if (ring.size() > 1 && ring.first() == ring.last())
            ring.removeLast();
        return ring;
    };
    std::function<bool(const QJsonObject &)> addGeometry = [&](const QJsonObject &geometry) {
        const QString type = geometry.value(QLatin1String("type")).toString();
        const QJsonArray parts = geometry.value(QLatin1String("arcs")).toArray();
        if (type == QLatin1String("GeometryCollection")) {
            for (const QJsonValue &g : geometry.value(QLatin1String("geometries")).toArray())
                if (!addGeometry(g.toObject()))
                    return false;
            return true;
        }
        QList<QJsonArray> polygons;
        if (type == QLatin1String("Polygon"))
            polygons.append(parts);
        else if (type == QLatin1String("MultiPolygon"))
            for (const QJsonValue &p : parts)
                polygons.append(p.toArray());
        for (const QJsonArray &polygon : polygons)
            for (const QJsonValue &r : polygon) {
                auto ring = ringOf(r.toArray());
                if (!ring)
                    return false;
                if (ring->size() >= 3)
                    rings.append(*ring);
            }
        return true;
    };
    if (!addGeometry(objects.begin().value().toObject()))
        return std::nullopt;
    return rings;
}

QList<QList<QPointF>> WorldOutline::clipAtSeam(const QList<QPointF> &input)
{
    using RobinsonProjection::centralMeridian;
    QList<Ring> result;
    if (input.size() < 3)
        return result;
    // Longitudes moved to the central meridian and unwrapped, so a ring that touches the
    // antimeridian of its data (points written as -180 beside +179) stays in one piece.
    Ring ring;
    ring.reserve(input.size() + 2);
    double previous = input.first().x() - centralMeridian;
    for (const QPointF &p : input) {
        double lon = p.x() - centralMeridian;
        while (lon - previous > 180.0)
            lon -= 360.0;
        while (lon - previous < -180.0)
            lon += 360.0;
        ring.append(QPointF(lon, p.y()));
        previous = lon;
    }
    double closing = ring.first().x() - ring.last().x();
    while (closing > 180.0)
        closing -= 360.0;
    while (closing < -180.0)
        closing += 360.0;
    const double winding = ring.last().x() - ring.first().x() + closing;
    if (std::abs(winding) > 180.0) {
        // Winds once round a pole: close it along that pole.
        double meanLatitude = 0;
        for (const QPointF &p : ring)
            meanLatitude += p.y();
        const double pole = meanLatitude < 0 ? -90.0 : 90.0;
        const double endLon = ring.first().x() + winding;
        ring.append(QPointF(endLon, ring.first().y()));
        ring.append(QPointF(endLon, pole));
        ring.append(QPointF(ring.first().x(), pole));
    }
    double minX = ring.first().x(), maxX = minX;
    for (const QPointF &p : ring) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
    }
    // The map's strip is -180...180; copies of the ring a turn to either side cover the rest.
    for (int turn = -2; turn <= 2; ++turn) {
        const double offset = turn * 360.0;
        if (maxX + offset <= -180.0 || minX + offset >= 180.0)
            continue;
        Ring shifted;
        shifted.reserve(ring.size());
        for (const QPointF &p : ring)
            shifted.append(QPointF(p.x() + offset, p.y()));
        Ring clipped = clipAgainst(clipAgainst(shifted, -180.0, 1.0), 180.0, -1.0);
        if (clipped.size() >= 3)
            result.append(clipped);
    }
    return result;
}

WorldOutline::WorldOutline(const QList<QList<QPointF>> &rings)
{
    m_projected.setFillRule(Qt::OddEvenFill);
    for (const Ring &ring : rings)
        for (const Ring &piece : clipAtSeam(ring)) {
            addProjectedRing(m_projected, piece);
            ++m_ringCount;
        }
    // The boundary: the left edge from pole to pole, then the right edge back.
    Ring edge;
    for (int lat = 90; lat >= -90; lat -= 2)
        edge.append(QPointF(-180.0, lat));
    for (int lat = -90; lat <= 90; lat += 2)
        edge.append(QPointF(180.0, lat));
    bool first = true;
    for (const QPointF &p : edge) {
        const auto q = RobinsonProjection::projectShifted(p.y(), p.x());
        if (first)
            m_boundary.moveTo(q.x, q.y);
        else
            m_boundary.lineTo(q.x, q.y);
        first = false;
    }
    m_boundary.closeSubpath();
}

WorldOutline &WorldOutline::shared()
{
    static WorldOutline outline = [] {
        QFile file(QStringLiteral(":/WorldMap/land-110m.json"));
        QList<QList<QPointF>> rings;
        if (file.open(QIODevice::ReadOnly))
            rings = decodeTopology(file.readAll()).value_or(QList<QList<QPointF>>());
        return WorldOutline(rings);
    }();
    return outline;
}

void WorldOutline::scaleTo(QSizeF mapSize)
{
    if (mapSize == m_cachedSize)
        return;
    using namespace RobinsonProjection;
    QTransform t;
    t.scale(mapSize.width() / fullWidth, mapSize.height() / fullHeight);
    t.translate(180.0, halfHeight);
    m_cachedLand = t.map(m_projected);
    m_cachedBoundary = t.map(m_boundary);
    m_cachedSize = mapSize;
}

const QPainterPath &WorldOutline::landPath(QSizeF mapSize)
{
    scaleTo(mapSize);
    return m_cachedLand;
}

const QPainterPath &WorldOutline::boundaryPath(QSizeF mapSize)
{
    scaleTo(mapSize);
    return m_cachedBoundary;
}
