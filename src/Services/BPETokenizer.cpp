#include "Services/BPETokenizer.h"

#include "Services/BPEPieceScanner.h"
#include "Services/TokenEncoding.h"

#include <QFile>
#include <QStringDecoder>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <queue>

namespace {

constexpr qint64 kNoRank = std::numeric_limits<qint64>::max();

inline std::uint64_t load(const std::uint8_t *p, std::size_t n)
{
    std::uint64_t value = 0;
    std::memcpy(&value, p, n);
    return value;
}

inline std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    return x;
}

inline std::uint64_t hashBytes(const std::uint8_t *p, std::size_t n)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (n * 0xff51afd7ed558ccdULL);
    while (n >= 8) {
        h = (h ^ load(p, 8)) * 0xbf58476d1ce4e5b9ULL;
        h = (h << 31) | (h >> 33);
        p += 8;
        n -= 8;
    }
    if (n)
        h = (h ^ load(p, n)) * 0x94d049bb133111ebULL;
    return mix(h);
}

// UTF-8 of a UTF-16 piece; an unpaired surrogate becomes U+FFFD.
std::size_t toUtf8(const char16_t *text, qsizetype length, std::vector<std::uint8_t> *out)
{
    out->resize(std::size_t(length) * 3);
    std::uint8_t *o = out->data();
    for (qsizetype i = 0; i < length; ++i) {
        std::uint32_t c = text[i];
        if (c < 0x80) {
            *o++ = std::uint8_t(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = std::uint8_t(0xC0 | (c >> 6));
            *o++ = std::uint8_t(0x80 | (c & 0x3F));
            continue;
        }
        if ((c & 0xF800) == 0xD800) {
            if ((c & 0xFC00) == 0xD800 && i + 1 < length && (text[i + 1] & 0xFC00) == 0xDC00) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
                ++i;
                *o++ = std::uint8_t(0xF0 | (c >> 18));
                *o++ = std::uint8_t(0x80 | ((c >> 12) & 0x3F));
                *o++ = std::uint8_t(0x80 | ((c >> 6) & 0x3F));
                *o++ = std::uint8_t(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *o++ = std::uint8_t(0xE0 | (c >> 12));
        *o++ = std::uint8_t(0x80 | ((c >> 6) & 0x3F));
        *o++ = std::uint8_t(0x80 | (c & 0x3F));
    }
    return std::size_t(o - out->data());
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard Base64 with its padding; nothing else is allowed.
bool decodeBase64(const char *p, std::size_t n, std::vector<std::uint8_t> *out)
{
    out->clear();
    if (n == 0 || n % 4 != 0)
        return false;
    std::size_t padding = 0;
    if (p[n - 1] == '=')
        padding = p[n - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < n; i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const bool padded = i + 4 == n && k >= 4 - int(padding);
            v[k] = padded ? (p[i + k] == '=' ? 0 : -1) : base64Value(p[i + k]);
            if (v[k] < 0)
                return false;
        }
        const std::uint32_t triple = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12)
            | (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        out->push_back(std::uint8_t(triple >> 16));
        if (!(i + 4 == n && padding == 2))
            out->push_back(std::uint8_t(triple >> 8));
        if (!(i + 4 == n && padding >= 1))
            out->push_back(std::uint8_t(triple));
    }
    return true;
}

// A decimal integer with an optional sign that fits 64 bits.
bool parseRank(const char *p, std::size_t n, qint64 *out)
{
    if (n == 0)
        return false;
    bool negative = false;
    std::size_t i = 0;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        i = 1;
        if (n == 1)
            return false;
    }
    std::uint64_t value = 0;
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<qint64>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<qint64>::max());
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        const std::uint64_t digit = std::uint64_t(p[i] - '0');
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *out = negative ? qint64(0 - value) : qint64(value);
    return true;
}

enum class LineKind { Blank, Entry, Other };

// One vocabulary line: fields separated by runs of spaces; exactly two, Base64 bytes (not
// empty) and a decimal rank, make an entry.
LineKind readEntry(const char *data, std::size_t size, std::vector<std::uint8_t> *bytes,
                   qint64 *rank)
{
    const char *fields[3];
    std::size_t lengths[3];
    int count = 0;
    std::size_t i = 0;
    while (i < size && count <= 2) {
        while (i < size && data[i] == ' ')
            ++i;
        if (i >= size)
            break;
        const std::size_t fieldStart = i;
        while (i < size && data[i] != ' ')
            ++i;
        fields[count] = data + fieldStart;
        lengths[count] = i - fieldStart;
        ++count;
    }
    if (count == 0)
        return LineKind::Blank;
    if (count != 2 || !decodeBase64(fields[0], lengths[0], bytes) || bytes->empty()
        || !parseRank(fields[1], lengths[1], rank))
        return LineKind::Other;
    return LineKind::Entry;
}

// Calls LINE for every line of TEXT; lines end at any line terminator: LF, VT, FF, CR, CR LF,
// NEL, LS, PS.
template<typename F> void forEachLine(const QByteArray &text, F &&line)
{
    const char *data = text.constData();
    const std::size_t size = std::size_t(text.size());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(data[i]);
        std::size_t terminator = 0;
        if (c == '\n' || c == 0x0B || c == 0x0C)
            terminator = 1;
        else if (c == '\r')
            terminator = i + 1 < size && data[i + 1] == '\n' ? 2 : 1;
        else if (c == 0xC2 && i + 1 < size && static_cast<unsigned char>(data[i + 1]) == 0x85)
            terminator = 2;
        else if (c == 0xE2 && i + 2 < size && static_cast<unsigned char>(data[i + 1]) == 0x80
                 && (static_cast<unsigned char>(data[i + 2]) == 0xA8
                     || static_cast<unsigned char>(data[i + 2]) == 0xA9))
            terminator = 3;
        if (terminator == 0) {
            ++i;
            continue;
        }
        line(data + lineStart, i - lineStart);
        i += terminator;
        lineStart = i;
    }
    if (lineStart < size)
        line(data + lineStart, size - lineStart);
}

} // namespace

