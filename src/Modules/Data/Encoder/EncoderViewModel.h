#pragma once

#include "Modules/Data/Encoder/EncoderTransform.h"

#include <QObject>
#include <QTimer>

class UserDefaults;

// The encoder of one window without its widgets: the input, format and direction kept in the
// user defaults ("encoder.<window>.input", ".format", ".mode"), and the output or error of the
// last run. Typing runs the transformation 0.3 seconds after the last edit; a format or
// direction change runs it at once. Inputs of 64 K characters and more are transformed on the
// thread pool, and a result that a newer run superseded is dropped. Main thread.
class EncoderViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;
    static constexpr qsizetype kBackgroundThreshold = 64 * 1024;

    EncoderViewModel(const QString &windowID, UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] EncoderFormat format() const;
    void setFormat(EncoderFormat format);
    [[nodiscard]] EncoderMode mode() const;
    void setMode(EncoderMode mode);
    [[nodiscard]] const QString &input() const { return m_input; }
    void setInput(const QString &input);
    [[nodiscard]] const QString &output() const { return m_output; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool isTransformPending() const { return m_debounce.isActive(); }

    void screenDidAppear();
    void screenWillDisappear();
    void transform();

Q_SIGNALS:
    void settingsChanged();
    void resultChanged();

private:
    void setResult(const EncoderTransformResult &result);

    UserDefaults &m_defaults;
    const QString m_formatKey;
    const QString m_inputKey;
    const QString m_modeKey;
    QString m_input;
    QString m_output;
    QString m_error;
    QTimer m_debounce;
    quint64 m_generation = 0;
};
