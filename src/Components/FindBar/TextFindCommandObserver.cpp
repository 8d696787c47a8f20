#include "Components/FindBar/TextFindCommandObserver.h"

#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"

#include <QWidget>

TextFindCommandObserver::TextFindCommandObserver(QWidget *toolView,
                                                 std::function<void(const TextFindCommand &)> onCommand)
    : QObject(toolView), m_toolView(toolView), m_onCommand(std::move(onCommand))
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(Notifications::showFind, this, [this](const auto &) { deliver(TextFindAction::focus); });
    center.addObserver(Notifications::findNext, this, [this](const auto &) { deliver(TextFindAction::next); });
    center.addObserver(Notifications::findPrevious, this,
                       [this](const auto &) { deliver(TextFindAction::previous); });
}

TextFindCommandObserver::~TextFindCommandObserver()
{
    NotificationCenter::defaultCenter().removeObserver(this);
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
