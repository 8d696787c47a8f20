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
namespace TextDiffEngine {

// Items are compared by id: equal ids are equal items. Nothing when CANCEL was set meanwhile.
[[nodiscard]] std::optional<QList<DiffRun>> diff(std::span<const quint32> original,
                                                 std::span<const quint32> updated,
                                                 const std::atomic<bool> *cancel = nullptr);

} // namespace TextDiffEngine
