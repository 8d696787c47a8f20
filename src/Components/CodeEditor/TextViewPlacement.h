#pragma once

#include <QSize>

class QPlainTextEdit;

// What decides which lines of a plain text view are on screen and where: its lines, wrapped
// lines, scroll positions and size. While it stays the same, so do the lines on screen and
// their places, so a repaint that leaves it alone (a typed character, the caret) moves nothing.
struct TextViewPlacement
{
    int blockCount = 0;
    int lineCount = 0;
    int vertical = 0;
    int horizontal = 0;
    QSize viewportSize;

    [[nodiscard]] static TextViewPlacement of(const QPlainTextEdit &view);
    friend bool operator==(const TextViewPlacement &, const TextViewPlacement &) = default;
};
