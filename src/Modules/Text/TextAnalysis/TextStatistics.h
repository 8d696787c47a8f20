#pragma once

#include <QString>
#include <QList>
#include <QStringView>

// The text inspector's statistics record; the view replaces it whole.
struct TextStats
{
    qint64 wordCount = 0;
    qint64 charCount = 0; // extended grapheme clusters
    qint64 sentenceCount = 0;
    qint64 lineCount = 0;
    qint64 paragraphCount = 0;
    double readingTime = 0.0; // minutes, unrounded
    double speakingTime = 0.0;
    qint64 utf8Bytes = 0;
    qint64 utf16Bytes = 0;
    qint64 asciiBytes = 0;
    bool isASCII = false;
    QString newlineStyle = QStringLiteral("LF (Unix)");
    bool hasBOM = false;
};

// What the text inspector counts, in one pass over the text. Characters are extended grapheme
// clusters by the rules of the ICU in use (checked against its break iterator); ASCII text
// takes a fast path that needs no property lookups. Pure and thread-safe.
namespace TextStatistics {

[[nodiscard]] TextStats analyzeText(QStringView text, bool hasBOM);
// The same character by character, without the ASCII fast path (the fast path's tests).
[[nodiscard]] TextStats analyzeTextWithoutFastPath(QStringView text, bool hasBOM);

// The cluster boundaries of TEXT (every start, then the end), for tests.
[[nodiscard]] QList<qsizetype> graphemeBoundaries(QStringView text);

// "%.1f min": one decimal, rounded to nearest (ties to even on the exact binary value, as the
// C library prints it), a full stop whatever the locale.
[[nodiscard]] QString formatMinutes(double minutes);

} // namespace TextStatistics
