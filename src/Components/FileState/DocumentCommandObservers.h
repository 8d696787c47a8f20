#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The notifications a document tool's view model answers: the file commands (new, open, save,
// save as, a file or a text from a link) in every view of the tool that is on screen, and find
// only in the key window. A name left empty is not observed. Main thread.
struct DocumentCommandObservers
{
    QString newDocument;
    QString openFile;
    QString saveFile;
    QString saveAsFile;
    QString loadFromFile; // carries a local file URL
    QString setInput;     // carries a text

    std::function<bool()> isOnScreen;
    std::function<bool()> isKeyWindow;

    std::function<void()> onNewDocument;
    std::function<void()> onOpenFile;
    std::function<void()> onSaveFile;
    // Called on the next turn of the event loop, after the menu that asked has closed.
    std::function<void()> onSaveAsFile;
    std::function<void(const QString &path)> onLoadFromFile;
    std::function<void(const QString &text)> onSetInput;
    std::function<void()> onShowFind;
    std::function<void()> onFindNext;
    std::function<void()> onFindPrevious;

    // Observes the notifications for as long as CONTEXT lives.
    void install(QObject *context) const;
};
