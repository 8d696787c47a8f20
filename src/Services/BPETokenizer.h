#pragma once

#include "Services/ServiceResult.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BPERegexSplitter;

// Why a vocabulary could not be turned into a counter. description() is the user's text.
struct BPETokenizerError
{
    QString text;
    [[nodiscard]] QString description() const { return text; }
};

// Counts the byte-pair-encoding tokens of a text for one vocabulary: the text is split into
// pieces by the encoding's pre-tokenisation pattern, and each piece's UTF-8 bytes are merged
// pair by pair, lowest rank first (the leftmost pair on equal ranks), until no adjacent pair
// is a vocabulary entry; the parts left are the piece's tokens. Only counts: no token
// identifiers, no special tokens.
//
// Immutable once built, so one counter may be used from several threads at once.
class BPETokenizer final
{
public:
    // Reads a vocabulary file (lines of Base64 bytes, a space and a decimal rank; other lines
    // are skipped) and compiles PATTERN. Fails when the file cannot be read as UTF-8 text or
    // the pattern does not compile.
    [[nodiscard]] static ServiceResult<std::shared_ptr<const BPETokenizer>, BPETokenizerError>
    fromFile(const QString &path, const QString &pattern);
    // The same from the file's bytes.
    [[nodiscard]] static ServiceResult<std::shared_ptr<const BPETokenizer>, BPETokenizerError>
    fromVocabulary(const QByteArray &vocabulary, const QString &pattern);

    // Nothing when VOCABULARY is a whole vocabulary of ENTRIES entries: every line that is not
    // blank an entry, the ranks 0 to ENTRIES - 1 each once. A web page, an error text or a cut
    // file fails.
    [[nodiscard]] static std::optional<BPETokenizerError>
    checkVocabulary(const QByteArray &vocabulary, std::size_t entries);

    ~BPETokenizer();
    BPETokenizer(const BPETokenizer &) = delete;
    BPETokenizer &operator=(const BPETokenizer &) = delete;

    // The number of tokens of TEXT; 0 for a text without any piece.
    [[nodiscard]] qint64 count(const QString &text) const;
    // The token count of one piece's bytes.
    [[nodiscard]] qint64 tokenCount(const char *bytes, std::size_t length) const;
    // The number of vocabulary entries.
    [[nodiscard]] std::size_t size() const;

private:
    class RankTable;
    BPETokenizer();

    qint64 bytePairMergeCount(const std::uint8_t *bytes, std::size_t length) const;
    qint64 heapMergeCount(const std::uint8_t *bytes, std::size_t length) const;
    qint64 countPieces(const char16_t *text, qsizetype length) const;

    std::unique_ptr<RankTable> m_ranks;
    // The hand-written scanner when the pattern is one of the two encodings' (0 cl100k,
    // 1 o200k), else -1 and the ICU splitter.
    int m_scanner = -1;
    std::unique_ptr<BPERegexSplitter> m_regex;
};
