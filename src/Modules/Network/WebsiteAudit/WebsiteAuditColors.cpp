#include "Modules/Network/WebsiteAudit/WebsiteAuditColors.h"

#include "Extensions/SystemColors.h"

namespace WebsiteAuditColors {

const QColor &error()
{
    static const QColor color = SystemColors::systemRed();
    return color;
}

const QColor &warning()
{
    static const QColor color = QColor::fromRgbF(0.95f, 0.68f, 0.05f, 1.0f);
    return color;
}

} // namespace WebsiteAuditColors
