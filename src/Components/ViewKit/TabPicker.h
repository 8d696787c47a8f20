#pragma once

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <optional>

class QButtonGroup;

// Pane switchers made from a tab enumeration: one segment per case, in case order, titled by
// the case's raw value capitalised word by word. The selected tab belongs to the tool: it sets
// the selection, and hears of the user's pick through selected() (also when the segment picked
// is already selected). Tools pass their cases' raw values and map indices to their cases.
namespace TabPickers {

// "helloWorld" gives "Helloworld", "request body" gives "Request Body": in every run of
// characters between spaces, tabs and line breaks the first character becomes upper case and
// the others lower case.
[[nodiscard]] QString segmentTitle(const QString &rawValue);

} // namespace TabPickers

// The desktop's own segmented control at small size (the JSON editor's side panel, the regex
// tester's result pane, the HTTP response view), as wide as its segments, with 5 points of
// padding above, below and before it.
class TabPicker final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int controlPadding = 5;

    TabPicker(const QStringList &rawValues, int selectedIndex, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] QStringList titles() const { return m_titles; }

Q_SIGNALS:
    void selected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QButtonGroup *m_group = nullptr;
    QStringList m_titles;
    int m_selected = 0;
};

// The layout of CustomTabPicker's segments: all as wide as the widest (or as a minimum total
// width asks), side by side without spacing.
namespace EqualWidthTabLayout {

// The widest width and the tallest height among IDEAL sizes.
[[nodiscard]] QSizeF maximumSubviewSize(const QList<QSizeF> &ideal);
// The control's size: the larger of the minimum width and widest times count, by the tallest.
[[nodiscard]] QSizeF sizeThatFits(const QList<QSizeF> &ideal, std::optional<qreal> minimumWidth);
// The segments' frames within BOUNDS.
[[nodiscard]] QList<QRectF> placeSubviews(const QRectF &bounds, const QList<QSizeF> &ideal);

} // namespace EqualWidthTabLayout

// A segmented control drawn here (the website audit's panels): equal-width segments, a count
// badge on segments with a count of 1 or more, an optional minimum total width, and thin
// dividers that vanish beside the selected and the pressed segment.
class CustomTabPicker final : public QWidget
{
    Q_OBJECT
public:
    CustomTabPicker(const QStringList &rawValues, int selectedIndex, const QMap<int, int> &badgeCounts,
                    std::optional<qreal> minimumWidth, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    void setBadgeCounts(const QMap<int, int> &badgeCounts);
    [[nodiscard]] std::optional<int> pressedIndex() const { return m_pressed; }

    // Whether the divider at the leading edge of segment INDEX shows: never for the first, and
    // not when it or its left neighbour is selected or pressed.
    [[nodiscard]] bool shouldShowDivider(int index) const;
    // The ideal size of each segment, and where each lies now.
    [[nodiscard]] QList<QSizeF> idealSegmentSizes() const;
    [[nodiscard]] QList<QRectF> segmentRects() const;
    [[nodiscard]] QString badgeText(int index) const;
    // A segment's pressed state changed: a press records its segment, the end of a press clears
    // the record only when it still names that segment.
    void pressedStateChanged(int index, bool isPressed);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void selected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] int segmentAt(QPointF point) const;
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QFont badgeFont() const;

    QStringList m_titles;
    int m_selected = 0;
    QMap<int, int> m_badgeCounts;
    std::optional<qreal> m_minimumWidth;
    std::optional<int> m_pressed;
    // The segment the mouse went down on, and whether the pointer is still over it (a button
    // is pressed only while the pointer stays inside it).
    std::optional<int> m_pressOrigin;
    bool m_pressInside = false;
};
