#include "Components/ViewKit/TabPicker.h"

#include "Extensions/SystemColors.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The platform's unemphasized selection: a quiet grey between the window and its text.
QColor unemphasizedSelectedContentBackground(const QPalette &palette)
{
    return withAlpha(palette.color(QPalette::WindowText), SystemColors::isDark(palette) ? 0.22 : 0.14);
}

constexpr qreal segmentHeight = 20;
constexpr qreal labelPadding = 10;
constexpr qreal badgeSpacing = 4;

// One segment of TabPicker, drawn as CustomTabPicker draws its segments: the style's checked
// tool button is a sunken, darker button, which in a dark palette reads as the unselected one.
class TabSegment final : public QToolButton
{
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * labelPadding)),
                     int(std::ceil(std::max(segmentHeight, metrics.height() + 6))));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette palette = this->palette();
        const QColor primary = palette.color(QPalette::WindowText);
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isDown() || isChecked()) {
            QPainterPath fill;
            fill.addRoundedRect(bounds, 5, 5);
            painter.fillPath(fill, isDown() ? withAlpha(primary, 0.16)
                                            : unemphasizedSelectedContentBackground(palette));
        }
        if (hasFocus()) {
            painter.setPen(QPen(palette.color(QPalette::Highlight), 1.5));
            painter.drawRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), 4.5, 4.5);
        }
        painter.setPen(isChecked() ? palette.color(QPalette::WindowText)
                                   : palette.color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(bounds, Qt::AlignCenter, text());
    }
};

} // namespace

QString TabPickers::segmentTitle(const QString &rawValue)
{
    QString title = rawValue;
    bool wordStart = true;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            wordStart = true;
            continue;
        }
        title[i] = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return title;
}

// MARK: - TabPicker

TabPicker::TabPicker(const QStringList &rawValues, int selectedIndex, QWidget *parent)
    : QWidget(parent), m_selected(selectedIndex)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(controlPadding, controlPadding, 0, controlPadding);
    row->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    QFont small = font();
    small.setPointSizeF(std::max(8.0, small.pointSizeF() - 1));
    for (qsizetype i = 0; i < rawValues.size(); ++i) {
        const QString title = TabPickers::segmentTitle(rawValues[i]);
        m_titles.append(title);
        auto *segment = new TabSegment(this);
        segment->setText(title);
        segment->setCheckable(true);
        segment->setFont(small);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        segment->setChecked(i == selectedIndex);
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    row->addStretch(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        m_selected = index;
        Q_EMIT selected(index);
    });
}

void TabPicker::paintEvent(QPaintEvent *)
{
    // The track behind the segments, as CustomTabPicker draws it.
    QRect track;
    for (QAbstractButton *button : m_group->buttons())
        track = track.united(button->geometry());
    if (track.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(track), 6, 6);
    painter.fillPath(background, withAlpha(palette().color(QPalette::WindowText), 0.08));
}

void TabPicker::setSelectedIndex(int index)
{
    m_selected = index;
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

// MARK: - EqualWidthTabLayout

QSizeF EqualWidthTabLayout::maximumSubviewSize(const QList<QSizeF> &ideal)
{
    QSizeF largest(0, 0);
    for (const QSizeF &size : ideal)
        largest = QSizeF(std::max(largest.width(), size.width()), std::max(largest.height(), size.height()));
    return largest;
}

QSizeF EqualWidthTabLayout::sizeThatFits(const QList<QSizeF> &ideal, std::optional<qreal> minimumWidth)
{
    const QSizeF largest = maximumSubviewSize(ideal);
    return {std::max(minimumWidth.value_or(0), largest.width() * qreal(ideal.size())), largest.height()};
}

QList<QRectF> EqualWidthTabLayout::placeSubviews(const QRectF &bounds, const QList<QSizeF> &ideal)
{
    QList<QRectF> frames;
    if (ideal.isEmpty())
        return frames;
    const QSizeF largest = maximumSubviewSize(ideal);
    const qreal count = ideal.size() < 2 ? 1 : qreal(ideal.size());
    const qreal width = std::max(bounds.width() / count, largest.width());
    qreal x = bounds.left();
    for (qsizetype i = 0; i < ideal.size(); ++i) {
        frames.append(QRectF(x, bounds.top(), width, largest.height()));
        x += width;
    }
    return frames;
}

// MARK: - CustomTabPicker

CustomTabPicker::CustomTabPicker(const QStringList &rawValues, int selectedIndex, const QMap<int, int> &badgeCounts,
                                 std::optional<qreal> minimumWidth, QWidget *parent)
    : QWidget(parent), m_selected(selectedIndex), m_badgeCounts(badgeCounts), m_minimumWidth(minimumWidth)
{
    for (const QString &raw : rawValues)
        m_titles.append(TabPickers::segmentTitle(raw));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CustomTabPicker::setSelectedIndex(int index)
{
    m_selected = index;
    update();
}

void CustomTabPicker::setBadgeCounts(const QMap<int, int> &badgeCounts)
{
    m_badgeCounts = badgeCounts;
    updateGeometry();
    update();
}

QFont CustomTabPicker::titleFont() const
{
    // Design points are device-independent pixels, as in the rest of the chrome.
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

QFont CustomTabPicker::badgeFont() const
{
    QFont font = this->font();
    font.setPixelSize(8);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString CustomTabPicker::badgeText(int index) const
{
    const int count = m_badgeCounts.value(index, 0);
    return count >= 1 ? QString::number(count) : QString();
}

QList<QSizeF> CustomTabPicker::idealSegmentSizes() const
{
    QList<QSizeF> sizes;
    const QFontMetricsF title(titleFont());
    const QFontMetricsF badge(badgeFont());
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        qreal width = title.horizontalAdvance(m_titles[i]);
        const QString digits = badgeText(int(i));
        if (!digits.isEmpty())
            width += badgeSpacing + std::max<qreal>(8, badge.horizontalAdvance(digits)) + 8;
        sizes.append(QSizeF(std::ceil(width + 2 * labelPadding), segmentHeight));
    }
    return sizes;
}

QSize CustomTabPicker::sizeHint() const
{
    const QSizeF size = EqualWidthTabLayout::sizeThatFits(idealSegmentSizes(), m_minimumWidth);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QList<QRectF> CustomTabPicker::segmentRects() const
{
    return EqualWidthTabLayout::placeSubviews(QRectF(QPointF(0, 0), QSizeF(size())), idealSegmentSizes());
}

bool CustomTabPicker::shouldShowDivider(int index) const
{
    if (index < 1 || index >= m_titles.size())
        return false;
    if (m_selected == index || m_selected == index - 1)
        return false;
    if (m_pressed && (*m_pressed == index || *m_pressed == index - 1))
        return false;
    return true;
}

int CustomTabPicker::segmentAt(QPointF point) const
{
    const QList<QRectF> rects = segmentRects();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point))
            return int(i);
    }
    return -1;
}

void CustomTabPicker::pressedStateChanged(int index, bool isPressed)
{
    if (isPressed)
        m_pressed = index;
    else if (m_pressed && *m_pressed == index)
        m_pressed.reset();
    update();
}

void CustomTabPicker::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || m_pressOrigin)
        return;
    const int segment = segmentAt(event->position());
    if (segment < 0)
        return;
    m_pressOrigin = segment;
    m_pressInside = true;
    pressedStateChanged(segment, true);
}

