#include "Components/TextPatterns/ICURegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QElapsedTimer>

#include <unicode/uchar.h>

#include <algorithm>

struct ICURegularExpression::Compiled
{
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// A read-only ICU string over the QString's own units (no copy).
icu::UnicodeString aliasOf(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern &pattern,
                                              const icu::UnicodeString &text, qsizetype from,
                                              qsizetype to)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        return nullptr;
    matcher->region(static_cast<int64_t>(from), static_cast<int64_t>(to), status);
    if (U_FAILURE(status))
        return nullptr;
    // A pathological pattern on a long text gives up instead of hanging the caller.
    matcher->setTimeLimit(2000, status);
    return matcher;
}

} // namespace

ICURegularExpression::ICURegularExpression(QString pattern, std::shared_ptr<const Compiled> compiled)
    : m_pattern(std::move(pattern)), m_compiled(std::move(compiled))
{
}

std::optional<ICURegularExpression> ICURegularExpression::compile(const QString &pattern,
                                                                  unsigned options, QString *error)
{
    uint32_t flags = 0;
    if (options & CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & IgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source = aliasOf(pattern);
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, flags, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (error)
            *error = QString::fromLatin1(u_errorName(status));
        return std::nullopt;
    }
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    return ICURegularExpression(pattern, std::move(holder));
}

QList<TextRange> ICURegularExpression::matches(QStringView text, qsizetype from, qsizetype to) const
{
    QList<TextRange> found;
    const qsizetype length = text.size();
    to = to < 0 ? length : std::min(to, length);
    from = std::clamp<qsizetype>(from, 0, to);
    const icu::UnicodeString source = aliasOf(text);
    auto matcher = matcherFor(*m_compiled->pattern, source, from, to);
    if (!matcher)
        return found;
    UErrorCode status = U_ZERO_ERROR;
    // find() without a start moves past an empty match by itself.
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int64_t start = matcher->start64(status);
        const int64_t end = matcher->end64(status);
        if (U_FAILURE(status))
            break;
        found.append({static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)});
    }
    return found;
}

std::optional<TextRange> ICURegularExpression::firstMatch(QStringView text, qsizetype from,
                                                          qsizetype to) const
{
    const qsizetype length = text.size();
    to = to < 0 ? length : std::min(to, length);
    from = std::clamp<qsizetype>(from, 0, to);
    const icu::UnicodeString source = aliasOf(text);
    auto matcher = matcherFor(*m_compiled->pattern, source, from, to);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    const int64_t start = matcher->start64(status);
    const int64_t end = matcher->end64(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return TextRange{static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)};
}

bool ICURegularExpression::matchesAtStart(QStringView text) const
{
    return prefixMatchLength(text).has_value();
}

std::optional<qsizetype> ICURegularExpression::prefixMatchLength(QStringView text) const
{
    const icu::UnicodeString source = aliasOf(text);
    auto matcher = matcherFor(*m_compiled->pattern, source, 0, text.size());
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher->lookingAt(status) || U_FAILURE(status))
        return std::nullopt;
    const int64_t end = matcher->end64(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return static_cast<qsizetype>(end);
}

QString ICURegularExpression::escapedPattern(QStringView literal)
{
    // The metacharacters the platform escapes, each with a backslash.
    static constexpr QStringView metacharacters = u"\\*?+[(){}^$|./";
    QString escaped;
    escaped.reserve(literal.size() * 2);
    for (const QChar c : literal) {
        if (metacharacters.contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

int ICURegularExpression::groupCount() const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString empty;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(empty, status));
    return matcher && U_SUCCESS(status) ? int(matcher->groupCount()) : 0;
}

bool ICURegularExpression::visitMatches(
    QStringView text, int timeLimitMs,
    const std::function<void(qsizetype, qsizetype, const std::function<std::optional<TextRange>(int)> &)>
        &visit) const
{
    const icu::UnicodeString source = aliasOf(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(source, status));
    if (U_FAILURE(status) || !matcher)
        return true;
    // The engine counts its limit in steps of roughly a millisecond; the clock bounds the
    // whole search, which may be made of many quick matches.
    matcher->setTimeLimit(std::max(timeLimitMs, 1), status);
    const int groups = int(matcher->groupCount());
    QElapsedTimer clock;
    clock.start();
    const std::function<std::optional<TextRange>(int)> group = [&](int number) -> std::optional<TextRange> {
        if (number < 1 || number > groups)
            return std::nullopt;
        UErrorCode groupStatus = U_ZERO_ERROR;
        const int64_t start = matcher->start64(number, groupStatus);
        const int64_t end = matcher->end64(number, groupStatus);
        if (U_FAILURE(groupStatus) || start < 0 || end < start || end > text.size())
            return std::nullopt;
        return TextRange {qsizetype(start), qsizetype(end - start)};
    };
    qint64 visited = 0;
    while (true) {
        status = U_ZERO_ERROR;
        const bool found = matcher->find(status);
        if (status == U_REGEX_TIME_OUT)
            return false;
        if (!found || U_FAILURE(status))
            return true;
        const int64_t start = matcher->start64(status);
        const int64_t end = matcher->end64(status);
        if (U_FAILURE(status))
            return true;
        visit(qsizetype(start), qsizetype(end), group);
        if ((++visited & 0xFF) == 0 && clock.elapsed() > timeLimitMs)
            return false;
    }
}

ICURegularExpression::BoundedMatches ICURegularExpression::matchesWithGroups(QStringView text,
                                                                            int timeLimitMs) const
{
    BoundedMatches result;
    const int groups = groupCount();
    result.timedOut = !visitMatches(text, timeLimitMs,
                                    [&](qsizetype start, qsizetype end,
                                        const std::function<std::optional<TextRange>(int)> &group) {
                                        GroupMatch match;
                                        match.range = {start, end - start};
                                        match.groups.reserve(groups);
                                        for (int number = 1; number <= groups; ++number)
                                            match.groups.append(group(number));
                                        result.matches.append(std::move(match));
                                    });
    return result;
}

QList<QStringView> ICURegularExpression::split(QStringView text) const
{
    const auto isBlank = [](QStringView piece) {
        for (const QChar c : piece) {
            const char16_t u = c.unicode();
            const bool blank = u == 0x09 || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028
                || u == 0x2029 || u_charType(u) == U_SPACE_SEPARATOR;
            if (!blank)
                return false;
        }
        return true;
    };
    QList<QStringView> pieces;
    qsizetype from = 0;
    const auto keep = [&](qsizetype end) {
        const QStringView piece = text.mid(from, end - from);
        if (!isBlank(piece))
            pieces.append(piece);
    };
    for (const TextRange &match : matches(text)) {
        keep(match.location);
        from = match.end();
    }
    keep(text.size());
    return pieces;
}
