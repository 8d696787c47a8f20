#pragma once

#include <QColor>

// The two status colours of every audit panel, made once.
namespace WebsiteAuditColors {

// Problems of error severity: the system red.
[[nodiscard]] const QColor &error();
// Problems of warning severity: amber.
[[nodiscard]] const QColor &warning();

} // namespace WebsiteAuditColors