void CustomTabPicker::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressOrigin)
        return;
    const bool inside = segmentAt(event->position()) == *m_pressOrigin;
    if (inside == m_pressInside)
        return;
    m_pressInside = inside;
    pressedStateChanged(*m_pressOrigin, inside);
}

void CustomTabPicker::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressOrigin)
        return;
    const int segment = *m_pressOrigin;
    const bool inside = m_pressInside && segmentAt(event->position()) == segment;
    m_pressOrigin.reset();
    if (m_pressInside)
        pressedStateChanged(segment, false);
    m_pressInside = false;
    // A press that ends outside its segment picks nothing, as a button does.
    if (inside) {
        m_selected = segment;
        Q_EMIT selected(segment);
    }
}

void CustomTabPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette palette = this->palette();
    const QColor primary = palette.color(QPalette::WindowText);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(background, withAlpha(primary, 0.08));

    const QList<QRectF> rects = segmentRects();
    const QFontMetricsF badgeMetrics(badgeFont());
    const QFontMetricsF titleMetrics(titleFont());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF segment = rects[i];
        const bool isSelected = m_selected == i;
        const bool isPressed = m_pressed && *m_pressed == i;
        if (isPressed || isSelected) {
            QPainterPath fill;
            fill.addRoundedRect(segment, 5, 5);
            painter.fillPath(fill, isPressed ? withAlpha(primary, 0.16) : unemphasizedSelectedContentBackground(palette));
        }
        const QColor foreground = isSelected ? palette.color(QPalette::WindowText) : palette.color(QPalette::ButtonText);
        const QString digits = badgeText(int(i));
        const qreal titleWidth = titleMetrics.horizontalAdvance(m_titles[i]);
        const qreal badgeWidth = digits.isEmpty() ? 0 : std::max<qreal>(8, badgeMetrics.horizontalAdvance(digits)) + 8;
        const qreal contentWidth = titleWidth + (digits.isEmpty() ? 0 : badgeSpacing + badgeWidth);
        qreal x = segment.center().x() - contentWidth / 2;
        painter.setFont(titleFont());
        painter.setPen(foreground);
        painter.drawText(QRectF(x, segment.top(), titleWidth + 1, segment.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_titles[i]);
        if (!digits.isEmpty()) {
            x += titleWidth + badgeSpacing;
            const QRectF capsule(x, segment.center().y() - 6, badgeWidth, 12);
            QPainterPath path;
            path.addRoundedRect(capsule, 6, 6);
            painter.fillPath(path, withAlpha(primary, 0.10));
            painter.setFont(badgeFont());
            painter.drawText(capsule, Qt::AlignCenter, digits);
        }
        if (i >= 1) {
            const qreal opacity = shouldShowDivider(int(i)) ? 1 : 0;
            painter.fillRect(QRectF(segment.left(), segment.center().y() - 7, 1, 14),
                             withAlpha(primary, 0.12 * opacity));
        }
    }
}
