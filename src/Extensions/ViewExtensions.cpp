#include "Extensions/ViewExtensions.h"

#include <QPalette>
#include <QWidget>

namespace ViewExtensions {

void setForegroundColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(palette);
}

} // namespace ViewExtensions
