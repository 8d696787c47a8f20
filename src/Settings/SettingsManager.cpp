#include "Settings/SettingsManager.h"

#include "Platform/UserDefaults.h"
#include "Theme/AppAppearance.h"
#include "Theme/Theme.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString kEditorFontFamily = QStringLiteral("editorFontFamily");
const QString kEditorFontSize = QStringLiteral("editorFontSize");
const QString kVimKeybindingsEnabled = QStringLiteral("vimKeybindingsEnabled");
const QString kMarkdownPreviewFontSize = QStringLiteral("markdownPreviewFontSize");
const QString kLineSpacingMultiplier = QStringLiteral("markdownPreviewLineSpacingMultiplier");
const QString kLegacyLineSpacing = QStringLiteral("markdownPreviewLineSpacing");
const QString kUseThemeBackgroundLight = QStringLiteral("useThemeBackgroundLight");
const QString kUseThemeBackgroundDark = QStringLiteral("useThemeBackgroundDark");
const QString kShowMetrics = QStringLiteral("showMetrics");

bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// A stored Boolean (or the numbers 0 and 1, which the defaults keep alike); nothing otherwise.
std::optional<bool> storedBool(const UserDefaults &defaults, const QString &key)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    if (value->typeId() == QMetaType::LongLong && (value->toLongLong() == 0 || value->toLongLong() == 1))
        return value->toLongLong() == 1;
    return std::nullopt;
}

double boundedSpacing(double value)
{
    if (std::isnan(value))
        return 1.0;
    return std::clamp(value, 1.0, 2.0);
}

} // namespace

QString SettingsManager::defaultFontFamily()
{
    if (!hasGuiApplication())
        return QStringLiteral("monospace");
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

SettingsManager::SettingsManager(QObject *parent) : SettingsManager(UserDefaults::standard(), parent) {}

SettingsManager::SettingsManager(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    readAll();
}

SettingsManager::~SettingsManager() = default;

void SettingsManager::readAll()
{
    m_editorFontFamily = m_defaults.string(kEditorFontFamily).value_or(defaultFontFamily());
    const double size = m_defaults.doubleValue(kEditorFontSize, 0.0);
    m_editorFontSize = size == 0.0 ? kDefaultFontSize : size;
    m_vimKeybindingsEnabled = storedBool(m_defaults, kVimKeybindingsEnabled).value_or(false);
    m_markdownPreviewFontSize = m_defaults.contains(kMarkdownPreviewFontSize)
                                    ? m_defaults.doubleValue(kMarkdownPreviewFontSize, 0.0)
                                    : kDefaultPreviewFontSize;
    if (m_defaults.contains(kLineSpacingMultiplier))
        m_markdownPreviewLineSpacing = boundedSpacing(m_defaults.doubleValue(kLineSpacingMultiplier, 0.0));
    else if (m_defaults.contains(kLegacyLineSpacing))
        m_markdownPreviewLineSpacing = boundedSpacing(m_defaults.doubleValue(kLegacyLineSpacing, 0.0) + 1.0);
    else
        m_markdownPreviewLineSpacing = kDefaultLineSpacing;
    m_useThemeBackgroundLight = storedBool(m_defaults, kUseThemeBackgroundLight).value_or(true);
    m_useThemeBackgroundDark = storedBool(m_defaults, kUseThemeBackgroundDark).value_or(true);
    m_showMetrics = storedBool(m_defaults, kShowMetrics).value_or(false);
}

void SettingsManager::changed(void (SettingsManager::*signal)(), bool affectsID)
{
    Q_EMIT(this->*signal)();
    if (affectsID)
        Q_EMIT settingsIDChanged();
    Q_EMIT settingsChanged();
}

void SettingsManager::setEditorFontFamily(const QString &value)
{
    m_defaults.setString(kEditorFontFamily, value);
    if (value == m_editorFontFamily)
        return;
    m_editorFontFamily = value;
    changed(&SettingsManager::editorFontFamilyChanged, true);
}

void SettingsManager::setEditorFontSize(double value)
{
    m_defaults.setDouble(kEditorFontSize, value);
    if (value == m_editorFontSize)
        return;
    m_editorFontSize = value;
    changed(&SettingsManager::editorFontSizeChanged, true);
}

void SettingsManager::setVimKeybindingsEnabled(bool value)
{
    m_defaults.setBool(kVimKeybindingsEnabled, value);
    if (value == m_vimKeybindingsEnabled)
        return;
    m_vimKeybindingsEnabled = value;
    changed(&SettingsManager::vimKeybindingsEnabledChanged, false);
}

void SettingsManager::setMarkdownPreviewFontSize(double value)
{
    m_defaults.setDouble(kMarkdownPreviewFontSize, value);
    if (value == m_markdownPreviewFontSize)
        return;
    m_markdownPreviewFontSize = value;
    changed(&SettingsManager::markdownPreviewFontSizeChanged, false);
}

void SettingsManager::setMarkdownPreviewLineSpacing(double value)
{
    m_defaults.setDouble(kLineSpacingMultiplier, value);
    if (value == m_markdownPreviewLineSpacing)
        return;
    m_markdownPreviewLineSpacing = value;
    changed(&SettingsManager::markdownPreviewLineSpacingChanged, false);
}

void SettingsManager::setUseThemeBackgroundLight(bool value)
{
    m_defaults.setBool(kUseThemeBackgroundLight, value);
    if (value == m_useThemeBackgroundLight)
        return;
    m_useThemeBackgroundLight = value;
    changed(&SettingsManager::useThemeBackgroundLightChanged, true);
}

void SettingsManager::setUseThemeBackgroundDark(bool value)
{
    m_defaults.setBool(kUseThemeBackgroundDark, value);
    if (value == m_useThemeBackgroundDark)
        return;
    m_useThemeBackgroundDark = value;
    changed(&SettingsManager::useThemeBackgroundDarkChanged, true);
}

void SettingsManager::setShowMetrics(bool value)
{
    m_defaults.setBool(kShowMetrics, value);
    if (value == m_showMetrics)
        return;
    m_showMetrics = value;
    changed(&SettingsManager::showMetricsChanged, false);
}

QString SettingsManager::formatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Plain digits between 1e-4 and 2^53, exponent form outside, as the platform prints doubles.
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (plain && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString SettingsManager::settingsID() const
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return m_editorFontFamily + u'-' + formatNumber(m_editorFontSize) + u'-'
           + flag(m_useThemeBackgroundLight) + u'-' + flag(m_useThemeBackgroundDark);
}

QFont SettingsManager::effectiveFont() const
{
    // A size from outside that no font can take falls back to the default for drawing only.
    const double size = std::isfinite(m_editorFontSize) && m_editorFontSize > 0 && m_editorFontSize < 10000
                            ? m_editorFontSize
                            : kDefaultFontSize;
    if (hasGuiApplication() && !m_editorFontFamily.isEmpty()
        && QFontDatabase::hasFamily(m_editorFontFamily)) {
        QFont font(m_editorFontFamily);
        font.setPointSizeF(size);
        return font;
    }
    QFont font = hasGuiApplication() ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                     : QFont(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(size);
    font.setWeight(QFont::Normal);
    return font;
}

QColor SettingsManager::effectiveBackgroundColor(const Theme &theme) const
{
    const bool dark = AppAppearance::shared().isDark();
    const bool useTheme = dark ? m_useThemeBackgroundDark : m_useThemeBackgroundLight;
    if (useTheme && theme.backgroundColor)
        return *theme.backgroundColor;
    if (hasGuiApplication())
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    return dark ? QColor(0x1E, 0x1F, 0x23) : QColor(Qt::white);
}
