#include "Modules/Graphics/ColorTool/ColorToolViewModel.h"

#include "Modules/Graphics/ColorTools/ColorToolState.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <cmath>

using ColorExtensions::RGB;

ColorInspectorViewModel::ColorInspectorViewModel(ColorInspectorState &state,
                                                 const ColorPickerManager *pickerManager,
                                                 UserDefaults &defaults, ColorInspectorHost *host,
                                                 QObject *parent)
    : QObject(parent), m_state(state), m_pickerManager(pickerManager), m_defaults(defaults),
      m_host(host)
{
    connect(&m_state, &ColorInspectorState::selectedColorChanged, this,
            &ColorInspectorViewModel::selectedColorChanged);
    // Every window's inspector follows the history and the open sections of the others.
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == historyKey)
            Q_EMIT historyChanged();
        else if (key.startsWith(QLatin1String("colorInspector.")) && key.endsWith(QLatin1String("Expanded")))
            Q_EMIT expansionChanged();
    });
}

const RGB &ColorInspectorViewModel::color() const
{
    return m_state.selectedColor();
}

void ColorInspectorViewModel::setColor(const RGB &color)
{
    m_state.setSelectedColor(color);
}

void ColorInspectorViewModel::screenDidAppear()
{
    const QString last = m_defaults.string(lastSelectedHexKey).value_or(QString());
    if (!last.isEmpty())
        m_state.setSelectedColor(ColorExtensions::rgbFromHex(last).value_or(RGB {1, 1, 1}));
    m_colorName = m_pickerManager ? m_pickerManager->name(color()) : std::nullopt;
    Q_EMIT colorChanged();
}

void ColorInspectorViewModel::selectedColorChanged()
{
    const QString previous = m_defaults.string(lastSelectedHexKey).value_or(QString());
    m_colorName = m_pickerManager ? m_pickerManager->name(color()) : std::nullopt;
    const QString hex = valueText(Value::hex);
    // Another window's inspector may have stored this colour already.
    if (!previous.isEmpty() && previous != hex)
        addToHistory(color());
    m_defaults.setString(lastSelectedHexKey, hex);
    Q_EMIT colorChanged();
}

void ColorInspectorViewModel::setPickedColor(const QVariant &object)
{
    if (!object.canConvert<QColor>() || object.typeId() != QMetaType::QColor)
        return;
    const QColor picked = object.value<QColor>();
    if (!picked.isValid())
        return;
    m_state.setSelectedColor(ColorExtensions::rgb(picked));
}

void ColorInspectorViewModel::startPicking()
{
    if (!m_host)
        return;
    QPointer<ColorInspectorViewModel> self(this);
    m_host->showColorSampler([self](std::optional<QColor> picked) {
        if (!self)
            return;
        if (self->m_host)
            self->m_host->activateWindow();
        if (picked && picked->isValid())
            self->m_state.setSelectedColor(ColorExtensions::rgb(*picked));
    });
}

QString ColorInspectorViewModel::valueText(Value value) const
{
    return valueText(value, color());
}

QString ColorInspectorViewModel::valueText(Value value, const RGB &color)
{
    const auto byte = [](double v) { return int(std::round(v * 255)); };
    switch (value) {
    case Value::hex:
        return ColorExtensions::hexString(color);
    case Value::hsl: {
        const ColorExtensions::HSL hsl = ColorExtensions::toHSL(color);
        return QString::asprintf("%d, %.0f%%, %.0f%%", int(hsl.h * 360), hsl.s * 100, hsl.l * 100);
    }
    case Value::rgb:
        return QString::asprintf("%d, %d, %d", byte(color.red), byte(color.green),
                                 byte(color.blue));
    case Value::normalized:
        return QString::asprintf("%.2f, %.2f, %.2f", color.red, color.green, color.blue);
    }
    return {};
}

QString ColorInspectorViewModel::copyTooltip(Value value)
{
    switch (value) {
    case Value::hex:
        return QStringLiteral("Copy HEX");
    case Value::hsl:
        return QStringLiteral("Copy HSL");
    case Value::rgb:
        return QStringLiteral("Copy RGB");
    case Value::normalized:
        return QStringLiteral("Copy Normalized RGB");
    }
    return {};
}

void ColorInspectorViewModel::copy(Value value)
{
    copyText(valueText(value));
}

void ColorInspectorViewModel::copyText(const QString &text)
{
    if (m_host)
        m_host->copyToClipboard(text);
}

namespace {

QStringList storedHistory(const UserDefaults &defaults)
{
    const QString text =
        defaults.string(ColorInspectorViewModel::historyKey).value_or(QStringLiteral("[]"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList list;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return {};
        list.append(value.toString());
    }
    return list;
}

} // namespace

QList<RGB> ColorInspectorViewModel::colorHistory() const
{
    QList<RGB> colors;
    for (const QString &hex : storedHistory(m_defaults))
        if (const std::optional<RGB> rgb = ColorExtensions::rgbFromHex(hex))
            colors.append(*rgb);
    return colors;
}

void ColorInspectorViewModel::addToHistory(const RGB &color)
{
    QStringList list = storedHistory(m_defaults);
    list.prepend(ColorExtensions::hexString(color));
    if (list.size() > kHistoryLimit)
        list = list.mid(0, kHistoryLimit);
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(list))
                                .toJson(QJsonDocument::Compact);
    m_defaults.setString(historyKey, QString::fromUtf8(json));
}

QString ColorInspectorViewModel::expansionKey(Section section)
{
    switch (section) {
    case Section::namedColors:
        return QStringLiteral("colorInspector.namedColorsExpanded");
    case Section::shades:
        return QStringLiteral("colorInspector.shadesExpanded");
    case Section::tones:
        return QStringLiteral("colorInspector.tonesExpanded");
    case Section::harmonies:
        return QStringLiteral("colorInspector.harmoniesExpanded");
    case Section::history:
        return QStringLiteral("colorInspector.historyExpanded");
    }
    return {};
}

QString ColorInspectorViewModel::sectionTitle(Section section)
{
    switch (section) {
    case Section::namedColors:
        return QStringLiteral("Closest Named Colors");
    case Section::shades:
        return QStringLiteral("Shades and Tints");
    case Section::tones:
        return QStringLiteral("Tones");
    case Section::harmonies:
        return QStringLiteral("Color Harmonies");
    case Section::history:
        return QStringLiteral("History");
    }
    return {};
}

bool ColorInspectorViewModel::isExpanded(Section section) const
{
    return m_defaults.boolValue(expansionKey(section), true);
}

void ColorInspectorViewModel::setExpanded(Section section, bool expanded)
{
    if (expanded == isExpanded(section))
        return;
    m_defaults.setBool(expansionKey(section), expanded);
}
