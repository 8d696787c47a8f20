#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// One place on the world map: a small round marker with a white symbol on a coloured disc.
struct WorldMapMarker
{
    QString id;
    double latitude = 0;
    double longitude = 0;
    QColor color;
    // "checkmark", "minus", "xmark", "ellipsis", "stop.fill"; anything else draws a dot.
    QString symbol;
    QString toolTip;

    friend bool operator==(const WorldMapMarker &, const WorldMapMarker &) = default;
};

// The world in the Robinson projection with markers on it, shared by the DNS propagation check
// and the IP location tool. It keeps no selection of its own: the owner hands in the selected
// marker and hears of clicks. The land picture is drawn once per size and theme.
class RobinsonWorldMapView final : public QWidget
{
    Q_OBJECT
public:
    explicit RobinsonWorldMapView(QWidget *parent = nullptr);

    // Markers in drawing order: a later one lies above an earlier one.
    void setMarkers(const QList<WorldMapMarker> &markers);
    [[nodiscard]] const QList<WorldMapMarker> &markers() const { return m_markers; }
    void setSelectedID(const std::optional<QString> &id);
    [[nodiscard]] std::optional<QString> selectedID() const { return m_selectedID; }

    // Centre of a marker in widget coordinates, and the marker under a point (topmost first).
    [[nodiscard]] QPointF markerCenter(const WorldMapMarker &marker) const;
    [[nodiscard]] std::optional<QString> markerAt(QPointF point) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

    // Side of the marker's disc and of the selection ring, in points.
    static constexpr double markerDiameter = 12.0;
    static constexpr double selectedScale = 1.15;

Q_SIGNALS:
    void markerClicked(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintMarker(QPainter &painter, const WorldMapMarker &marker, bool selected) const;
    const QPixmap &landPicture();

    QList<WorldMapMarker> m_markers;
    std::optional<QString> m_selectedID;
    qreal m_selectedScale = 1.0;
    QVariantAnimation *m_selectionAnimation = nullptr;
    QPixmap m_picture;
    QSize m_pictureSize;
    bool m_pictureDark = false;
};
