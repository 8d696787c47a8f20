#include "Modules/Data/TimeZones/TimezonePickerModel.h"

#include <algorithm>
#include <cmath>

void TimezonePickerModel::reset()
{
    m_source = SelectionSource::keyboard;
    m_mouseSelectionEnabled = true;
    m_lastMouse.reset();
    select(0, 1);
}

void TimezonePickerModel::select(int index, int resultCount)
{
    const bool changed = index != m_selectedIndex;
    m_selectedIndex = index;
    if (changed && m_source == SelectionSource::keyboard && index < resultCount && scrollToIndex)
        scrollToIndex(index);
}

bool TimezonePickerModel::moveUp(int resultCount)
{
    if (resultCount <= 0)
        return false;
    m_source = SelectionSource::keyboard;
    m_mouseSelectionEnabled = false;
    m_lastMouse.reset();
    select(std::max(m_selectedIndex - 1, 0), resultCount);
    return true;
}

bool TimezonePickerModel::moveDown(int resultCount)
{
    if (resultCount <= 0)
        return false;
    m_source = SelectionSource::keyboard;
    m_mouseSelectionEnabled = false;
    m_lastMouse.reset();
    select(std::min(m_selectedIndex + 1, resultCount - 1), resultCount);
    return true;
}

std::optional<int> TimezonePickerModel::rowToTake(int resultCount) const
{
    if (m_selectedIndex >= 0 && m_selectedIndex < resultCount)
        return m_selectedIndex;
    return std::nullopt;
}

void TimezonePickerModel::pointerLeftList()
{
    m_lastMouse.reset();
    m_mouseSelectionEnabled = true;
}

void TimezonePickerModel::pointerMoved(QPointF position)
{
    if (!m_mouseSelectionEnabled && !m_lastMouse) {
        // The first report after keyboard navigation only records where the pointer rests.
        m_lastMouse = position;
        return;
    }
    if (m_lastMouse && std::abs(m_lastMouse->x() - position.x()) < 0.5
        && std::abs(m_lastMouse->y() - position.y()) < 0.5)
        return;
    m_lastMouse = position;
    m_mouseSelectionEnabled = true;
}

void TimezonePickerModel::pointerEnteredRow(int index)
{
    if (!m_mouseSelectionEnabled)
        return;
    m_source = SelectionSource::mouse;
    select(index, 0);
}
