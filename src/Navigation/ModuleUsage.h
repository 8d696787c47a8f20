#pragma once

#include "Registry/Module.h"

#include <QString>

#include <optional>

// What the windows record of each tool's use, in the standard user defaults under
// "module.lastAccess." and "inspector.visible." followed by the tool's title: when a window last
// switched to it (the quick switcher ranks by it) and whether its inspector pane was shown.
namespace ModuleUsage {

[[nodiscard]] QString lastAccessKey(Module module);
[[nodiscard]] QString inspectorVisibleKey(Module module);

// Seconds since 1970 of the last time a window switched to MODULE; nothing if never.
[[nodiscard]] std::optional<double> lastAccessTime(Module module);
// Stores the current time as MODULE's last access; does nothing for the dashboard.
void recordLastAccess(Module module);

[[nodiscard]] bool getSavedInspectorState(Module module);
void saveInspectorState(Module module, bool visible);

} // namespace ModuleUsage
