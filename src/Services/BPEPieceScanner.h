#pragma once

#include <QtGlobal>

// Splits a text into the pieces of the two encodings' pre-tokenisation patterns, by hand
// instead of through the regular-expression engine. It takes exactly the pieces that ICU's
// matcher takes for those patterns (leftmost-first alternatives, greedy quantifiers and their
// backtracking, ICU's \s, \p{L}, \p{N}, the marks and letter categories, case-insensitive
// contractions), code point by code point over UTF-16; an unpaired surrogate is a code point
// of its own. The tests compare it with ICU on generated texts.
class BPEPieceScanner final
{
public:
    enum class Pattern { cl100k, o200k };

    BPEPieceScanner(Pattern pattern, const char16_t *text, qsizetype length)
        : m_pattern(pattern), m_text(text), m_length(length)
    { }

    // The next piece as [*start, *end) in code units; false at the end of the text.
    bool next(qsizetype *start, qsizetype *end);

private:
    qsizetype matchCl100k(qsizetype at) const;
    qsizetype matchO200k(qsizetype at) const;

    const Pattern m_pattern;
    const char16_t *const m_text;
    const qsizetype m_length;
    qsizetype m_position = 0;
};
