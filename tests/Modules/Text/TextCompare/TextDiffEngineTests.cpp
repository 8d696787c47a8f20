#include "Modules/Text/TextCompare/TextDiffEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <random>
#include <vector>

namespace {

struct Item
{
    DiffItemKind kind;
    qsizetype index; // into the original for unchanged and removed, the updated for added
    friend bool operator==(const Item &, const Item &) = default;
};

// The comparison exactly as the longest-common-subsequence table defines it.
std::vector<Item> tableWalk(const std::vector<quint32> &a, const std::vector<quint32> &b)
{
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::vector<std::vector<int>> L(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            L[i][j] = a[i] == b[j] ? L[i + 1][j + 1] + 1 : std::max(L[i + 1][j], L[i][j + 1]);
    std::vector<Item> out;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            out.push_back({DiffItemKind::unchanged, qsizetype(i)});
            ++i;
            ++j;
        } else if (L[i + 1][j] < L[i][j + 1]) {
            out.push_back({DiffItemKind::added, qsizetype(j)});
            ++j;
        } else {
            out.push_back({DiffItemKind::removed, qsizetype(i)});
            ++i;
        }
    }
    for (; i < n; ++i)
        out.push_back({DiffItemKind::removed, qsizetype(i)});
    for (; j < m; ++j)
        out.push_back({DiffItemKind::added, qsizetype(j)});
    return out;
}

// The runs item by item, checking that their positions follow each other.
std::vector<Item> expand(const QList<DiffRun> &runs)
{
    std::vector<Item> out;
    qsizetype i = 0;
    qsizetype j = 0;
    for (const DiffRun &run : runs) {
        EXPECT_GT(run.count, 0);
        if (run.kind != DiffItemKind::added) {
            EXPECT_EQ(run.originalStart, i);
        }
        if (run.kind != DiffItemKind::removed) {
            EXPECT_EQ(run.updatedStart, j);
        }
        for (qsizetype k = 0; k < run.count; ++k) {
            switch (run.kind) {
            case DiffItemKind::unchanged:
                out.push_back({run.kind, i++});
                ++j;
                break;
            case DiffItemKind::removed:
                out.push_back({run.kind, i++});
                break;
            case DiffItemKind::added:
                out.push_back({run.kind, j++});
                break;
            }
        }
    }
    return out;
}

std::vector<quint32> sequence(const char *text)
{
    std::vector<quint32> out;
    for (const char *c = text; *c; ++c)
        out.push_back(quint32(*c));
    return out;
}

void expectSameAsTable(const std::vector<quint32> &a, const std::vector<quint32> &b)
{
    const auto runs = TextDiffEngine::diff(a, b);
    ASSERT_TRUE(runs.has_value());
    const std::vector<Item> expected = tableWalk(a, b);
    const std::vector<Item> actual = expand(*runs);
    ASSERT_EQ(actual, expected);
}

struct Case
{
    const char *original;
    const char *updated;
};

[[maybe_unused]] static void PrintTo(const Case &c, std::ostream *os)
{
    *os << '"' << c.original << "\" to \"" << c.updated << '"';
}

class TextDiffEngineCases : public testing::TestWithParam<Case>
{
};

TEST_P(TextDiffEngineCases, FollowsTheTablesWalk)
{
    expectSameAsTable(sequence(GetParam().original), sequence(GetParam().updated));
}

INSTANTIATE_TEST_SUITE_P(Table, TextDiffEngineCases,
                         testing::Values(Case {"", ""}, Case {"a", ""}, Case {"", "a"},
                                         Case {"abc", "abc"}, Case {"abc", "axcd"},
                                         // The tie removes first: b becomes the common item.
                                         Case {"ab", "ba"},
                                         // A common end that the walk pairs earlier.
                                         Case {"xx", "x"}, Case {"x", "xx"}, Case {"axbx", "ax"},
                                         Case {"abcabba", "cbabac"}, Case {"aaaa", "bbbb"},
                                         Case {"abab", "baba"}, Case {"aabb", "ab"}));

TEST(TextDiffEngine, TheTieBreakRemovesBeforeAdding)
{
    const auto runs = TextDiffEngine::diff(sequence("ab"), sequence("ba"));
    ASSERT_TRUE(runs);
    const QList<DiffRun> expected {{DiffItemKind::removed, 0, 0, 1},
                                   {DiffItemKind::unchanged, 1, 0, 1},
                                   {DiffItemKind::added, 2, 1, 1}};
    EXPECT_EQ(*runs, expected);
}

