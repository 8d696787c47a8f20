#pragma once

#include "Components/Document/DocumentHost.h"

#include <QStringList>

#include <deque>

// A window for a document tool's model that answers from a script: queued panel results, and a
// record of what was shown.
class FakeDocumentHost final : public DocumentHost
{
public:
    bool keyWindowExists = true;
    bool keyWindow = true;
    bool onScreen = true;
    // Chosen paths, in order; an empty path or an empty queue cancels the panel.
    std::deque<QString> openPanelResults;
    std::deque<QString> savePanelResults;

    int openPanels = 0;
    int savePanels = 0;
    QStringList proposedNames;
    // "title: message" of every alert.
    QStringList alerts;
    QStringList clipboard;

    bool hasKeyWindow() const override { return keyWindowExists; }
    bool isKeyWindow() const override { return keyWindow; }
    bool isOnScreen() const override { return onScreen; }
    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override
    {
        ++openPanels;
        completion(take(openPanelResults));
    }
    void presentSavePanel(const QString &proposedName, std::function<void(std::optional<QString>)> completion) override
    {
        ++savePanels;
        proposedNames.append(proposedName);
        completion(take(savePanelResults));
    }
    void showAlert(const QString &title, const QString &message) override { alerts.append(title + u": " + message); }
    void copyToClipboard(const QString &text) override { clipboard.append(text); }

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
