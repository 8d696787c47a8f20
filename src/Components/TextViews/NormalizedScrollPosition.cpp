#include "Components/TextViews/NormalizedScrollPosition.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

double NormalizedScrollPosition::progress(const QAbstractScrollArea *view)
{
    if (!view)
        return 0;
    const QScrollBar *bar = view->verticalScrollBar();
    const int span = bar->maximum() - bar->minimum();
    if (span <= 0)
        return 0;
    return std::clamp(double(bar->value() - bar->minimum()) / span, 0.0, 1.0);
}

void NormalizedScrollPosition::apply(double fraction, QAbstractScrollArea *view)
{
    if (!view)
        return;
    QScrollBar *bar = view->verticalScrollBar();
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    bar->setValue(bar->minimum() + static_cast<int>(std::lround(clamped * (bar->maximum() - bar->minimum()))));
}
