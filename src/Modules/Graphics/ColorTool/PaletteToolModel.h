#pragma once

#include "Modules/Graphics/ColorTools/ColorReorderDrag.h"
#include "Modules/Graphics/ColorTools/PaletteModel.h"

#include <QObject>

class ColorInspectorState;

// The palette panel beside the colour inspector without its widgets: the active palette of the
// shared store, a palette made from the current colour, colours added by dropping their hex
// text, reordered by dragging within the grid, and removed. Main thread.
class PaletteInspectorModel final : public QObject
{
    Q_OBJECT

public:
    explicit PaletteInspectorModel(ColorInspectorState &state, QObject *parent = nullptr);

    [[nodiscard]] ColorInspectorState &state() const { return m_state; }
    [[nodiscard]] PaletteStorage *storage() const;
    // The palette named by the state, or the first one while none is named.
    [[nodiscard]] const ColorPalette *selectedPalette() const;
    void selectPalette(const QUuid &id);

    // Seeds the demonstration palettes once and makes the first palette active.
    void screenDidAppear();

    void createPaletteWithSelectedColor(const QString &name);
    // Trimmed, "#" put in front, upper-cased.
    [[nodiscard]] static QString normalizeHex(const QString &text);
    [[nodiscard]] bool canAcceptTextDrop() const { return !m_drag.isDragging(); }
    void addColorFromDrop(const QString &text);

    void selectColor(qsizetype index);
    void removeColor(qsizetype index);

    [[nodiscard]] ColorReorderDrag &drag() { return m_drag; }
    [[nodiscard]] const ColorReorderDrag &drag() const { return m_drag; }
    bool performCellDrop(qsizetype target);

Q_SIGNALS:
    void changed();

private:
    void storageChanged();
    void attachStorage();

    ColorInspectorState &m_state;
    ColorReorderDrag m_drag;
    qsizetype m_paletteCount = -1;
    bool m_seeding = false;
    QMetaObject::Connection m_storageConnection;
};
