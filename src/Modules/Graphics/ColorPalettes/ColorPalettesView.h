#pragma once

#include "Modules/Graphics/ColorPalettes/ColorPalettesViewModel.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QStackedWidget;
class QVBoxLayout;
class PaletteSectionView;

// What the palettes screen asks of the desktop for files: where to read and write them.
// Tests answer without dialogs.
struct PaletteFilePrompts
{
    std::function<QString(QWidget *, ColorPalettesViewModel::FileFormat)> openPath;
    std::function<QString(QWidget *, ColorPalettesViewModel::FileFormat, const QString &)> savePath;
};

// The Color Palettes tool: every palette of the shared store, one section each, in the chosen
// notation; new palettes by name, imports from palette files, palettes reordered by dragging
// their headers. Main thread.
class ColorPalettesView final : public QWidget, private ColorPalettesHost
{
    Q_OBJECT

public:
    explicit ColorPalettesView(PaletteStorage &storage, QWidget *parent = nullptr);

    [[nodiscard]] ColorPalettesViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QComboBox *formatPicker() const { return m_format; }
    [[nodiscard]] QList<PaletteSectionView *> sections() const { return m_sections; }
    [[nodiscard]] bool showsEmptyMessage() const;
    void promptForNewPalette();
    void importPalette(ColorPalettesViewModel::FileFormat format);
    void setFilePrompts(PaletteFilePrompts prompts) { m_prompts = std::move(prompts); }
    [[nodiscard]] const PaletteFilePrompts &filePrompts() const { return m_prompts; }
    // A failure the user should hear of; tests replace it.
    std::function<void(QWidget *, const QString &)> reportError;

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void copyToClipboard(const QString &text) override;
    void rebuild();
    void refreshDragState();
    [[nodiscard]] qsizetype dropIndexAt(const QPoint &point) const;

    ColorPalettesViewModel *m_viewModel;
    PaletteFilePrompts m_prompts;
    QComboBox *m_format = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<PaletteSectionView *> m_sections;
    QList<QWidget *> m_indicators;
    bool m_rebuildPending = false;
};
