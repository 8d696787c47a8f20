#pragma once

#include "Components/TextPatterns/TextAttributeLayers.h"

#include <QTextCharFormat>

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

// The format drawn at POSITION (the default format where none is laid).
[[nodiscard]] QTextCharFormat formatAt(const QTextDocument *document, int position);

} // namespace TextLayoutFormats
