#pragma once

#include <QPlainTextEdit>

// A text the user can select, search and copy but not change (the HTTP client's response body
// and console). Lines wrap at the view's width. An update with the same text keeps the user's
// selection and scroll position; a new text replaces it.
class ReadOnlyTextView final : public QPlainTextEdit
{
    Q_OBJECT
public:
    ReadOnlyTextView(const QString &text, const QFont &font, const QColor &textColor = {},
                     const QColor &backgroundColor = {}, QWidget *parent = nullptr);

    // The update; invalid colours mean the platform's text and text background colours.
    void update(const QString &text, const QFont &font, const QColor &textColor = {},
                const QColor &backgroundColor = {});
    [[nodiscard]] QString text() const;

private:
    void applyStyle(const QFont &font, const QColor &textColor, const QColor &backgroundColor);
};
