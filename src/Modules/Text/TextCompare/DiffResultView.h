#pragma once

#include "Modules/Text/TextCompare/TextCompareDiff.h"

#include <QAbstractScrollArea>

#include <memory>

// The text compare tool's read-only result: the rendering in the monospaced system font at 13
// points on 20-point lines with 5 points between them, its colours as the renderers set them.
// Only the lines on screen are formatted, so a result of a million lines shows at once. Lines
// are selectable (drag, Shift-click, Select All) and copied as text; they do not wrap, and a
// horizontal scroll bar shows when a line is wider than the view.
class DiffResultView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kFontSize = 13;

    explicit DiffResultView(QWidget *parent = nullptr);

    void setResult(std::shared_ptr<const TextDiffResult> result);
    [[nodiscard]] const std::shared_ptr<const TextDiffResult> &result() const { return m_result; }
    [[nodiscard]] int linePitch() const;
    // The text of the selected lines (all of them when none is selected).
    [[nodiscard]] QString selectedText() const;
    void selectAll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateScrollBars();
    [[nodiscard]] qsizetype lineAt(int y) const;
    void copySelection() const;

    std::shared_ptr<const TextDiffResult> m_result;
    QFont m_font;
    qsizetype m_anchor = -1;
    qsizetype m_cursor = -1;
};
