#pragma once

#include <QList>
#include <QtGlobal>

#include <atomic>
#include <optional>
#include <span>

// What the comparison of two sequences emits, in walk order.
enum class DiffItemKind : quint8 { unchanged, removed, added };

// COUNT consecutive items of one kind: unchanged items are ORIGINAL_START.. of the original and
// UPDATED_START.. of the updated sequence, removed items only the former, added items only the
// latter (the other start then says where the run stands in that sequence).
struct DiffRun
{
    DiffItemKind kind = DiffItemKind::unchanged;
    qsizetype originalStart = 0;
    qsizetype updatedStart = 0;
    qsizetype count = 0;

    friend bool operator==(const DiffRun &, const DiffRun &) = default;
};

// The comparison behind the text compare tool. Its result is, item for item, the walk over a
// longest-common-subsequence table L (L[i][j] the LCS length of the suffixes A[i..], B[j..]):
// equal items are taken together; otherwise B[j] is added when L[i+1][j] < L[i][j+1] and A[i]
// is removed else (a tie removes); what is left of A is removed, then what is left of B added.
//
// It never builds the table. L[i+1][j] < L[i][j+1] holds exactly when removing A[i] leaves a
// longer way to the end than adding B[j], so the walk only needs the edit distances of the
// suffixes it passes. Those are the prefix distances of the reversed sequences, which Myers'
// greedy search finds diagonal by diagonal; the walk is that search's trace back, deciding each
// edit from the level below it. Levels are kept at checkpoints only and recomputed a block at a
// time on the way back, so time is O((n + m) * D) (D the number of removed and added items)
// and memory O(n + m + D^1.5) instead of the table's n * m.
//
// That search's memory grows as D^1.5, so beyond kExactCostLimit edits (or when the items that
// occur in only one sequence alone exceed it) the comparison is made by linearDiff() instead.
namespace TextDiffEngine {

// About 50 MB of search state at most.
inline constexpr qsizetype kExactCostLimit = qsizetype(1) << 15;

// Items are compared by id: equal ids are equal items. Nothing when CANCEL was set meanwhile.
// APPROXIMATE, when given, says whether the result is a valid comparison that may hold more
// edits than the fewest (linearDiff() reached its cost cut-off).
[[nodiscard]] std::optional<QList<DiffRun>> diff(std::span<const quint32> original,
                                                 std::span<const quint32> updated,
                                                 const std::atomic<bool> *cancel = nullptr,
                                                 bool *approximate = nullptr);

// The comparison in memory linear in the input, as GNU diff makes it: items that occur in only
// one sequence are edits at once, and the rest is split at the middle of a shortest edit path
// found from both ends (Myers' linear-space form). A search whose cost reaches TOO_EXPENSIVE
// (0: about the square root of the length, at least 4096) splits at its furthest-reaching point
// instead, which keeps the result valid but possibly not minimal, and sets APPROXIMATE. Within
// a stretch of edits, removals come before additions.
[[nodiscard]] std::optional<QList<DiffRun>> linearDiff(std::span<const quint32> original,
                                                       std::span<const quint32> updated,
                                                       const std::atomic<bool> *cancel = nullptr,
                                                       bool *approximate = nullptr,
                                                       qsizetype tooExpensive = 0);

} // namespace TextDiffEngine
