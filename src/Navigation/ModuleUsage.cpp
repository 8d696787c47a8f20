#include "Navigation/ModuleUsage.h"

#include "Platform/UserDefaults.h"

#include <QDateTime>

namespace ModuleUsage {

QString lastAccessKey(Module module)
{
    return QStringLiteral("module.lastAccess.") + module.title();
}

QString inspectorVisibleKey(Module module)
{
    return QStringLiteral("inspector.visible.") + module.title();
}

std::optional<double> lastAccessTime(Module module)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.contains(lastAccessKey(module)))
        return std::nullopt;
    return defaults.doubleValue(lastAccessKey(module));
}

void recordLastAccess(Module module)
{
    if (module == Module::dashboard)
        return;
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    UserDefaults::standard().setDouble(lastAccessKey(module), now);
}

bool getSavedInspectorState(Module module)
{
    return UserDefaults::standard().boolValue(inspectorVisibleKey(module), false);
}

void saveInspectorState(Module module, bool visible)
{
    UserDefaults::standard().setBool(inspectorVisibleKey(module), visible);
}

} // namespace ModuleUsage
