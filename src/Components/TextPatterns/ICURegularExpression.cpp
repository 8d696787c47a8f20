#include "Components/TextPatterns/ICURegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QElapsedTimer>
#include <QThread>

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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

namespace {

using GroupAt = std::function<std::optional<TextRange>(int)>;
using Visitor = std::function<void(qsizetype, qsizetype, const GroupAt &)>;

// Every match of TEXT in order, one matcher from the start to the end.
bool visitInOrder(const icu::RegexPattern &pattern, QStringView text, int timeLimitMs, const Visitor &visit)
{
    const icu::UnicodeString source = aliasOf(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(source, status));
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


// A long text is searched in pieces on several threads, and the pieces' matches are joined into
// exactly the matches one search from the start finds. Each piece's search starts at its first
// unit, sees the whole text (look-behind, "^" and "\b" read across its start) and stops once
// no further match can start inside it; a match may run past its end, as in one search. One
// search finds the leftmost match at or after the previous match's end, and the search of a
// piece finds the leftmost match at or after the piece's start, so the two agree wherever the
// previous match ends at or before the piece; where one runs into the piece, the search goes on
// from its end, one match at a time, until it meets a match the piece found, and the piece's
// matches follow from there.
class PieceSearch final
{
public:
    static constexpr qsizetype kPieceUnits = qsizetype(1) << 18;

    // Whether TEXT is worth searching in pieces with PATTERN: long enough, threads to spare,
    // and no "\G" (the end of the previous match, which a piece's search cannot know).
    static bool suits(QStringView pattern, QStringView text, int threads)
    {
        return threads > 1 && text.size() >= 4 * kPieceUnits && !pattern.contains(u"\\G");
    }

    PieceSearch(const icu::RegexPattern &pattern, QStringView text, int timeLimitMs, int threads)
        : m_pattern(pattern), m_text(text), m_source(aliasOf(text)), m_timeLimitMs(timeLimitMs)
    {
        // Cuts never part a surrogate pair.
        for (qsizetype cut = 0; cut < text.size(); cut += kPieceUnits) {
            if (cut > 0 && text[cut].isLowSurrogate() && text[cut - 1].isHighSurrogate())
                ++cut;
            m_cuts.push_back(cut);
        }
        m_cuts.push_back(text.size());
        m_pieces = std::vector<Piece>(m_cuts.size() - 1);
        m_window = std::size_t(threads) * 2;
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::RegexMatcher> probe(pattern.matcher(m_source, status));
        m_groups = probe && U_SUCCESS(status) ? int(probe->groupCount()) : 0;
        m_threads.reserve(std::size_t(threads));
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    ~PieceSearch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stop.store(true, std::memory_order_relaxed);
        m_changed.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    PieceSearch(const PieceSearch &) = delete;
    PieceSearch &operator=(const PieceSearch &) = delete;

    // Visits every match in order on this thread; false when the time limit passed.
    bool visitAll(const Visitor &visit)
    {
        QElapsedTimer clock;
        clock.start();
        const std::size_t width = std::size_t(2 + 2 * m_groups);
        const qint64 *current = nullptr;
        const GroupAt stored = [&](int number) -> std::optional<TextRange> {
            if (!current || number < 1 || number > m_groups)
                return std::nullopt;
            const qint64 start = current[2 * number];
            const qint64 end = current[2 * number + 1];
            if (start < 0 || end < start || end > m_text.size())
                return std::nullopt;
            return TextRange {qsizetype(start), qsizetype(end - start)};
        };
        qint64 lastEnd = 0; // where the previous match ended
        qint64 visited = 0;
        for (std::size_t index = 0; index < m_pieces.size(); ++index) {
            Piece &piece = waitFor(index);
            if (clock.elapsed() > m_timeLimitMs)
                return false;
            const qint64 begin = m_cuts[index];
            const qint64 limit = limitOf(index);
            const std::vector<qint64> &spans = piece.spans;
            const std::size_t count = spans.size() / width;
            if (lastEnd >= limit) {
                // The previous match covers the whole piece: no match starts inside it.
                release(index);
                continue;
            }
            std::size_t next = 0;
            // Whether the piece's matches from NEXT on are the search's, and so its outcome too.
            bool met = true;
            if (lastEnd > begin) {
                // The previous match ran into this piece: search on from its end until a match
                // the piece found comes up, or no more can start inside the piece.
                const Resumed resumed = resume(lastEnd, limit, spans, width, visit, lastEnd, visited);
                if (resumed.outcome == Outcome::timedOut)
                    return false;
                if (resumed.outcome == Outcome::ended)
                    return true;
                next = resumed.met ? resumed.next : count;
                met = resumed.met;
            }
            for (; next < count; ++next) {
                current = spans.data() + next * width;
                visit(qsizetype(current[0]), qsizetype(current[1]), stored);
                lastEnd = current[1];
                if ((++visited & 0xFF) == 0 && clock.elapsed() > m_timeLimitMs)
                    return false;
            }
            current = nullptr;
            const Outcome outcome = piece.outcome;
            release(index);
            if (outcome == Outcome::timedOut)
                return false;
            if (met && outcome == Outcome::ended)
                return true;
        }
        return true;
    }

private:
    enum class Outcome { pending, complete, ended, timedOut };

    struct Piece
    {
        std::vector<qint64> spans; // per match: start, end, then each group's start and end
        Outcome outcome = Outcome::pending;
    };

    struct Resumed
    {
        Outcome outcome = Outcome::complete;
        bool met = false; // the search came to one of the piece's matches
        std::size_t next = 0; // that match, the first of the piece's still to visit
    };

    // Where the matches of piece INDEX stop starting: its end, and for the last piece the end
    // of the text included, where an empty match may stand.
    qint64 limitOf(std::size_t index) const
    {
        return index + 2 == m_cuts.size() ? m_cuts[index + 1] + 1 : m_cuts[index + 1];
    }

    // The progress callback, called at every unit the search passes: it stops once no match can
    // start before the limit. (Once the joining has ended, a thread finishes its piece, whose
    // scan the limit bounds, and takes no other.)
    struct Bound
    {
        qint64 limit = 0;
    };

    static UBool U_CALLCONV withinBound(const void *context, int64_t matchIndex)
    {
        return matchIndex < static_cast<const Bound *>(context)->limit;
    }

    // Called every so many steps of a match: a search whose joining has ended (a time limit
    // passed, or the matches ran out) lets go of a long match at once.
    static UBool U_CALLCONV stillWanted(const void *context, int32_t)
    {
        return !static_cast<const std::atomic<bool> *>(context)->load(std::memory_order_relaxed);
    }

    // A matcher over the whole text, set to search from FROM with nothing started at or after
    // LIMIT.
    std::unique_ptr<icu::RegexMatcher> matcherFrom(qint64 from, Bound &bound) const
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(m_pattern.matcher(m_source, status));
        if (U_FAILURE(status) || !matcher)
            return nullptr;
        matcher->region(from, m_text.size(), status);
        matcher->useTransparentBounds(true);
        matcher->useAnchoringBounds(false);
        matcher->setTimeLimit(std::max(m_timeLimitMs, 1), status);
        matcher->setFindProgressCallback(&PieceSearch::withinBound, &bound, status);
        matcher->setMatchCallback(&PieceSearch::stillWanted, &m_stop, status);
        return U_SUCCESS(status) ? std::move(matcher) : nullptr;
    }

    // The matcher's next match: pending with its START and END when it starts before LIMIT,
    // complete when none does, ended when there is none at all.
    static Outcome findNext(icu::RegexMatcher &matcher, qint64 limit, qint64 &start, qint64 &end)
    {
        UErrorCode status = U_ZERO_ERROR;
        const bool found = matcher.find(status);
        if (status == U_REGEX_TIME_OUT)
            return Outcome::timedOut;
        if (status == U_REGEX_STOPPED_BY_CALLER)
            return Outcome::complete;
        if (!found || U_FAILURE(status))
            return Outcome::ended;
        start = matcher.start64(status);
        end = matcher.end64(status);
        if (U_FAILURE(status))
            return Outcome::ended;
        return start < limit ? Outcome::pending : Outcome::complete;
    }

    void work()
    {
        while (true) {
            std::size_t index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_stopping || (m_taken < m_pieces.size() && m_taken < m_released + m_window);
                });
                if (m_stopping || m_taken >= m_pieces.size())
                    return;
                index = m_taken++;
            }
            Piece found;
            Bound bound {limitOf(index)};
            const auto matcher = matcherFrom(m_cuts[index], bound);
            found.outcome = matcher ? Outcome::pending : Outcome::ended;
            while (found.outcome == Outcome::pending) {
                qint64 start = 0;
                qint64 end = 0;
                found.outcome = findNext(*matcher, bound.limit, start, end);
                if (found.outcome != Outcome::pending)
                    break;
                found.spans.push_back(start);
                found.spans.push_back(end);
                UErrorCode status = U_ZERO_ERROR;
                for (int number = 1; number <= m_groups; ++number) {
                    found.spans.push_back(matcher->start64(number, status));
                    found.spans.push_back(matcher->end64(number, status));
                }
            }
            {
                const std::lock_guard lock(m_mutex);
                m_pieces[index] = std::move(found);
            }
            m_changed.notify_all();
        }
    }

    Piece &waitFor(std::size_t index)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_pieces[index].outcome != Outcome::pending; });
        return m_pieces[index];
    }

    void release(std::size_t index)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pieces[index].spans = {};
            m_released = index + 1;
        }
        m_changed.notify_all();
    }

    // The search from FROM on, visiting its matches, until one is among SPANS (the piece's own,
    // which then go on from the one after it) or none starts before LIMIT.
    Resumed resume(qint64 from, qint64 limit, const std::vector<qint64> &spans, std::size_t width,
                   const Visitor &visit, qint64 &lastEnd, qint64 &visited) const
    {
        Bound bound {limit};
        const auto matcher = matcherFrom(from, bound);
        if (!matcher)
            return {Outcome::ended, false, 0};
        const std::size_t count = spans.size() / width;
        const GroupAt live = [&](int number) -> std::optional<TextRange> {
            if (number < 1 || number > m_groups)
                return std::nullopt;
            UErrorCode status = U_ZERO_ERROR;
            const int64_t start = matcher->start64(number, status);
            const int64_t end = matcher->end64(number, status);
            if (U_FAILURE(status) || start < 0 || end < start || end > m_text.size())
                return std::nullopt;
            return TextRange {qsizetype(start), qsizetype(end - start)};
        };
        std::size_t next = 0;
        while (true) {
            qint64 start = 0;
            qint64 end = 0;
            const Outcome outcome = findNext(*matcher, limit, start, end);
            if (outcome == Outcome::complete)
                return {Outcome::complete, false, count}; // none of the piece's matches is one of the search's
            if (outcome != Outcome::pending)
                return {outcome, false, 0};
            while (next < count && spans[next * width] < start)
                ++next;
            if (next < count && spans[next * width] == start && spans[next * width + 1] == end) {
                // Met: the piece's matches from here on are the search's.
                return {Outcome::complete, true, next};
            }
            visit(qsizetype(start), qsizetype(end), live);
            lastEnd = end;
            ++visited;
        }
    }

    const icu::RegexPattern &m_pattern;
    QStringView m_text;
    const icu::UnicodeString m_source;
    const int m_timeLimitMs;
    int m_groups = 0;
    std::vector<qint64> m_cuts;
    std::vector<Piece> m_pieces;
    std::size_t m_window = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_taken = 0; // pieces handed to a thread
    std::size_t m_released = 0; // pieces visited and let go
    bool m_stopping = false;
    std::atomic<bool> m_stop {false};
    std::vector<std::thread> m_threads;
};

} // namespace

bool ICURegularExpression::visitMatches(QStringView text, int timeLimitMs, const Visitor &visit) const
{
    const int threads = std::min(QThread::idealThreadCount(), 16);
    if (!PieceSearch::suits(m_pattern, text, threads))
        return visitInOrder(*m_compiled->pattern, text, timeLimitMs, visit);
    PieceSearch search(*m_compiled->pattern, text, timeLimitMs, threads);
    return search.visitAll(visit);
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
