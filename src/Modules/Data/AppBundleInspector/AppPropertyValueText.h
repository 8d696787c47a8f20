#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace AppBundleInspectorService {

// One line of text for a property-list value, as entitlements and usage descriptions show it:
// "null", "true"/"false", a string as stored, a number in decimal, a list joined with ", ", a
// dictionary as pretty JSON with sorted keys, anything else by a generic description.
[[nodiscard]] QString displayValue(const std::optional<QVariant> &value);

} // namespace AppBundleInspectorService
