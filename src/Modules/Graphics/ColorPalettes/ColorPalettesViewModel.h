#pragma once

#include "Modules/Graphics/ColorTools/ColorDisplayMode.h"
#include "Modules/Graphics/ColorTools/ColorReorderDrag.h"
#include "Modules/Graphics/ColorTools/PaletteModel.h"

#include <QColor>
#include <QHash>
#include <QObject>

class UserDefaults;

// What the palettes screen asks of its window: the pasteboard. Main thread.
class ColorPalettesHost
{
public:
    virtual ~ColorPalettesHost() = default;
    virtual void copyToClipboard(const QString &text) = 0;
};

// The palettes screen without its widgets: every palette of the shared store in the chosen
// notation, palette and colour reordering by drag, the code copies, the palette files and the
// colour panel's target. Main thread.
class ColorPalettesViewModel final : public QObject
{
    Q_OBJECT

public:
    inline static const QString displayModeKey = QStringLiteral("colorPalettes.displayMode");

    enum class CodeExport { css, sass, array, swiftUI, figmaSketch };
    enum class FileFormat { gpl, ase };

    // The colour the shared colour panel edits: found by identity, so removing or moving other
    // colours meanwhile does not redirect it.
    struct ColorPanelTarget
    {
        QUuid paletteId;
        quint64 colorIdentity = 0;
    };

    ColorPalettesViewModel(PaletteStorage &storage, UserDefaults &defaults,
                           ColorPalettesHost *host, QObject *parent = nullptr);

    [[nodiscard]] PaletteStorage &storage() const { return m_storage; }
    void screenDidAppear();

    [[nodiscard]] ColorDisplayMode displayMode() const;
    void setDisplayMode(ColorDisplayMode mode);
    // The text under a swatch: its own name in the Name mode, else its hex in the notation.
    [[nodiscard]] QString displayText(const PaletteColor &color) const;
    [[nodiscard]] static QString displayName(const PaletteColor &color);
    void copyColor(const QUuid &paletteId, qsizetype index);
    void copyCode(const QUuid &paletteId, CodeExport kind);
    [[nodiscard]] static QString code(const ColorPalette &palette, CodeExport kind);

    void addPalette(const QString &name);

    // Palette drags, from a palette's header onto another place in the list.
    [[nodiscard]] std::optional<QUuid> draggingPaletteId() const { return m_draggingPaletteId; }
    [[nodiscard]] std::optional<qsizetype> dropTargetIndex() const { return m_dropTargetIndex; }
    QString startPaletteDrag(const QUuid &id);
    [[nodiscard]] bool validatePaletteDrop() const { return m_draggingPaletteId.has_value(); }
    void paletteDropEntered(qsizetype target);
    void paletteDropExited(qsizetype target);
    bool performPaletteDrop(qsizetype target);
    void paletteDragEnded();

    // Colour drags inside one palette's grid.
    [[nodiscard]] ColorReorderDrag &colorDrag(const QUuid &paletteId);
    bool performColorDrop(const QUuid &paletteId, qsizetype target);
    void colorDragEnded(const QUuid &paletteId);

    // Appends a white colour for the colour panel to edit; nothing when the palette is gone.
    std::optional<ColorPanelTarget> addColorForPanel(const QUuid &paletteId);
    [[nodiscard]] std::optional<ColorPanelTarget> panelTarget(const QUuid &paletteId,
                                                              qsizetype index) const;
    void applyPanelColor(const ColorPanelTarget &target, const QColor &color);
    void addPickedColor(const QUuid &paletteId, const QColor &color);

    // Reads a palette file and adds its palette at the top; an error text when nothing came.
    std::optional<QString> importPalette(const QString &path, FileFormat format);
    [[nodiscard]] static QByteArray fileContents(const ColorPalette &palette, FileFormat format);
    std::optional<QString> exportPalette(const QUuid &paletteId, const QString &path,
                                         FileFormat format) const;

Q_SIGNALS:
    void displayModeChanged();
    void dragStateChanged();

private:
    PaletteStorage &m_storage;
    UserDefaults &m_defaults;
    ColorPalettesHost *m_host;
    std::optional<QUuid> m_draggingPaletteId;
    std::optional<qsizetype> m_dropTargetIndex;
    QHash<QUuid, ColorReorderDrag> m_colorDrags;
};
