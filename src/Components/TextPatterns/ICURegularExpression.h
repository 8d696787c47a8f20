#pragma once

#include "Components/TextViews/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

// A compiled ICU regular expression over UTF-16 text: the engine, syntax and offsets of the
// platform's regular expressions (PCRE2, behind QRegularExpression, differs in both). Matching
// is left to right and non-overlapping, as the platform enumerates matches; a search inside a
// range anchors at the range's ends ("^" matches at its start), though ICU's look-behind still
// reads the text before it, as the platform's expressions (ICU underneath) do.
// Immutable once compiled, so one instance may be shared across threads.
class ICURegularExpression final
{
public:
    enum Option : unsigned {
        NoOptions = 0,
        CaseInsensitive = 1u << 0,
        // "^" and "$" match at line breaks too.
        AnchorsMatchLines = 1u << 1,
        // "." matches line breaks too.
        DotMatchesLineSeparators = 1u << 2,
    };

    // Nothing when PATTERN does not compile; ERROR then holds ICU's reason.
    [[nodiscard]] static std::optional<ICURegularExpression>
    compile(const QString &pattern, unsigned options = NoOptions, QString *error = nullptr);

    // Every match in [FROM, TO) of TEXT (TO of -1 is the end), clamped to the text. An empty
    // match moves the search on by one unit.
    [[nodiscard]] QList<TextRange> matches(QStringView text, qsizetype from = 0,
                                           qsizetype to = -1) const;
    // The first match, or nothing.
    [[nodiscard]] std::optional<TextRange> firstMatch(QStringView text, qsizetype from = 0,
                                                      qsizetype to = -1) const;
    // Whether the pattern matches TEXT from its start (not necessarily to its end).
    [[nodiscard]] bool matchesAtStart(QStringView text) const;
    // The length of the match that starts at TEXT's start, or nothing.
    [[nodiscard]] std::optional<qsizetype> prefixMatchLength(QStringView text) const;

    [[nodiscard]] const QString &pattern() const { return m_pattern; }

    // LITERAL as a pattern that matches exactly it (every metacharacter escaped), as the
    // platform's escapedPattern(for:) gives it.
    [[nodiscard]] static QString escapedPattern(QStringView literal);

private:
    struct Compiled;
    ICURegularExpression(QString pattern, std::shared_ptr<const Compiled> compiled);

    QString m_pattern;
    std::shared_ptr<const Compiled> m_compiled;
};
