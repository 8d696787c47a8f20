#include "Modules/Text/TextCompare/TextDiffEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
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

// Which items of each sequence occur in the other one at all. Items found in only one sequence
// are edits in every comparison, so they can be set aside without changing the fewest edits.
struct Occurrence
{
    std::vector<std::uint8_t> originalInUpdated;
    std::vector<std::uint8_t> updatedInOriginal;
    qsizetype unmatched = 0;
};

Occurrence occurrence(std::span<const quint32> a, std::span<const quint32> b)
{
    Occurrence result;
    result.originalInUpdated.resize(a.size());
    result.updatedInOriginal.resize(b.size());
    quint32 largest = 0;
    for (quint32 id : a)
        largest = std::max(largest, id);
    for (quint32 id : b)
        largest = std::max(largest, id);
    // Interned ids are dense: a table by id. Other ids: sorted copies.
    if (std::uint64_t(largest) <= 4 * std::uint64_t(a.size() + b.size()) + 1024) {
        std::vector<std::uint8_t> seen(std::size_t(largest) + 1, 0);
        for (quint32 id : a)
            seen[id] |= 1;
        for (quint32 id : b)
            seen[id] |= 2;
        for (std::size_t i = 0; i < a.size(); ++i)
            result.originalInUpdated[i] = (seen[a[i]] & 2) != 0;
        for (std::size_t j = 0; j < b.size(); ++j)
            result.updatedInOriginal[j] = (seen[b[j]] & 1) != 0;
    } else {
        std::vector<quint32> sortedA(a.begin(), a.end());
        std::vector<quint32> sortedB(b.begin(), b.end());
        std::sort(sortedA.begin(), sortedA.end());
        std::sort(sortedB.begin(), sortedB.end());
        for (std::size_t i = 0; i < a.size(); ++i)
            result.originalInUpdated[i] = std::binary_search(sortedB.begin(), sortedB.end(), a[i]);
        for (std::size_t j = 0; j < b.size(); ++j)
            result.updatedInOriginal[j] = std::binary_search(sortedA.begin(), sortedA.end(), b[j]);
    }
    for (std::uint8_t found : result.originalInUpdated)
        result.unmatched += found ? 0 : 1;
    for (std::uint8_t found : result.updatedInOriginal)
        result.unmatched += found ? 0 : 1;
    return result;
}

// GNU diff's comparison (diffseq.h) over X and Y, marking each item that is an edit.
class LinearSearch
{
public:
    LinearSearch(std::span<const quint32> x, std::span<const quint32> y, qsizetype tooExpensive,
                 const std::atomic<bool> *cancel)
        : m_x(x), m_y(y), m_offset(qsizetype(y.size()) + 1),
          m_forward(x.size() + y.size() + 3), m_backward(x.size() + y.size() + 3),
          m_tooExpensive(tooExpensive), m_cancel(cancel)
    {
        changedX.assign(x.size(), 0);
        changedY.assign(y.size(), 0);
    }

    // False when cancelled.
    bool run()
    {
        struct Range
        {
            qsizetype xoff, xlim, yoff, ylim;
            bool findMinimal;
        };
        std::vector<Range> pending {{0, qsizetype(m_x.size()), 0, qsizetype(m_y.size()), false}};
        while (!pending.empty()) {
            Range r = pending.back();
            pending.pop_back();
            while (r.xoff < r.xlim && r.yoff < r.ylim && m_x[std::size_t(r.xoff)] == m_y[std::size_t(r.yoff)]) {
                ++r.xoff;
                ++r.yoff;
            }
            while (r.xoff < r.xlim && r.yoff < r.ylim
                   && m_x[std::size_t(r.xlim - 1)] == m_y[std::size_t(r.ylim - 1)]) {
                --r.xlim;
                --r.ylim;
            }
            if (r.xoff == r.xlim) {
                std::fill(changedY.begin() + r.yoff, changedY.begin() + r.ylim, 1);
                continue;
            }
            if (r.yoff == r.ylim) {
                std::fill(changedX.begin() + r.xoff, changedX.begin() + r.xlim, 1);
                continue;
            }
            const std::optional<Partition> part = split(r.xoff, r.xlim, r.yoff, r.ylim, r.findMinimal);
            if (!part)
                return false;
            pending.push_back({part->xmid, r.xlim, part->ymid, r.ylim, part->hiMinimal});
            pending.push_back({r.xoff, part->xmid, r.yoff, part->ymid, part->loMinimal});
        }
        return true;
    }

