#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A modal question of the Workspace menu. Buttons are listed in order; the first is the default.
struct WorkspaceAlert
{
    enum class Style { informational, warning };

    QString messageText;
    QString informativeText;
    QStringList buttons;
    Style style = Style::informational;
};

// The name question: a modal alert with a one-line text field, "OK" (default) and "Cancel".
struct WorkspaceNamePrompt
{
    QString title;
    QString informativeText;
    QString defaultValue;
};

// What the Workspace menu needs of the application's windows. The shell implements it over its
// main windows; the rules of the menu (WorkspaceCommands) are written against it alone, so they
// are tested with a fake. All calls happen on the main thread; the questions are modal.
class WorkspaceMenuHost
{
public:
    virtual ~WorkspaceMenuHost() = default;

    // The identifier of the key main window; nothing when no main window is key (the Settings
    // or About window is in front, or no window is open).
    [[nodiscard]] virtual std::optional<QString> keyWindowID() const = 0;
    // Gives the key main window another identifier; it rebuilds its tools for it.
    virtual void setKeyWindowID(const QString &id) = 0;
    // Opens a new main window with the given identifier.
    virtual void openWindow(const QString &workspaceID) = 0;

    // Shows a modal alert over the key window; the index of the chosen button, or -1 when the
    // alert was closed another way.
    virtual int runAlert(const WorkspaceAlert &alert) = 0;
    // Shows the name question; the field's text as typed when "OK" was chosen, nothing otherwise.
    [[nodiscard]] virtual std::optional<QString> runNamePrompt(const WorkspaceNamePrompt &prompt) = 0;
};
