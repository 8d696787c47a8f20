#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the Markdown editor's view model asks of the window it is shown in: the open and save
// panels and alerts. (Its questions are the model's coordinators and its reload flag, which the
// view shows.) The tool's view implements it with widgets; tests implement it with a script of
// answers. Main thread.
class MarkdownDocumentHost
{
public:
    virtual ~MarkdownDocumentHost() = default;

    // Whether the application has a key window (panels are sheets on it), and whether this
    // view's window is that window.
    [[nodiscard]] virtual bool hasKeyWindow() const = 0;
    [[nodiscard]] virtual bool isKeyWindow() const = 0;
    // Whether the view is on screen; only views on screen act on the tool's notifications.
    [[nodiscard]] virtual bool isOnScreen() const = 0;

    // The open panel for one Markdown file; the completion gets the chosen path, or nothing.
    virtual void presentOpenPanel(std::function<void(std::optional<QString>)> completion) = 0;
    // The save panel proposing PROPOSED_NAME; the completion gets the chosen path, or nothing.
    virtual void presentSavePanel(const QString &proposedName,
                                  std::function<void(std::optional<QString>)> completion) = 0;
    virtual void showAlert(const QString &title, const QString &message) = 0;
};
