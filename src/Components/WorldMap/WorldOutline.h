#pragma once

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

// The land of the world map: Natural Earth's outlines (npm world-atlas, as TopoJSON) cut at the
// map's seam (the meridian opposite the central one) before they are projected, so that no
// polygon that crosses the seam streaks across the map. The projected outline is kept in
// projection units and scaled once per map size. One shared instance, used on the main thread.
class WorldOutline final
{
public:
    // The outline of the land shipped among the resources (":/WorldMap/land-110m.json").
    static WorldOutline &shared();

    // Rings in degrees (x longitude, y latitude), as decoded from a TopoJSON topology's first
    // object; nothing when the document is not such a topology.
    [[nodiscard]] static std::optional<QList<QList<QPointF>>> decodeTopology(const QByteArray &json);
    // RING cut at the seam, in longitudes moved to the central meridian (-180...180): one or
    // more closed polygons, none of which crosses the seam. A ring that winds once round the
    // pole (Antarctica) is closed along that pole first.
    [[nodiscard]] static QList<QList<QPointF>> clipAtSeam(const QList<QPointF> &ring);

    explicit WorldOutline(const QList<QList<QPointF>> &rings);

    // The land in projection units (x -180...180, y -91.296...91.296, y down).
    [[nodiscard]] const QPainterPath &projected() const { return m_projected; }
    // The map's own boundary (the curved left and right edges and the flat poles), same units.
    [[nodiscard]] const QPainterPath &boundary() const { return m_boundary; }
    // Both paths fitted into a map of SIZE at its top-left corner, cached for the last size.
    [[nodiscard]] const QPainterPath &landPath(QSizeF mapSize);
    [[nodiscard]] const QPainterPath &boundaryPath(QSizeF mapSize);
    [[nodiscard]] int ringCount() const { return m_ringCount; }

private:
    void scaleTo(QSizeF mapSize);

    QPainterPath m_projected;
    QPainterPath m_boundary;
    int m_ringCount = 0;
    QSizeF m_cachedSize;
    QPainterPath m_cachedLand;
    QPainterPath m_cachedBoundary;
};