// Byte strings to ranks: open addressing over one block of key bytes.
class BPETokenizer::RankTable final
{
public:
    explicit RankTable(std::size_t expected)
    {
        std::size_t capacity = 1024;
        while (capacity < expected * 2)
            capacity <<= 1;
        m_slots.assign(capacity, Slot {});
        m_mask = capacity - 1;
        m_bytes.reserve(expected * 8);
    }

    void insert(const std::uint8_t *key, std::size_t length, qint64 rank)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const std::uint64_t hash = hashBytes(key, length);
        Slot *slot = find(key, length, hash);
        if (slot->length != 0) {
            slot->rank = rank; // a later line replaces the earlier rank
            return;
        }
        slot->hash = std::uint32_t(hash);
        slot->length = std::uint32_t(length);
        slot->offset = std::uint32_t(m_bytes.size());
        slot->rank = rank;
        m_bytes.insert(m_bytes.end(), key, key + length);
        ++m_count;
    }

    // The rank of KEY, or kNoRank.
    qint64 rank(const std::uint8_t *key, std::size_t length) const
    {
        const std::uint64_t hash = hashBytes(key, length);
        std::size_t index = std::size_t(hash >> 7) & m_mask;
        const auto tag = std::uint32_t(hash);
        for (;;) {
            const Slot &slot = m_slots[index];
            if (slot.length == 0)
                return kNoRank;
            if (slot.hash == tag && slot.length == length
                && std::memcmp(m_bytes.data() + slot.offset, key, length) == 0)
                return slot.rank;
            index = (index + 1) & m_mask;
        }
    }

    std::size_t size() const { return m_count; }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t length = 0; // 0: empty (keys are never empty)
        std::uint32_t offset = 0;
        qint64 rank = 0;
    };

    Slot *find(const std::uint8_t *key, std::size_t length, std::uint64_t hash)
    {
        std::size_t index = std::size_t(hash >> 7) & m_mask;
        const auto tag = std::uint32_t(hash);
        for (;;) {
            Slot &slot = m_slots[index];
            if (slot.length == 0
                || (slot.hash == tag && slot.length == length
                    && std::memcmp(m_bytes.data() + slot.offset, key, length) == 0))
                return &slot;
            index = (index + 1) & m_mask;
        }
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.size() * 2, Slot {});
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.length == 0)
                continue;
            const std::uint64_t hash = hashBytes(m_bytes.data() + slot.offset, slot.length);
            std::size_t index = std::size_t(hash >> 7) & m_mask;
            while (m_slots[index].length != 0)
                index = (index + 1) & m_mask;
            m_slots[index] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
    std::vector<std::uint8_t> m_bytes;
};

