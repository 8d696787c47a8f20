#pragma once

#include "Registry/Module.h"

#include <QString>

#include <optional>
#include <vector>

class FocusedValues;
class NotificationCenter;

// What the File, Edit and View commands do and when they are enabled, apart from any widget.
// The tool in front is the focused main window's selected tool, or nothing when no main window
// is focused (the About or Settings window in front).
namespace MenuCommandRules {

struct DocumentCommand
{
    QString title;
    Module module;
    QString notification;
    QString shortcut; // portable text ("Ctrl+N"), empty for none
};

// File > New and File > Open… items, in menu order.
[[nodiscard]] const std::vector<DocumentCommand> &newCommands();
[[nodiscard]] const std::vector<DocumentCommand> &openCommands();

// Save and Save As… are enabled for the six document tools.
[[nodiscard]] bool canSave(std::optional<Module> front);
// The Find submenu is enabled for the HTML, JSON, Markdown and SVG editors, the CSV editor and
// the Text Inspector.
[[nodiscard]] bool supportsFind(std::optional<Module> front);
[[nodiscard]] std::optional<QString> saveNotification(std::optional<Module> front);
[[nodiscard]] std::optional<QString> saveAsNotification(std::optional<Module> front);

// New and Open items: switch the focused window to the item's tool (when a main window is
// focused), then post the item's notification on the next turn in every case.
void performDocumentCommand(const DocumentCommand &command, FocusedValues &focus,
                            NotificationCenter &center);
// Save and Save As: post the front tool's notification at once; nothing for other tools.
void performSave(FocusedValues &focus, NotificationCenter &center);
void performSaveAs(FocusedValues &focus, NotificationCenter &center);

} // namespace MenuCommandRules
