#include "Modules/Graphics/ColorPalettes/ColorPalettesViewModel.h"

#include "Extensions/ColorExtensions.h"
#include "Modules/Graphics/ColorPalettes/PaletteCodeExport.h"
#include "Modules/Graphics/ColorTools/PaletteFiles.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QFileInfo>

ColorPalettesViewModel::ColorPalettesViewModel(PaletteStorage &storage, UserDefaults &defaults,
                                               ColorPalettesHost *host, QObject *parent)
    : QObject(parent), m_storage(storage), m_defaults(defaults), m_host(host)
{
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == displayModeKey)
            Q_EMIT displayModeChanged();
    });
}

void ColorPalettesViewModel::screenDidAppear()
{
    m_storage.seedDefaultPalettesIfNeeded();
}

ColorDisplayMode ColorPalettesViewModel::displayMode() const
{
    return ColorDisplayModes::fromRawValue(
               m_defaults.string(displayModeKey).value_or(QStringLiteral("HEX")))
        .value_or(ColorDisplayMode::hex);
}

void ColorPalettesViewModel::setDisplayMode(ColorDisplayMode mode)
{
    m_defaults.setString(displayModeKey, ColorDisplayModes::rawValue(mode));
}

QString ColorPalettesViewModel::displayName(const PaletteColor &color)
{
    return PaletteFiles::displayName(color);
}

QString ColorPalettesViewModel::displayText(const PaletteColor &color) const
{
    const ColorDisplayMode mode = displayMode();
    if (mode == ColorDisplayMode::name && color.name)
        return *color.name;
    return ColorDisplayModes::format(mode, color.hex);
}

void ColorPalettesViewModel::copyColor(const QUuid &paletteId, qsizetype index)
{
    const ColorPalette *palette = m_storage.palette(paletteId);
    if (!palette || index < 0 || index >= palette->colors.size() || !m_host)
        return;
    const PaletteColor &color = palette->colors[index];
    const ColorDisplayMode mode = displayMode();
    m_host->copyToClipboard(mode == ColorDisplayMode::name ? displayName(color)
                                                           : ColorDisplayModes::format(mode, color.hex));
}

QString ColorPalettesViewModel::code(const ColorPalette &palette, CodeExport kind)
{
    switch (kind) {
    case CodeExport::css:
        return PaletteCodeExport::cssVariables(palette);
    case CodeExport::sass:
        return PaletteCodeExport::sassVariables(palette);
    case CodeExport::array:
        return PaletteCodeExport::jsArray(palette);
    case CodeExport::swiftUI:
        return PaletteCodeExport::swiftUIConstants(palette);
    case CodeExport::figmaSketch:
        return PaletteCodeExport::figmaSketchCSV(palette);
    }
    return {};
}

void ColorPalettesViewModel::copyCode(const QUuid &paletteId, CodeExport kind)
{
    if (const ColorPalette *palette = m_storage.palette(paletteId); palette && m_host)
        m_host->copyToClipboard(code(*palette, kind));
}

void ColorPalettesViewModel::addPalette(const QString &name)
{
    m_storage.addPalette(name);
}

QString ColorPalettesViewModel::startPaletteDrag(const QUuid &id)
{
    m_draggingPaletteId = id;
    Q_EMIT dragStateChanged();
    return QStringLiteral("palette:") + id.toString(QUuid::WithoutBraces).toUpper();
}

void ColorPalettesViewModel::paletteDropEntered(qsizetype target)
{
    if (!m_draggingPaletteId)
        return;
    m_dropTargetIndex = target;
    Q_EMIT dragStateChanged();
}

void ColorPalettesViewModel::paletteDropExited(qsizetype target)
{
    if (m_dropTargetIndex != target)
        return;
    m_dropTargetIndex.reset();
    Q_EMIT dragStateChanged();
}

bool ColorPalettesViewModel::performPaletteDrop(qsizetype target)
{
    const std::optional<QUuid> dragging = m_draggingPaletteId;
    paletteDragEnded();
    if (!dragging)
        return false;
    const QList<ColorPalette> &palettes = m_storage.palettes();
    qsizetype source = -1;
    for (qsizetype i = 0; i < palettes.size(); ++i)
        if (palettes[i].id == *dragging) {
            source = i;
            break;
        }
    if (source < 0)
        return false;
    qsizetype destination = target;
    if (source < destination)
        --destination;
    if (source != destination)
        m_storage.movePalette(source, std::min(destination, palettes.size() - 1));
    return true;
}

