#pragma once

#include "Components/FindBar/TextFindCommand.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Turns the Edit menu's find commands (claimed for the tool's view through FrontToolCommands, and
// the notifications showFind, findNext and findPrevious on the default centre) into
// TextFindCommand values for one tool, only while the tool's view is on screen in the active
// window: the menu holds the shortcuts, the tool in front acts. Lives as long as the tool's view.
class TextFindCommandObserver final : public QObject
{
    Q_OBJECT
public:
    TextFindCommandObserver(QWidget *toolView, std::function<void(const TextFindCommand &)> onCommand);
    ~TextFindCommandObserver() override;

    // Whether the tool's view takes commands now: visible, in the active window.
    [[nodiscard]] bool isInFront() const;

private:
    void deliver(TextFindAction action);

    QPointer<QWidget> m_toolView;
    std::function<void(const TextFindCommand &)> m_onCommand;
};
