#pragma once

#include "Modules/Graphics/ColorTool/ColorToolViewModel.h"

#include <QWidget>

class ColorSwatchStrip;
class DisclosureSection;
class QLabel;
class QToolButton;
struct AppEnvironment;

// The Color Inspector: the current colour large with its name and four notations, then the
// closest named colours, shades and tints, tones, harmonies and the history, each a section
// that opens and closes for every window at once. Main thread.
class ColorInspectorView final : public QWidget, private ColorInspectorHost
{
    Q_OBJECT

public:
    explicit ColorInspectorView(const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] ColorInspectorViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QLabel *nameLabel() const { return m_name; }
    [[nodiscard]] QLabel *valueLabel(ColorInspectorViewModel::Value value) const;
    [[nodiscard]] QToolButton *copyButton(ColorInspectorViewModel::Value value) const;
    [[nodiscard]] DisclosureSection *section(ColorInspectorViewModel::Section section) const;
    [[nodiscard]] ColorSwatchStrip *shadesStrip() const { return m_shades; }
    [[nodiscard]] ColorSwatchStrip *tonesStrip() const { return m_tones; }
    [[nodiscard]] ColorSwatchStrip *historyStrip() const { return m_history; }
    [[nodiscard]] QList<ColorSwatchStrip *> harmonyStrips() const { return m_harmonies; }
    [[nodiscard]] QList<QLabel *> closestMatchLabels() const { return m_matchTexts; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void copyToClipboard(const QString &text) override;
    void showColorSampler(std::function<void(std::optional<QColor>)> done) override;
    void activateWindow() override;

    QWidget *buildHeader(QWidget *parent);
    QWidget *buildClosestColors(QWidget *parent);
    QWidget *buildHarmonies(QWidget *parent);
    void refreshColor();
    void refreshHistory();
    void refreshExpansion();
    void applyColors();

    ColorInspectorViewModel *m_viewModel;
    QWidget *m_well = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_values[4] = {};
    QToolButton *m_copies[4] = {};
    QList<QLabel *> m_matchTexts;
    QList<QWidget *> m_matchSwatches;
    QList<QToolButton *> m_matchCopies;
    ColorSwatchStrip *m_shades = nullptr;
    ColorSwatchStrip *m_tones = nullptr;
    ColorSwatchStrip *m_history = nullptr;
    QList<ColorSwatchStrip *> m_harmonies;
    QList<QLabel *> m_captions;
    DisclosureSection *m_sections[5] = {};
};
