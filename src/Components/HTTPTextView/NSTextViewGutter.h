#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QToolButton;

// The line-number gutter beside a plain text view, with an optional image button per line
// (the HTTP client's run buttons): numbers of the visible lines right-aligned in a band left of
// the buttons, a separator line at the right edge, each button vertically centred on its line.
// The gutter widens as the line count gains digits (by more than 5 points) and by a band of 20
// points as soon as there is any button. Lines count from 1. Main thread only.
class NSTextViewGutter final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal padding = 8;
    static constexpr qreal playButtonWidth = 20;
    static constexpr qreal startingThickness = 40;

    // The gutter of TEXT_VIEW (its client), placed by the view beside its text.
    explicit NSTextViewGutter(QPlainTextEdit *textView, QWidget *parent = nullptr);

    [[nodiscard]] QPlainTextEdit *textView() const { return m_textView; }
    [[nodiscard]] qreal ruleThickness() const { return m_ruleThickness; }
    [[nodiscard]] qreal requiredThickness() const { return m_ruleThickness; }
    void setRuleThickness(qreal thickness);
    // Called whenever the thickness changes, so the view can make room.
    std::function<void(qreal)> onThicknessChange;

    [[nodiscard]] QColor backgroundColor() const { return m_backgroundColor; }
    void updateBackgroundColor(const QColor &color);
    [[nodiscard]] const QFont &font() const { return m_font; }
    void setGutterFont(const QFont &font);

    // The thickness for the current line count and buttons, at once and exactly.
    void updateThicknessForAccessories();

    // Puts a button with IMAGE at LINE that runs ACTION. Call removeAccessory() first for a
    // line that has one.
    void addAccessory(int line, const QIcon &image, std::function<void()> action);
    void removeAccessory(int line);
    void removeAllAccessories();
    // After lines were inserted (OFFSET > 0) or removed at LINE: buttons at LINE and below
    // move by OFFSET, never above line 1; their clicks still run their own actions.
    void shiftAccessories(int atLine, int offset);

    [[nodiscard]] const QMap<int, QToolButton *> &accessories() const { return m_accessories; }
    [[nodiscard]] bool hasAction(int line) const { return m_actions.contains(line); }
    [[nodiscard]] int cachedLineCount() const { return m_cachedLineCount; }

    // Numbers and their positions drawn by the last paint, top first (for tests).
    struct DrawnNumber
    {
        int number = 0;
        qreal y = 0;
        qreal right = 0;
    };
    [[nodiscard]] const QList<DrawnNumber> &lastDrawnNumbers() const { return m_lastDrawn; }

    // The lines of TEXT as the gutter counts them: one more than its newline characters
    // (line feed, vertical tab, form feed, carriage return, U+0085, U+2028, U+2029).
    [[nodiscard]] static int lineCount(QStringView text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateThickness(int lineCount);
    void accessoryClicked(QToolButton *button);
    [[nodiscard]] qreal numberWidth(int lineCount) const;

    QPointer<QPlainTextEdit> m_textView;
    QColor m_backgroundColor = QColor::fromRgbF(0.95f, 0.95f, 0.95f);
    QColor m_separatorColor;
    QFont m_font;
    QMap<int, QToolButton *> m_accessories;
    QMap<int, std::function<void()>> m_actions;
    int m_cachedLineCount = 0;
    qsizetype m_cachedTextLength = 0;
    qreal m_ruleThickness = startingThickness;
    QList<DrawnNumber> m_lastDrawn;
};
