#pragma once

#include "Components/TextPatterns/TextAttributeLayers.h"

#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

#include <functional>

class QTextDocument;

// Lays colourings onto a document's lines as text-layout formats: they colour what is drawn
// without entering the document, so they make no undo steps and no change notifications.
namespace TextLayoutFormats {

// Replaces the formats inside LAYERS' range with its runs (plain runs get none); formats
// outside the range stay. FORMAT_FOR turns a style into a format. Only lines whose formats
// change are laid out again.
void apply(QTextDocument *document, const TextAttributeLayers &layers,
           const std::function<QTextCharFormat(const TextAttributeLayers::Style &)> &formatFor);

using FormatRanges = QList<QTextLayout::FormatRange>;

// The parts of RANGES outside [FROM, TO), in their order.
[[nodiscard]] FormatRanges outside(const FormatRanges &ranges, int from, int to);
// The parts of RANGES inside [FROM, TO).
[[nodiscard]] FormatRanges clippedTo(const FormatRanges &ranges, int from, int to);

// The format drawn at POSITION (the default format where none is laid).
[[nodiscard]] QTextCharFormat formatAt(const QTextDocument *document, int position);

} // namespace TextLayoutFormats
