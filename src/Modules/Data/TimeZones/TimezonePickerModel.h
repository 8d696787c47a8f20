#pragma once

#include <QPointF>

#include <functional>
#include <optional>

// The highlight of the time-zone picker's list, driven by the keyboard first: arrow keys move
// it (and scroll the list to it), a resting pointer cannot take it back until it moves by half
// a point or leaves the list. Main thread.
class TimezonePickerModel final
{
public:
    enum class SelectionSource { mouse, keyboard };

    // Called when the highlight moved by keyboard and the list should centre row INDEX.
    std::function<void(int index)> scrollToIndex;

    // The panel came into view, or the search text changed.
    void reset();
    // Up, Down: whether the key was handled (not with an empty list).
    bool moveUp(int resultCount);
    bool moveDown(int resultCount);
    // Return: the row to take, or nothing (not handled).
    [[nodiscard]] std::optional<int> rowToTake(int resultCount) const;
    void pointerLeftList();
    void pointerMoved(QPointF position);
    void pointerEnteredRow(int index);

    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] SelectionSource selectionSource() const { return m_source; }
    [[nodiscard]] bool isMouseSelectionEnabled() const { return m_mouseSelectionEnabled; }
    [[nodiscard]] std::optional<QPointF> lastMouseLocation() const { return m_lastMouse; }

private:
    void select(int index, int resultCount);

    int m_selectedIndex = 0;
    SelectionSource m_source = SelectionSource::keyboard;
    bool m_mouseSelectionEnabled = true;
    std::optional<QPointF> m_lastMouse;
};
