#pragma once

#include "Workspaces/WorkspaceMenuHost.h"

class QWidget;

// The Workspace menu's questions as Qt dialogs, parented to the key window: alerts as message
// boxes with the buttons in the given order, the name question as a small dialog with a
// 280 x 24 text field. The shell derives from it and supplies the window half of the host.
class WidgetWorkspaceMenuHost : public WorkspaceMenuHost
{
public:
    int runAlert(const WorkspaceAlert &alert) override;
    [[nodiscard]] std::optional<QString> runNamePrompt(const WorkspaceNamePrompt &prompt) override;

protected:
    // The window the questions are shown over; the active window when not overridden.
    [[nodiscard]] virtual QWidget *dialogParent() const;
};
