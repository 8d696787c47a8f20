#pragma once

#include "Registry/Module.h"

#include <QString>

#include <functional>

class ModelContainer;
class ModuleSelection;
class QWidget;
struct AppEnvironment;

// What the tool host hands a tool's root view when it builds it. Which field is set follows the
// tool's Module::viewInput(): the window identifier for window-scoped tools (passed exactly as
// the window has it, possibly empty), the object store for the speed test, the window's
// selection for the dashboard, nothing for the rest. The environment is always there.
struct ToolViewArguments
{
    QString windowID;
    ModelContainer *modelContainer = nullptr;
    ModuleSelection *selection = nullptr;
    const AppEnvironment *environment = nullptr;
};

// Builds a tool's root view; the host owns what it returns.
using ToolViewFactory = std::function<QWidget *(const ToolViewArguments &, QWidget *parent)>;

// Where each tool plugs in its root view (and the two tools with an inspector pane, their pane).
// Keyed by Module, which stays the one list of tools: a tool registers from its own folder with
// BRINDLEX_REGISTER_TOOL_VIEW, and a tool that has not registered yet is shown by a plain view
// with its title and description.
namespace ToolViewRegistry {

bool registerView(Module module, ToolViewFactory factory);
bool registerInspector(Module module, ToolViewFactory factory);

[[nodiscard]] bool hasView(Module module);
// The registered view, or the placeholder.
[[nodiscard]] QWidget *makeView(Module module, const ToolViewArguments &arguments, QWidget *parent);
// The registered inspector pane, or a placeholder pane; only for tools with an inspector.
[[nodiscard]] QWidget *makeInspector(Module module, const ToolViewArguments &arguments,
                                     QWidget *parent);

} // namespace ToolViewRegistry

#define BRINDLEX_TOOL_VIEW_CONCAT2(a, b) a##b
#define BRINDLEX_TOOL_VIEW_CONCAT(a, b) BRINDLEX_TOOL_VIEW_CONCAT2(a, b)
// In a tool's .cpp (built into brindlex_ui): registers FACTORY for MODULE when the library loads.
#define BRINDLEX_REGISTER_TOOL_VIEW(module, factory)                                               \
    namespace {                                                                                    \
    [[maybe_unused]] const bool BRINDLEX_TOOL_VIEW_CONCAT(brindlexToolView, __LINE__)              \
        = ToolViewRegistry::registerView(module, factory);                                         \
    }
#define BRINDLEX_REGISTER_TOOL_INSPECTOR(module, factory)                                          \
    namespace {                                                                                    \
    [[maybe_unused]] const bool BRINDLEX_TOOL_VIEW_CONCAT(brindlexToolInspector, __LINE__)         \
        = ToolViewRegistry::registerInspector(module, factory);                                    \
    }
