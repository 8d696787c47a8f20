#include "Components/WorldMap/RobinsonWorldMapView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

WorldMapMarker marker(const QString &id, double lat, double lon, QColor color = Qt::red)
{
    return WorldMapMarker { id, lat, lon, color, QStringLiteral("checkmark"), id };
}

TEST(RobinsonWorldMapView, ClickingAMarkerReportsTheTopmostOne)
{
    RobinsonWorldMapView view;
    view.resize(720, 366);
    view.setMarkers({ marker(QStringLiteral("under"), 48.8, 2.3), marker(QStringLiteral("over"), 48.8, 2.3),
                      marker(QStringLiteral("tokyo"), 35.7, 139.7) });
    view.show();
    QSignalSpy clicked(&view, &RobinsonWorldMapView::markerClicked);
    const QPointF paris = view.markerCenter(view.markers()[0]);
    QTest::mouseClick(&view, Qt::LeftButton, {}, paris.toPoint());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("over"));
    // Away from every marker nothing is reported; the selection is the owner's to set.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(view.selectedID().has_value());
    view.setSelectedID(QStringLiteral("tokyo"));
    EXPECT_EQ(view.selectedID(), QStringLiteral("tokyo"));
}

TEST(RobinsonWorldMapView, DrawsLandAndMarkersInTheirColours)
{
    RobinsonWorldMapView view;
    view.resize(720, 366);
    view.setMarkers({ marker(QStringLiteral("a"), 0, 11, QColor(31, 148, 61)) });
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPointF c = view.markerCenter(view.markers()[0]);
    // The disc's colour shows beside its white symbol.
    const QColor atMarker = image.pixelColor(QPoint(qRound(c.x() - 3), qRound(c.y() - 3)));
    EXPECT_NEAR(atMarker.red(), 31, 6);
    EXPECT_NEAR(atMarker.green(), 148, 6);
    EXPECT_NEAR(atMarker.blue(), 61, 6);
    // Corners outside the curved edge stay empty; the map's middle is painted.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_GT(image.pixelColor(360, 60).alpha(), 0);
}

} // namespace
