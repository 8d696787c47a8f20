#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class PaletteStorage;

// A colour of one palette grid being dragged onto another of its cells: which colour is
// dragged, which cell shows the drop mark, and the move a drop makes. The drag text,
// "color:" and the position, is never read back. A drag that ends anywhere else clears the
// state, so no cell stays dimmed and text drops are taken again. Main thread.
class ColorReorderDrag
{
public:
    [[nodiscard]] std::optional<qsizetype> draggingIndex() const { return m_dragging; }
    [[nodiscard]] std::optional<qsizetype> dropTargetIndex() const { return m_dropTarget; }
    [[nodiscard]] bool isDragging() const { return m_dragging.has_value(); }

    // Starts dragging the colour at INDEX; returns the drag's text.
    QString start(qsizetype index);
    [[nodiscard]] bool validateDrop() const { return isDragging(); }
    void entered(qsizetype target);
    void exited(qsizetype target);
    // Moves the dragged colour to TARGET in PALETTEID; false for a drop on its own cell or
    // with nothing dragged. Clears the state in every case.
    bool perform(qsizetype target, PaletteStorage &storage, const QUuid &paletteId);
    // The drag ended without a drop on a cell.
    void ended();

private:
    std::optional<qsizetype> m_dragging;
    std::optional<qsizetype> m_dropTarget;
};
