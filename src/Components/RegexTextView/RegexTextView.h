#pragma once

#include "Components/RegexTextView/RegexTheme.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The pattern field's text view: a click runs onClick before placing the caret, and Copy puts
// only the plain selected text on the clipboard.
class TextViewEx final : public QPlainTextEdit
{
public:
    explicit TextViewEx(QWidget *parent = nullptr);
    std::function<void()> onClick = [] {};

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
};

// A self-contained editor for one regular-expression pattern: its groups, classes, anchors,
// escapes, shorthand classes, letters and digits and quantifiers coloured with RegexTheme by
// seven fixed expression passes on every update. The regex tester takes only the colours; this
// view is for a pattern field hosted directly. The font and onClick reach the text view when it
// is made; text, theme and editability follow every update.
class RegexTextView final : public QWidget
{
    Q_OBJECT
public:
    RegexTextView(const QString &text, bool isEditable, std::optional<QFont> font, RegexTheme theme,
                  std::function<void()> onTextChange, std::function<void()> onClick, QWidget *parent = nullptr);

    // The update: the caller's text (the view's own text again changes nothing), theme and
    // editability; the whole pattern is coloured again.
    void update(const QString &text, RegexTheme theme, bool isEditable);
    [[nodiscard]] QString text() const;
    // The caller's binding: hears of the user's text on the next main-loop turn, before
    // onTextChange.
    void setOnTextWrite(std::function<void(const QString &)> write) { m_writeText = std::move(write); }

    [[nodiscard]] TextViewEx *textView() const { return m_textView; }
    [[nodiscard]] RegexTheme theme() const { return m_theme; }

    // The colours and backgrounds of the seven passes over TEXT_VIEW's text.
    static void highlight(QPlainTextEdit *textView, RegexTheme theme);

private:
    void textDidChange();

    TextViewEx *m_textView = nullptr;
    RegexTheme m_theme = RegexTheme::light;
    std::function<void()> m_onTextChange;
    std::function<void(const QString &)> m_writeText;
    bool m_isUpdating = false;
};
