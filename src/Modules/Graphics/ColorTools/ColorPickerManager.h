#pragma once

#include "Extensions/ColorExtensions.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

// The application-wide colour service: made once at start-up, handed to the status item's
// controller and to every main window, where the colour inspector asks it to name colours.
class ColorPickerManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shouldPickColor READ shouldPickColor WRITE setShouldPickColor NOTIFY
                   shouldPickColorChanged)

public:
    explicit ColorPickerManager(QObject *parent = nullptr) : QObject(parent) { }

    [[nodiscard]] bool shouldPickColor() const { return m_shouldPickColor; }
    void setShouldPickColor(bool value)
    {
        if (value == m_shouldPickColor)
            return;
        m_shouldPickColor = value;
        Q_EMIT shouldPickColorChanged(value);
    }

    // The name of the nearest entry of the application's named-colour list; nothing when the
    // list could not be read or the colour is not valid.
    [[nodiscard]] std::optional<QString> name(const QColor &color) const;
    [[nodiscard]] std::optional<QString> name(const ColorExtensions::RGB &color) const;

Q_SIGNALS:
    void shouldPickColorChanged(bool value);

private:
    bool m_shouldPickColor = false;
};
