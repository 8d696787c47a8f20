#include "Extensions/NotificationNames.h"

namespace Notifications {

std::optional<QString> documentNotification(Module module, DocumentVerb verb)
{
    QString prefix;
    bool loads = true;
    bool takesInput = true;
    switch (module) {
    case Module::csvEditor:
        prefix = QStringLiteral("csv");
        takesInput = false;
        break;
    case Module::json:
        prefix = QStringLiteral("json");
        break;
    case Module::markdown:
        prefix = QStringLiteral("markdown");
        break;
    case Module::htmlEditor:
        prefix = QStringLiteral("html");
        break;
    case Module::svgEditor:
        prefix = QStringLiteral("svg");
        loads = false;
        break;
    case Module::httpClient:
        prefix = QStringLiteral("http");
        takesInput = false;
        break;
    default:
        return std::nullopt;
    }
    switch (verb) {
    case DocumentVerb::NewDocument:
        return prefix + QStringLiteral("NewDocument");
    case DocumentVerb::OpenFile:
        return prefix + QStringLiteral("OpenFile");
    case DocumentVerb::SaveFile:
        return prefix + QStringLiteral("SaveFile");
    case DocumentVerb::SaveAsFile:
        return prefix + QStringLiteral("SaveAsFile");
    case DocumentVerb::LoadFromFile:
        if (!loads)
            return std::nullopt;
        return prefix + QStringLiteral("LoadFromFile");
    case DocumentVerb::SetInput:
        if (!takesInput)
            return std::nullopt;
        return prefix + QStringLiteral("SetInput");
    }
    return std::nullopt;
}

} // namespace Notifications