TEST(TextDiffEngine, MatchesTheTableOnManyRandomInputs)
{
    std::mt19937 random(19);
    for (int round = 0; round < 40000; ++round) {
        const int alphabet = 1 + int(random() % 4);
        const std::size_t n = random() % 13;
        const std::size_t m = round % 7 == 0 ? random() % 40 : random() % 13;
        std::vector<quint32> a(n);
        std::vector<quint32> b(m);
        for (auto &item : a)
            item = random() % alphabet;
        for (auto &item : b)
            item = random() % alphabet;
        expectSameAsTable(a, b);
        if (testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

TEST(TextDiffEngine, MatchesTheTableOnLongerMostlyEqualSequences)
{
    // Enough edits that the way back crosses several recomputed blocks.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<quint32> a(300 + random() % 300);
        for (auto &item : a)
            item = random() % 6;
        std::vector<quint32> b;
        for (quint32 item : a) {
            const unsigned roll = random() % 10;
            if (roll == 0)
                continue;
            if (roll == 1)
                b.push_back(random() % 6);
            b.push_back(item);
        }
        expectSameAsTable(a, b);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(TextDiffEngine, ACancelledComparisonGivesNothing)
{
    std::vector<quint32> a(2000);
    std::vector<quint32> b(2000);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = quint32(i);
        b[i] = quint32(i + 5000);
    }
    std::atomic<bool> cancel {true};
    EXPECT_FALSE(TextDiffEngine::diff(a, b, &cancel).has_value());
}

// Checks that RUNS are an edit script from A to B: in order, covering both, pairing equal items
// only. Returns the number of edits.
qsizetype expectValidScript(const QList<DiffRun> &runs, const std::vector<quint32> &a,
                            const std::vector<quint32> &b)
{
    qsizetype fromA = 0;
    qsizetype fromB = 0;
    qsizetype edits = 0;
    for (const Item &item : expand(runs)) {
        switch (item.kind) {
        case DiffItemKind::unchanged:
            EXPECT_LT(std::size_t(fromB), b.size());
            if (std::size_t(fromB) < b.size()) {
                EXPECT_EQ(a[std::size_t(item.index)], b[std::size_t(fromB)]);
            }
            ++fromA;
            ++fromB;
            break;
        case DiffItemKind::removed:
            ++fromA;
            ++edits;
            break;
        case DiffItemKind::added:
            ++fromB;
            ++edits;
            break;
        }
    }
    EXPECT_EQ(fromA, qsizetype(a.size()));
    EXPECT_EQ(fromB, qsizetype(b.size()));
    return edits;
}

qsizetype fewestEdits(const std::vector<quint32> &a, const std::vector<quint32> &b)
{
    qsizetype edits = 0;
    for (const Item &item : tableWalk(a, b))
        edits += item.kind == DiffItemKind::unchanged ? 0 : 1;
    return edits;
}

std::vector<quint32> randomSequence(std::mt19937 &random, std::size_t length, int alphabet)
{
    std::vector<quint32> out(length);
    for (auto &item : out)
        item = quint32(random() % unsigned(alphabet));
    return out;
}

TEST(TextDiffEngine, TheLinearFormIsValidAndFewestWithoutItsCutOff)
{
    std::mt19937 random(23);
    for (int round = 0; round < 3000; ++round) {
        // Some items only one side holds, which the linear form sets aside first.
        const int alphabet = 1 + int(random() % 8);
        const std::vector<quint32> a = randomSequence(random, random() % 40, alphabet);
        std::vector<quint32> b = randomSequence(random, random() % 40, alphabet);
        if (round % 3 == 0 && !b.empty())
            b[random() % b.size()] = 100 + quint32(random() % 3);
        bool approximate = true;
        const auto runs = TextDiffEngine::linearDiff(a, b, nullptr, &approximate);
        ASSERT_TRUE(runs);
        EXPECT_FALSE(approximate);
        EXPECT_EQ(expectValidScript(*runs, a, b), fewestEdits(a, b)) << "round " << round;
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(TextDiffEngine, ACostCutOffGivesAValidScriptAndSaysSo)
{
    std::mt19937 random(31);
    int cutOff = 0;
    for (int round = 0; round < 200; ++round) {
        const std::vector<quint32> a = randomSequence(random, 100 + random() % 300, 5);
        const std::vector<quint32> b = randomSequence(random, 100 + random() % 300, 5);
        bool approximate = false;
        const auto runs = TextDiffEngine::linearDiff(a, b, nullptr, &approximate, 3);
        ASSERT_TRUE(runs);
        const qsizetype edits = expectValidScript(*runs, a, b);
        const qsizetype fewest = fewestEdits(a, b);
        EXPECT_GE(edits, fewest);
        if (edits > fewest) {
            EXPECT_TRUE(approximate) << "a longer script is flagged";
        }
        cutOff += approximate ? 1 : 0;
        if (testing::Test::HasFailure())
            return;
    }
    EXPECT_GT(cutOff, 0);
}

TEST(TextDiffEngine, WhollyDifferentLongSequencesAreAllEditsAtOnce)
{
    // Every item differs: beyond what the exact search may keep, yet exact.
    std::vector<quint32> a(150000);
    std::vector<quint32> b(120000);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = quint32(i);
    for (std::size_t j = 0; j < b.size(); ++j)
        b[j] = quint32(a.size() + j);
    bool approximate = true;
    const auto runs = TextDiffEngine::diff(a, b, nullptr, &approximate);
    ASSERT_TRUE(runs);
    const QList<DiffRun> expected {{DiffItemKind::removed, 0, 0, 150000},
                                   {DiffItemKind::added, 150000, 0, 120000}};
    EXPECT_EQ(*runs, expected);
    EXPECT_FALSE(approximate);
}

TEST(TextDiffEngine, ReorderedSequencesBeyondTheExactSearchUseTheCutOff)
{
    // A shuffle of the same items: every item matches somewhere, and the fewest edits are far
    // beyond the exact search's limit.
    std::mt19937 random(5);
    std::vector<quint32> a(24000);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = quint32(i);
    std::vector<quint32> b = a;
    std::shuffle(b.begin(), b.end(), random);
    bool approximate = false;
    const auto runs = TextDiffEngine::diff(a, b, nullptr, &approximate);
    ASSERT_TRUE(runs);
    const qsizetype edits = expectValidScript(*runs, a, b);
    EXPECT_GT(edits, TextDiffEngine::kExactCostLimit);
    EXPECT_TRUE(approximate);
}

TEST(TextDiffEngine, TheLinearFormCanBeCancelled)
{
    std::vector<quint32> a(5000);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = quint32(i);
    std::vector<quint32> b(a.rbegin(), a.rend());
    std::atomic<bool> cancel {true};
    EXPECT_FALSE(TextDiffEngine::linearDiff(a, b, &cancel).has_value());
}

} // namespace