void ColorPalettesViewModel::paletteDragEnded()
{
    if (!m_draggingPaletteId && !m_dropTargetIndex)
        return;
    m_draggingPaletteId.reset();
    m_dropTargetIndex.reset();
    Q_EMIT dragStateChanged();
}

ColorReorderDrag &ColorPalettesViewModel::colorDrag(const QUuid &paletteId)
{
    return m_colorDrags[paletteId];
}

bool ColorPalettesViewModel::performColorDrop(const QUuid &paletteId, qsizetype target)
{
    const bool moved = colorDrag(paletteId).perform(target, m_storage, paletteId);
    Q_EMIT dragStateChanged();
    return moved;
}

void ColorPalettesViewModel::colorDragEnded(const QUuid &paletteId)
{
    colorDrag(paletteId).ended();
    Q_EMIT dragStateChanged();
}

std::optional<ColorPalettesViewModel::ColorPanelTarget>
ColorPalettesViewModel::addColorForPanel(const QUuid &paletteId)
{
    if (!m_storage.palette(paletteId))
        return std::nullopt;
    const QString white = QStringLiteral("#FFFFFF");
    m_storage.addColor(white, paletteId);
    const ColorPalette *palette = m_storage.palette(paletteId);
    return ColorPanelTarget {paletteId, palette->colors.last().identity};
}

std::optional<ColorPalettesViewModel::ColorPanelTarget>
ColorPalettesViewModel::panelTarget(const QUuid &paletteId, qsizetype index) const
{
    const ColorPalette *palette = m_storage.palette(paletteId);
    if (!palette || index < 0 || index >= palette->colors.size())
        return std::nullopt;
    return ColorPanelTarget {paletteId, palette->colors[index].identity};
}

void ColorPalettesViewModel::applyPanelColor(const ColorPanelTarget &target, const QColor &color)
{
    const QString hex = color.isValid() ? ColorExtensions::hexString(ColorExtensions::rgb(color))
                                        : QStringLiteral("#000000");
    m_storage.updateColorWithIdentity(target.colorIdentity, hex, target.paletteId);
}

void ColorPalettesViewModel::addPickedColor(const QUuid &paletteId, const QColor &color)
{
    if (color.isValid())
        m_storage.addColor(ColorExtensions::hexString(ColorExtensions::rgb(color)), paletteId);
}

std::optional<QString> ColorPalettesViewModel::importPalette(const QString &path,
                                                             FileFormat format)
{
    QFile file(path);
    const QString fileName = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Could not read “%1”: %2").arg(fileName, file.errorString());
    // Palette files are small; anything beyond this is not one.
    constexpr qint64 kLimit = 64 * 1024 * 1024;
    if (file.size() > kLimit)
        return QStringLiteral("“%1” is too large to be a palette.").arg(fileName);
    const QByteArray bytes = file.readAll();
    const QString fallbackName = QFileInfo(path).completeBaseName();
    std::optional<ColorPalette> palette;
    if (format == FileFormat::gpl) {
        const QString text = QString::fromUtf8(bytes);
        if (text.toUtf8() != bytes)
            return QStringLiteral("“%1” is not UTF-8 text.").arg(fileName);
        palette = PaletteFiles::parseGPL(text, fallbackName);
    } else {
        palette = PaletteFiles::parseASE(bytes, fallbackName);
        if (!palette)
            return QStringLiteral("“%1” holds no RGB colours of an Adobe Swatch Exchange file.")
                .arg(fileName);
    }
    m_storage.addPalette(*palette);
    return std::nullopt;
}

QByteArray ColorPalettesViewModel::fileContents(const ColorPalette &palette, FileFormat format)
{
    return format == FileFormat::gpl ? PaletteFiles::gplContents(palette).toUtf8()
                                     : PaletteFiles::aseContents(palette);
}

std::optional<QString> ColorPalettesViewModel::exportPalette(const QUuid &paletteId,
                                                             const QString &path,
                                                             FileFormat format) const
{
    const ColorPalette *palette = m_storage.palette(paletteId);
    if (!palette)
        return std::nullopt;
    if (const std::optional<AtomicFileError> error =
            AtomicFile::write(path, fileContents(*palette, format)))
        return error->description;
    return std::nullopt;
}
