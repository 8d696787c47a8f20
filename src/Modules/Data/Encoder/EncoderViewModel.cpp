#include "Modules/Data/Encoder/EncoderViewModel.h"

#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

EncoderViewModel::EncoderViewModel(const QString &windowID, UserDefaults &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_formatKey(QStringLiteral("encoder.") + windowID + QStringLiteral(".format")),
      m_inputKey(QStringLiteral("encoder.") + windowID + QStringLiteral(".input")),
      m_modeKey(QStringLiteral("encoder.") + windowID + QStringLiteral(".mode"))
{
    m_input = m_defaults.string(m_inputKey).value_or(QString());
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &EncoderViewModel::transform);
}

EncoderFormat EncoderViewModel::format() const
{
    return EncoderFormats::fromRawValue(m_defaults.string(m_formatKey).value_or(QString()))
        .value_or(EncoderFormat::base64);
}

void EncoderViewModel::setFormat(EncoderFormat format)
{
    const bool changed = format != this->format();
    m_defaults.setString(m_formatKey, EncoderFormats::rawValue(format));
    if (!changed)
        return;
    Q_EMIT settingsChanged();
    m_debounce.stop();
    transform();
}

EncoderMode EncoderViewModel::mode() const
{
    return EncoderModes::fromRawValue(m_defaults.string(m_modeKey).value_or(QString()))
        .value_or(EncoderMode::encode);
}

void EncoderViewModel::setMode(EncoderMode mode)
{
    const bool changed = mode != this->mode();
    m_defaults.setString(m_modeKey, EncoderModes::rawValue(mode));
    if (!changed)
        return;
    Q_EMIT settingsChanged();
    m_debounce.stop();
    transform();
}

void EncoderViewModel::setInput(const QString &input)
{
    if (input == m_input)
        return;
    m_input = input;
    m_defaults.setString(m_inputKey, input);
    m_debounce.start();
}

void EncoderViewModel::screenDidAppear()
{
    transform();
}

void EncoderViewModel::screenWillDisappear()
{
    m_debounce.stop();
    ++m_generation;
}

void EncoderViewModel::transform()
{
    const quint64 generation = ++m_generation;
    const QString input = m_input;
    const EncoderFormat format = this->format();
    const EncoderMode mode = this->mode();
    if (input.size() < kBackgroundThreshold) {
        setResult(EncoderTransform::transform(input, format, mode));
        return;
    }
    QPointer<EncoderViewModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, input, format, mode] {
        EncoderTransformResult result = EncoderTransform::transform(input, format, mode);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, result = std::move(result)] {
                if (self && generation == self->m_generation)
                    self->setResult(result);
            },
            Qt::QueuedConnection);
    });
}

void EncoderViewModel::setResult(const EncoderTransformResult &result)
{
    m_output = result.output;
    m_error = result.error ? errorDescription(*result.error) : QString();
    Q_EMIT resultChanged();
}
