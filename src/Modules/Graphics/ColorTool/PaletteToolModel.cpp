#include "Modules/Graphics/ColorTool/PaletteToolModel.h"

#include "Extensions/ColorExtensions.h"
#include "Modules/Graphics/ColorTools/ColorToolState.h"

PaletteInspectorModel::PaletteInspectorModel(ColorInspectorState &state, QObject *parent)
    : QObject(parent), m_state(state)
{
    connect(&m_state, &ColorInspectorState::selectedPaletteIdChanged, this,
            &PaletteInspectorModel::changed);
    connect(&m_state, &ColorInspectorState::paletteStorageChanged, this, [this] {
        attachStorage();
        Q_EMIT changed();
    });
    attachStorage();
}

void PaletteInspectorModel::attachStorage()
{
    disconnect(m_storageConnection);
    m_paletteCount = storage() ? storage()->palettes().size() : 0;
    if (storage())
        m_storageConnection = connect(storage(), &PaletteStorage::palettesChanged, this,
                                      &PaletteInspectorModel::storageChanged);
}

PaletteStorage *PaletteInspectorModel::storage() const
{
    return m_state.paletteStorage();
}

const ColorPalette *PaletteInspectorModel::selectedPalette() const
{
    PaletteStorage *store = storage();
    if (!store)
        return nullptr;
    if (m_state.selectedPaletteId().isNull())
        return store->palettes().isEmpty() ? nullptr : &store->palettes().first();
    return store->palette(m_state.selectedPaletteId());
}

void PaletteInspectorModel::selectPalette(const QUuid &id)
{
    m_state.setSelectedPaletteId(id);
}

void PaletteInspectorModel::screenDidAppear()
{
    if (PaletteStorage *store = storage()) {
        // The seeded palettes arrive as one change: the first of them, not the earliest
        // added, becomes active.
        m_seeding = true;
        store->seedDefaultPalettesIfNeeded();
        m_seeding = false;
        m_paletteCount = store->palettes().size();
        if (m_state.selectedPaletteId().isNull() && !store->palettes().isEmpty())
            m_state.setSelectedPaletteId(store->palettes().first().id);
    }
    Q_EMIT changed();
}

void PaletteInspectorModel::storageChanged()
{
    PaletteStorage *store = storage();
    const qsizetype count = store->palettes().size();
    if (m_seeding)
        return;
    if (count != m_paletteCount) {
        m_paletteCount = count;
        const QUuid &id = m_state.selectedPaletteId();
        if (id.isNull() || !store->palette(id))
            m_state.setSelectedPaletteId(count > 0 ? store->palettes().first().id : QUuid());
    }
    Q_EMIT changed();
}

void PaletteInspectorModel::createPaletteWithSelectedColor(const QString &name)
{
    PaletteStorage *store = storage();
    if (!store)
        return;
    const QString hex = ColorExtensions::hexString(m_state.selectedColor());
    ColorPalette palette;
    palette.name = name;
    palette.colors.append({hex, PaletteColor::generatedName(hex)});
    store->addPalette(palette);
    m_state.setSelectedPaletteId(palette.id);
}

QString PaletteInspectorModel::normalizeHex(const QString &text)
{
    QString hex = text.trimmed();
    if (!hex.startsWith(QLatin1Char('#')))
        hex.prepend(QLatin1Char('#'));
    return hex.toUpper();
}

void PaletteInspectorModel::addColorFromDrop(const QString &text)
{
    PaletteStorage *store = storage();
    const QString hex = normalizeHex(text);
    if (!store || !ColorExtensions::rgbFromHex(hex))
        return;
    QUuid target = m_state.selectedPaletteId();
    if (target.isNull()) {
        if (store->palettes().isEmpty())
            return;
        target = store->palettes().first().id;
    }
    store->addColor(PaletteColor {hex, PaletteColor::generatedName(hex)}, target);
    m_state.setSelectedPaletteId(target);
}

void PaletteInspectorModel::selectColor(qsizetype index)
{
    const ColorPalette *palette = selectedPalette();
    if (!palette || index < 0 || index >= palette->colors.size())
        return;
    if (const std::optional<ColorExtensions::RGB> rgb =
            ColorExtensions::rgbFromHex(palette->colors[index].hex))
        m_state.setSelectedColor(*rgb);
}

void PaletteInspectorModel::removeColor(qsizetype index)
{
    if (const ColorPalette *palette = selectedPalette())
        storage()->removeColor(index, palette->id);
}

bool PaletteInspectorModel::performCellDrop(qsizetype target)
{
    const ColorPalette *palette = selectedPalette();
    if (!palette) {
        m_drag.ended();
        return false;
    }
    const QUuid id = palette->id;
    const bool moved = m_drag.perform(target, *storage(), id);
    Q_EMIT changed();
    return moved;
}
