#include "Modules/Text/TextCompare/TextDiffEngine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Diagonal k holds the points (x, x - k) of the reversed sequences. Level d's furthest points
// lie on the diagonals of d's parity in [-d, d], clipped to the grid.
struct LevelRange
{
    qsizetype lo = 0;
    qsizetype hi = -1;
};

LevelRange levelRange(qsizetype d, qsizetype n, qsizetype m)
{
    qsizetype lo = std::max(-d, -m);
    qsizetype hi = std::min(d, n);
    if ((lo + d) & 1)
        ++lo;
    if ((hi + d) & 1)
        --hi;
    return {lo, hi};
}

class Search
{
public:
    Search(std::span<const quint32> a, std::span<const quint32> b)
        : m_a(a), m_b(b), m_n(qsizetype(a.size())), m_m(qsizetype(b.size())),
          m_offset(m_m + 1), m_v(std::size_t(m_n + m_m + 3), -1)
    {
    }

    [[nodiscard]] qsizetype n() const { return m_n; }
    [[nodiscard]] qsizetype m() const { return m_m; }

    // Computes level D from level D - 1 (and D - 2) in place; true when it reaches the end.
    bool step(qsizetype d)
    {
        const LevelRange range = levelRange(d, m_n, m_m);
        const LevelRange previous = d > 0 ? levelRange(d - 1, m_n, m_m) : LevelRange {};
        bool reachedEnd = false;
        for (qsizetype k = range.lo; k <= range.hi; k += 2) {
            std::int32_t &slot = m_v[std::size_t(k + m_offset)];
            qsizetype x = d == 0 ? 0 : slot; // the level two below, or -1
            if (k + 1 >= previous.lo && k + 1 <= previous.hi)
                x = std::max<qsizetype>(x, std::min<qsizetype>(m_v[std::size_t(k + 1 + m_offset)], m_m + k));
            if (k - 1 >= previous.lo && k - 1 <= previous.hi)
                x = std::max<qsizetype>(x, std::min<qsizetype>(m_v[std::size_t(k - 1 + m_offset)] + 1, m_n));
            qsizetype y = x - k;
            while (x < m_n && y < m_m && m_a[std::size_t(x)] == m_b[std::size_t(y)]) {
                ++x;
                ++y;
            }
            slot = std::int32_t(x);
            if (x == m_n && y == m_m)
                reachedEnd = true;
        }
        return reachedEnd;
    }

    // The state after level D: the entries of levels D and D - 1.
    [[nodiscard]] std::vector<std::int32_t> snapshot(qsizetype d) const
    {
        const qsizetype lo = std::max(-d - 1, -m_m);
        const qsizetype hi = std::min(d + 1, m_n);
        return {m_v.begin() + (lo + m_offset), m_v.begin() + (hi + m_offset + 1)};
    }

    // Puts the state after level D back; entries of levels up to TOP beyond it are cleared.
    void restore(qsizetype d, const std::vector<std::int32_t> &saved, qsizetype top)
    {
        const qsizetype clearLo = std::max(-top - 1, -m_m);
        const qsizetype clearHi = std::min(top + 1, m_n);
        std::fill(m_v.begin() + (clearLo + m_offset), m_v.begin() + (clearHi + m_offset + 1), -1);
        const qsizetype lo = std::max(-d - 1, -m_m);
        std::copy(saved.begin(), saved.end(), m_v.begin() + (lo + m_offset));
    }

    [[nodiscard]] std::int32_t at(qsizetype k) const { return m_v[std::size_t(k + m_offset)]; }

private:
    std::span<const quint32> m_a;
    std::span<const quint32> m_b;
    const qsizetype m_n;
    const qsizetype m_m;
    const qsizetype m_offset;
    std::vector<std::int32_t> m_v;
};

// Levels FIRST..LAST of a block, each level's own entries only.
class Block
{
public:
    void reset(qsizetype first)
    {
        m_first = first;
        m_starts.clear();
        m_los.clear();
        m_values.clear();
    }
    void keep(qsizetype d, const Search &search)
    {
        const LevelRange range = levelRange(d, search.n(), search.m());
        m_starts.push_back(m_values.size());
        m_los.push_back(range.lo);
        for (qsizetype k = range.lo; k <= range.hi; k += 2)
            m_values.push_back(search.at(k));
        Q_UNUSED(d);
    }
    [[nodiscard]] qsizetype first() const { return m_first; }
    // The furthest point of level D on diagonal K, or -1 when the level has none there.
    [[nodiscard]] qsizetype value(qsizetype d, qsizetype k, qsizetype n, qsizetype m) const
    {
        const LevelRange range = levelRange(d, n, m);
        if (k < range.lo || k > range.hi || ((k + d) & 1))
            return -1;
        const std::size_t level = std::size_t(d - m_first);
        return m_values[m_starts[level] + std::size_t((k - m_los[level]) / 2)];
    }

private:
    qsizetype m_first = 0;
    std::vector<std::size_t> m_starts;
    std::vector<qsizetype> m_los;
    std::vector<std::int32_t> m_values;
};

