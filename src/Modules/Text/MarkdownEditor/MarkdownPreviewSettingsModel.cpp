#include "Modules/Text/MarkdownEditor/MarkdownPreviewSettingsModel.h"

#include "Settings/SettingsManager.h"

#include <cmath>

MarkdownPreviewSettingsModel::MarkdownPreviewSettingsModel(SettingsManager *settings, QLocale locale,
                                                           QObject *parent)
    : QObject(parent), m_settings(settings), m_locale(std::move(locale))
{
    if (m_settings) {
        connect(m_settings, &SettingsManager::markdownPreviewFontSizeChanged, this,
                &MarkdownPreviewSettingsModel::changed);
        connect(m_settings, &SettingsManager::markdownPreviewLineSpacingChanged, this,
                &MarkdownPreviewSettingsModel::changed);
    }
}

double MarkdownPreviewSettingsModel::clampedFontSize(double value)
{
    return std::min(std::max(value, minimumFontSize), maximumFontSize);
}

double MarkdownPreviewSettingsModel::clampedLineSpacing(double value)
{
    return std::min(std::max(value, minimumLineSpacing), maximumLineSpacing);
}

double MarkdownPreviewSettingsModel::fontSize() const
{
    return m_settings ? m_settings->markdownPreviewFontSize() : defaultFontSize;
}

double MarkdownPreviewSettingsModel::lineSpacing() const
{
    return m_settings ? m_settings->markdownPreviewLineSpacing() : defaultLineSpacing;
}

void MarkdownPreviewSettingsModel::setFontSize(double value)
{
    if (m_settings && std::isfinite(value))
        m_settings->setMarkdownPreviewFontSize(clampedFontSize(value));
}

void MarkdownPreviewSettingsModel::setLineSpacing(double value)
{
    if (m_settings && std::isfinite(value))
        m_settings->setMarkdownPreviewLineSpacing(clampedLineSpacing(value));
}

void MarkdownPreviewSettingsModel::stepFontSize(int direction)
{
    setFontSize(fontSize() + (direction < 0 ? -fontSizeStep : fontSizeStep));
}

void MarkdownPreviewSettingsModel::stepLineSpacing(int direction)
{
    // Steps land on tenths, so 1.2 + 0.1 stores 1.3, not 1.3000000000000003.
    const double next = lineSpacing() + (direction < 0 ? -lineSpacingStep : lineSpacingStep);
    setLineSpacing(std::round(next * 10.0) / 10.0);
}

QString MarkdownPreviewSettingsModel::fontSizeText() const
{
    return m_locale.toString(std::round(fontSize()), 'f', 0);
}

QString MarkdownPreviewSettingsModel::lineSpacingText() const
{
    // One or two fraction digits.
    const double value = std::round(lineSpacing() * 100.0) / 100.0;
    const bool twoDigits = std::abs(value * 10.0 - std::round(value * 10.0)) > 1e-9;
    return m_locale.toString(value, 'f', twoDigits ? 2 : 1);
}

std::optional<double> MarkdownPreviewSettingsModel::parse(const QString &text) const
{
    bool ok = false;
    const double value = m_locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool MarkdownPreviewSettingsModel::commitFontSizeText(const QString &text)
{
    const auto value = parse(text);
    if (!value) {
        Q_EMIT changed();
        return false;
    }
    setFontSize(std::round(*value));
    Q_EMIT changed();
    return true;
}

bool MarkdownPreviewSettingsModel::commitLineSpacingText(const QString &text)
{
    const auto value = parse(text);
    if (!value) {
        Q_EMIT changed();
        return false;
    }
    setLineSpacing(*value);
    Q_EMIT changed();
    return true;
}

void MarkdownPreviewSettingsModel::reset()
{
    if (!m_settings)
        return;
    m_settings->setMarkdownPreviewFontSize(defaultFontSize);
    m_settings->setMarkdownPreviewLineSpacing(defaultLineSpacing);
}
