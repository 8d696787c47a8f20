#include "Modules/Graphics/ColorTools/ColorPickerManager.h"

#include "Modules/Graphics/ColorTools/NamedColorList.h"

std::optional<QString> ColorPickerManager::name(const QColor &color) const
{
    if (!color.isValid())
        return std::nullopt;
    return name(ColorExtensions::rgb(color));
}

std::optional<QString> ColorPickerManager::name(const ColorExtensions::RGB &color) const
{
    return NamedColorList::shared().nearestName(color);
}
