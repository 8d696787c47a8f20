#include "App/MenuCommandRules.h"

#include "Extensions/FocusedValues.h"
#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"

namespace MenuCommandRules {

using Notifications::documentNotification;
using Notifications::DocumentVerb;

namespace {

// The document tools in menu order.
constexpr std::array<Module::Case, 6> kDocumentTools {Module::markdown,  Module::htmlEditor,
                                                      Module::svgEditor, Module::json,
                                                      Module::csvEditor, Module::httpClient};

} // namespace

const std::vector<DocumentCommand> &newCommands()
{
    static const std::vector<DocumentCommand> commands = [] {
        const QString titles[]
            = {QStringLiteral("Markdown Document"), QStringLiteral("HTML Document"),
               QStringLiteral("SVG Document"),      QStringLiteral("JSON Document"),
               QStringLiteral("CSV Document"),      QStringLiteral("HTTP Request")};
        std::vector<DocumentCommand> list;
        for (size_t i = 0; i < kDocumentTools.size(); ++i) {
            const Module module = kDocumentTools[i];
            list.push_back({titles[i], module,
                            *documentNotification(module, DocumentVerb::NewDocument),
                            i == 0 ? QStringLiteral("Ctrl+N") : QString()});
        }
        return list;
    }();
    return commands;
}

const std::vector<DocumentCommand> &openCommands()
{
    static const std::vector<DocumentCommand> commands = [] {
        const QString titles[]
            = {QStringLiteral("Open Markdown File…"), QStringLiteral("Open HTML File…"),
               QStringLiteral("Open SVG File…"),      QStringLiteral("Open JSON File…"),
               QStringLiteral("Open CSV File…"),      QStringLiteral("Open HTTP Request File…")};
        std::vector<DocumentCommand> list;
        for (size_t i = 0; i < kDocumentTools.size(); ++i) {
            const Module module = kDocumentTools[i];
            list.push_back({titles[i], module,
                            *documentNotification(module, DocumentVerb::OpenFile),
                            i == 0 ? QStringLiteral("Ctrl+O") : QString()});
        }
        return list;
    }();
    return commands;
}

bool canSave(std::optional<Module> front)
{
    return saveNotification(front).has_value();
}

bool supportsFind(std::optional<Module> front)
{
    if (!front)
        return false;
    switch (*front) {
    case Module::htmlEditor:
    case Module::json:
    case Module::markdown:
    case Module::textInspector:
    case Module::svgEditor:
    case Module::csvEditor:
        return true;
    default:
        return false;
    }
}

std::optional<QString> saveNotification(std::optional<Module> front)
{
    return front ? documentNotification(*front, DocumentVerb::SaveFile) : std::nullopt;
}

std::optional<QString> saveAsNotification(std::optional<Module> front)
{
    return front ? documentNotification(*front, DocumentVerb::SaveAsFile) : std::nullopt;
}

void performDocumentCommand(const DocumentCommand &command, FocusedValues &focus,
                            NotificationCenter &center)
{
    focus.setSelectedModule(command.module);
    // After the switch, so the tool view just shown has subscribed.
    center.postNextTurn(command.notification);
}

void performSave(FocusedValues &focus, NotificationCenter &center)
{
    if (const auto name = saveNotification(focus.selectedModule()))
        center.post(*name);
}

void performSaveAs(FocusedValues &focus, NotificationCenter &center)
{
    if (const auto name = saveAsNotification(focus.selectedModule()))
        center.post(*name);
}

} // namespace MenuCommandRules