class RunBuilder
{
public:
    void emit(DiffItemKind kind, qsizetype originalStart, qsizetype updatedStart, qsizetype count)
    {
        if (count <= 0)
            return;
        if (!runs.isEmpty()) {
            DiffRun &last = runs.last();
            const bool follows = last.kind == kind
                && last.originalStart + (kind == DiffItemKind::added ? 0 : last.count) == originalStart
                && last.updatedStart + (kind == DiffItemKind::removed ? 0 : last.count) == updatedStart;
            if (follows) {
                last.count += count;
                return;
            }
        }
        runs.append({kind, originalStart, updatedStart, count});
    }
    QList<DiffRun> runs;
};

bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

namespace TextDiffEngine {

std::optional<QList<DiffRun>> diff(std::span<const quint32> original,
                                   std::span<const quint32> updated,
                                   const std::atomic<bool> *cancel)
{
    RunBuilder out;
    // The walk takes equal items together wherever it meets them, so a common beginning is
    // exact to cut off. (A common end is not: the walk may pair an earlier item instead.)
    qsizetype prefix = 0;
    const qsizetype limit = qsizetype(std::min(original.size(), updated.size()));
    while (prefix < limit && original[std::size_t(prefix)] == updated[std::size_t(prefix)])
        ++prefix;
    out.emit(DiffItemKind::unchanged, 0, 0, prefix);

    const qsizetype n = qsizetype(original.size()) - prefix;
    const qsizetype m = qsizetype(updated.size()) - prefix;
    if (n == 0 || m == 0) {
        out.emit(DiffItemKind::removed, prefix, prefix + m, n);
        out.emit(DiffItemKind::added, prefix + n, prefix, m);
        return out.runs;
    }

    std::vector<quint32> a(static_cast<std::size_t>(n));
    std::vector<quint32> b(static_cast<std::size_t>(m));
    std::reverse_copy(original.begin() + prefix, original.end(), a.begin());
    std::reverse_copy(updated.begin() + prefix, updated.end(), b.begin());

    // Forward over the reversed sequences, keeping the state at every SPACING-th level. The
    // spacing doubles whenever the checkpoints grow past twice it, so both they and a block
    // stay near sqrt(D) levels.
    Search search(a, b);
    std::vector<std::pair<qsizetype, std::vector<std::int32_t>>> checkpoints;
    qsizetype spacing = 32;
    qsizetype total = 0;
    for (qsizetype d = 0;; ++d) {
        if (cancelled(cancel))
            return std::nullopt;
        const bool done = search.step(d);
        if (d % spacing == 0) {
            checkpoints.emplace_back(d, search.snapshot(d));
            if (qsizetype(checkpoints.size()) > 2 * spacing) {
                spacing *= 2;
                std::erase_if(checkpoints, [spacing](const auto &c) { return c.first % spacing != 0; });
            }
        }
        if (done) {
            total = d;
            break;
        }
    }

    // Back from the end of the reversed sequences, which is the start of the originals.
    Block block;
    auto loadBlock = [&](qsizetype top) {
        // The last checkpoint below TOP, recomputed up to TOP - 1.
        auto it = std::prev(std::upper_bound(checkpoints.begin(), checkpoints.end(), top - 1,
                                             [](qsizetype d, const auto &c) { return d < c.first; }));
        const qsizetype first = it->first;
        search.restore(first, it->second, top);
        block.reset(first);
        block.keep(first, search);
        for (qsizetype d = first + 1; d < top; ++d) {
            search.step(d);
            block.keep(d, search);
        }
        checkpoints.erase(it + 1, checkpoints.end());
    };

    qsizetype x = n;
    qsizetype y = m;
    qsizetype d = total;
    if (d > 0)
        loadBlock(d);
    while (true) {
        const qsizetype sx = x;
        while (x > 0 && y > 0 && a[std::size_t(x - 1)] == b[std::size_t(y - 1)]) {
            --x;
            --y;
        }
        out.emit(DiffItemKind::unchanged, prefix + n - sx, prefix + m - (y + (sx - x)), sx - x);
        if (x == 0 || y == 0) {
            out.emit(DiffItemKind::removed, prefix + n - x, prefix + m - y, x);
            out.emit(DiffItemKind::added, prefix + n, prefix + m - y, y);
            break;
        }
        if (d - 1 < block.first()) {
            if (cancelled(cancel))
                return std::nullopt;
            loadBlock(d);
        }
        // Removing A's item is taken when it keeps the rest within one edit less.
        const qsizetype k = x - y;
        if (block.value(d - 1, k - 1, n, m) >= x - 1) {
            out.emit(DiffItemKind::removed, prefix + n - x, prefix + m - y, 1);
            --x;
        } else {
            out.emit(DiffItemKind::added, prefix + n - x, prefix + m - y, 1);
            --y;
        }
        --d;
    }
    return out.runs;
}

} // namespace TextDiffEngine
