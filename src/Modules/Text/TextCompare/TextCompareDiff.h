#pragma once

#include "Modules/Text/TextCompare/TextDiffEngine.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The background a stretch of the rendering carries; the colours are fixed system colours
// (backgroundColor()), the number columns' depending on the appearance.
enum class DiffBackground : quint8 {
    none,
    numberColumn, // unchanged line's numbers (line mode), every line number (word mode)
    removedNumbers, // red 0.3
    removedLine, // red 0.1
    addedNumbers, // green 0.3
    addedLine, // green 0.1
    removedToken, // red 0.2
    addedToken, // green 0.1
};

// A stretch of LENGTH UTF-16 units with one background, in the text colour unless
// HAS_FOREGROUND is false (the uncoloured line feeds of the numbered word rendering).
struct DiffStyledRun
{
    qsizetype length = 0;
    DiffBackground background = DiffBackground::none;
    bool hasForeground = true;

    friend bool operator==(const DiffStyledRun &, const DiffStyledRun &) = default;
};

// Characters and the runs that cover them, in order.
struct DiffStyledText
{
    QString text;
    QList<DiffStyledRun> runs;

    void append(QStringView characters, DiffBackground background, bool hasForeground = true);
    void append(const QString &characters, DiffBackground background, bool hasForeground = true)
    {
        append(QStringView(characters), background, hasForeground);
    }
    void append(const DiffStyledText &other);
    friend bool operator==(const DiffStyledText &, const DiffStyledText &) = default;
};

// The two renderings of the text compare tool. Both list the whole of both texts, a common
// line (or token) once, with no headers, hunks or elision. Lines are the text cut at every line
// feed (a carriage return stays part of its line); tokens are the successive matches of
// "(\w+|[^\w\s]+|\s+)" with ICU's classes (its \s is the White_Space property). Lines and tokens compare by canonical equivalence.
namespace TextCompareDiff {

// The tokens of TEXT as ranges, which together cover it.
[[nodiscard]] QList<QPair<qsizetype, qsizetype>> tokens(QStringView text);
// Whether ICU's \w and \s hold for the code point C.
[[nodiscard]] bool isWordCharacter(char32_t c);
[[nodiscard]] bool isSpaceCharacter(char32_t c);

// Ids for the items of two texts: equal ids exactly for canonically equivalent items.
void internItems(QStringView originalText, const std::vector<QPair<qsizetype, qsizetype>> &original,
                 QStringView updatedText, const std::vector<QPair<qsizetype, qsizetype>> &updated,
                 std::vector<quint32> *originalIDs, std::vector<quint32> *updatedIDs);

[[nodiscard]] QColor backgroundColor(DiffBackground background, bool isDark);

// The renderings whole, as the text compare tool's result view would be handed them.
[[nodiscard]] DiffStyledText makeUnifiedLineDiff(const QString &original, const QString &updated);
[[nodiscard]] DiffStyledText makeUnifiedWordDiff(const QString &original, const QString &updated);
// A number ("%4d  ") before every line, each line feed replaced by an uncoloured one; the part
// after the last line feed is numbered too, so the result always ends with a line feed.
[[nodiscard]] DiffStyledText addLineNumbers(const DiffStyledText &text);

} // namespace TextCompareDiff

// One comparison, kept as the walk's runs over the two texts and formatted a line at a time,
// so a result of a million lines is ready without building its text. Immutable once made;
// made on a worker and read on the main thread.
class TextDiffResult final
{
public:
    enum class Mode { line, word };

    // Nothing when CANCEL was set while it was being made.
    [[nodiscard]] static std::shared_ptr<const TextDiffResult>
    make(Mode mode, const QString &original, const QString &updated,
         const std::atomic<bool> *cancel = nullptr);

    [[nodiscard]] Mode mode() const { return m_mode; }
    // Output lines; each ends with a line feed.
    [[nodiscard]] qsizetype lineCount() const { return m_lineCount; }
    [[nodiscard]] DiffStyledText line(qsizetype index) const;
    // The longest output line, in UTF-16 units without its line feed.
    [[nodiscard]] qsizetype longestLineLength() const { return m_longestLine; }
    // Lines FROM..TO-1 together; the whole rendering for (0, lineCount()).
    [[nodiscard]] DiffStyledText lines(qsizetype from, qsizetype to) const;
    [[nodiscard]] const QList<DiffRun> &runs() const { return m_runs; }
    // Whether both texts were equal.
    [[nodiscard]] bool isUnchanged() const;
    // Whether the texts differ in so many places that the comparison stopped looking for the
    // fewest changes: what it shows is correct, but may mark more than needed.
    [[nodiscard]] bool isApproximate() const { return m_approximate; }
    // Word mode: the tokens in walk order without numbers, line feeds in their tokens' colours.
    [[nodiscard]] DiffStyledText unnumberedWords() const;

private:
    TextDiffResult() = default;

    [[nodiscard]] DiffStyledText lineModeLine(qsizetype index) const;
    [[nodiscard]] DiffStyledText wordModeLine(qsizetype index) const;

    Mode m_mode = Mode::line;
    QString m_original;
    QString m_updated;
    QList<DiffRun> m_runs;
    bool m_approximate = false;
    qsizetype m_lineCount = 0;
    qsizetype m_longestLine = 0;

    // Line mode: where each line starts in each text (one past the end last), the first output
    // line of each run and the number width.
    std::vector<qsizetype> m_originalLines;
    std::vector<qsizetype> m_updatedLines;
    std::vector<qsizetype> m_runFirstLine;
    int m_numberWidth = 1;

    // Word mode: the rendering as pieces of the two texts (one per run), and where each output
    // line starts among them.
    struct Piece
    {
        bool fromUpdated = false;
        qsizetype start = 0;
        qsizetype length = 0;
        DiffBackground background = DiffBackground::none;
    };
    struct LineStart
    {
        qsizetype piece = 0;
        qsizetype offset = 0;
    };
    std::vector<Piece> m_pieces;
    std::vector<LineStart> m_lineStarts;
};
