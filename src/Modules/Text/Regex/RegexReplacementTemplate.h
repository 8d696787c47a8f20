#pragma once

#include "Components/TextPatterns/ICURegularExpression.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// A replacement template in the platform's syntax, expanded by us rather than by ICU (whose
// appendReplacement refuses templates the platform takes, such as "$x" or "$9" in a pattern of
// two groups): "$" and digits name a capture group, as many digits as the group count has (so
// "$12" is group 1 and "2" for a pattern of fewer than ten groups); "$0" is the whole match; a
// group that took no part or does not exist gives nothing; a "$" without a digit is itself; a
// backslash takes the next character literally (a last backslash is itself).
class RegexReplacementTemplate final
{
public:
    RegexReplacementTemplate(const QString &replacement, int groupCount);

    // Appends the expansion for one match to OUT; GROUP gives group N's range in TEXT (0: the
    // match).
    void expand(QStringView text, const std::function<std::optional<TextRange>(int)> &group,
                QString &out) const;

    // TEXT with every match of EXPRESSION replaced, searching for at most TIME_LIMIT_MS; the
    // text unchanged when the search ran out of time (TIMED_OUT then set).
    [[nodiscard]] static QString replaceAll(const ICURegularExpression &expression, QStringView text,
                                            const QString &replacement, int timeLimitMs,
                                            bool *timedOut = nullptr);

private:
    struct Part
    {
        QString literal;
        int group = -1; // -1: literal
    };
    QList<Part> m_parts;
};
