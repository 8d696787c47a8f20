#include "Modules/Graphics/ColorTools/PaletteModel.h"

#include "Modules/Graphics/ColorTools/ColorDisplayMode.h"
#include "Modules/Graphics/ColorTools/PaletteFiles.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <atomic>

QString PaletteColor::generatedName(const QString &hex)
{
    const QString text = ColorDisplayModes::format(ColorDisplayMode::name, hex);
    if (text.startsWith(QLatin1Char('#')))
        return QStringLiteral("Color ") + text.mid(1);
    return text;
}

quint64 PaletteColor::nextIdentity()
{
    static std::atomic<quint64> counter {0};
    return ++counter;
}

namespace PaletteCoding {

QByteArray encode(const QList<ColorPalette> &palettes)
{
    QJsonArray array;
    for (const ColorPalette &palette : palettes) {
        QJsonArray colors;
        for (const PaletteColor &color : palette.colors) {
            QJsonObject object {{QStringLiteral("hex"), color.hex}};
            if (color.name)
                object.insert(QStringLiteral("name"), *color.name);
            colors.append(object);
        }
        array.append(QJsonObject {
            {QStringLiteral("id"), palette.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("name"), palette.name},
            {QStringLiteral("colors"), colors},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

namespace {

std::optional<ColorPalette> decodePalette(const QJsonValue &value)
{
    static const QRegularExpression uuidForm(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ColorPalette palette;
    const QJsonValue id = object.value(QLatin1String("id"));
    if (id.isString()) {
        if (!uuidForm.match(id.toString()).hasMatch())
            return std::nullopt;
        palette.id = QUuid::fromString(id.toString());
    } else if (!id.isUndefined() && !id.isNull()) {
        return std::nullopt;
    }
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue colors = object.value(QLatin1String("colors"));
    if (!name.isString() || !colors.isArray())
        return std::nullopt;
    palette.name = name.toString();
    const QJsonArray items = colors.toArray();
    const bool texts = !items.isEmpty() && items.first().isString();
    for (const QJsonValue &item : items) {
        if (texts) {
            if (!item.isString())
                return std::nullopt;
            palette.colors.append({item.toString(), PaletteColor::generatedName(item.toString())});
            continue;
        }
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject color = item.toObject();
        const QJsonValue hex = color.value(QLatin1String("hex"));
        const QJsonValue colorName = color.value(QLatin1String("name"));
        if (!hex.isString())
            return std::nullopt;
        PaletteColor entry {hex.toString(), std::nullopt};
        if (colorName.isString())
            entry.name = colorName.toString();
        else if (!colorName.isUndefined() && !colorName.isNull())
            return std::nullopt;
        palette.colors.append(entry);
    }
    return palette;
}

} // namespace

Decoded decode(const QByteArray &json)
{
    Decoded result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        result.unreadable = 1;
        return result;
    }
    for (const QJsonValue &value : document.array()) {
        if (std::optional<ColorPalette> palette = decodePalette(value))
            result.palettes.append(std::move(*palette));
        else
            ++result.unreadable;
    }
    return result;
}

} // namespace PaletteCoding

PaletteStorage::PaletteStorage(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    const std::optional<QVariant> stored = m_defaults.object(storageKey);
    if (!stored)
        return;
    if (stored->typeId() != QMetaType::QByteArray) {
        m_unreadableOriginal = UserDefaults::encode({{storageKey, *stored}});
        return;
    }
    const QByteArray bytes = stored->toByteArray();
    PaletteCoding::Decoded decoded = PaletteCoding::decode(bytes);
    m_palettes = std::move(decoded.palettes);
    if (decoded.unreadable > 0)
        m_unreadableOriginal = bytes;
}

PaletteStorage &PaletteStorage::shared()
{
    static PaletteStorage *store = new PaletteStorage(UserDefaults::standard());
    return *store;
}

void PaletteStorage::setPalettes(QList<ColorPalette> palettes)
{
    m_palettes = std::move(palettes);
    changed();
}

const ColorPalette *PaletteStorage::palette(const QUuid &id) const
{
    for (const ColorPalette &palette : m_palettes)
        if (palette.id == id)
            return &palette;
    return nullptr;
}

ColorPalette *PaletteStorage::find(const QUuid &id)
{
    for (ColorPalette &palette : m_palettes)
        if (palette.id == id)
            return &palette;
    return nullptr;
}

void PaletteStorage::save()
{
    // What could not be read is kept aside once, before the list that left it out replaces it.
    if (m_unreadableOriginal) {
        m_defaults.set(unreadableKey, *m_unreadableOriginal);
        m_unreadableOriginal.reset();
    }
    m_defaults.set(storageKey, PaletteCoding::encode(m_palettes));
}

void PaletteStorage::changed()
{
    save();
    Q_EMIT palettesChanged();
}

void PaletteStorage::addPalette(const ColorPalette &palette)
{
    m_palettes.prepend(palette);
    changed();
}

void PaletteStorage::addPalette(const QString &name)
{
    ColorPalette palette;
    palette.name = name;
    addPalette(palette);
}

void PaletteStorage::deletePalette(const QUuid &id)
{
    m_palettes.removeIf([&](const ColorPalette &palette) { return palette.id == id; });
    changed();
}

void PaletteStorage::renamePalette(const QUuid &id, const QString &name)
{
    if (ColorPalette *palette = find(id)) {
        palette->name = name;
        changed();
    }
}

void PaletteStorage::movePalette(qsizetype from, qsizetype to)
{
    if (from < 0 || from >= m_palettes.size() || to < 0 || to >= m_palettes.size() || from == to)
        return;
    ColorPalette moving = m_palettes.takeAt(from);
    m_palettes.insert(to, std::move(moving));
    changed();
}

void PaletteStorage::addColor(const PaletteColor &color, const QUuid &paletteId)
{
    if (ColorPalette *palette = find(paletteId)) {
        palette->colors.append(color);
        changed();
    }
}

void PaletteStorage::addColor(const QString &hex, const QUuid &paletteId)
{
    if (!find(paletteId))
        return;
    addColor(PaletteColor {hex, PaletteColor::generatedName(hex)}, paletteId);
}

void PaletteStorage::updateColor(qsizetype index, const QString &hex, const QUuid &paletteId)
{
    ColorPalette *palette = find(paletteId);
    if (!palette || index < 0 || index >= palette->colors.size())
        return;
    PaletteColor &color = palette->colors[index];
    color.hex = hex;
    color.name = PaletteColor::generatedName(hex);
    changed();
}

void PaletteStorage::updateColorWithIdentity(quint64 identity, const QString &hex, const QUuid &paletteId)
{
    const ColorPalette *palette = find(paletteId);
    if (!palette)
        return;
    for (qsizetype i = 0; i < palette->colors.size(); ++i)
        if (palette->colors[i].identity == identity)
            return updateColor(i, hex, paletteId);
}

void PaletteStorage::renameColor(qsizetype index, const QString &name, const QUuid &paletteId)
{
    ColorPalette *palette = find(paletteId);
    if (!palette || index < 0 || index >= palette->colors.size())
        return;
    const QString trimmed = name.trimmed();
    palette->colors[index].name = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    changed();
}

void PaletteStorage::removeColor(qsizetype index, const QUuid &paletteId)
{
    ColorPalette *palette = find(paletteId);
    if (!palette || index < 0 || index >= palette->colors.size())
        return;
    palette->colors.removeAt(index);
    changed();
}

void PaletteStorage::moveColor(qsizetype from, qsizetype to, const QUuid &paletteId)
{
    ColorPalette *palette = find(paletteId);
    if (!palette || from < 0 || from >= palette->colors.size() || to < 0
        || to >= palette->colors.size())
        return;
    // Written twice, as two changes: without the colour, then with it in its new place.
    PaletteColor moving = palette->colors.takeAt(from);
    changed();
    palette = find(paletteId);
    palette->colors.insert(to, std::move(moving));
    changed();
}

QStringList PaletteStorage::defaultPaletteResources()
{
    return {QStringLiteral("demo-palette-warm-sunset"), QStringLiteral("demo-palette-ocean-breeze"),
            QStringLiteral("demo-palette-forest-walk"), QStringLiteral("demo-palette-monochrome")};
}

void PaletteStorage::seedDefaultPalettesIfNeeded()
{
    if (m_defaults.boolValue(didSeedDefaultsKey))
        return;
    if (m_palettes.isEmpty()) {
        for (const QString &resource : defaultPaletteResources()) {
            QFile file(QStringLiteral(":/ColorTools/") + resource + QStringLiteral(".gpl"));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            QString text = QString::fromUtf8(bytes);
            if (text.toUtf8() != bytes)
                continue;
            if (std::optional<ColorPalette> palette = PaletteFiles::parseGPL(text, resource))
                addPalette(*palette);
        }
    }
    m_defaults.setBool(didSeedDefaultsKey, true);
}
