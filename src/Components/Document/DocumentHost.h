#pragma once

#include <QString>

#include <functional>
#include <optional>

// What a document tool's model asks of the window it is shown in: the open and save panels,
// alerts and the pasteboard. (The questions are the session's coordinators, which the view shows
// with their prompts.) DocumentWindowHost implements it with widgets; tests implement it with a
// script of answers. Main thread.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    // Whether the application has a key window (panels are sheets on it), and whether this
    // view's window is that window.
    [[nodiscard]] virtual bool hasKeyWindow() const = 0;
    [[nodiscard]] virtual bool isKeyWindow() const = 0;
    // Whether the view is on screen; only views on screen act on the tool's notifications.
    [[nodiscard]] virtual bool isOnScreen() const = 0;

    // The open panel for one file of the tool's kind; the completion gets the chosen path, or nothing.
    virtual void presentOpenPanel(std::function<void(std::optional<QString>)> completion) = 0;
    // The save panel proposing PROPOSED_NAME; the completion gets the chosen path, or nothing.
    virtual void presentSavePanel(const QString &proposedName,
                                  std::function<void(std::optional<QString>)> completion) = 0;
    virtual void showAlert(const QString &title, const QString &message) = 0;
    virtual void copyToClipboard(const QString &text) { (void)text; }
};
