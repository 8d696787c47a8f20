#include "Components/ShellIcons.h"

#include <QPixmap>

#include "Platform/IconProvider.h"

QIcon shellIcon(const QString &name, const QColor &color)
{
    return IconProvider::shared().icon(name, color);
}

QPixmap shellPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const QIcon icon = shellIcon(name, color);
    if (icon.isNull())
        return {};
    return icon.pixmap(QSize(size, size), devicePixelRatio);
}
