#pragma once

#include "Modules/Data/JSON/JSONDocumentHost.h"

#include <QStringList>

#include <deque>

// A window for the JSON view model that answers from a script: queued panel results and
// question answers, a flag for the outside change, and a record of what was shown.
class FakeDocumentHost final : public JSONDocumentHost
{
public:
    bool keyWindowExists = true;
    bool keyWindow = true;
    bool onScreen = true;
    // Chosen paths, in order; an empty path or an empty queue cancels the panel.
    std::deque<QString> openPanelResults;
    std::deque<QString> savePanelResults;
    std::deque<UnsavedChangesAnswer> unsavedAnswers;
    std::deque<SaveConflictAnswer> conflictAnswers;
    bool fileChangedOutside = false;

    int openPanels = 0;
    int savePanels = 0;
    int unsavedQuestions = 0;
    int conflictQuestions = 0;
    QStringList alerts;
    QStringList clipboard;
    QString monitoredFile;
    int acknowledgements = 0;

    bool hasKeyWindow() const override { return keyWindowExists; }
    bool isKeyWindow() const override { return keyWindow; }
    bool isOnScreen() const override { return onScreen; }
    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override
    {
        ++openPanels;
        completion(take(openPanelResults));
    }
    void presentSavePanel(const QString &, std::function<void(std::optional<QString>)> completion) override
    {
        ++savePanels;
        completion(take(savePanelResults));
    }
    void askUnsavedChanges(std::function<void(UnsavedChangesAnswer)> completion) override
    {
        ++unsavedQuestions;
        const UnsavedChangesAnswer answer = unsavedAnswers.empty() ? UnsavedChangesAnswer::cancel : unsavedAnswers.front();
        if (!unsavedAnswers.empty())
            unsavedAnswers.pop_front();
        completion(answer);
    }
    void askSaveConflict(std::function<void(SaveConflictAnswer)> completion) override
    {
        ++conflictQuestions;
        const SaveConflictAnswer answer = conflictAnswers.empty() ? SaveConflictAnswer::cancel : conflictAnswers.front();
        if (!conflictAnswers.empty())
            conflictAnswers.pop_front();
        completion(answer);
    }
    void showAlert(const QString &title, const QString &message) override { alerts.append(title + u": " + message); }
    void copyToClipboard(const QString &text) override { clipboard.append(text); }
    void startMonitoringFile(const QString &path) override { monitoredFile = path; }
    void stopMonitoringFile() override { monitoredFile.clear(); }
    bool hasFileChangesSinceAcknowledgedVersion() override { return fileChangedOutside; }
    void acknowledgeFileVersion() override
    {
        fileChangedOutside = false;
        ++acknowledgements;
    }

private:
    static std::optional<QString> take(std::deque<QString> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        const QString path = queue.front();
        queue.pop_front();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};
