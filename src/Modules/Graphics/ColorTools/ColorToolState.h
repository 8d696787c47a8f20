#pragma once

#include "Extensions/ColorExtensions.h"

#include <QObject>
#include <QUuid>

class PaletteStorage;

// The colour inspector's application-wide state: the current colour, the palette store and the
// palette active in the palette panel. Every window, the inspector and its panel share one
// instance; a change is announced only when the value really changes. Main thread.
class ColorInspectorState final : public QObject
{
    Q_OBJECT

public:
    explicit ColorInspectorState(PaletteStorage *storage, QObject *parent = nullptr);
    [[nodiscard]] static ColorInspectorState &shared();

    [[nodiscard]] const ColorExtensions::RGB &selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const ColorExtensions::RGB &color);
    [[nodiscard]] PaletteStorage *paletteStorage() const { return m_paletteStorage; }
    void setPaletteStorage(PaletteStorage *storage);
    [[nodiscard]] const QUuid &selectedPaletteId() const { return m_selectedPaletteId; }
    void setSelectedPaletteId(const QUuid &id);

Q_SIGNALS:
    void selectedColorChanged();
    void paletteStorageChanged();
    void selectedPaletteIdChanged();

private:
    ColorExtensions::RGB m_selectedColor {0, 0, 1};
    PaletteStorage *m_paletteStorage;
    QUuid m_selectedPaletteId;
};
