#pragma once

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

    // The name of the nearest entry of the colour tools' named-colour list. The list is a
    // resource of the colour tools; until they provide it, no colour has a name.
    [[nodiscard]] std::optional<QString> name(const QColor &color) const
    {
        Q_UNUSED(color);
        return std::nullopt;
    }

Q_SIGNALS:
    void shouldPickColorChanged(bool value);

private:
    bool m_shouldPickColor = false;
};