    std::vector<std::uint8_t> changedX;
    std::vector<std::uint8_t> changedY;
    bool approximate = false;

private:
    struct Partition
    {
        qsizetype xmid = 0;
        qsizetype ymid = 0;
        bool loMinimal = true;
        bool hiMinimal = true;
    };

    qsizetype &fd(qsizetype diagonal) { return m_forward[std::size_t(diagonal + m_offset)]; }
    qsizetype &bd(qsizetype diagonal) { return m_backward[std::size_t(diagonal + m_offset)]; }

    // The point where a shortest edit path from (XOFF, YOFF) to (XLIM, YLIM) crosses the middle
    // diagonal band, found by searching from both ends at once; past the cost cut-off (unless
    // FIND_MINIMAL), the furthest point either search has reached.
    std::optional<Partition> split(qsizetype xoff, qsizetype xlim, qsizetype yoff, qsizetype ylim,
                                   bool findMinimal)
    {
        constexpr qsizetype kBelow = -1;
        constexpr qsizetype kAbove = std::numeric_limits<qsizetype>::max();
        const qsizetype dmin = xoff - ylim;
        const qsizetype dmax = xlim - yoff;
        const qsizetype fmid = xoff - yoff;
        const qsizetype bmid = xlim - ylim;
        qsizetype fmin = fmid;
        qsizetype fmax = fmid;
        qsizetype bmin = bmid;
        qsizetype bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fd(fmid) = xoff;
        bd(bmid) = xlim;
        for (qsizetype c = 1;; ++c) {
            if (m_cancel && m_cancel->load(std::memory_order_relaxed))
                return std::nullopt;
            // One more edit forward.
            if (fmin > dmin)
                fd(--fmin - 1) = kBelow;
            else
                ++fmin;
            if (fmax < dmax)
                fd(++fmax + 1) = kBelow;
            else
                --fmax;
            for (qsizetype d = fmax; d >= fmin; d -= 2) {
                const qsizetype tlo = fd(d - 1);
                const qsizetype thi = fd(d + 1);
                qsizetype x = tlo >= thi ? tlo + 1 : thi;
                qsizetype y = x - d;
                while (x < xlim && y < ylim && m_x[std::size_t(x)] == m_y[std::size_t(y)]) {
                    ++x;
                    ++y;
                }
                fd(d) = x;
                if (odd && bmin <= d && d <= bmax && bd(d) <= x)
                    return Partition {x, y, true, true};
            }
            // One more edit backward.
            if (bmin > dmin)
                bd(--bmin - 1) = kAbove;
            else
                ++bmin;
            if (bmax < dmax)
                bd(++bmax + 1) = kAbove;
            else
                --bmax;
            for (qsizetype d = bmax; d >= bmin; d -= 2) {
                const qsizetype tlo = bd(d - 1);
                const qsizetype thi = bd(d + 1);
                qsizetype x = tlo < thi ? tlo : thi - 1;
                qsizetype y = x - d;
                while (xoff < x && yoff < y && m_x[std::size_t(x - 1)] == m_y[std::size_t(y - 1)]) {
                    --x;
                    --y;
                }
                bd(d) = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd(d))
                    return Partition {x, y, true, true};
            }
            if (findMinimal || c < m_tooExpensive)
                continue;

            // Too expensive: the forward or backward point that got furthest.
            approximate = true;
            qsizetype fxybest = -1;
            qsizetype fxbest = 0;
            for (qsizetype d = fmax; d >= fmin; d -= 2) {
                qsizetype x = std::min(fd(d), xlim);
                qsizetype y = x - d;
                if (ylim < y) {
                    x = ylim + d;
                    y = ylim;
                }
                if (fxybest < x + y) {
                    fxybest = x + y;
                    fxbest = x;
                }
            }
            qsizetype bxybest = kAbove;
            qsizetype bxbest = 0;
            for (qsizetype d = bmax; d >= bmin; d -= 2) {
                qsizetype x = std::max(xoff, bd(d));
                qsizetype y = x - d;
                if (y < yoff) {
                    x = yoff + d;
                    y = yoff;
                }
                if (x + y < bxybest) {
                    bxybest = x + y;
                    bxbest = x;
                }
            }
            if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff))
                return Partition {fxbest, fxybest - fxbest, true, false};
            return Partition {bxbest, bxybest - bxbest, false, true};
        }
    }

    std::span<const quint32> m_x;
    std::span<const quint32> m_y;
    const qsizetype m_offset;
    std::vector<qsizetype> m_forward;
    std::vector<qsizetype> m_backward;
    const qsizetype m_tooExpensive;
    const std::atomic<bool> *m_cancel;
};

