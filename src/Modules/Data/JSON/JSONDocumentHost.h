#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the JSON tool's view model asks of the window it is shown in: panels, the two questions,
// alerts, the pasteboard and the outside-change monitor of the open file. The tool's view
// implements it with widgets; tests implement it with a script of answers. Main thread.
class JSONDocumentHost
{
public:
    enum class UnsavedChangesAnswer { save, discard, cancel };
    enum class SaveConflictAnswer { overwrite, reload, cancel };

    virtual ~JSONDocumentHost() = default;

    // Whether the application has a key window (panels are sheets on it), and whether this
    // view's window is that window.
    [[nodiscard]] virtual bool hasKeyWindow() const = 0;
    [[nodiscard]] virtual bool isKeyWindow() const = 0;
    // Whether the view is on screen; only views on screen act on the tool's notifications.
    [[nodiscard]] virtual bool isOnScreen() const = 0;

    // The open panel for one JSON file; the completion gets the chosen path, or nothing.
    virtual void presentOpenPanel(std::function<void(std::optional<QString>)> completion) = 0;
    // The save panel proposing PROPOSED_NAME; the completion gets the chosen path, or nothing.
    virtual void presentSavePanel(const QString &proposedName,
                                  std::function<void(std::optional<QString>)> completion) = 0;
    // "Save Changes?" with Save, "Discard Changes" and Cancel.
    virtual void askUnsavedChanges(std::function<void(UnsavedChangesAnswer)> completion) = 0;
    // "File Modified Outside Brindlex" with Cancel, Reload and Overwrite.
    virtual void askSaveConflict(std::function<void(SaveConflictAnswer)> completion) = 0;
    virtual void showAlert(const QString &title, const QString &message) = 0;
    virtual void copyToClipboard(const QString &text) = 0;

    // The outside-change monitor of the open file.
    virtual void startMonitoringFile(const QString &path) = 0;
    virtual void stopMonitoringFile() = 0;
    // Checks the file now; true when it changed since the last acknowledged version.
    [[nodiscard]] virtual bool hasFileChangesSinceAcknowledgedVersion() = 0;
    virtual void acknowledgeFileVersion() = 0;
};
