#include "Components/ShellIcons.h"

#include <QPixmap>

#if __has_include("Platform/IconProvider.h")
#include "Platform/IconProvider.h"
#define BRINDLEX_HAS_ICON_PROVIDER 1
#endif

QIcon shellIcon(const QString &name, const QColor &color)
{
#ifdef BRINDLEX_HAS_ICON_PROVIDER
    return IconProvider::shared().icon(name, color);
#else
    Q_UNUSED(name);
    Q_UNUSED(color);
    return {};
#endif
}

QPixmap shellPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const QIcon icon = shellIcon(name, color);
    if (icon.isNull())
        return {};
    return icon.pixmap(QSize(size, size), devicePixelRatio);
}
