#pragma once

#include "Components/TextViews/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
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
        // The whole pattern is literal text.
        IgnoreMetacharacters = 1u << 3,
    };

    // One match with the ranges of its capture groups 1..groupCount(); a group that took no
    // part in the match has none.
    struct GroupMatch
    {
        TextRange range;
        QList<std::optional<TextRange>> groups;
    };

    // What a bounded search found, and whether it stopped at its time limit (the matches are
    // then those found before it).
    struct BoundedMatches
    {
        QList<GroupMatch> matches;
        bool timedOut = false;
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
    [[nodiscard]] int groupCount() const;

    // Every match of TEXT with its groups, stopping once TIME_LIMIT_MS have passed in all (the
    // engine's own step limit also stops a single runaway match near that time).
    [[nodiscard]] BoundedMatches matchesWithGroups(QStringView text, int timeLimitMs) const;

    // Calls VISIT(matchStart, matchEnd, groupRange) for every match in order, where
    // groupRange(n) gives group N's range (nothing when it took no part or does not exist),
    // until the time limit passes; false when it did.
    template<typename Visit>
    bool forEachMatch(QStringView text, int timeLimitMs, Visit &&visit) const;

    // The pieces between the matches of TEXT (before the first, between each two, after the
    // last; the whole text without a match) that are not blank: not empty and not only white
    // space and line breaks (tab, U+000A to U+000D, U+0085, U+2028, U+2029, space separators).
    [[nodiscard]] QList<QStringView> split(QStringView text) const;

    // LITERAL as a pattern that matches exactly it (every metacharacter escaped), as the
    // platform's escapedPattern(for:) gives it.
    [[nodiscard]] static QString escapedPattern(QStringView literal);

private:
    struct Compiled;
    // The visiting search behind forEachMatch, with a type-erased visitor.
    bool visitMatches(QStringView text, int timeLimitMs,
                      const std::function<void(qsizetype, qsizetype,
                                               const std::function<std::optional<TextRange>(int)> &)>
                          &visit) const;
    ICURegularExpression(QString pattern, std::shared_ptr<const Compiled> compiled);

    QString m_pattern;
    std::shared_ptr<const Compiled> m_compiled;
};

template<typename Visit>
bool ICURegularExpression::forEachMatch(QStringView text, int timeLimitMs, Visit &&visit) const
{
    return visitMatches(text, timeLimitMs,
                        [&visit](qsizetype start, qsizetype end,
                                 const std::function<std::optional<TextRange>(int)> &group) {
                            visit(start, end, group);
                        });
}
