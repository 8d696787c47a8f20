#include "Components/FindBar/TextFindCommandObserver.h"

#include "Components/FrontToolCommands.h"
#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"

#include <QWidget>

TextFindCommandObserver::TextFindCommandObserver(QWidget *toolView,
                                                 std::function<void(const TextFindCommand &)> onCommand)
    : QObject(toolView), m_toolView(toolView), m_onCommand(std::move(onCommand))
{
    // The menu's find items reach this tool directly while it is in front; the notifications
    // still serve whoever posts them.
    FrontToolCommands &front = FrontToolCommands::shared();
    front.claim(toolView, ToolCommand::find, [this] { deliver(TextFindAction::focus); });
    front.claim(toolView, ToolCommand::findNext, [this] { deliver(TextFindAction::next); });
    front.claim(toolView, ToolCommand::findPrevious,
                [this] { deliver(TextFindAction::previous); });
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(Notifications::showFind, this, [this](const auto &) { deliver(TextFindAction::focus); });
    center.addObserver(Notifications::findNext, this, [this](const auto &) { deliver(TextFindAction::next); });
    center.addObserver(Notifications::findPrevious, this,
                       [this](const auto &) { deliver(TextFindAction::previous); });
}

TextFindCommandObserver::~TextFindCommandObserver()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_toolView) {
        for (ToolCommand command :
             {ToolCommand::find, ToolCommand::findNext, ToolCommand::findPrevious})
            FrontToolCommands::shared().release(m_toolView, command);
    }
}

bool TextFindCommandObserver::isInFront() const
{
    return m_toolView && m_toolView->isVisible() && m_toolView->window()->isActiveWindow();
}

void TextFindCommandObserver::deliver(TextFindAction action)
{
    if (!isInFront() || !m_onCommand)
        return;
    m_onCommand(TextFindCommand::make(action));
}
