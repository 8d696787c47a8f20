#include "Components/ShellStyle.h"

#include "Extensions/SystemColors.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {
constexpr int kExtent = 11;
constexpr int kMinimumHandle = 28;
} // namespace

ShellStyle::ShellStyle(QStyle *base)
    : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion")))
{ }

int ShellStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kExtent;
    case PM_ScrollBarSliderMin:
        return kMinimumHandle;
    case PM_ScrollView_ScrollBarSpacing:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ShellStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    if (hint == SH_ScrollBar_Transient)
        return 0;
    if (hint == SH_ScrollBar_ContextMenu)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ShellStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                 SubControl subControl, const QWidget *widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // No arrow buttons: the groove is the whole bar.
    const QRect r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    const int range = bar->maximum - bar->minimum;
    int handle = length;
    if (range > 0) {
        handle = static_cast<int>(static_cast<qint64>(length) * bar->pageStep
                                  / (range + bar->pageStep));
        handle = std::clamp(handle, kMinimumHandle, length);
    }
    const int start = range > 0
        ? sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                  bar->upsideDown)
        : 0;
    switch (subControl) {
    case SC_ScrollBarSlider:
        return horizontal ? QRect(r.left() + start, r.top(), handle, r.height())
                          : QRect(r.left(), r.top() + start, r.width(), handle);
    case SC_ScrollBarGroove:
        return r;
    case SC_ScrollBarAddPage:
        return horizontal
            ? QRect(r.left() + start + handle, r.top(), length - start - handle, r.height())
            : QRect(r.left(), r.top() + start + handle, r.width(), length - start - handle);
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(r.left(), r.top(), start, r.height())
                          : QRect(r.left(), r.top(), r.width(), start);
    default:
        return {};
    }
}

void ShellStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar || bar->maximum <= bar->minimum)
        return;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const bool active = bar->state & (State_MouseOver | State_Sunken);
    QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    handle = horizontal ? handle.adjusted(2, active ? 2 : 3, -2, active ? -2 : -3)
                        : handle.adjusted(active ? 2 : 3, 2, active ? -2 : -3, -2);
    QColor color = SystemColors::label(bar->palette);
    color.setAlphaF(active ? 0.45f : 0.28f);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    const qreal radius = (horizontal ? handle.height() : handle.width()) / 2.0;
    painter->drawRoundedRect(QRectF(handle), radius, radius);
    painter->restore();
}

void ShellStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
}

void ShellStyle::unpolish(QWidget *widget)
{
    QProxyStyle::unpolish(widget);
}
