#pragma once

#include "Components/TextViews/TextRange.h"

#include <QList>
#include <QStringView>

// The find bar's text search: literal, case-insensitive and non-overlapping, in UTF-16 code
// units. Matching follows the platform's string search with only its case-insensitive option:
// case is folded fully ("STRASSE" finds "straße") and canonically equivalent sequences match
// (a precomposed "é" finds "e" followed by a combining acute, and the other way round), but
// accents are not ignored, and a match never starts or ends inside a composed character (an
// "e" does not find the first half of "é"). Pure and thread-safe: it runs off the main thread.
namespace TextFindMatcher {

// The matches of QUERY in TEXT in ascending order; none for an empty query.
[[nodiscard]] QList<TextRange> findRanges(QStringView query, QStringView text);

} // namespace TextFindMatcher
