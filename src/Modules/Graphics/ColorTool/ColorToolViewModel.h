#pragma once

#include "Extensions/ColorExtensions.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ColorInspectorState;
class ColorPickerManager;
class UserDefaults;

// What the colour inspector asks of its window: the pasteboard, the screen colour sampler, and
// bringing the window forward once the sampler is done. Main thread.
class ColorInspectorHost
{
public:
    virtual ~ColorInspectorHost() = default;
    virtual void copyToClipboard(const QString &text) = 0;
    virtual void showColorSampler(std::function<void(std::optional<QColor>)> done) = 0;
    virtual void activateWindow() = 0;
};

// The colour inspector without its widgets: the shared current colour in four notations with
// its name, the colour history and the open sections, all application-wide. Main thread.
class ColorInspectorViewModel final : public QObject
{
    Q_OBJECT

public:
    enum class Section { namedColors, shades, tones, harmonies, history };
    enum class Value { hex, hsl, rgb, normalized };

    static constexpr int kHistoryLimit = 13;
    inline static const QString historyKey = QStringLiteral("colorInspector.colorHistory");
    inline static const QString lastSelectedHexKey = QStringLiteral("lastSelectedHex");

    ColorInspectorViewModel(ColorInspectorState &state, const ColorPickerManager *pickerManager,
                            UserDefaults &defaults, ColorInspectorHost *host,
                            QObject *parent = nullptr);

    [[nodiscard]] ColorInspectorState &state() const { return m_state; }
    [[nodiscard]] const ColorExtensions::RGB &color() const;
    void setColor(const ColorExtensions::RGB &color);

    // Restores the last chosen colour and names it.
    void screenDidAppear();
    // A colour picked through the status item.
    void setPickedColor(const QVariant &object);
    void startPicking();

    [[nodiscard]] const std::optional<QString> &colorName() const { return m_colorName; }
    [[nodiscard]] QString valueText(Value value) const;
    [[nodiscard]] static QString valueText(Value value, const ColorExtensions::RGB &color);
    [[nodiscard]] static QString copyTooltip(Value value);
    void copy(Value value);
    void copyText(const QString &text);

    [[nodiscard]] QList<ColorExtensions::RGB> colorHistory() const;
    void addToHistory(const ColorExtensions::RGB &color);

    [[nodiscard]] bool isExpanded(Section section) const;
    void setExpanded(Section section, bool expanded);
    [[nodiscard]] static QString sectionTitle(Section section);

Q_SIGNALS:
    void colorChanged();
    void historyChanged();
    void expansionChanged();

private:
    void selectedColorChanged();
    [[nodiscard]] static QString expansionKey(Section section);

    ColorInspectorState &m_state;
    const ColorPickerManager *m_pickerManager;
    UserDefaults &m_defaults;
    ColorInspectorHost *m_host;
    std::optional<QString> m_colorName;
};
