#include "Modules/Graphics/ColorTools/ColorToolState.h"

#include "Modules/Graphics/ColorTools/PaletteModel.h"

ColorInspectorState::ColorInspectorState(PaletteStorage *storage, QObject *parent)
    : QObject(parent), m_paletteStorage(storage)
{
}

ColorInspectorState &ColorInspectorState::shared()
{
    static ColorInspectorState *state = new ColorInspectorState(&PaletteStorage::shared());
    return *state;
}

void ColorInspectorState::setSelectedColor(const ColorExtensions::RGB &color)
{
    const bool differs = !(color == m_selectedColor);
    m_selectedColor = color;
    if (differs)
        Q_EMIT selectedColorChanged();
}

void ColorInspectorState::setPaletteStorage(PaletteStorage *storage)
{
    if (storage == m_paletteStorage)
        return;
    m_paletteStorage = storage;
    Q_EMIT paletteStorageChanged();
}

void ColorInspectorState::setSelectedPaletteId(const QUuid &id)
{
    if (id == m_selectedPaletteId)
        return;
    m_selectedPaletteId = id;
    Q_EMIT selectedPaletteIdChanged();
}