// Any other pattern goes through ICU's matcher.
class BPERegexSplitter final
{
public:
    static std::unique_ptr<BPERegexSplitter> compile(const QString &pattern, QString *error)
    {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(reinterpret_cast<const UChar *>(pattern.utf16()),
                               int32_t(pattern.size())),
            0, parseError, status));
        if (U_FAILURE(status) || !compiled) {
            *error = QStringLiteral("The pattern does not compile: %1.")
                         .arg(QString::fromLatin1(u_errorName(status)));
            return nullptr;
        }
        auto splitter = std::unique_ptr<BPERegexSplitter>(new BPERegexSplitter);
        splitter->m_pattern = std::move(compiled);
        return splitter;
    }

    template<typename Visit> void split(const char16_t *text, qsizetype length, Visit &&visit) const
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(status));
        if (U_FAILURE(status))
            return;
        // Read-only alias of the caller's text: nothing is copied.
        const icu::UnicodeString alias(false, reinterpret_cast<const UChar *>(text),
                                       int32_t(length));
        matcher->reset(alias);
        while (matcher->find(status) && U_SUCCESS(status)) {
            const int32_t start = matcher->start(status);
            const int32_t end = matcher->end(status);
            if (U_FAILURE(status))
                break;
            visit(qsizetype(start), qsizetype(end));
        }
    }

private:
    BPERegexSplitter() = default;
    std::unique_ptr<icu::RegexPattern> m_pattern;
};

BPETokenizer::BPETokenizer() = default;
BPETokenizer::~BPETokenizer() = default;

ServiceResult<std::shared_ptr<const BPETokenizer>, BPETokenizerError>
BPETokenizer::fromFile(const QString &path, const QString &pattern)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BPETokenizerError {
            QStringLiteral("The vocabulary file could not be read: %1").arg(file.errorString())};
    return fromVocabulary(file.readAll(), pattern);
}

ServiceResult<std::shared_ptr<const BPETokenizer>, BPETokenizerError>
BPETokenizer::fromVocabulary(const QByteArray &vocabulary, const QString &pattern)
{
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(vocabulary);
        if (decoder.hasError())
            return BPETokenizerError {QStringLiteral("The vocabulary file is not UTF-8 text.")};
    }
    std::shared_ptr<BPETokenizer> tokenizer(new BPETokenizer);
    tokenizer->m_ranks = std::make_unique<RankTable>(220000);
    std::vector<std::uint8_t> bytes;
    forEachLine(vocabulary, [&](const char *line, std::size_t length) {
        qint64 rank = 0;
        if (readEntry(line, length, &bytes, &rank) == LineKind::Entry)
            tokenizer->m_ranks->insert(bytes.data(), bytes.size(), rank);
    });

    if (pattern == TokenEncoding(TokenEncoding::cl100k).pattern()) {
        tokenizer->m_scanner = 0;
    } else if (pattern == TokenEncoding(TokenEncoding::o200k).pattern()) {
        tokenizer->m_scanner = 1;
    } else {
        QString error;
        tokenizer->m_regex = BPERegexSplitter::compile(pattern, &error);
        if (!tokenizer->m_regex)
            return BPETokenizerError {error};
    }
    return std::shared_ptr<const BPETokenizer>(std::move(tokenizer));
}

std::optional<BPETokenizerError> BPETokenizer::checkVocabulary(const QByteArray &vocabulary,
                                                               std::size_t entries)
{
    const auto failure = [](const QString &why) {
        return BPETokenizerError {QStringLiteral("The file is not a vocabulary: %1").arg(why)};
    };
    std::vector<bool> seen(entries, false);
    std::size_t found = 0;
    std::size_t lineNumber = 0;
    std::optional<BPETokenizerError> error;
    std::vector<std::uint8_t> bytes;
    forEachLine(vocabulary, [&](const char *line, std::size_t length) {
        ++lineNumber;
        if (error)
            return;
        qint64 rank = 0;
        switch (readEntry(line, length, &bytes, &rank)) {
        case LineKind::Blank:
            return;
        case LineKind::Other:
            error = failure(QStringLiteral("line %1 is not an entry.").arg(lineNumber));
            return;
        case LineKind::Entry:
            if (rank < 0 || std::uint64_t(rank) >= entries || seen[std::size_t(rank)]) {
                error = failure(QStringLiteral("line %1 has an unexpected rank.").arg(lineNumber));
                return;
            }
            seen[std::size_t(rank)] = true;
            ++found;
        }
    });
    if (error)
        return error;
    if (found != entries)
        return failure(QStringLiteral("it holds %1 entries, not %2.").arg(found).arg(entries));
    return std::nullopt;
}

std::size_t BPETokenizer::size() const
{
    return m_ranks->size();
}

