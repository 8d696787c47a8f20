#include "Components/FileState/DocumentCommandObservers.h"

#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

void DocumentCommandObservers::install(QObject *context) const
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    using Note = NotificationCenter::Notification;
    const auto onScreen = [isOnScreen = isOnScreen] { return !isOnScreen || isOnScreen(); };
    const auto inKeyWindow = [onScreen, isKeyWindow = isKeyWindow] {
        return onScreen() && isKeyWindow && isKeyWindow();
    };
    const auto onScreenCall = [&](const QString &name, const std::function<void()> &action) {
        if (name.isEmpty() || !action)
            return;
        center.addObserver(name, context, [onScreen, action](const Note &) {
            if (onScreen())
                action();
        });
    };
    onScreenCall(newDocument, onNewDocument);
    onScreenCall(openFile, onOpenFile);
    onScreenCall(saveFile, onSaveFile);
    if (!saveAsFile.isEmpty() && onSaveAsFile) {
        center.addObserver(saveAsFile, context, [onScreen, context, action = onSaveAsFile](const Note &) {
            if (!onScreen())
                return;
            QPointer<QObject> alive(context);
            QTimer::singleShot(0, context, [alive, action] {
                if (alive)
                    action();
            });
        });
    }
    if (!loadFromFile.isEmpty() && onLoadFromFile) {
        center.addObserver(loadFromFile, context, [onScreen, action = onLoadFromFile](const Note &note) {
            if (!onScreen() || note.object.typeId() != QMetaType::QUrl)
                return;
            const QUrl url = note.object.toUrl();
            if (url.isLocalFile())
                action(url.toLocalFile());
        });
    }
    if (!setInput.isEmpty() && onSetInput) {
        center.addObserver(setInput, context, [onScreen, action = onSetInput](const Note &note) {
            if (onScreen() && note.object.typeId() == QMetaType::QString)
                action(note.object.toString());
        });
    }
    const auto keyWindowCall = [&](const QString &name, const std::function<void()> &action) {
        if (!action)
            return;
        center.addObserver(name, context, [inKeyWindow, action](const Note &) {
            if (inKeyWindow())
                action();
        });
    };
    keyWindowCall(Notifications::showFind, onShowFind);
    keyWindowCall(Notifications::findNext, onFindNext);
    keyWindowCall(Notifications::findPrevious, onFindPrevious);
}