// GNU diff's automatic cut-off: about twice the square root of the length, at least 4096.
qsizetype automaticCutOff(qsizetype length)
{
    qsizetype cutOff = 1;
    for (qsizetype diagonals = length + 3; diagonals != 0; diagonals >>= 2)
        cutOff <<= 1;
    return std::max<qsizetype>(4096, cutOff);
}

} // namespace

namespace TextDiffEngine {

std::optional<QList<DiffRun>> linearDiff(std::span<const quint32> original,
                                         std::span<const quint32> updated,
                                         const std::atomic<bool> *cancel, bool *approximate,
                                         qsizetype tooExpensive)
{
    if (approximate)
        *approximate = false;
    if (cancelled(cancel))
        return std::nullopt;
    const Occurrence found = occurrence(original, updated);
    // The items both sequences hold, and where each stands in its own sequence.
    std::vector<quint32> x;
    std::vector<quint32> y;
    std::vector<qsizetype> xAt;
    std::vector<qsizetype> yAt;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (found.originalInUpdated[i]) {
            x.push_back(original[i]);
            xAt.push_back(qsizetype(i));
        }
    }
    for (std::size_t j = 0; j < updated.size(); ++j) {
        if (found.updatedInOriginal[j]) {
            y.push_back(updated[j]);
            yAt.push_back(qsizetype(j));
        }
    }
    LinearSearch search(x, y,
                        tooExpensive > 0 ? tooExpensive
                                         : automaticCutOff(qsizetype(x.size() + y.size())),
                        cancel);
    if (!search.run())
        return std::nullopt;
    if (approximate)
        *approximate = search.approximate;

    std::vector<std::uint8_t> changedA(original.size(), 1);
    std::vector<std::uint8_t> changedB(updated.size(), 1);
    for (std::size_t k = 0; k < x.size(); ++k)
        changedA[std::size_t(xAt[k])] = search.changedX[k];
    for (std::size_t k = 0; k < y.size(); ++k)
        changedB[std::size_t(yAt[k])] = search.changedY[k];

    RunBuilder out;
    const qsizetype n = qsizetype(original.size());
    const qsizetype m = qsizetype(updated.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        qsizetype same = 0;
        while (i + same < n && j + same < m && !changedA[std::size_t(i + same)]
               && !changedB[std::size_t(j + same)])
            ++same;
        out.emit(DiffItemKind::unchanged, i, j, same);
        i += same;
        j += same;
        qsizetype removed = 0;
        while (i + removed < n && changedA[std::size_t(i + removed)])
            ++removed;
        out.emit(DiffItemKind::removed, i, j, removed);
        i += removed;
        qsizetype added = 0;
        while (j + added < m && changedB[std::size_t(j + added)])
            ++added;
        out.emit(DiffItemKind::added, i, j, added);
        j += added;
        if (same == 0 && removed == 0 && added == 0) {
            // Unmatched leftovers cannot happen; never loop on them.
            out.emit(DiffItemKind::removed, i, j, n - i);
            out.emit(DiffItemKind::added, n, j, m - j);
            break;
        }
    }
    return out.runs;
}

std::optional<QList<DiffRun>> diff(std::span<const quint32> original,
                                   std::span<const quint32> updated,
                                   const std::atomic<bool> *cancel, bool *approximate)
{
    if (approximate)
        *approximate = false;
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

    // Edits that are certain already (the difference in length, the items only one side holds)
    // show when the search would need more state than it may keep.
    if (std::abs(n - m) > kExactCostLimit)
        return linearDiff(original, updated, cancel, approximate);
    if (n + m > kExactCostLimit
        && occurrence(original.subspan(std::size_t(prefix)), updated.subspan(std::size_t(prefix)))
                .unmatched
            > kExactCostLimit)
        return linearDiff(original, updated, cancel, approximate);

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
        if (d > kExactCostLimit)
            return linearDiff(original, updated, cancel, approximate);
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
