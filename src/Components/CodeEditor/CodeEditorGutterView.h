#pragma once

#include "Components/CodeEditor/TextViewPlacement.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;

// The line-number gutter beside a plain text view: numbers every source line that starts on
// screen (the continuation lines of a wrapped line stay blank), follows scrolling, and reports
// when its preferred width changes. Works with any QPlainTextEdit.
class CodeEditorGutterView final : public QWidget
{
    Q_OBJECT
public:
    explicit CodeEditorGutterView(QWidget *parent = nullptr);

    std::function<void()> onPreferredWidthChange;

    // Where the source lines on screen start (viewport coordinates). A text view that knows
    // its block geometry supplies this; otherwise the gutter asks the view caret by caret.
    struct VisibleLine
    {
        int number = 0;
        int top = 0;
        int height = 0;
    };
    std::function<QList<VisibleLine>()> lineProvider;
    // The number of source lines, when the text view's blocks are not one per line.
    std::function<int()> lineCountProvider;

    void configure(QPlainTextEdit *textView, const QFont &font, const QColor &backgroundColor);
    // The gutter uses the system fixed-pitch face two points smaller than FONT (at least 10).
    void updateAppearance(const QFont &font, const QColor &backgroundColor);
    void setLineNumberColor(const QColor &color);
    void updateLineCount();
    // The cheap count used right after a whole new text (40 units a line); the exact count
    // follows after the next paint.
    void estimateLineCount(qsizetype length);

    // Wide enough for max(4, digits of the line count) digits, plus padding.
    [[nodiscard]] int preferredWidth() const;
    [[nodiscard]] int lineCount() const { return m_lineCount; }
    [[nodiscard]] bool needsLineCountCorrection() const { return m_needsLineCountCorrection; }
    [[nodiscard]] QSize sizeHint() const override;

    // Numbers and their y positions (gutter coordinates) drawn by the last paint, top first.
    struct DrawnNumber
    {
        int number = 0;
        int y = 0;
    };
    [[nodiscard]] const QList<DrawnNumber> &lastDrawnNumbers() const { return m_lastDrawn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reportWidthChange(int previousWidth);
    [[nodiscard]] int viewportOffset() const;

    QPointer<QPlainTextEdit> m_textView;
    QColor m_backgroundColor;
    QColor m_textColor;
    QFont m_font;
    int m_lineCount = 1;
    bool m_needsLineCountCorrection = false;
    QList<DrawnNumber> m_lastDrawn;
    // Where the lines stood at the last paint.
    std::optional<TextViewPlacement> m_paintedPlacement;
    QMetaObject::Connection m_updateConnection;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalTextAdjustment = 1;
};
