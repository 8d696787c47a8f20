#pragma once

class QAbstractScrollArea;

// The vertical scroll position of a scrolling view as a fraction from 0 (top) to 1 (bottom),
// read and applied the same way by every view that scrolls in step with another.
namespace NormalizedScrollPosition {

// 0 when there is nothing to scroll.
[[nodiscard]] double progress(const QAbstractScrollArea *view);
// Scrolls to FRACTION (clamped to 0...1); a view with nothing to scroll stays where it is.
void apply(double fraction, QAbstractScrollArea *view);

} // namespace NormalizedScrollPosition