qint64 BPETokenizer::count(const QString &text) const
{
    return countPieces(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

qint64 BPETokenizer::countPieces(const char16_t *text, qsizetype length) const
{
    qint64 total = 0;
    std::vector<std::uint8_t> piece;
    const auto visit = [&](qsizetype start, qsizetype end) {
        const std::size_t size = toUtf8(text + start, end - start, &piece);
        total += tokenCount(reinterpret_cast<const char *>(piece.data()), size);
    };
    if (m_scanner >= 0) {
        BPEPieceScanner scanner(m_scanner == 0 ? BPEPieceScanner::Pattern::cl100k
                                               : BPEPieceScanner::Pattern::o200k,
                                text, length);
        qsizetype start = 0;
        qsizetype end = 0;
        while (scanner.next(&start, &end))
            visit(start, end);
    } else {
        m_regex->split(text, length, visit);
    }
    return total;
}

qint64 BPETokenizer::tokenCount(const char *bytes, std::size_t length) const
{
    if (length == 0)
        return 0;
    if (length == 1)
        return 1;
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes);
    if (m_ranks->rank(data, length) != kNoRank)
        return 1;
    return length <= 64 ? bytePairMergeCount(data, length) : heapMergeCount(data, length);
}

// The merge loop as stated: every adjacent pair is ranked, the lowest (leftmost on a tie)
// merges, its neighbours are ranked again. Quadratic, and fastest for short pieces.
qint64 BPETokenizer::bytePairMergeCount(const std::uint8_t *bytes, std::size_t length) const
{
    // parts[i] = start of part i and the rank of joining part i with part i + 1.
    struct Part
    {
        std::uint32_t start;
        qint64 rank;
    };
    Part parts[66];
    std::size_t count = length + 1;
    const auto rankAt = [&](std::size_t i) -> qint64 {
        if (i + 2 >= count)
            return kNoRank;
        return m_ranks->rank(bytes + parts[i].start, parts[i + 2].start - parts[i].start);
    };
    for (std::size_t i = 0; i < count; ++i)
        parts[i] = {std::uint32_t(i), kNoRank};
    for (std::size_t i = 0; i + 2 < count; ++i)
        parts[i].rank = rankAt(i);
    for (;;) {
        qint64 best = kNoRank;
        std::size_t at = 0;
        for (std::size_t i = 0; i + 2 < count; ++i) {
            if (parts[i].rank < best) {
                best = parts[i].rank;
                at = i;
            }
        }
        if (best == kNoRank)
            break;
        // Remove boundary at + 1.
        std::memmove(parts + at + 1, parts + at + 2, (count - at - 2) * sizeof(Part));
        --count;
        parts[at].rank = rankAt(at);
        if (at > 0)
            parts[at - 1].rank = rankAt(at - 1);
    }
    return qint64(count - 1);
}

// The same merges for long pieces, with the candidate pairs in a heap: O(n log n) instead of
// quadratic, so a long run of letters or punctuation cannot stall the count. The heap orders
// by rank, then by the left part's start, which is the order of the list.
qint64 BPETokenizer::heapMergeCount(const std::uint8_t *bytes, std::size_t length) const
{
    // Parts as a linked list over their starts; end[i] is the start of the next part.
    std::vector<std::uint32_t> next(length + 1);
    std::vector<std::uint32_t> previous(length + 1);
    std::vector<bool> alive(length + 1, true);
    for (std::size_t i = 0; i <= length; ++i) {
        next[i] = std::uint32_t(i + 1);
        previous[i] = i == 0 ? 0 : std::uint32_t(i - 1);
    }
    struct Candidate
    {
        qint64 rank;
        std::uint32_t left; // start of the left part
        std::uint32_t right; // start of the right part, to tell stale entries
        std::uint32_t end; // end of the right part
        bool operator>(const Candidate &other) const
        {
            return rank != other.rank ? rank > other.rank : left > other.left;
        }
    };
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> heap;
    const auto push = [&](std::uint32_t left) {
        if (left >= length)
            return;
        const std::uint32_t right = next[left];
        if (right >= length)
            return;
        const std::uint32_t end = next[right];
        const qint64 rank = m_ranks->rank(bytes + left, end - left);
        if (rank != kNoRank)
            heap.push({rank, left, right, end});
    };
    for (std::uint32_t i = 0; i + 1 < length; ++i)
        push(i);
    std::size_t parts = length;
    while (!heap.empty()) {
        const Candidate top = heap.top();
        heap.pop();
        if (!alive[top.left] || !alive[top.right] || next[top.left] != top.right
            || next[top.right] != top.end)
            continue; // a pair that an earlier merge has changed
        // Merge: the right part joins the left one.
        alive[top.right] = false;
        next[top.left] = top.end;
        if (top.end <= length)
            previous[top.end] = top.left;
        --parts;
        push(top.left);
        if (top.left > 0)
            push(previous[top.left]);
    }
    return qint64(parts);
}
